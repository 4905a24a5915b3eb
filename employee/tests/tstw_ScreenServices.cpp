/*
 * Exercises what a record page does around its data: printing its report, keeping its grid layout,
 * switching pick lists by a master field's value and widening drop-downs. The fixture gives
 * employee E1 two notes, one with text and one without, and the tests that need a site open the
 * same page on them through notes(). Printing is observed through a recording component in place
 * of the real reporter, layouts through the files on disk, and lists and combos through the page's
 * own helpers. The rules for file and list names are checked alone, with no page open.
 */
#include "UnityId.h"
#include "PageScreenSite.h"
#include "uCreate.h"

#include "Automation.h"
#include "AutomationObject.h"
#include "IniFile.h"
#include "QueryTableModel.h"
#include "forms/DropDownWidening.h"
#include "forms/PickListButtons.h"
#include "forms/Popuplist.h"
#include "uScreenServices.h"

#include <QComboBox>
#include <QHeaderView>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace pagescreen;

// A report component that records every property set and method called, with arguments.
class RecordingReporter : public AutomationObject
{
public:
    explicit RecordingReporter(QStringList &log)
        : m_log(log)
    {
    }
    bool putProperty(const QString &name, const QVariant &value) override
    {
        m_log << name + QLatin1Char('=') + value.toString();
        return true;
    }
    bool invoke(const QString &name, QVariantList &args, QVariant &) override
    {
        // The arguments are joined into the entry, so a call and what it was given compare as one
        // string: a method f with "a" and 1 is logged as f(a|1).
        QStringList texts;
        for (const QVariant &a : args)
            texts << a.toString();
        m_log << name + QLatin1Char('(') + texts.join(QLatin1Char('|')) + QLatin1Char(')');
        return true;
    }

private:
    QStringList &m_log;
};

class ScreenServicesTest : public PageScreenTest
{
protected:
    void SetUp() override
    {
        PageScreenTest::SetUp();
        // Key 1 holds "North" and key 2 no text, which gives the pick list test a master value to
        // follow and a missing one.
        for (int key = 1; key <= 2; ++key)
            testsupport::TestSite::insertRow(emp(), QStringLiteral("TstNotes"),
                                             {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), key},
                                              {QStringLiteral("ANote"), key == 1 ? QStringLiteral("North") : QString()}});
        dmDts->OpenEmployeeList(QString());
    }
    // Opens a new page at each call. After Exit the caller has to take the new reference, as the
    // layout test does.
    TfrmTstPage &notes() { return open(QStringLiteral("frmTstNotes"), QStringLiteral("qryTstNot")); }
    QString createIni() const { return GetGlobalSystemDirectory() + QStringLiteral("columns/create.ini"); }
};

TEST(ScreenServiceRules, ReportFileNames)
{
    // The "frm" prefix gives way to "r" and ".srw" is added. A dependent list is the button's
    // name, an underscore and the master value, so an empty value leaves "popTown_" and "North"
    // gives "popTown_North".
    EXPECT_EQ(ScreenReportFile(QStringLiteral("frmEmpDts")), QStringLiteral("rEmpDts.srw"));
    EXPECT_EQ(ScreenReportFile(QStringLiteral("frmEmpAbs")), QStringLiteral("rEmpAbs.srw"));
    EXPECT_EQ(DependentListName(QStringLiteral("popTown"), QString()), QStringLiteral("popTown_"));
}

TEST_P(ScreenServicesTest, PrintShowsTheScreensReportForTheCurrentEmployee)
{
    QStringList log;
    automation::ScopedFactory reporter(QStringLiteral("Tessorin.TReporter"),
                                       [&log] { return std::make_shared<RecordingReporter>(log); });
    TfrmTstPage &f = notes();
    f.cmdPrint->click();
    // The whole log is compared, so order and count matter: the directory, ini file and title must
    // be set before the report is displayed, and nothing else may be sent.
    EXPECT_EQ(log, (QStringList{QStringLiteral("reportdirectory=") + GetGlobalSystemDirectory() + QStringLiteral("reports/"),
                                QStringLiteral("IniFile=Reraru.Ini"), QStringLiteral("AppTitle=Kestrum"),
                                QStringLiteral("wpDisplayReport(rTstNotes.srw|EMPLOYEE_NUMBER|E1|E1|0)")}));
}

