// The help a site gets with the program: every screen the program registers has a page of its
// own in the new site's kHelp.ini, F1 on a screen reached as a user reaches it hands that page to
// the desktop's browser, the pages' links resolve, and a site set up by an earlier version gets
// the pages and entries it lacks at its next start while keeping its own.
#include "UnityId.h"

#include "RecordRoad.h"
#include "WalkRoad.h"

#include "DbTestEnv.h"
#include "IniFile.h"
#include "dHelp.h"
#include "forms/fCmpHExp.h"
#include "forms/fEmpAbsQuick.h"
#include "forms/fHolAll.h"
#include "forms/fRecalc.h"
#include "forms/fSelDup.h"

#include <QDesktopServices>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <memory>
#include <utility>

namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;

class HelpRoad : public WalkRoad
{
protected:
    void SetUp() override
    {
        WalkRoad::SetUp();
        // The desktop's web browser: every file the program hands to the desktop arrives here
        // and is shown.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "setSource");
        QObject::connect(&browser, &QTextBrowser::sourceChanged, [this](const QUrl &url) { opened << url.toLocalFile(); });
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        WalkRoad::TearDown();
    }

    // The pages the browser was given since the last look, by their file names.
    QStringList takeOpenedPages()
    {
        QStringList pages;
        for (const QString &path : std::exchange(opened, {}))
            pages << QFileInfo(path).fileName();
        return pages;
    }

    QTextBrowser browser;
    QStringList opened;
};

// The kHelp.ini entry of a screen names a page that exists in the site's help folder.
::testing::AssertionResult hasPage(const QString &screen)
{
    const QString page = IniFile(HelpIniFileName()).readString(screen, QStringLiteral("0"));
    if (page.isEmpty())
        return ::testing::AssertionFailure() << screen.toStdString() << " has no kHelp.ini entry";
    if (!QFileInfo(HelpFolder() + page).isFile())
        return ::testing::AssertionFailure() << screen.toStdString() << " names " << page.toStdString() << ", which is not there";
    return ::testing::AssertionSuccess();
}

TEST_P(HelpRoad, EveryRegisteredScreenHasItsPageAndF1OpensItInTheBrowser)
{
    run([&](TfrmMainForm &form) {
        // Every screen of the registry, by its component name (a screen registered without a
        // name is made once to read it).
        const QList<int> tags = TfrmMainForm::RegisteredScreenTags();
        EXPECT_GT(tags.size(), 40);
        for (const int tag : tags) {
            const auto [name, factory] = TfrmMainForm::RegisteredScreen(tag);
            QString screen = name;
            if (screen.isEmpty() && factory) {
                const std::unique_ptr<QWidget> made(factory());
                screen = made ? made->objectName() : QString();
            }
            EXPECT_FALSE(screen.isEmpty()) << tag;
            EXPECT_TRUE(hasPage(screen)) << "tag " << tag;
        }
        dialogs->clear();

        // Help Contents and Index: the contents page.
        choose(form, "ProductHelp1");
        EXPECT_EQ(takeOpenedPages(), QStringList{QStringLiteral("index.htm")});
        EXPECT_EQ(browser.documentTitle(), QStringLiteral("Kestrum help"));

        // A company screen: Holiday Exceptions, F1 in its description while adding, then its
        // Help button.
        choose(form, "HolidayExceptions1");
        auto *exceptions = openedChild<TfrmCmpHExp>(form);
        ASSERT_NE(exceptions, nullptr);
        testsupport::click(exceptions->cmdAdd);
        testsupport::focusIn(exceptions->edtADescription);
        QTest::keyClick(exceptions->edtADescription, Qt::Key_F1);
        EXPECT_EQ(takeOpenedPages(), QStringList{QStringLiteral("public-holidays.htm")});
        testsupport::click(exceptions->cmdCancel);
        testsupport::click(exceptions->cmdHelp);
        EXPECT_EQ(takeOpenedPages(), QStringList{QStringLiteral("public-holidays.htm")});
        exceptions->parentWidget()->close();

        // A record screen: Employee Details from its menu item, F1 in its surname field.
        choose(form, "mnuEmployeeDetails");
        TfrmEmpDts *details = openedChild<TfrmEmpDts>(form);
        ASSERT_NE(details, nullptr);
        testsupport::focusIn(details->edtSurname);
        QTest::keyClick(details->edtSurname, Qt::Key_F1);
        EXPECT_EQ(takeOpenedPages(), QStringList{QStringLiteral("employee-details.htm")});

        // A wizard: the employee search that Add on Employee Details runs first, F1 on its
        // first page; Close leaves nothing added.
        QStringList wizardPages;
        testsupport::whenModal([&](QWidget *w) {
            auto *wizard = qobject_cast<TfrmSelDup *>(w);
            ASSERT_NE(wizard, nullptr) << w->objectName().toStdString();
            QApplication::setActiveWindow(wizard);
            QTest::keyClick(wizard, Qt::Key_F1);
            wizardPages = takeOpenedPages();
            testsupport::click(wizard->cmdCancel);
        });
        testsupport::click(details->cmdAdd);
        EXPECT_EQ(wizardPages, QStringList{QStringLiteral("employee-details.htm")});
        EXPECT_EQ(dmEmpDts->qryEmpDts.state(), dsBrowse);
        expectNoBox("help");
    });
}

