#pragma once

#include "forms/zqSetStatesUi.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

// The main window as the record screens find it: by name, with its rights component and its
// status panels; with a screen area when a test opens its screen in one, as the program does.
struct MainWindowStandIn
{
    MainWindowStandIn()
    {
        window.setObjectName(QStringLiteral("frmMainForm"));
        rights = new TzqSetStatesUi(&window);
        rights->setObjectName(QStringLiteral("zqSetStates"));
        window.statusBar()->setObjectName(QStringLiteral("stbKestrum"));
        for (const char *name : {"pnlMainCount", "pnlSubCount", "pnlGroup"}) {
            auto *panel = new QLabel(window.statusBar());
            panel->setObjectName(QLatin1String(name));
            window.statusBar()->addPermanentWidget(panel);
        }
    }
    // Opens the screen maximised in the window's screen area and shows the window active.
    void open(QWidget *screen)
    {
        if (!area) {
            window.setCentralWidget(area = new QMdiArea);
            window.resize(1024, 768);
        }
        area->addSubWindow(screen)->showMaximized();
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    // The text of a status panel.
    QString panel(const char *name) const { return window.findChild<QLabel *>(QLatin1String(name))->text(); }
    QMainWindow window;
    TzqSetStatesUi *rights = nullptr;
    QMdiArea *area = nullptr;
};
