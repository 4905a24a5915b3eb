// Employee Details in the running program on a new site: what typing and leaving fields fills
// in, and what a copied employee takes from its source.
#include "UnityId.h"

#include "RecordRoad.h"

#include "DBEdit.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "ModalWindows.h"
#include "forms/fPreferences.h"
#include "forms/fSelDropDown.h"
#include "uSettings.h"

#include <QCheckBox>
#include <QSlider>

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

        // An employee without Known As whose forenames change: the new ones count.
        ASSERT_TRUE(list.locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));
        ASSERT_TRUE(list.fieldByName(QStringLiteral("KnownAs")).isNull());
        f->cmdEdit->click();
        ASSERT_EQ(list.state(), dsEdit);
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
        form.RunMenuItem(menuItem(form, "SystemPreferences1"));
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
        list.fieldByName(QStringLiteral("StaffNo")).setAsString(QStringLiteral("E2"));
        list.fieldByName(QStringLiteral("DateofJoin")).setAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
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

INSTANTIATE_TEST_SUITE_P(Drivers, EmployeeDetailsRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