// F1 where the user is: the control with the focus, else the window in front, else the main
// window (in front once a screen closed or a menu was chosen: a closed menu is not).
void pressF1(QWidget *main = nullptr)
{
    QWidget *at = QApplication::focusWidget();
    if (!at && QApplication::activeWindow() && QApplication::activeWindow()->isVisible()
        && !qobject_cast<QMenu *>(QApplication::activeWindow()))
        at = QApplication::activeWindow();
    QTest::keyClick(at ? at : main, Qt::Key_F1);
}

// F1 pressed at once on a screen just opened from the menu or the bar (before any of its
// controls was clicked) opens that screen's page; the quick absence entry, the holiday allowance
// list and the recalculation wizard have pages of their own, reached by F1 and their Help.
TEST_P(HelpRoad, F1OnAScreenJustOpenedAndTheAbsenceWindowsOpenTheirOwnPages)
{
    run([&](TfrmMainForm &form) {
        TfrmEmpDts *details = addFirstEmployee(form);
        ASSERT_NE(details, nullptr);
        dialogs->clear();
        // The recalculation wizard: GlobalUp, F1 on its first page, then its Help button.
        QStringList wizardPages;
        testsupport::whenModal([&](QWidget *w) {
            auto *wizard = qobject_cast<TfrmRecalc *>(w);
            ASSERT_NE(wizard, nullptr) << w->objectName().toStdString();
            QApplication::setActiveWindow(wizard);
            pressF1();
            testsupport::click(wizard->cmdHelp);
            wizardPages = takeOpenedPages();
            wizard->reject();
        });
        testsupport::click(details->cmdGlobalUp);
        EXPECT_EQ(wizardPages, (QStringList{QStringLiteral("recalculation.htm"), QStringLiteral("recalculation.htm")}));
        details->parentWidget()->close();
        QApplication::processEvents();
        takeOpenedPages();

        const struct
        {
            int tag;
            const char *page;
        } screens[] = {{760, "pay-details.htm"}, {1100, "allowances-expenses.htm"}, {590, "employee-details.htm"}};
        for (const auto &s : screens) {
            SCOPED_TRACE(s.page);
            chooseScreen(form, s.tag);
            QApplication::processEvents();
            ASSERT_NE(form.MDIArea()->activeSubWindow(), nullptr);
            pressF1(&form);
            EXPECT_EQ(takeOpenedPages(), QStringList{QLatin1String(s.page)});
            form.MDIArea()->activeSubWindow()->close();
            QApplication::processEvents();
        }

        // The quick entry from the Employment bar: F1 at once.
        ASSERT_TRUE(clickNavItem(form, QStringLiteral("olbbtnlstHistory"), QStringLiteral("H + A Batch Entry")));
        auto *quick = openedChild<TfrmEmpAbsQuick>(form);
        ASSERT_NE(quick, nullptr);
        pressF1(&form);
        EXPECT_EQ(takeOpenedPages(), QStringList{QStringLiteral("quick-entry.htm")});
        testsupport::click(quick->cmdCancel);
        quick->parentWidget()->close();
        QApplication::processEvents();

        // The holiday allowance list from the same bar: F1, then its Help button.
        QStringList listPages;
        testsupport::whenModal([&](QWidget *w) {
            auto *list = qobject_cast<TfrmHolAll *>(w);
            ASSERT_NE(list, nullptr) << w->objectName().toStdString();
            shot(list, "holiday-allowances");
            QApplication::setActiveWindow(list);
            pressF1();
            testsupport::click(list->cmdHelp);
            listPages = takeOpenedPages();
            testsupport::click(list->cmdOK);
        });
        ASSERT_TRUE(clickNavItem(form, QStringLiteral("olbbtnlstHistory"), QStringLiteral("Holiday Allowances")));
        EXPECT_EQ(listPages, (QStringList{QStringLiteral("holiday-allowances.htm"), QStringLiteral("holiday-allowances.htm")}));
        expectNoBox("help");
    });
}

