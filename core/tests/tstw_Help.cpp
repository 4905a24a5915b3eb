/*
 * Tests how a help request for a form and context number finds its document, and how a user can
 * choose another one. The fixture builds a global folder with small documents and a kHelp.ini,
 * then replaces the opener with one that records paths, so a test calls ShowFormHelp and compares
 * the list. Chooser tests first queue an action that drives the modal window, because ShowFormHelp
 * does not return until that window closes. The last test needs no documents and checks the
 * context numbers kept in the database.
 */
#include "forms/fHelp.h"

#include "forms/List.h"

#include "Database.h"
#include "IniFile.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// A global folder with hHelp documents and kHelp.ini; documents are "opened" into a list.
class HelpTest : public testsupport::SiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.schemas = testsupport::SiteOptions::Schemas::Core}; }
    void SetUp() override
    {
        // The base class sets up the site first, and TearDown ends it last, so the global folder
        // is there for everything between.
        SiteTest::SetUp();
        global = globalFolder();
        help = global + QStringLiteral("hHelp/");
        for (const char *name : {"cars.htm", "cur.htm", "general.htm", "fallback.htm"})
            testenv::writeFile(help + QLatin1String(name), "<html></html>");
        // Lies in a separate folder, to test entries that hold a full path instead of a name
        // inside hHelp.
        outside = testenv::newDir(QStringLiteral("docs")) + QStringLiteral("/manual.pdf");
        testenv::writeFile(outside, "%PDF");
        IniFile ini(global + QStringLiteral("kHelp.ini"));
        // The section is the form's name and the key is the context number; key 0 serves contexts
        // that have no entry of their own.
        ini.writeString(QStringLiteral("frmCmpCur"), QStringLiteral("398"), QStringLiteral("cars.htm"));
        ini.writeString(QStringLiteral("frmCmpCur"), QStringLiteral("0"), QStringLiteral("cur.htm"));
        // Deliberately names a document that is not created above, so context 7 has an entry but
        // no file.
        ini.writeString(QStringLiteral("frmCmpCur"), QStringLiteral("7"), QStringLiteral("missing.htm"));
        ini.writeString(QStringLiteral("frmManual"), QStringLiteral("0"), outside);
        // The section name is spelled DEFAUL wherever this code reads or writes it, and the
        // spelling has to match.
        ini.writeString(QStringLiteral("DEFAUL"), QStringLiteral("0"), QStringLiteral("general.htm"));
        ini.writeString(QStringLiteral("DEFAUL"), QStringLiteral("Helpfile"), QStringLiteral("fallback.htm"));
        // Starts without a chooser; only tests that call chooseWith install one.
        SetHelpChooser({});
        // The path is recorded before the answer is given, so a refused document still appears in
        // the list and the order of attempts can be checked.
        SetHelpDocumentOpener([this](const QString &path) {
            opened << path;
            return !failing.contains(path);
        });
    }
    void TearDown() override
    {
        SetHelpChooser({});
        SetHelpDocumentOpener({});
        SiteTest::TearDown();
    }

    QString stored(const QString &section, const QString &key)
    {
        // Opens the ini file anew on each call, so it sees what the code under test has written.
        return IniFile(global + QStringLiteral("kHelp.ini")).readString(section, key);
    }

    // Runs the chooser as the user would: `act` drives the window once it is shown.
    void chooseWith(const std::function<void(TfrmHelp &)> &act)
    {
        SetHelpChooser(ChooseHelpDocument);
        IniFile(global + QStringLiteral("kHelp.ini")).writeBool(QStringLiteral("DEFAUL"), QStringLiteral("SetName"), true);
        // Must be queued before the caller runs ShowFormHelp, since that call blocks in the
        // chooser. The action has to end with a click that closes the window.
        driveWhenShown(act);
    }
    // Waits, event by event, until the chooser is the modal window, then drives it.
    static void driveWhenShown(const std::function<void(TfrmHelp &)> &act)
    {
        // A zero timer fires once events are processed, which includes the modal window's own
        // loop. If another window or none is modal, the cast gives null and the function queues
        // itself again. The action is captured by value, so it outlives the call that queued it.
        QTimer::singleShot(0, [act] {
            if (auto *form = qobject_cast<TfrmHelp *>(QApplication::activeModalWidget()))
                act(*form);
            else
                driveWhenShown(act);
        });
    }

    QString global, help, outside;
    // Paths in the order they were tried, including those the opener refused.
    QStringList opened;
    // Full paths the opener should refuse; empty unless a test adds some.
    QStringList failing;
};

