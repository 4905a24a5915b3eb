/*
 * Tests the main window's command that hands toolbar editing to an automation object: which calls
 * it makes and in what order, that it waits for the editor window, and which message it shows
 * afterwards. Two tests put a recording object behind the class name Crandor.OutlookBar and
 * compare its log with an expected list of calls. Another leaves the class unregistered, and the
 * last registers the built library and drives its real editor from a timer.
 */
#include "UnityId.h"
#include "forms/fMainForm.h"
#include "forms/NavImages.h"

#include "Automation.h"
#include "BarRows.h"
#include "Common.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "d_GblHR.h"
#include "uMessages.h"
#include "uSettings.h"
#include "UserInput.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

// The window class the main window waits for.
class TFrmManage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

namespace { namespace KESTRUM_UNITY_ID {

// A stand-in of the library object that records what the main window asks of it and
// opens an editor window that the "user" closes at the next turn of the event loop.
class RecordingBar : public AutomationObject
{
public:
    // The log is a reference to the test's own list, so the entries can still be read after the
    // last pointer to this object is gone.
    explicit RecordingBar(QStringList &log)
        : m_log(log)
    {
        // The handlers run when the main window calls a method or sets a property. Product and
        // UserName log their value because the tests compare it; the two picture setters log just
        // the call.
        members()
            .method("CreateLib", [this] { m_log << QStringLiteral("CreateLib"); })
            .setter("Product", [this](const QVariant &v) { m_log << QStringLiteral("Product=") + v.toString(); })
            .setter("UserName", [this](const QVariant &v) { m_log << QStringLiteral("UserName=") + v.toString(); })
            .setter("SetSigla", [this](const QVariant &) { m_log << QStringLiteral("SetSigla"); })
            .setter("SetImage", [this](const QVariant &v) {
                m_log << QStringLiteral("SetImage");
                m_lastImage = v.value<QImage>();
            })
            .method("WriteImageList", [this] { m_log << QStringLiteral("WriteImageList"); })
            .method("Execute", [this] {
                m_log << QStringLiteral("Execute");
                auto *editor = new TFrmManage;
                // Closing the window also deletes it, which clears the QPointer m_editor, so
                // FreeLib can ask for it later without touching a dead widget. The deletion comes
                // after the close, which is why FreeLib tests visibility as well.
                editor->setAttribute(Qt::WA_DeleteOnClose);
                editor->show();
                m_editor = editor;
                // Execute returns at once with the window still open. The window closes 20 ms
                // later, provided the caller keeps the event loop running. With the editor as
                // context, the timer does nothing if the window is already gone.
                QTimer::singleShot(20, editor, &QWidget::close);
            })
            .method("FreeLib", [this] {
                // A caller that frees the library without waiting for the window leaves "FreeLib
                // while open" in the log, an entry that expectedCalls() does not contain.
                m_log << (m_editor && m_editor->isVisible() ? QStringLiteral("FreeLib while open") : QStringLiteral("FreeLib"));
            });
    }

private:
    QStringList &m_log;
    QImage m_lastImage;
    QPointer<QWidget> m_editor;
};

class ManageToolbars : public testsupport::SiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.systemDatabases = true}; }
    bartest::Rows barTables() { return bartest::Rows(*site); }

    void SetUp() override
    {
        SiteTest::SetUp();
        // This is the name expectedCalls() looks for, and it is set before the data module and the
        // form are built.
        SaveCurrentUserName(QStringLiteral("tester"));
        LanguageCode = QStringLiteral("EN");
        // The registrations are reached through the class, not through a form, so they would
        // outlast the form of one test. They are cleared here and again in TearDown.
        TfrmMainForm::ClearRegistrations();
        dm = std::make_unique<TdmGlobal>();
        form = std::make_unique<TfrmMainForm>();
        form->show();
        // Drops any boxes raised while the window was opening, so texts() holds just what the
        // test's own steps cause.
        dialogs->clear();
    }
    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp: the form, then the data module, and the
        // site last.
        form.reset();
        dm.reset();
        TfrmMainForm::ClearRegistrations();
        SiteTest::TearDown();
    }
    QStringList texts() const
    {
        QStringList result;
        for (const auto &box : dialogs->boxes())
            result << box.text;
        return result;
    }
    void writeLogo()
    {
        QImage logo(20, 10, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        // A failed assertion leaves this helper, not the calling test; the test would then fail on
        // the missing SetSigla entry.
        ASSERT_TRUE(logo.save(site->globalFolder() + QStringLiteral("LOGO.BMP"), "BMP"));
    }
    QStringList expectedCalls(bool logo) const
    {
        // The order is part of the check: product and user come before the logo, the icons follow,
        // and Execute comes after the last of them. Each icon is written before the next one is
        // set, so two icons give SetImage, WriteImageList, SetImage, WriteImageList.
        QStringList calls{QStringLiteral("CreateLib"), QStringLiteral("Product=Kestrum"), QStringLiteral("UserName=tester")};
        if (logo)
            calls << QStringLiteral("SetSigla");
        for (int i = 0; i < form->LargeImageList()->Count(); ++i)
            calls << QStringLiteral("SetImage") << QStringLiteral("WriteImageList");
        calls << QStringLiteral("Execute") << QStringLiteral("FreeLib");
        return calls;
    }

    std::unique_ptr<TdmGlobal> dm;
    std::unique_ptr<TfrmMainForm> form;
};

