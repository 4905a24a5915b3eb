/*
 * Drives the outlook bar manager through three routes: members called by name on an
 * AutomationObject, plain C++ calls, and the registered server library created by ProgID. The
 * working order is CreateLib, then Product, then the user name, then Execute, with FreeLib at the
 * end. The manager form is reached through a static accessor, so it is state shared beyond one
 * TOutlookBar and must be gone before the next test starts. Tests on the fixture run once per
 * database kind; the library test uses SQLite alone.
 */
#include "UnityId.h"
#include "forms/fManage.h"
#include "forms/uCrandor.h"

#include "Automation.h"
#include "BarRows.h"
#include "ScriptedDialogService.h"
#include "d_Global.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Larger than the 16x16 icons the form holds, so the tests see scaling happen. One flat colour
// survives scaling, which lets a single centre pixel be compared exactly.
QImage filled(const QColor &colour)
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

class OutlookBar : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return bartest::siteOptions(); }
    bartest::Rows barTables() { return bartest::Rows(*site); }

    void SetUp() override
    {
        DriverSiteTest::SetUp();
        // Stored as "Mary", set as "mArY" and looked up as "MARY" in the first test, so a
        // case-sensitive comparison anywhere on the way would show up.
        barTables().addUser(QStringLiteral("Mary"), QStringLiteral("SEC1"), {560});
    }
    void TearDown() override
    {
        // bar is still set when a test ends without its own FreeLib, including when an ASSERT
        // returns early. The form goes first, then the library; deleting a null form is harmless.
        if (bar) {
            delete TOutlookBar::ManagerForm();
            bar->FreeLib();
        }
        DriverSiteTest::TearDown();
    }
    std::unique_ptr<TOutlookBar> bar;
};

