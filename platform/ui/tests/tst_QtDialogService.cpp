#include "QtDialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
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

// The text dialog is as wide as its title needs, so the window manager does not cut it short.
TEST(QtDialogService, InputQueryShowsItsWholeTitle)
{
    QtDialogService service;
    int width = 0;
    int needed = 0;
    int attempts = 0;
    std::function<void()> type = [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++attempts < 500)
                QTimer::singleShot(10, type);
            return;
        }
        width = dialog->width();
        needed = QtDialogService::titleWidth(*dialog);
        auto *edit = dialog->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("E2"));
        dialog->accept();
    };
    QTimer::singleShot(0, type);
    QString value = QStringLiteral("E1");
    EXPECT_TRUE(service.inputQuery(QStringLiteral("Renumber Employee, a longer title than its prompt"), QStringLiteral("New:"), value));
    EXPECT_EQ(value, QStringLiteral("E2"));
    EXPECT_GT(needed, 200);
    EXPECT_GE(width, needed);
}
