// Employee Details in the running program on a new site: what typing and leaving fields fills
// in, and what a copied employee takes from its source.
#include "UnityId.h"

#include "RecordRoad.h"

#include "DBEdit.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "ModalWindows.h"
#include "forms/NavImages.h"
#include "FilterDialog.h"
#include "d_EmpHst.h"
#include "forms/fDelete.h"
#include "forms/fGroups.h"
#include "uGroups.h"
#include "forms/fPreferences.h"
#include "forms/fRecalc.h"
#include "forms/fSelDropDown.h"
#include "forms/fSelDup.h"
#include "uConnections.h"
#include "uSettings.h"
#include "uShared.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QStatusBar>
#include <QTableWidget>
#include <QTabWidget>

namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;

class EmployeeDetailsRoad : public WalkRoad
{
};

// Types into an edit that has the focus first, then leaves it with Tab.
void typeAndLeave(DBEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

TEST_P(EmployeeDetailsRoad, LeavingTheForenamesFillsKnownAsFromWhatWasTyped)
{
    run([&](TfrmMainForm &form) {
        TfrmEmpDts *f = addFirstEmployee(form);
        ASSERT_NE(f, nullptr);
        Query &list = dmEmpDts->qryEmpDts;
        QApplication::setActiveWindow(f->window());

        // A new employee: the first forename becomes Known As.
        f->cmdAdd->click();
        ASSERT_EQ(list.state(), dsInsert);
        typeAndLeave(f->edtForenames, QStringLiteral("Declan Joseph"));
        EXPECT_EQ(list.fieldByName(QStringLiteral("KnownAs")).asString(), QStringLiteral("Declan"));
        EXPECT_EQ(f->edtKnownAs->text(), QStringLiteral("Declan"));
        f->cmdCancel->click();
        expectNoBox("new employee");

        // An employee without Known As (the office clears the one the forenames gave) whose
        // forenames change: the new ones count.
        ASSERT_TRUE(list.locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));
        EXPECT_EQ(list.fieldByName(QStringLiteral("KnownAs")).asString(), QStringLiteral("Ann"));
        f->cmdEdit->click();
        ASSERT_EQ(list.state(), dsEdit);
        testsupport::typeAndLeave(f->edtKnownAs, QString());
        ASSERT_TRUE(list.fieldByName(QStringLiteral("KnownAs")).asString().isEmpty());
        typeAndLeave(f->edtForenames, QStringLiteral("Dec"));
        EXPECT_EQ(list.fieldByName(QStringLiteral("KnownAs")).asString(), QStringLiteral("Dec"));
        // Once Known As holds a name, other forenames leave it.
        typeAndLeave(f->edtForenames, QStringLiteral("Declan"));
        EXPECT_EQ(list.fieldByName(QStringLiteral("KnownAs")).asString(), QStringLiteral("Dec"));
        f->cmdSave->click();
        expectNoBox("save");
        EXPECT_EQ(dmEmpCom->dbsEmp->scalar(QStringLiteral("select KnownAs from Master where StaffNo = 'E1'")).toString(), QStringLiteral("Dec"));
        f->parentWidget()->close();
    });
}

TEST_P(EmployeeDetailsRoad, EachExtraLineReadsItsOwnCaptionAndServiceDaysAreWholeDays)
{
    run([&](TfrmMainForm &form) {
        TfrmEmpDts *f = addFirstEmployee(form);
        ASSERT_NE(f, nullptr);
        expectNoBox("first employee");
        // "GlobalUp" opens the recalculation wizard.
        bool wizard = false;
        testsupport::whenModal([&wizard](QWidget *window) {
            wizard = qobject_cast<TfrmRecalc *>(window) != nullptr;
            static_cast<QDialog *>(window)->reject();
        });
        testsupport::click(f->cmdGlobalUp);
        EXPECT_TRUE(wizard);
        // The absence screen and the recalculation store the library's figure with its fraction.
        emp().execute(QStringLiteral("update Master set NServiceDays = 2535.99 where StaffNo = 'E1'"));
        testsupport::click(f->sbnRefresh);
        testsupport::showTab(f->pgcAddInfo, f->tbsDates);
        EXPECT_EQ(f->edtServiceDays->text(), QStringLiteral("2536 Days"));

        testsupport::showTab(f->pgcAddInfo, f->tbsExtra);
        auto *extra = f->findChild<QTabWidget *>(QStringLiteral("pgcExtra"));
        ASSERT_NE(extra, nullptr);
        testsupport::showTab(extra, f->findChild<QWidget *>(QStringLiteral("tbsExtra2")));
        const auto shown = [f](const QString &name) {
            const auto *label = f->findChild<QLabel *>(name);
            return label ? label->text() : QStringLiteral("<no %1>").arg(name);
        };
        EXPECT_EQ(shown(QStringLiteral("lblExtra9")), QStringLiteral("Extra Info9"));
        for (int line = 10; line <= 15; ++line)
            EXPECT_EQ(shown(QStringLiteral("lblExtraLine%1").arg(line)), QStringLiteral("Extra Info%1").arg(line));
        f->parentWidget()->close();
    });
}