TEST_F(HelpTest, FindsTheDocumentOfFormAndContext)
{
    // An empty path stands for the document outside the help folder, whose full name is known only
    // at run time.
    struct Case
    {
        int context;
        QString form;
        QString path;
    };
    const QList<Case> cases{
        {398, QStringLiteral("frmCmpCur"), QStringLiteral("cars.htm")},
        {1, QStringLiteral("frmCmpCur"), QStringLiteral("cur.htm")},        // the form's "0" document
        {5, QStringLiteral("frmOther"), QStringLiteral("general.htm")},     // no section: [DEFAUL] 0
        {5, QString(), QStringLiteral("general.htm")},                       // no form name: DEFAUL
        {7, QStringLiteral("frmCmpCur"), QStringLiteral("fallback.htm")},   // missing on disk: Helpfile
        {1, QStringLiteral("frmManual"), QString()},                         // a full path elsewhere
    };
    // Context 398 matches its own key and gives cars.htm, while context 1 has no key in the same
    // section and falls to key 0, cur.htm. Context 7 has a key, but its file is missing, so the
    // Helpfile entry is used and not the form's key 0.
    for (const Case &c : cases) {
        opened.clear();
        ShowFormHelp(c.context, c.form);
        const QString expected = c.path.isEmpty() ? outside : help + c.path;
        EXPECT_EQ(opened, QStringList{expected}) << c.context << " " << c.form.toStdString();
    }
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

TEST_F(HelpTest, ADocumentThatCannotBeOpenedFallsBackToTheGeneralOne)
{
    failing << help + QStringLiteral("cars.htm");
    ShowFormHelp(398, QStringLiteral("frmCmpCur"));
    // After the refusal the next attempt is key 0 of DEFAUL, not the form's own cur.htm and not
    // the Helpfile entry that serves missing files.
    EXPECT_EQ(opened, (QStringList{help + QStringLiteral("cars.htm"), help + QStringLiteral("general.htm")}));
}

TEST_F(HelpTest, ChooserOkOpensAndStoresTheChoiceByRelativeName)
{
    QString shownDocument, shownForm;
    // The locals are captured by reference, which works because ShowFormHelp runs the action
    // before it returns.
    chooseWith([&](TfrmHelp &form) {
        shownDocument = form.edtName->text();
        shownForm = form.lblForm->text();
        const QList<QListWidgetItem *> items = form.fileLst->findItems(QStringLiteral("cars.htm"), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        form.fileLst->setCurrentItem(items.first());
        form.cmdOK->click();
    });
    // Context 12 has no entry yet, so the chooser starts with the form's key 0 document, cur.htm.
    // The choice is then stored under key 12, leaving key 0 as it was.
    ShowFormHelp(12, QStringLiteral("frmCmpCur"), QStringLiteral("Currencies"));
    EXPECT_EQ(shownDocument, help + QStringLiteral("cur.htm"));
    EXPECT_EQ(shownForm, QStringLiteral("Form: Currencies"));
    EXPECT_EQ(opened, QStringList{help + QStringLiteral("cars.htm")});
    EXPECT_EQ(stored(QStringLiteral("frmCmpCur"), QStringLiteral("12")), QStringLiteral("cars.htm"));
}

TEST_F(HelpTest, ChooserKeepsAFullPathOutsideTheHelpFolder)
{
    // Answers the open-file dialog that the action brings up, so it must be queued before the
    // chooser runs.
    dialogs->enqueue(outside);
    chooseWith([](TfrmHelp &form) {
        form.cmdGetName->click(); // the open-file dialog
        form.cmdOK->click();
    });
    ShowFormHelp(3, QString());
    EXPECT_EQ(opened, QStringList{outside});
    // Without a form name the choice goes to the DEFAUL section, and the full path is kept because
    // the file is not in the help folder.
    EXPECT_EQ(stored(QStringLiteral("DEFAUL"), QStringLiteral("3")), outside);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().kind, QStringLiteral("open"));
}

TEST_F(HelpTest, ChooserCancelOpensAndStoresNothing)
{
    chooseWith([](TfrmHelp &form) {
        // Typed text that differs from the stored entry, so a Cancel that saved anyway would show
        // in the last check.
        form.edtName->setText(QStringLiteral("/elsewhere/other.htm"));
        form.Cancel->click();
    });
    ShowFormHelp(398, QStringLiteral("frmCmpCur"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("frmCmpCur"), QStringLiteral("398")), QStringLiteral("cars.htm"));
}

TEST_F(HelpTest, TheHelpFolderIsCreatedAndAScreenWithoutADocumentSaysSo)
{
    const QString other = testenv::newDir(QStringLiteral("global2")) + QLatin1Char('/');
    // Points the program at a second global folder. The fixture's documents stay in the first one,
    // so nothing there can serve as a fallback.
    testsupport::TestSite::reraru().writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), other);
    struct Case
    {
        const char *kHelp; // the site's kHelp.ini
        QString caption;
        QString named;     // how the box names the screen
    };
    const QList<Case> cases{
        {"", QStringLiteral("Company Cars"), QStringLiteral("\"Company Cars\"")}, // no kHelp.ini at all
        {"[frmX]\n0=missing.htm\n[DEFAUL]\nHelpfile=gone.htm\n", QStringLiteral("Company Cars"),
         QStringLiteral("\"Company Cars\"")},                                      // named documents that are not there
        {"", QString(), QStringLiteral("\"frmX\"")},                                // no caption: the form's name
    };
    for (const Case &c : cases) {
        dialogs->clear();
        // Written on each pass, also for the empty text, so the sections of one case do not carry
        // over into the next.
        testenv::writeFile(other + QStringLiteral("kHelp.ini"), c.kHelp);
        ShowFormHelp(1, QStringLiteral("frmX"), c.caption);
        // The test never makes this folder itself, so ShowFormHelp must have created it on the
        // first pass.
        EXPECT_TRUE(QFileInfo(other + QStringLiteral("hHelp")).isDir());
        EXPECT_TRUE(opened.isEmpty()) << opened.join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(dialogs->boxes().size(), 1);
        const QString text = dialogs->boxes().first().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("No help document is set up for ") + c.named)) << text.toStdString();
        EXPECT_TRUE(text.contains(other + QStringLiteral("hHelp/"))) << text.toStdString();
        // The message also names the ini section, which tells the user where an entry for this
        // screen belongs.
        EXPECT_TRUE(text.contains(QStringLiteral("[frmX]"))) << text.toStdString();
        EXPECT_EQ(dialogs->boxes().first().caption, QStringLiteral("Kestrum"));
    }
}

