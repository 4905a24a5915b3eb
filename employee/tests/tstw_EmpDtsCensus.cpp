/*
 * Drives the Employee Details screen through its real widgets and checks what reaches two
 * databases, the employee database of the site copy and a separate census database. The fixture
 * writes the census and manager settings, seeds both databases and only then makes the data
 * modules and the screen. The tests click, type and answer modal windows, then compare the open
 * query's current row with values read straight from the tables. One test leaves the widgets aside
 * and calls the storing of a job number directly, to produce a conflict with another user.
 */
#include "UnityId.h"
#include "FixedAllowanceLibrary.h"
#include "forms/fEmpDts.h"

#include "Aliases.h"
#include "Automation.h"
#include "AutomationObject.h"
#include "Common.h"
#include "d_GblHR.h"
#include "DBEdit.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "uLinkTable.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "dCensus.h"
#include "uCensus.h"
#include "d_DBList.h"
#include "forms/ExitNotifyDBEdit.h"
#include "forms/fEmpSelect.h"
#include "forms/fSelDup.h"
#include "forms/frestrict.h"
#include "DBNavigator.h"
#include "forms/fSelDropDown.h"
#include "ModalWindows.h"
#include "uDBBrowser.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace { namespace KESTRUM_UNITY_ID {

// The Employee Details screen with the census link on: the job code of Division chosen from
// the census codes, the title and department derived from it, the post recorded after the save.
// On a copy of the site the first start makes.
class EmpDtsCensus : public testsupport::FirstStartSiteTest
{
protected:
    // The order matters: settings, seed rows and the allowance factory are all in place before the
    // employee list is opened and the screen is made on it.
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for
        // here, or the lines below would run without the site they need.
        if (IsSkipped())
            return;
        SaveCurrentUserName(QStringLiteral("ANN"));
        CurrentGroup.clear();
        // Kept outside the block below because its location is also written to the global
        // settings, which is how the screen's census link finds the same database.
        const dbtest::Target censusTarget = dbtest::newTarget(GetParam());
        {
            auto db = dbtest::connect(censusTarget, QStringLiteral("kcensus"));
            createMissingTables(*db, QStringLiteral("kcensus"));
            // The only census code. Choosing NURSE is expected to give the job title 'Staff Nurse'
            // (AJOBNAME) and the department 'Nursing' (AGROUPDESC).
            db->execute(QStringLiteral("insert into tccode (ajobcode, AJOBNAME, AGROUPDESC, AGROUPCode) values ('NURSE', 'Staff Nurse', 'Nursing', 'N1')"));
        }
        IniFile global(GlobalIniFileName());
        global.writeString(QStringLiteral("JobModule"), QStringLiteral("database"), testsupport::TestSite::location(censusTarget));
        global.writeString(QStringLiteral("JobModule"), QStringLiteral("reportmissing"), QStringLiteral("0"));
        global.writeString(QStringLiteral("Census"), QStringLiteral("IsOn"), QStringLiteral("1"));
        // Division is the column whose edit box gives way to the census drop-down. JobNoField
        // below names the Master column that takes the post number, and the tests read both
        // columns back.
        global.writeString(QStringLiteral("Census"), QStringLiteral("MainFieldname"), QStringLiteral("Division"));
        global.writeString(QStringLiteral("JobModule"), QStringLiteral("JobNoField"), QStringLiteral("APostNo"));
        // The manager link: the picked person's department and name, placed on the Dates page.
        for (const auto &[key, value] : std::initializer_list<std::pair<const char *, const char *>>{
                 {"IsOn", "1"}, {"Update", "AExtraLine16"}, {"Updatefrom", "Department"}, {"Field", "ASection"},
                 {"Field2", "NoSuchColumn"}, {"Updatefrom1", "Surname"}, {"Componentcaption", "Line Manager"},
                 {"Componentleft", "20"}, {"Componenttop", "30"}, {"Componentwidth", "140"}, {"Componentheight", "28"},
                 {"ComponentParent", "TBSDATES"}})
            global.writeString(QStringLiteral("Manager"), QLatin1String(key), QLatin1String(value));
        // E1 has no Division and no APostNo, and tests rely on that: a first save has to fill
        // both, and the conflict test expects the screen's own copy of the job number to stay
        // null.
        testsupport::TestSite::insertRow(*modules->employee().dbsEmp, QStringLiteral("Master"),
                                         {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("Surname"), QStringLiteral("Able")},
                                          {QStringLiteral("Gender"), QStringLiteral("Female")}, {QStringLiteral("ContractType"), QStringLiteral("Full")},
                                          {QStringLiteral("ISchemeId"), 1}, {QStringLiteral("DateofJoin"), QDateTime(QDate(2024, 3, 1), QTime())}});
        // The scheme that ISchemeId 1 in the employee rows refers to.
        dmGlobal->qryCmpHSch.database()->execute(
            QStringLiteral("insert into tCmpHSch (ISchemeId, AScheme, AType, LVariableScheme) values (1, 'Standard', 'Days', 'FALSE')"));
        // Objects asked for under this name come from the factory while it lives, so allowance
        // figures rest on a fixed 20.0 and not on an installed library.
        factory = std::make_unique<automation::ScopedFactory>(QStringLiteral("Vasselin.koAbsence"),
                                                              [] { return std::make_shared<FixedAllowanceLibrary>(20.0); });
        census = std::make_unique<TdmCensus>();
        hst = std::make_unique<TdmEmpHst>();
        dts = std::make_unique<TdmEmpDts>();
        dts->OpenEmployeeList(QString());
        form = new TfrmEmpDts;
        form->show();
        QApplication::processEvents();
    }
    // Runs after a skipped SetUp too. The pointers are then still null, and deleting or resetting
    // them does nothing. Otherwise the screen goes first, because it works on the queries of the
    // modules released after it.
    void TearDown() override
    {
        delete form.data();
        dts.reset();
        hst.reset();
        census.reset();
        factory.reset();
        // Clears an active object registered under the same name as well, so that the next test
        // starts without one left from this test.
        automation::revokeActiveObject(QStringLiteral("Vasselin.koAbsence"));
        FirstStartSiteTest::TearDown();
    }
    std::unique_ptr<automation::ScopedFactory> factory;
    std::unique_ptr<TdmCensus> census;
    std::unique_ptr<TdmEmpHst> hst;
    std::unique_ptr<TdmEmpDts> dts;
    // Becomes null by itself when the screen is deleted, so a test may delete and rebuild the
    // screen without TearDown deleting it twice.
    QPointer<TfrmEmpDts> form;
};