TEST_P(EmployeeDetailsRoad, SystemPreferencesShowTheStaffNumbersAsAddGivesThem)
{
    run([&](TfrmMainForm &form) {
        // System Preferences opened and left with OK, nothing changed.
        bool ticked = true;
        int padding = 0;
        testsupport::whenModal([&](QWidget *w) {
            auto *p = qobject_cast<TfrmPreferences *>(w);
            ASSERT_NE(p, nullptr);
            ticked = p->chkAppSys->isChecked();
            padding = p->trkAppPad->value();
            p->cmdOK->click();
        });
        choose(form, "SystemPreferences1");
        EXPECT_FALSE(ticked);
        EXPECT_EQ(padding, 3);
        const IniFile global(GlobalIniFileName());
        EXPECT_FALSE(global.readBool(QStringLiteral("StaffNo"), QStringLiteral("GenerateStaffNo"), true));
        EXPECT_EQ(global.readInteger(QStringLiteral("StaffNo"), QStringLiteral("StaffNoPadding"), 0), 3);
        dialogs->clear();

        // Add leaves the number to the user, as the screen said.
        TfrmEmpDts *f = addFirstEmployee(form);
        ASSERT_NE(f, nullptr);
        f->cmdAdd->click();
        EXPECT_TRUE(dmEmpDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString().isEmpty());
        f->cmdCancel->click();
        f->parentWidget()->close();
    });
}

TEST_P(EmployeeDetailsRoad, ACopyWorksItsLeaveFiguresOutFromItsOwnJoiningDate)
{
    run([&](TfrmMainForm &form) {
        TfrmEmpDts *f = addFirstEmployee(form);
        ASSERT_NE(f, nullptr);
        // The source has a year behind it: leave taken and carried over, its own scheme date.
        dmEmpCom->dbsEmp->execute(QStringLiteral("update Master set KnownAs = 'Annie', LeaveTaken = 3, LeaveCF = 5, LeaveAllowance = 22, "
                                                 "DSchEffDate = DateOfJoin where StaffNo = 'E1'"));
        f->parentWidget()->close();
        f = runScreen<TfrmEmpDts>(form, 590, QStringLiteral("frmEmpDts"));
        ASSERT_NE(f, nullptr);
        Query &list = dmEmpDts->qryEmpDts;
        ASSERT_TRUE(list.locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));

        testsupport::whenModal([](QWidget *w) {
            auto *choice = qobject_cast<TfrmSelDropDown *>(w);
            ASSERT_NE(choice, nullptr);
            choice->cmdDelete->click();
        });
        f->cmdCopy->click();
        ASSERT_EQ(list.state(), dsInsert) << boxTexts().join(QLatin1Char('|')).toStdString();
        dialogs->clear();
        EXPECT_EQ(list.fieldByName(QStringLiteral("KnownAs")).asString(), QStringLiteral("Annie"));
        EXPECT_EQ(list.fieldByName(QStringLiteral("Surname")).asString(), QStringLiteral("Murphy"));
        EXPECT_EQ(list.fieldByName(QStringLiteral("LeaveTaken")).asFloat(), 0);
        EXPECT_EQ(list.fieldByName(QStringLiteral("LeaveCF")).asFloat(), 0);
        EXPECT_TRUE(list.fieldByName(QStringLiteral("DSchEffDate")).isNull());
        walk::typeField(f, "StaffNo", QVariant(QStringLiteral("E2")));
        walk::typeField(f, "DateofJoin", QDate(2024, 3, 1));
        f->cmdSave->click();
        expectNoBox("copy saved");
        const ResultSet copy = dmEmpCom->dbsEmp->select(
            QStringLiteral("select DSchEffDate, LeaveTaken, LeaveCF, LeaveAllowance, nExtraDays, LeaveRemaining from Master where StaffNo = 'E2'"));
        ASSERT_EQ(copy.rows.size(), 1);
        const QVariantList &r = copy.rows.first();
        EXPECT_EQ(r.value(0).toDateTime().date(), QDate(2024, 3, 1));
        EXPECT_EQ(r.value(1).toDouble(), 0);
        EXPECT_EQ(r.value(2).toDouble(), 0);
        EXPECT_EQ(r.value(5).toDouble(), r.value(3).toDouble() + r.value(4).toDouble());
        f->parentWidget()->close();
    });
}