TEST_F(ManageToolbars, TheMenuCommandHandsOverEveryIconWaitsForTheEditorAndAsksForARestart)
{
    writeLogo();
    QStringList log;
    // The lambda and the object it makes both refer to log, so log is declared before the factory
    // and outlives it.
    automation::ScopedFactory factory(QStringLiteral("Crandor.OutlookBar"),
                                      [&log] { return std::make_shared<RecordingBar>(log); });
    // With no icons the expected list would contain no picture calls, and the test would say
    // nothing about handing them over.
    ASSERT_GT(form->LargeImageList()->Count(), 0);
    QAction *item = form->MenuItemByName(QStringLiteral("mnuToolBarManagement"));
    ASSERT_TRUE(item);
    form->show();
    testsupport::chooseMenuItem(form->menuBar(), item);
    EXPECT_EQ(log, expectedCalls(true));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Please restart for changes to take effect.")});
    // A null override cursor means that any wait cursor set during the command has been taken
    // back.
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(ManageToolbars, AMissingLogoIsNoLogoAndAnUnreadableOneIsReported)
{
    struct Case
    {
        const char *name;
        const char *logo; // the file's content; null: no file
        bool reported;
    };
    for (const Case &c : {Case{"no logo", nullptr, false}, Case{"unreadable logo", "not a picture", true}}) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        // Each pass starts without a logo file; content is then written if the case has some.
        QFile::remove(site->globalFolder() + QStringLiteral("LOGO.BMP"));
        if (c.logo)
            testenv::writeFile(site->globalFolder() + QStringLiteral("LOGO.BMP"), c.logo);
        QStringList log;
        automation::ScopedFactory factory(QStringLiteral("Crandor.OutlookBar"),
                                          [&log] { return std::make_shared<RecordingBar>(log); });
        form->ManageToolbars(QStringLiteral("someone"));
        // The user is handed over either way; no logo goes with it.
        QStringList expected = expectedCalls(false);
        // Entry 2 is the user name. expectedCalls() fills in the current user, while this test
        // passes another one.
        expected[2] = QStringLiteral("UserName=someone");
        EXPECT_EQ(log, expected);
        // Another user's bars: no restart message.
        if (c.reported) {
            ASSERT_EQ(texts().size(), 1);
            // The beginning is fixed as heading, text and folder; what follows the folder is left
            // open.
            EXPECT_TRUE(texts().first().startsWith(MessageHeading(742) + MessageText(742) + QLatin1Char(' ') + site->globalFolder()));
        } else {
            EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(ManageToolbars, AnUnregisteredLibraryShowsTheCreationError)
{
    // No factory is set up in this test, so creating the object fails. The error is the one box
    // shown: no restart message follows it.
    form->MenuItemByName(QStringLiteral("mnuToolBarManagement"))->trigger();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Invalid class string")});
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(ManageToolbars, TheRegisteredLibraryEditsTheCurrentUsersBars)
{
    // canonicalFilePath() gives an absolute path with links resolved. The same text serves to
    // register the library here and to unregister it at the end.
    const QString library = QFileInfo(QStringLiteral(KESTRUM_CRANDOR_LIBRARY)).canonicalFilePath();
    automation::registerServer(library);
    writeLogo();
    // The user moves to the second bar (which saves the first bar's buttons) and closes the
    // editor once it is there; twice in one run, so the library is loaded a second time
    // after its objects were released.
    QTimer closer;
    // The menu command does not return until the editor is closed, so the closing has to come from
    // a timer that fires while the command waits. It repeats every 20 ms because the window may
    // not be up at the first tick.
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && TfrmMainForm::IsToolbarManagerWindow(w)) {
                if (auto *bars = w->findChild<QListWidget *>(QStringLiteral("lstToolBars")); bars && bars->count() > 1)
                    bars->setCurrentRow(1);
                if (auto *close = w->findChild<QPushButton *>(QStringLiteral("btnClose")))
                    close->click();
            }
        }
    });
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        dialogs->clear();
        closer.start();
        form->MenuItemByName(QStringLiteral("mnuToolBarManagement"))->trigger();
        closer.stop();
        automation::freeUnusedLibraries();
        EXPECT_EQ(texts(), QStringList{QStringLiteral("Please restart for changes to take effect.")});
        // The test gives this user no bars, so the editor starts from the template's layout, and
        // going from one bar to another must leave the list of bars as it was. The rows are found
        // under TESTER although the name was set as tester.
        EXPECT_EQ(barTables().bars(QStringLiteral("TESTER")), barTables().bars(QStringLiteral("DEFAUL")));
    }
    // The program goes on using types the library's screen used first (a list's check state).
    QTreeWidgetItem item;
    item.setCheckState(0, Qt::Checked);
    EXPECT_EQ(item.checkState(0), Qt::Checked);
    // The checks in this test after registration are EXPECT ones, so a failure does not skip the
    // release and the unregistering here.
    automation::freeUnusedLibraries();
    automation::unregisterServer(library);
}

} } // namespace KESTRUM_UNITY_ID

#include "tstw_ManageToolbars.moc"