// Follows one code from the drop-down to the edited row, then through the save to Master, the
// census tables and the change log.
TEST_P(EmpDtsCensus, TheJobCodeDerivesTitleAndDepartmentAndTheSaveRecordsThePost)
{
    // isHidden tells whether the control itself was hidden, so the answer does not depend on which
    // tab page is in front, as isVisible would.
    EXPECT_FALSE(form->cboCensus->isHidden());
    EXPECT_TRUE(form->edtDivision->isHidden());
    // Index 0 also shows that no blank entry stands before the codes.
    EXPECT_EQ(form->cboCensus->findText(QStringLiteral("NURSE")), 0);
    form->cmdEdit->click();
    testsupport::chooseByKeys(form->cboCensus, QStringLiteral("NURSE"));
    Query &master = dts->qryEmpDts;
    // Read before the save: title and department have to be in the edited row as soon as the code
    // is chosen.
    EXPECT_EQ(master.fieldByName(QStringLiteral("JobTitle")).asString(), QStringLiteral("Staff Nurse"));
    EXPECT_EQ(master.fieldByName(QStringLiteral("Department")).asString(), QStringLiteral("Nursing"));
    form->cmdSave->click();
    EXPECT_EQ(modules->employee().dbsEmp->scalar(QStringLiteral("select Division from Master")).toString(), QStringLiteral("NURSE"));
    Database &db = census->dbCensus;
    // The census starts without posts, so the first one recorded gets number 1. The same 1 is then
    // expected in TCStaff, in Master and in the open row.
    EXPECT_EQ(db.scalar(QStringLiteral("select APOSTNUMBER from TCStaff where ASTAFFNO = 'E1'")).toString(), QStringLiteral("1"));
    EXPECT_EQ(db.scalar(QStringLiteral("select ACONTRACTTYPE from TCPost")).toString(), QStringLiteral("Full"));
    // The post number reaches the employee's job-number column.
    EXPECT_EQ(modules->employee().dbsEmp->scalar(QStringLiteral("select APostNo from Master")).toString(), QStringLiteral("1"));
    // The open query has to hold the new number too, or the screen would go on with a value the
    // table no longer has.
    EXPECT_EQ(master.fieldByName(QStringLiteral("APostNo")).asString(), QStringLiteral("1"));
    // Its change-log line names the employee list like the save's own line.
    const QStringList posted = ReadAuditFile(modules->employee().zqLogFile->LogFileName()).filter(QStringLiteral(",APostNo,"));
    // Stops here when no line matches, because last() needs a non-empty list.
    ASSERT_FALSE(posted.isEmpty());
    // Fields count from 0, so 5 to 6 are the sixth and seventh: 'a,b,c,d,e,dmEmpDts,qryEmpDts,h'
    // gives 'dmEmpDts,qryEmpDts'.
    EXPECT_EQ(posted.last().section(QLatin1Char(','), 5, 6), QStringLiteral("dmEmpDts,qryEmpDts")) << posted.last().toStdString();
}