// The Name box names the employee just added; the duplicate search that comes before a new
// employee tells the user the button that adds one; the delete dialog is captioned with the
// employee it deletes.
TEST_P(EmployeeDetailsRoad, TheNameBoxTheSearchAndTheDeleteDialogNameWhatTheUserSees)
{
    run([&](TfrmMainForm &form) {
        TfrmEmpDts *f = addFirstEmployee(form);
        ASSERT_NE(f, nullptr);
        QApplication::setActiveWindow(f->window());
        const QString postName = dmEmpCom->dbsEmp->scalar(QStringLiteral("select PostName from Master where StaffNo = 'E1'")).toString();
        EXPECT_EQ(f->edtPostName->text(), QStringLiteral("E1 - ") + postName);

        // Opened again, the screen asks its own duplicate search before a new employee.
        f->parentWidget()->close();
        f = runScreen<TfrmEmpDts>(form, 590, QStringLiteral("frmEmpDts"));
        ASSERT_NE(f, nullptr);
        QApplication::setActiveWindow(f->window());
        EXPECT_EQ(f->edtPostName->text(), QStringLiteral("E1 - ") + postName);
        QString instructions, newButton;
        testsupport::whenModal([&](QWidget *w) {
            auto *search = qobject_cast<TfrmSelDup *>(w);
            ASSERT_NE(search, nullptr) << w->objectName().toStdString();
            if (!search->cbxSurname->isChecked())
                search->cbxSurname->click();
            search->edtSurname->setFocus();
            QTest::keyClicks(search->edtSurname, QStringLiteral("Nobody"));
            QTest::mouseClick(search->cmdNext, Qt::LeftButton);
            instructions = search->lblInstructions->text();
            newButton = search->cmdNew->text().remove(QLatin1Char('&'));
            search->cmdCancel->click();
        });
        QTest::mouseClick(f->cmdAdd, Qt::LeftButton);
        EXPECT_EQ(newButton, QStringLiteral("New"));
        EXPECT_TRUE(instructions.contains(QStringLiteral("Press New"))) << instructions.toStdString();
        if (dmEmpDts->qryEmpDts.state() == dsInsert)
            f->cmdCancel->click();
        dialogs->clear();

        QString caption;
        whenModalIs<TfrmDelete>([&](TfrmDelete *d) {
            caption = d->lblCaptionTop->text();
            d->cmdCancel->click();
        });
        QTest::mouseClick(f->cmdDelete, Qt::LeftButton);
        EXPECT_EQ(caption, QStringLiteral("Employee E1 Ann Murphy"));
        EXPECT_EQ(dmEmpCom->dbsEmp->scalar(QStringLiteral("select count(*) from Master")).toInt(), 1);
        dialogs->clear();
    });
}