TEST_P(OutlookBar, TheCallersOrderShowsTheManagerForTheUserWithTheCallersIcons)
{
    bar = std::make_unique<TOutlookBar>();
    // Calls through the base type find members by name and ignore case: "username" sets what
    // "UserName" reads back.
    AutomationObject &object = *bar;
    object.call(QStringLiteral("CreateLib"));
    ASSERT_TRUE(TOutlookBar::ManagerForm());
    EXPECT_EQ(TOutlookBar::ManagerForm()->FixedBarCount, 6);
    EXPECT_FALSE(TOutlookBar::ManagerForm()->isVisible());
    object.setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
    EXPECT_EQ(TOutlookBar::ProductCode(), QStringLiteral("KESTRUM"));
    object.setProperty(QStringLiteral("username"), QStringLiteral("mArY"));
    EXPECT_EQ(object.property(QStringLiteral("UserName")).toString(), QStringLiteral("mArY"));
    // SetSigla has to accept an empty variant as well as a pixmap.
    object.setProperty(QStringLiteral("SetSigla"), QVariant());
    object.setProperty(QStringLiteral("SetSigla"), QPixmap::fromImage(filled(Qt::blue)));

    // Before any picture a blank icon; then each call appends exactly one.
    object.call(QStringLiteral("WriteImageList"));
    object.setProperty(QStringLiteral("SetImage"), filled(Qt::red));
    object.call(QStringLiteral("WriteImageList"));
    object.setProperty(QStringLiteral("SetImage"), QPixmap::fromImage(filled(Qt::green)));
    object.call(QStringLiteral("WriteImageList"));
    // A reference into the form, so it must not be used once the form is deleted further down.
    const QList<QPixmap> &icons = TOutlookBar::ManagerForm()->Icons();
    ASSERT_EQ(icons.size(), 3);
    EXPECT_EQ(icons.at(1).size(), QSize(16, 16));
    EXPECT_EQ(icons.at(1).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(icons.at(2).toImage().pixelColor(8, 8), QColor(Qt::green));
    EXPECT_NE(icons.at(0).toImage().pixelColor(8, 8), QColor(Qt::red));

    object.call(QStringLiteral("Execute"));
    TfrmManage *form = TOutlookBar::ManagerForm();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    // Every comparison uses the upper-cased name: the user's rows are MARY's.
    EXPECT_EQ(barTables().bars(QStringLiteral("MARY")).size(), 6);
    EXPECT_EQ(form->lstComponents->topLevelItem(0)->text(1), QStringLiteral("True"));
    form->btnClose->click();
    // The closed form waits for a deferred delete, and no event loop runs here to deliver it, so
    // the test delivers it by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(TOutlookBar::ManagerForm());
    object.call(QStringLiteral("FreeLib"));
    EXPECT_FALSE(TOutlookBar::DataModule());
    // An empty pointer keeps TearDown from calling FreeLib a second time.
    bar.reset();
}

TEST_P(OutlookBar, MembersReportTheirFailuresWithTheErrorsText)
{
    bar = std::make_unique<TOutlookBar>();
    AutomationObject &object = *bar;
    try {
        object.call(QStringLiteral("Execute"));
        ADD_FAILURE() << "Execute before CreateLib";
    } catch (const AutomationError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("CreateLib"))) << e.message().toStdString();
    }
    object.setProperty(QStringLiteral("SetSigla"), QStringLiteral("not a picture")); // never fails
    object.call(QStringLiteral("CreateLib"));
    // Unlike SetSigla, SetImage rejects a value that is no picture.
    EXPECT_THROW(object.setProperty(QStringLiteral("SetImage"), QStringLiteral("text")), AutomationError);
    // An unknown product reads no settings file: the connection fails with the database's text.
    try {
        object.setProperty(QStringLiteral("Product"), QStringLiteral("Nobody"));
        ADD_FAILURE() << "connected without settings";
    } catch (const AutomationError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST_P(OutlookBar, AUserTheProductDoesNotKnowSeesNoButtonRestricted)
{
    // Gives another user three entries, so the check below would notice them leaking to the
    // stranger.
    barTables().addUser(QStringLiteral("first"), QStringLiteral("SEC2"), {560, 570, 580});
    bar = std::make_unique<TOutlookBar>();
    bar->CreateLib();
    bar->SetProduct(QStringLiteral("Kestrum"));
    bar->SetUserName(QStringLiteral("stranger"));
    bar->Execute();
    TfrmManage *form = TOutlookBar::ManagerForm();
    ASSERT_TRUE(form);
    // Without this, an empty list would pass the loop below unchecked.
    ASSERT_GT(form->lstComponents->topLevelItemCount(), 0);
    for (int i = 0; i < form->lstComponents->topLevelItemCount(); ++i)
        EXPECT_EQ(form->lstComponents->topLevelItem(i)->text(1), QStringLiteral("False")) << i;
}

INSTANTIATE_TEST_SUITE_P(Drivers, OutlookBar, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// The server library as the program loads it: registered in automation.ini, created by
// ProgID, its editor window found by class name and closed by the user.
TEST(CrandorLibrary, TheRegisteredLibraryEditsTheUsersBarsUntilItsWindowCloses)
{
    testsupport::TestSite site(QStringLiteral("sqlite"), bartest::siteOptions());
    bartest::Rows rows(site);
    rows.addUser(QStringLiteral("mary"), QStringLiteral("SEC1"));
    // The canonical path resolves links, so it can be compared with the path read back from the
    // registration.
    const QString library = QFileInfo(QStringLiteral(KESTRUM_CRANDOR_LIBRARY)).canonicalFilePath();
    automation::registerServer(library);
    EXPECT_EQ(automation::registeredLibrary(QStringLiteral("crandor.outlookbar")), library);
    {
        // The inner block ends the handle's life before freeUnusedLibraries runs; a living handle
        // would keep the library in use.
        AutomationHandle bars = automation::createOleObject(QStringLiteral("Crandor.OutlookBar"));
        bars->call(QStringLiteral("CreateLib"));
        bars->setProperty(QStringLiteral("Product"), QStringLiteral("Kestrum"));
        bars->setProperty(QStringLiteral("username"), QStringLiteral("mary"));
        bars->setProperty(QStringLiteral("SetImage"), filled(Qt::red));
        bars->call(QStringLiteral("WriteImageList"));
        bars->call(QStringLiteral("Execute"));
        QWidget *editor = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (QString::fromLatin1(w->metaObject()->className()).compare(QLatin1String("TFrmManage"), Qt::CaseInsensitive) == 0
                && w->isVisible())
                editor = w;
        }
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("KESTRUM - Outlook Bar Manager"));
        EXPECT_EQ(rows.bars(QStringLiteral("MARY")).size(), 6);
        auto *close = editor->findChild<QPushButton *>(QStringLiteral("btnClose"));
        ASSERT_TRUE(close);
        close->click();
        // Checked before the deferred delete is delivered, because editor dangles afterwards.
        EXPECT_FALSE(editor->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bars->call(QStringLiteral("FreeLib"));
    }
    automation::freeUnusedLibraries();
    EXPECT_TRUE(automation::loadedLibraries().isEmpty());
    automation::unregisterServer(library);
}

} } // namespace KESTRUM_UNITY_ID