// The drop-down stands where Division's box stood, under Division's caption, and shows the code
// of each employee the list moves to (First, Next, Last), a code the census no longer lists too.
TEST_P(EmpDtsCensus, TheDropDownStandsInDivisionsPlaceAndFollowsEachEmployee)
{
    Database &emp = *modules->employee().dbsEmp;
    emp.execute(QStringLiteral("update Master set Division = 'NURSE' where StaffNo = 'E1'"));
    // E2 has a code that tccode lacks and E3, below, has none. With E1 on NURSE this covers a
    // listed, an unlisted and an empty code.
    testsupport::TestSite::insertRow(emp, QStringLiteral("Master"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E2")}, {QStringLiteral("Surname"), QStringLiteral("Baker")},
                                      {QStringLiteral("Division"), QStringLiteral("OLDCODE")}, {QStringLiteral("ISchemeId"), 1}});
    testsupport::TestSite::insertRow(emp, QStringLiteral("Master"),
                                     {{QStringLiteral("StaffNo"), QStringLiteral("E3")}, {QStringLiteral("Surname"), QStringLiteral("Cole")},
                                      {QStringLiteral("ISchemeId"), 1}});
    // SetUp opened the list before these rows existed, so the screen and the query are closed and
    // made again to take them in.
    delete form.data();
    dts->qryEmpDts.close();
    dts->OpenEmployeeList(QString());
    form = new TfrmEmpDts;
    form->show();
    QApplication::processEvents();

    QComboBox *combo = form->cboCensus;
    EXPECT_EQ(combo->parentWidget(), form->tbsTerms);
    EXPECT_FALSE(combo->isHidden());
    auto *label = form->findChild<QLabel *>(QStringLiteral("lblDivision"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), combo);
    EXPECT_EQ(label->parentWidget(), form->tbsTerms);
    EXPECT_EQ(label->text(), QStringLiteral("Division"));
    EXPECT_FALSE(combo->isEnabled()) << "changed only while adding or editing";
    // Division's caption stands beside the drop-down, on its row.
    EXPECT_EQ(label->geometry().center().y() / 4, combo->geometry().center().y() / 4);
    // Both controls have tbsTerms as parent, so their geometries share one coordinate system and
    // can be compared directly.
    EXPECT_LT(label->geometry().right(), combo->geometry().left());

    // A code missing from the list has no index to select. The index is then -1 and the code is
    // expected as placeholder text, so OLDCODE is read from there and an employee without a code
    // gives an empty string.
    const auto shown = [combo] { return combo->currentIndex() >= 0 ? combo->currentText() : combo->placeholderText(); };
    // Each move starts where the one before ended: E1, E2, E3, E1, E3, E2. The empty code follows
    // a filled one twice, which would reveal a text left over from the previous employee.
    const struct
    {
        ::DBNavigator::Button button;
        const char *staffNo, *code;
    } moves[] = {{::DBNavigator::nbNext, "E2", "OLDCODE"}, {::DBNavigator::nbNext, "E3", ""},
                 {::DBNavigator::nbFirst, "E1", "NURSE"},  {::DBNavigator::nbLast, "E3", ""},
                 {::DBNavigator::nbPrior, "E2", "OLDCODE"}};
    ASSERT_EQ(dts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E1"));
    EXPECT_EQ(shown(), QStringLiteral("NURSE"));
    for (const auto &move : moves) {
        testsupport::click(form->DBNavigator->button(move.button));
        Query &master = dts->qryEmpDts;
        // Fatal, because one wrong step would shift the start of every later move.
        ASSERT_EQ(master.fieldByName(QStringLiteral("StaffNo")).asString(), QLatin1String(move.staffNo));
        EXPECT_EQ(shown(), QLatin1String(move.code)) << move.staffNo;
    }
    // Cancelling a changed code shows the stored one again.
    testsupport::click(form->DBNavigator->button(::DBNavigator::nbFirst));
    form->cmdEdit->click();
    testsupport::chooseByKeys(combo, QStringLiteral("NURSE"));
    EXPECT_EQ(shown(), QStringLiteral("NURSE"));
    form->cmdCancel->click();
    EXPECT_EQ(shown(), QStringLiteral("NURSE"));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
}

// Every road into a census post: an existing employee edited, a new one added, a copy of one.
// Each save records the post and its number without a box of another user's change, and the
// save's later steps run (the PPS check's box, the restriction of a new employee, the number box
// made read-only); a copy's child rows are copied once, not again at its next save.
TEST_P(EmpDtsCensus, EverySaveThatRecordsAPostEndsWithItsLaterSteps)
{
    // This value makes the PPS check show its box. The copy takes it over from E1, while the new
    // employee has it typed in below.
    Database &emp = *modules->employee().dbsEmp;
    emp.execute(QStringLiteral("update Master set NInumber = 'BAD1' where StaffNo = 'E1'"));
    // The single child row that the copy has to duplicate exactly once.
    testsupport::TestSite::insertRow(emp, QStringLiteral("Bank"), {{QStringLiteral("StaffNo"), QStringLiteral("E1")}, {QStringLiteral("IKey"), 70}});
    IniFile global(GlobalIniFileName());
    // The test types no staff number for the new employee or the copy. It reads the number from
    // the row after the save.
    global.writeBool(QStringLiteral("StaffNo"), QStringLiteral("GenerateStaffNo"), true);
    global.writeBool(QStringLiteral("General"), QStringLiteral("RestrictNewEmployee"), true);
    Query &master = dts->qryEmpDts;
    const QString ppsBox = QStringLiteral("Invalid PPS No : BAD1");
    enum class Road { Existing, New, Copy };
    for (const Road road : {Road::Existing, Road::New, Road::Copy}) {
        SCOPED_TRACE(int(road));
        // Drops the boxes of the previous round, so that the count of one below belongs to this
        // save alone.
        dialogs->clear();
        // The previous round leaves the list on the employee it saved, so each round goes back to
        // E1, which is also the source of the copy.
        ASSERT_TRUE(master.locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));
        bool restricted = false;
        if (road == Road::Existing) {
            form->cmdEdit->click();
        } else if (road == Road::New) {
            // Set before the click, because the click does not return until the modal window is
            // closed.
            testsupport::whenModal([](QWidget *w) {
                auto *search = qobject_cast<TfrmSelDup *>(w);
                ASSERT_NE(search, nullptr);
                search->cbxSurname->setChecked(true);
                search->edtSurname->setText(QStringLiteral("Newman"));
                search->cmdNext->click();
                search->cmdNew->click();
            });
            form->cmdAdd->click();
        } else {
            testsupport::whenModal([](QWidget *w) { qobject_cast<TfrmSelDropDown *>(w)->cmdCopy->click(); });
            form->cmdCopy->click();
        }
        ASSERT_TRUE(master.state() == dsEdit || master.state() == dsInsert);
        if (road == Road::New) {
            testsupport::typeAndLeave(form->edtNInumber, QStringLiteral("BAD1"));
            master.fieldByName(QStringLiteral("DateofJoin")).setAsDateTime(QDateTime(QDate(2024, 3, 1), QTime()));
            master.fieldByName(QStringLiteral("ISchemeId")).setAsInteger(1);
        }
        testsupport::chooseByKeys(form->cboCensus, QStringLiteral("NURSE"));
        // An existing employee is not offered the restriction window, so no handler is set for it
        // and the flag has to stay false. The flag is captured by reference and lives until the
        // round ends, after the save has returned.
        if (road != Road::Existing)
            testsupport::whenModal([&restricted](QWidget *w) {
                restricted = qobject_cast<TfrmRestrictUserlist *>(w) != nullptr;
                if (auto *d = qobject_cast<TfrmRestrictUserlist *>(w))
                    d->cmdCancel->click();
            });
        form->cmdSave->click();
        const QString staffNo = master.fieldByName(QStringLiteral("StaffNo")).asString();
        ASSERT_EQ(master.state(), dsBrowse);
        QStringList boxes;
        for (const auto &box : dialogs->boxes())
            boxes << box.text;
        // Exactly one box, the PPS one, rules out a message about another user's change. It also
        // makes the first() below valid.
        ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(boxes.first().startsWith(ppsBox + QStringLiteral(" for Employee : ") + staffNo)) << boxes.first().toStdString();
        EXPECT_EQ(restricted, road != Road::Existing);
        EXPECT_TRUE(form->edtEmpNo->isReadOnly());
        EXPECT_TRUE(form->CopySourceStaffNo.isEmpty());
        const QString post = census->dbCensus.scalar(QStringLiteral("select APOSTNUMBER from TCStaff where ASTAFFNO = :s"),
                                                     {{QStringLiteral("s"), staffNo}}).toString();
        EXPECT_FALSE(post.isEmpty());
        EXPECT_EQ(emp.scalar(QStringLiteral("select APostNo from Master where StaffNo = :s"), {{QStringLiteral("s"), staffNo}}).toString(), post);
        EXPECT_EQ(master.fieldByName(QStringLiteral("APostNo")).asString(), post);
        EXPECT_EQ(form->cboCensus->currentText(), QStringLiteral("NURSE"));
        if (road == Road::Copy) {
            // Counts afresh at each call, so the same check can run after the first save of the
            // copy and again after the second.
            const auto bankRows = [&] {
                return emp.scalar(QStringLiteral("select count(*) from Bank where StaffNo = :s"), {{QStringLiteral("s"), staffNo}}).toInt();
            };
            EXPECT_EQ(bankRows(), 1);
            // Its next save copies nothing again.
            form->cmdEdit->click();
            dialogs->enqueue(DialogService::Yes); // "Part" is added to the contract types
            testsupport::typeAndLeave(form->edtContractType, QStringLiteral("Part"));
            form->cmdSave->click();
            EXPECT_EQ(master.state(), dsBrowse);
            EXPECT_EQ(bankRows(), 1);
            // A contract change moves the post: the number follows.
            const QString moved = census->dbCensus.scalar(QStringLiteral("select APOSTNUMBER from TCStaff where ASTAFFNO = :s"),
                                                          {{QStringLiteral("s"), staffNo}}).toString();
            // The job code is still NURSE. The contract type alone, Part where the source had
            // Full, is enough to put the employee on another post.
            EXPECT_NE(moved, post);
            EXPECT_EQ(emp.scalar(QStringLiteral("select APostNo from Master where StaffNo = :s"), {{QStringLiteral("s"), staffNo}}).toString(), moved);
        }
    }
}

