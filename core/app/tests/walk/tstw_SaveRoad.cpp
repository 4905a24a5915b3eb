// Saving on Employee Details in the running program on a new site: a copied employee whose
// copied child rows cannot be written leaves nothing in the employee database (no employee,
// no child rows) nor in the register, keeps what was typed, and the next save stores it once.
#include "UnityId.h"

#include "RecordRoad.h"

#include "DbTestEnv.h"
#include "Field.h"
#include "ModalWindows.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "forms/fEmpDts.h"
#include "forms/fEmpRecPages.h"
#include "forms/fSelDropDown.h"
#include "logfile.h"
#include "uMessages.h"
#include "uShared.h"


namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;

class SaveRoad : public WalkRoad
{
};

Database &emp()
{
    return *dmEmpCom->dbsEmp;
}

int rows(const QString &table, const QString &staffNo)
{
    return emp()
        .scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where StaffNo = :s"), {{QStringLiteral("s"), staffNo}})
        .toInt();
}

// One bank row of the current employee, typed on the bank details page and saved.
void addBankRow(TfrmMainForm &form)
{
    auto *page = runScreen<TfrmEmpRecPage>(form, 560, QStringLiteral("frmEmpBnk"));
    ASSERT_NE(page, nullptr) << "Employee Bank Details";
    QApplication::setActiveWindow(page->window());
    testsupport::click(page->cmdAdd);
    typeField(page, "ANAME", QStringLiteral("Bank of Ireland"));
    testsupport::click(page->cmdSave);
    page->parentWidget()->close();
    QApplication::processEvents();
}

TEST_P(SaveRoad, ACopyWhoseChildRowsFailLeavesNothingStoredAndSavesWholeNextTime)
{
    run([&](TfrmMainForm &form) {
        // The holiday scheme every new employee needs, saved on its set-up screen.
        if (auto *schemes = addStandardHolidayScheme(form))
            schemes->parentWidget()->close();
        expectNoBox("holiday scheme");
        TfrmEmpDts *f = employeeDetails(form);
        ASSERT_NE(f, nullptr);
        Query &list = dmEmpDts->qryEmpDts;

        // The first employee, typed and saved.
        addEmployee(*f, {{"StaffNo", "E1"}, {"Surname", "Murphy"}, {"Forenames", "Ann"}, {"DateofJoin", QDate(2020, 1, 6)}});
        ASSERT_FALSE(HasFatalFailure()) << boxTexts().join(QLatin1Char('|')).toStdString();
        expectNoBox("first employee");
        addBankRow(form);
        expectNoBox("bank row");
        ASSERT_EQ(rows(QStringLiteral("Bank"), QStringLiteral("E1")), 1);
        ASSERT_TRUE(list.locate(QStringLiteral("StaffNo"), QStringLiteral("E1")));

        // The copy: its classification answered, its number typed when none is generated.
        testsupport::whenModal([](QWidget *w) {
            auto *choice = qobject_cast<TfrmSelDropDown *>(w);
            ASSERT_NE(choice, nullptr);
            choice->cmdDelete->click();
        });
        f->cmdCopy->click();
        ASSERT_EQ(list.state(), dsInsert) << boxTexts().join(QLatin1Char('|')).toStdString();
        if (list.fieldByName(QStringLiteral("StaffNo")).asString().isEmpty())
            typeField(f, "StaffNo", QStringLiteral("E2"));
        const QString copy = list.fieldByName(QStringLiteral("StaffNo")).asString();
        ASSERT_FALSE(copy.isEmpty());
        dialogs->clear();

        // The copied bank row cannot be written: the save is rolled back whole.
        Query &bank = dmEmpDts->qryEmpBnk;
        const UpdateRecordEvent logged = bank.onUpdateRecord;
        bank.onUpdateRecord = [](Query &, UpdateKind) -> UpdateAction {
            throw DbError(QStringLiteral("The bank details cannot be written"));
        };
        f->cmdSave->click();
        bank.onUpdateRecord = logged;
        ASSERT_EQ(dialogs->boxes().size(), 1) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(dialogs->boxes().first().text.startsWith(MessageHeading(793) + MessageText(793)))
            << dialogs->boxes().first().text.toStdString();
        EXPECT_TRUE(dialogs->boxes().first().text.contains(QStringLiteral("The bank details cannot be written")));
        EXPECT_EQ(rows(QStringLiteral("Master"), copy), 0);
        EXPECT_EQ(rows(QStringLiteral("Bank"), copy), 0);
        EXPECT_FALSE(HrLinkExists(copy));
        EXPECT_FALSE(emp().inTransaction());
        EXPECT_NE(list.state(), dsBrowse) << "the copy goes on with what was typed";
        EXPECT_EQ(list.fieldByName(QStringLiteral("StaffNo")).asString(), copy);
        EXPECT_EQ(list.fieldByName(QStringLiteral("Surname")).asString(), QStringLiteral("Murphy"));
        dialogs->clear();

        // Saved again, everything is stored once.
        f->cmdSave->click();
        expectNoBox("second save");
        EXPECT_NE(list.state(), dsInsert);
        EXPECT_EQ(rows(QStringLiteral("Master"), copy), 1);
        EXPECT_EQ(rows(QStringLiteral("Bank"), copy), 1);
        EXPECT_EQ(rows(QStringLiteral("Bank"), QStringLiteral("E1")), 1);
        EXPECT_TRUE(HrLinkExists(copy));
        EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from TLock")).toInt(), 0);
        // The save that was rolled back left no line; each stored save left one.
        EXPECT_TRUE(auditedOnce({{"RI", "qryEmpDts", "StaffNo", QStringLiteral("E1")}, {"RI", "qryEmpBnk", "StaffNo", QStringLiteral("E1")},
                                 {"RI", "qryEmpDts", "StaffNo", copy}}));
        f->parentWidget()->close();
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, SaveRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