TEST_P(ScreenServicesTest, ExitStoresTheGridLayoutOnceWhenAskedAndTheNextScreenLoadsIt)
{
    const QString layoutFile = GridLayoutFile(QStringLiteral("frmTstNotes"));
    TfrmTstPage *f = &notes();
    f->cmdExit->click();
    // Pending events run before the file is looked for, so anything Exit leaves to the event loop
    // is finished by then.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(layoutFile)); // no request: nothing written

    f = &notes();
    auto *model = f->grdBrowse->tableModel();
    const int noteColumn = model->columnOf(f->qryPage->findField(QStringLiteral("ANote")));
    QHeaderView *header = f->grdBrowse->horizontalHeader();
    // moveSection takes visual positions, so the model's column is translated first;
    // setColumnWidth below takes the model's column as it is.
    header->moveSection(header->visualIndex(noteColumn), 0);
    f->grdBrowse->setColumnWidth(noteColumn, 171);
    QDir().mkpath(QFileInfo(createIni()).absolutePath());
    IniFile(createIni()).writeBool(QStringLiteral("create"), QStringLiteral("frmTstNotes"), true);
    f->cmdExit->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFileInfo::exists(layoutFile));
    // The default passed is true, so a missing entry would fail here as well; only a stored false
    // shows that the request was taken.
    EXPECT_FALSE(IniFile(createIni()).readBool(QStringLiteral("create"), QStringLiteral("frmTstNotes"), true));
    const QList<GridColumnLayout> stored = ReadGridLayout(layoutFile, QStringLiteral("grdBrowse"));
    ASSERT_FALSE(stored.isEmpty());
    // The note column was moved to the front, so it must come first in the stored list.
    // Upper-casing makes the check independent of the case the field name is stored in.
    EXPECT_EQ(stored.first().field.toUpper(), QStringLiteral("ANOTE"));
    EXPECT_EQ(stored.first().width, 171);

    // The next screen shows the stored layout.
    f = &notes();
    // The new page has its own grid, so header and column are looked up again instead of reusing
    // those of the closed page.
    header = f->grdBrowse->horizontalHeader();
    const int column = f->grdBrowse->tableModel()->columnOf(f->qryPage->findField(QStringLiteral("ANote")));
    EXPECT_EQ(header->visualIndex(column), 0);
    EXPECT_EQ(f->grdBrowse->columnWidth(column), 171);

    // The request was taken: a later exit writes nothing.
    QFile::remove(layoutFile);
    f->cmdExit->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(layoutFile));
}

TEST_P(ScreenServicesTest, ADependentPickListFollowsItsMasterFieldsValue)
{
    // The number ties a button to a table field: popArea carries the same 2399105 as its FieldNo
    // below, which leads to TstNotes.ANote.
    ASSERT_TRUE(RegisterLabel(vezoza(), 2399105, 60, QStringLiteral("Note"), QStringLiteral("TstNotes"), QStringLiteral("ANote"),
                              QStringLiteral("A")));
    testsupport::TestSite::insertRow(vezoza(), QStringLiteral("TCmpPick"),
                                     {{QStringLiteral("AFORMNAME"), QStringLiteral("TEST PAGE")}, {QStringLiteral("AMASTER"), QStringLiteral("popArea")},
                                      {QStringLiteral("ASLAVE"), QStringLiteral("popTown")}});
    // No button named popGone is made in this test, so popStreet has a pair on record but no
    // master to read a value from.
    testsupport::TestSite::insertRow(vezoza(), QStringLiteral("TCmpPick"),
                                     {{QStringLiteral("AFORMNAME"), QStringLiteral("Test Page")}, {QStringLiteral("AMASTER"), QStringLiteral("popGone")},
                                      {QStringLiteral("ASLAVE"), QStringLiteral("popStreet")}});
    TfrmTstPage &f = notes();
    auto *area = new TKOPopUpList(f.tbsEdit);
    // The object names must match the AMASTER and ASLAVE values above, since the pairs refer to
    // buttons by name.
    area->setObjectName(QStringLiteral("popArea"));
    area->FieldNo = QStringLiteral("2399105");
    auto *town = new TKOPopUpList(f.tbsEdit);
    town->setObjectName(QStringLiteral("popTown"));
    town->Table = QStringLiteral("Town");

    f.qryPage->locate(QStringLiteral("IKey"), 1);
    // On note 1 the path runs from popTown to its master popArea, on to field 2399105, which is
    // ANote with "North", and so to the list "popTown_North".
    f.PickLists().select(town);
    EXPECT_EQ(town->Table, QStringLiteral("popTown_North"));
    f.PickLists().restore(town);
    EXPECT_EQ(town->Table, QStringLiteral("popTown_North")); // the saved name is the dependent one

    f.qryPage->locate(QStringLiteral("IKey"), 2);
    // No value in the master field: the button's own list, though a dependent name replaced its Table.
    town->Table = QStringLiteral("popTown_North");
    EXPECT_EQ(f.PickLists().dependentTable(QStringLiteral("popTown")), QStringLiteral("Town"));
    EXPECT_TRUE(f.PickLists().dependentTable(QStringLiteral("popStreet")).isEmpty()); // its master is not on the screen
    // popArea is a master but nobody's slave, so the answer is the saved name. Its own Table was
    // not set here, so "Area" can only come from SavedTable.
    f.PickLists().SavedTable = QStringLiteral("Area");
    EXPECT_EQ(f.PickLists().dependentTable(QStringLiteral("popArea")), QStringLiteral("Area")); // not dependent
}

TEST_P(ScreenServicesTest, AComboDropDownIsTwentyPixelsWiderThanTheBoxOrItsWidestEntry)
{
    TfrmTstPage &f = notes();
    auto *combo = new QComboBox(f.tbsEdit);
    combo->resize(200, 24);
    combo->addItem(QStringLiteral("A"));
    f.DropDowns().widen(combo);
    // The entry "A" is narrower than the 200 pixel box, so the box decides: 200 + 20 = 220.
    EXPECT_EQ(combo->view()->minimumWidth(), 220);
    const QString wide(60, QLatin1Char('W'));
    combo->addItem(wide);
    f.DropDowns().widen(combo);
    // Sixty capital Ws outgrow the box, so now the entry decides. The width is measured in the
    // page's font, and widen is called again because the entry was added after the first call.
    EXPECT_EQ(combo->view()->minimumWidth(), QFontMetrics(f.font()).horizontalAdvance(wide) + 20);
}

// Runs each TEST_P above once for every database kind in the list; the plain TEST of the name
// rules is not repeated.
INSTANTIATE_TEST_SUITE_P(Drivers, ScreenServicesTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