// The job number is stored only while the table still holds what the screen read. Otherwise the
// call has to fail and leave both the table and the screen's row as they were.
TEST_P(EmpDtsCensus, APostNumberAnotherUserStoredMeanwhileIsNeverOverwritten)
{
    // The row as this screen read it has no job number; another user stores one meanwhile.
    Query &master = dts->qryEmpDts;
    // Written past the open query: the table now has X9 while the query's row still has null,
    // which is the mismatch StoreJobNumber has to notice.
    modules->employee().dbsEmp->execute(QStringLiteral("update Master set APostNo = 'X9' where StaffNo = 'E1'"));
    try {
        census::StoreJobNumber(*modules->employee().zqLogFile, master, QStringLiteral("APostNo"), QStringLiteral("7"));
        ADD_FAILURE() << "the other user's number was overwritten";
    } catch (const DbError &e) {
        // The kind of error counts too. Another database failure also lands here but fails this
        // check.
        EXPECT_TRUE(e.isRecordChanged());
    }
    EXPECT_EQ(modules->employee().dbsEmp->scalar(QStringLiteral("select APostNo from Master")).toString(), QStringLiteral("X9"));
    // After the failure the query is back to browsing and its field is null again, so the refused
    // 7 does not linger as a pending edit.
    EXPECT_EQ(master.state(), dsBrowse);
    EXPECT_TRUE(master.fieldByName(QStringLiteral("APostNo")).isNull());
}

