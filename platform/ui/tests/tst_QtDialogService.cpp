#include "QtDialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

TEST(QtDialogService, MessageBoxReturnsTheButtonClicked)
{
    QtDialogService service;
    QString seenCaption;
    QString seenText;
    bool clicked = false;

    // Clicks "No" once the box is the active modal window (polled by timer, no sleeping).
    int attempts = 0;
    std::function<void()> clickNo = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            if (++attempts < 500)
                QTimer::singleShot(10, clickNo);
            return;
        }
        seenCaption = box->windowTitle();
        seenText = box->text();
        QAbstractButton *no = box->button(QMessageBox::No);
        ASSERT_NE(no, nullptr);
        clicked = true;
        no->click();
    };
    QTimer::singleShot(0, clickNo);

    const int result = service.messageBox(QStringLiteral("Kestrum"), QStringLiteral("Delete the record?"),
                                          DialogService::Question, DialogService::Yes | DialogService::No,
                                          DialogService::Yes);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(result, DialogService::No);
    EXPECT_EQ(seenCaption, QStringLiteral("Kestrum"));
    EXPECT_EQ(seenText, QStringLiteral("Delete the record?"));
}