// The View menu's filter leaves two of three employees; Show All Employees brings the third
// back and takes "Filter On" away, and so does choosing a group: the list is built afresh.
TEST_P(EmployeeDetailsRoad, ShowAllEmployeesAndAGroupTakeTheViewFilterAway)
{
    run([&](TfrmMainForm &form) {
        TfrmEmpDts *f = addFirstEmployee(form);
        ASSERT_NE(f, nullptr);
        addEmployee(*f, {{"StaffNo", "E2"}, {"Surname", "Walsh"}, {"Forenames", "Bob"}, {"DateofJoin", QDate(2021, 2, 1)}});
        addEmployee(*f, {{"StaffNo", "E3"}, {"Surname", "Walsh"}, {"Forenames", "Cora"}, {"DateofJoin", QDate(2022, 3, 1)}});
        expectNoBox("three employees");
        Query &list = dmEmpDts->qryEmpDts;
        const QString surnameCaption = list.fieldByName(QStringLiteral("Surname")).displayLabel();
        const auto filterWalsh = [&] {
            testsupport::whenModal([](QWidget *modal) {
                auto *dialog = qobject_cast<FilterDialog *>(modal);
                ASSERT_NE(dialog, nullptr);
                dialog->setFieldValue(QStringLiteral("Surname"), QStringLiteral("Walsh"));
                dialog->applyFilter();
                dialog->accept();
            });
            f->MenuViewFilter->trigger();
            ASSERT_EQ(list.recordCount(), 2);
            ASSERT_FALSE(f->lblFilter->isHidden());
        };
        filterWalsh();
        choose(form, "ShowAllEmployees1");
        EXPECT_EQ(list.recordCount(), 3);
        EXPECT_TRUE(f->lblFilter->isHidden());
        EXPECT_EQ(list.fieldByName(QStringLiteral("Surname")).displayLabel(), surnameCaption);

        // A group of E1 and E3 chosen while the filter is on: the group alone decides.
        groups::CreateGroupName(*dmEmpHst, *dmEmpCom->zqLogFile, QStringLiteral("Pair"));
        groups::AddMembers(*dmEmpHst, *dmEmpCom->zqLogFile, QStringLiteral("Pair"), {QStringLiteral("E1"), QStringLiteral("E3")});
        filterWalsh();
        whenModalIs<TfrmGrpSel>([](TfrmGrpSel *dialog) {
            for (int r = 0; r < dialog->grdGroups->rowCount(); ++r)
                if (dialog->grdGroups->item(r, 0)->text() == QLatin1String("Pair"))
                    dialog->grdGroups->setCurrentCell(r, 0);
            dialog->cmdok->click();
        });
        choose(form, "mnuSelectGroup");
        EXPECT_EQ(list.recordCount(), 2);
        ASSERT_TRUE(list.locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));
        EXPECT_TRUE(f->lblFilter->isHidden());
        choose(form, "ShowAllEmployees1");
        EXPECT_EQ(list.recordCount(), 3);
        expectNoBox("groups");
    });
}

// With overdue training and "show overdue training" set, the next start opens Training
// Overdue beside Employee Details, asking nothing; a user whose view is restricted sees the
// count panel's restriction image.
TEST_P(EmployeeDetailsRoad, TheStartOpensOverdueTrainingAndMarksARestrictedView)
{
    run([&](TfrmMainForm &form) {
        ASSERT_NE(addFirstEmployee(form), nullptr);
        dmEmpCom->dbsEmp->execute(QStringLiteral("insert into TEmpTpl (StaffNo, IKey, DCompleteBy, ACourse) values ('E1', 1, :d, 'First Aid')"),
                                  {{QStringLiteral("d"), QDateTime(QDate(2001, 1, 1), QTime(0, 0))}});
        IniFile(QStringLiteral("Reraru.Ini")).writeBool(QStringLiteral("General"), QStringLiteral("ShowOverdueTraining"), true);
        // The security administration restricts the user's view to a department.
        centralDb().execute(QStringLiteral("update USERS set aSecurityCode = 'CLERK', ARESTRICTVIEWFIELD = 'Department' "
                                           "where upper(cUserCode) = upper(:u)"),
                            {{QStringLiteral("u"), CurrentUserName()}});
    });
    dialogs->clear(); // the first window's closing question
    run([&](TfrmMainForm &form) {
        EXPECT_NE(openScreen(form, QStringLiteral("frmEmpTOv")), nullptr);
        EXPECT_NE(openScreen(form, QStringLiteral("frmEmpDts")), nullptr);
        expectNoBox("start");
        const auto *panel = form.statusBar()->findChild<QLabel *>(QStringLiteral("pnlMainCount"));
        ASSERT_NE(panel, nullptr);
        ASSERT_FALSE(ToolbarImageResource(51).isEmpty());
        EXPECT_TRUE(panel->text().contains(ToolbarImageResource(51))) << panel->text().toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmployeeDetailsRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