// A window whose Help button asks for a help context, the pick list's 28 among them, opens
// the document of that context on the window's own section.
TEST_F(HelpTest, AHelpButtonAskingForAContextOpensTheWindowsDocument)
{
    // The section has no key 0, so a wrong context would open general.htm; cars.htm can only come
    // from key 28.
    IniFile(global + QStringLiteral("kHelp.ini")).writeString(QStringLiteral("frmGenList"), QStringLiteral("28"), QStringLiteral("cars.htm"));
    TfrmGenList list;
    list.show();
    QApplication::processEvents();
    list.cmdHelp->click();
    EXPECT_EQ(opened, QStringList{help + QStringLiteral("cars.htm")});
}

// Uses a site of its own instead of the fixture, as only the Thelp table matters here. The form
// name is matched whatever its case, and a form without a row gets context 0.
TEST(HelpContext, ReadFromThelpIgnoringCase)
{
    testsupport::TestSite site(QStringLiteral("sqlite"), {.schemas = testsupport::SiteOptions::Schemas::Core,
                                                          .registered = {{QStringLiteral("Vezoza-VU"), {}}}});
    site.db(QStringLiteral("Vezoza-VU")).execute(QStringLiteral("INSERT INTO Thelp (AFormName, IHelpContext) VALUES ('frmCmpCur', 398)"));
    EXPECT_EQ(FormHelpContext(QStringLiteral("FRMCMPCUR")), 398);
    EXPECT_EQ(FormHelpContext(QStringLiteral("frmOther")), 0);
    QWidget form;
    // AssignFormHelpContext looks the form up by its object name and leaves the number in the
    // widget's HelpContext property.
    form.setObjectName(QStringLiteral("frmCmpCur"));
    AssignFormHelpContext(&form);
    EXPECT_EQ(form.property("HelpContext").toInt(), 398);
}

} } // namespace KESTRUM_UNITY_ID