TEST_P(EmpDtsCensus, TheManagerButtonIsPlacedAsConfiguredAndCopiesThePickedPerson)
{
    QPushButton *button = form->cmdManager;
    // The setting says TBSDATES and the page is tbsDates, so the parent is found whatever the case
    // of its letters.
    EXPECT_EQ(button->parentWidget(), form->tbsDates);
    EXPECT_EQ(button->geometry(), QRect(20, 30, 140, 28));
    EXPECT_EQ(button->text(), QStringLiteral("Line Manager"));
    EXPECT_FALSE(button->isEnabled()); // browsing

    // The person to pick: a row of another employee database of the site, listed in the HR
    // link table.
    const QString north = newListedEmployeeDatabase(QStringLiteral("North"));
    // Checked first, because the empty name of a failed creation would make the connection and the
    // link entry below pointless.
    ASSERT_FALSE(north.isEmpty());
    {
        Database other;
        ASSERT_TRUE(linktable::ConnectLinkDatabase(other, north));
        other.execute(QStringLiteral("insert into Master (StaffNo, Forenames, Surname, Department) values ('N1', 'Nia', 'North', 'Sales')"));
    }
    QStringList notes;
    linktable::RegisterLinkEntry(RequireSystemDatabase(aliases::VezozaVU()), QStringLiteral("N1"), QDate(), QStringLiteral("North"), QString(),
                                 QStringLiteral("North"), QStringLiteral("Nia"), QStringLiteral("Nia North"), notes);
    // The local data module the program's start makes, over the site's database list.
    auto localDat = std::make_unique<TdmLocalDat>();

    form->cmdEdit->click();
    EXPECT_TRUE(button->isEnabled());
    bool picked = false;
    // The click below stays inside the picker's event loop. This zero timer is queued beforehand
    // and fires in that loop, when the picker is the active modal window.
    QTimer::singleShot(0, [&picked] {
        auto *picker = qobject_cast<TfrmEmpSelect *>(QApplication::activeModalWidget());
        if (!picker)
            return;
        picked = true;
        // Found by its text, so the row's position in the grid does not matter.
        picker->grdName->selectRow(picker->grdName->findItems(QStringLiteral("N1"), Qt::MatchExactly).first()->row());
        picker->cmdOK->click();
    });
    button->click();
    // Without this, a picker that never opened would show up only as wrong field values.
    ASSERT_TRUE(picked);
    Query &master = dts->qryEmpDts;
    // 'Sales' is not among the values given to the link entry. It stands only in Master of the
    // North database, so the department has to be read from there.
    EXPECT_EQ(master.fieldByName(QStringLiteral("AExtraLine16")).asString(), QStringLiteral("Sales"));
    // The full name 'Nia North' is expected here, not the bare surname 'North'.
    EXPECT_EQ(master.fieldByName(QStringLiteral("ASection")).asString(), QStringLiteral("Nia North"));
    form->cmdSave->click();
    EXPECT_EQ(modules->employee().dbsEmp->scalar(QStringLiteral("select AExtraLine16 from Master")).toString(), QStringLiteral("Sales"));
}

// Runs every test above once for each database kind the environment offers, with the kind in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, EmpDtsCensus, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
