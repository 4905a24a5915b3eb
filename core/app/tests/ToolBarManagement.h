#pragma once

// ToolBar Management as the user reaches it: chosen from the main window's menu with the
// mouse, the bar library's editor (the registered library itself) open until the user's steps
// are done and its Close button is clicked. The program then asks for a restart.

#include "Automation.h"
#include "UserInput.h"
#include "forms/fMainForm.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace apptest {

inline void inToolBarManagement(TfrmMainForm &form, const std::function<void(QWidget &editor)> &steps)
{
    const QString library = QFileInfo(QStringLiteral(KESTRUM_CRANDOR_LIBRARY)).canonicalFilePath();
    automation::registerServer(library);
    bool opened = false;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !TfrmMainForm::IsToolbarManagerWindow(w))
                continue;
            user.stop();
            opened = true;
            steps(*w);
            auto *close = w->findChild<QPushButton *>(QStringLiteral("btnClose"));
            EXPECT_NE(close, nullptr);
            if (close)
                testsupport::click(close);
            return;
        }
    });
    user.start();
    testsupport::chooseMenuItem(form.menuBar(), form.MenuItemByName(QStringLiteral("mnuToolBarManagement")));
    user.stop();
    EXPECT_TRUE(opened) << "the editor did not open";
    automation::freeUnusedLibraries();
    automation::unregisterServer(library);
}

} // namespace apptest
