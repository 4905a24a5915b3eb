/*
 * Feeds the download dialog the calls of a transfer and reads back its texts and value, then
 * checks the hooks that supply this dialog and the hourglass for web updates.
 */
#include "forms/fDown.h"

#include <QApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

TEST(TfrmDown, ShowsTheTransferAndReportsCancel)
{
    TfrmDown form;
    EXPECT_EQ(form.objectName(), QStringLiteral("frmDown"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Downloading ..."));

    form.started(QStringLiteral("http://host/downloads/setup.exe"), QStringLiteral("/opt/app/updates/setup.exe"));
    EXPECT_TRUE(form.labelText().contains(QStringLiteral("File : setup.exe")));
    EXPECT_TRUE(form.labelText().contains(QStringLiteral("from http://host/downloads/setup.exe")));
    EXPECT_TRUE(form.labelText().contains(QStringLiteral("to /opt/app/updates")));

    EXPECT_TRUE(form.progress(500, 1000));
    EXPECT_EQ(form.value(), 500);
    EXPECT_TRUE(form.statusText().startsWith(QStringLiteral("Progress :")));
    EXPECT_TRUE(form.statusText().contains(QStringLiteral("Transfer rate :")));

    form.cancel();
    // A cancel is not signalled separately: the caller learns of it when its next progress call
    // returns false.
    EXPECT_FALSE(form.progress(600, 1000));
    form.finished();
    EXPECT_FALSE(form.isVisible());
}

TEST(TfrmDown, InstalledForEveryDownloadWithTheHourglass)
{
    // The hooks are global, so they are reset before and after the test.
    resetWebUpdateHooks();
    InstallDownloadProgressDialog();
    auto view = webUpdateHooks().progressView();
    EXPECT_NE(dynamic_cast<TfrmDown *>(view.get()), nullptr);
    webUpdateHooks().busyCursor(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    webUpdateHooks().busyCursor(false);
    // Qt stacks override cursors, so null here shows that each one set was also removed.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    resetWebUpdateHooks();
}