TEST_P(HelpRoad, AnEarlierSiteKeepsItsOwnHelpAndGetsWhatItLacks)
{
    // A site set up before the pages came: a document and a kHelp.ini of its own, and a page
    // of its own in place of one of ours.
    const QString global = SiteFolders::under(m_site).global;
    const QString help = global + QStringLiteral("hHelp/");
    ASSERT_TRUE(QDir(help).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(help));
    testenv::writeFile(help + QStringLiteral("office.htm"), "<html><body>Our manual</body></html>");
    testenv::writeFile(help + QStringLiteral("employee-details.htm"), "<html><body>Our own page</body></html>");
    QFile::remove(global + QStringLiteral("kHelp.ini"));
    testenv::writeFile(global + QStringLiteral("kHelp.ini"), "[DEFAUL]\n0=office.htm\n\n[frmCmpHExp]\n0=office.htm\n");

    run([&](TfrmMainForm &form) {
        // The site's own document still answers the screen it names.
        choose(form, "HolidayExceptions1");
        auto *exceptions = openedChild<TfrmCmpHExp>(form);
        ASSERT_NE(exceptions, nullptr);
        testsupport::click(exceptions->cmdHelp);
        EXPECT_EQ(takeOpenedPages(), QStringList{QStringLiteral("office.htm")});
        exceptions->parentWidget()->close();
        expectNoBox("help");
    });

    EXPECT_EQ(testenv::readFile(help + QStringLiteral("office.htm")), QByteArray("<html><body>Our manual</body></html>"));
    EXPECT_EQ(testenv::readFile(help + QStringLiteral("employee-details.htm")), QByteArray("<html><body>Our own page</body></html>"));
    const IniFile ini(global + QStringLiteral("kHelp.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("DEFAUL"), QStringLiteral("0")), QStringLiteral("office.htm"));
    EXPECT_EQ(ini.readString(QStringLiteral("frmCmpHExp"), QStringLiteral("0")), QStringLiteral("office.htm"));
    // What it lacked: every other page and entry of ours.
    EXPECT_EQ(ini.readString(QStringLiteral("DEFAUL"), QStringLiteral("Helpfile")), QStringLiteral("index.htm"));
    for (const HelpEntry &entry : ShippedHelpEntries()) {
        if (entry.key == QLatin1String("0") && (entry.section == QLatin1String("DEFAUL") || entry.section == QLatin1String("frmCmpHExp")))
            continue;
        EXPECT_EQ(ini.readString(entry.section, entry.key), entry.document) << entry.section.toStdString();
    }
    for (const QString &page : ShippedHelpPages()) {
        EXPECT_TRUE(QFileInfo(help + page).isFile()) << page.toStdString();
        if (page != QLatin1String("employee-details.htm")) {
            EXPECT_EQ(testenv::readFile(help + page), ShippedHelpPage(page)) << page.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, HelpRoad, ::testing::Values(QStringLiteral("sqlite")), dbtest::KindName());

// The pages that come with the program: each names the one stylesheet and no script, every link
// between them leads to a page that is there, every page is reached from another, and every
// kHelp.ini entry names a page that is there.
TEST(ShippedHelp, EveryLinkAndEntryLeadsToAPage)
{
    const QStringList pages = ShippedHelpPages();
    ASSERT_TRUE(pages.contains(QStringLiteral("index.htm")));
    ASSERT_TRUE(pages.contains(QStringLiteral("help.css")));
    const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    QSet<QString> linked;
    for (const QString &page : pages) {
        if (!page.endsWith(QLatin1String(".htm")))
            continue;
        SCOPED_TRACE(page.toStdString());
        const QString html = QString::fromUtf8(ShippedHelpPage(page));
        EXPECT_TRUE(html.contains(QLatin1String("<link rel=\"stylesheet\" href=\"help.css\">")));
        EXPECT_FALSE(html.contains(QLatin1String("<script"), Qt::CaseInsensitive));
        EXPECT_TRUE(html.contains(QLatin1String("<title>")));
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1).section(QLatin1Char('#'), 0, 0);
            EXPECT_TRUE(pages.contains(target)) << "a link to " << target.toStdString();
            if (target != page)
                linked.insert(target);
        }
    }
    for (const QString &page : pages)
        EXPECT_TRUE(page == QLatin1String("index.htm") || linked.contains(page)) << page.toStdString() << " is reached from no page";

    const QList<HelpEntry> entries = ShippedHelpEntries();
    EXPECT_GT(entries.size(), 200);
    for (const HelpEntry &entry : entries) {
        if (entry.section == QLatin1String("DEFAUL")) {
            EXPECT_EQ(entry.document, QStringLiteral("index.htm")) << entry.key.toStdString();
        } else {
            EXPECT_TRUE(pages.contains(entry.document) && entry.document.endsWith(QLatin1String(".htm"))) << entry.section.toStdString();
        }
    }
}

} } // namespace KESTRUM_UNITY_ID
