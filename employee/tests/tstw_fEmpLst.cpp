/*
 * Checks the dialog that picks an employee from a copy of the main window's list. The tests open
 * the main list, build the form on it and call FormShow() directly; the form then fills its own
 * query, which the tests compare by staff number. Besides that list the form depends on two things
 * outside it: a window named frmMainForm whose lblFilter label tells whether the list is filtered,
 * and a global provider of hidden staff numbers. OK hands back the staff number and post name of
 * the current row, while Cancel leaves both empty.
 */
#include "UnityId.h"
#include "forms/fEmpLst.h"

#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "uConnections.h"
#include "UserInput.h"

#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace { namespace KESTRUM_UNITY_ID {

// On a copy of the site the first start makes.
class EmpLstDb : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        // A skip in the base SetUp() only returns from that function, so without this check the
        // inserts below would run with no site behind them.
        if (IsSkipped())
            return;
        const struct
        {
            // The people are out of order on purpose, and "smith" is in small letters beside
            // "Smyth", so that sorting and searching by case give different answers.
            const char *staffNo, *surname, *forenames;
        } people[] = {{"E4", "smith", "Ann"}, {"E1", "Adams", "Bob"}, {"E3", "Smyth", "Cy"}, {"E2", "Brown", "Di"}, {"E5", "Zed", "Ed"}};
        for (const auto &p : people)
            employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, Forenames, PostName) VALUES (:s, :n, :f, :p)"),
                               {{QStringLiteral("s"), QLatin1String(p.staffNo)}, {QStringLiteral("n"), QLatin1String(p.surname)},
                                {QStringLiteral("f"), QLatin1String(p.forenames)},
                                {QStringLiteral("p"), QLatin1String(p.forenames) + QLatin1Char(' ') + QLatin1String(p.surname)}});
        mainList.setDatabase(&employee());
    }
    void TearDown() override
    {
        // The provider is global and would hide employees from later tests if it were left in
        // place.
        SetHiddenStaffProvider({});
        mainWindow.reset();
        FirstStartSiteTest::TearDown();
    }
    Database &employee() const { return *modules->employee().dbsEmp; }
    // The main window's list, filtered to some employees when `filterLabel` shows.
    void openMainList(const QString &where, bool filterLabel)
    {
        // The condition narrows the query and the flag only shows or hides the label; the two are
        // independent of each other.
        mainList.setSql(QStringLiteral("select * from Master ") + where + QStringLiteral(" order by StaffNo"));
        mainList.open();
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setObjectName(QStringLiteral("frmMainForm"));
        auto *label = new QLabel(QStringLiteral("Filtered"), mainWindow.get());
        label->setObjectName(QStringLiteral("lblFilter"));
        // The window itself is never shown, so isVisible() on the label is false in both cases.
        // Only its own hidden flag tells them apart.
        label->setVisible(filterLabel);
    }
    static QStringList staffNos(Query &q)
    {
        QStringList list;
        // Rows are read by their number, so the query needs no stepping and its current row can
        // still be checked afterwards.
        for (int row = 0; row < q.recordCount(); ++row)
            list << q.valueAt(row, q.fieldByName(QStringLiteral("StaffNo")).index()).toString();
        return list;
    }

    Query mainList;
    std::unique_ptr<QWidget> mainWindow;
};

TEST_P(EmpLstDb, ListsTheMainListLessHiddenEmployeesOnTheCurrentOne)
{
    const struct
    {
        const char *what;
        bool filtered;
        QStringList hidden;
        QStringList expected;
    } cases[] = {
        {"filtered, one hidden", true, {QStringLiteral("E3")}, {QStringLiteral("E2"), QStringLiteral("E4")}},
        {"filtered, nobody hidden", true, {}, {QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4")}},
        {"not filtered", false, {}, {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4"), QStringLiteral("E5")}},
    };
    for (const auto &c : cases) {
        const QStringList hidden = c.hidden;
        SetHiddenStaffProvider([hidden] { return hidden; });
        // The same three employees are asked for in each case. With the label hidden the form must
        // list all five regardless, so it goes by the label and not by the rows of the main list.
        openMainList(QStringLiteral("where StaffNo in ('E2', 'E3', 'E4')"), c.filtered);
        // E4 is made current before the form exists, to show that the form opens on the same
        // employee.
        mainList.locate(QStringLiteral("StaffNo"), QStringLiteral("E4"));
        TfrmEmpLst form(nullptr, nullptr, &mainList);
        form.FormShow();
        EXPECT_EQ(staffNos(form.qryEmpLst), c.expected) << c.what;
        EXPECT_EQ(form.qryEmpLst.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E4")) << c.what;
        // Filling the form's list may not move the main window's own list.
        EXPECT_EQ(mainList.fieldByName(QStringLiteral("StaffNo")).asString(), QStringLiteral("E4")) << c.what;
        EXPECT_TRUE(dialogs->boxes().isEmpty()) << c.what;
        mainList.close();
    }
}

TEST_P(EmpLstDb, SortsAndSearchesWithOrWithoutCase)
{
    openMainList(QString(), false);
    TfrmEmpLst form(nullptr, nullptr, &mainList);
    form.FormShow();
    testsupport::chooseByKeys(form.rdoSortBy, QStringLiteral("Surname"));
    EXPECT_EQ(form.lblSearch->text(), QStringLiteral("Surname"));
    // By code point capitals come before small letters: Adams, Brown, Smyth, Zed, smith.
    EXPECT_EQ(staffNos(form.qryEmpLst).first(), QStringLiteral("E1"));
    EXPECT_EQ(staffNos(form.qryEmpLst).last(), QStringLiteral("E4")); // "smith" after "Zed" by code point
    // Without case both Smyth and smith match "sm", and Smyth is found because it sorts first.
    QTest::keyClicks(form.edtSearch, QStringLiteral("sm"));
    EXPECT_EQ(form.qryEmpLst.fieldByName(QStringLiteral("Surname")).asString(), QStringLiteral("Smyth"));
    QTest::mouseClick(form.chkCase, Qt::LeftButton);
    ASSERT_TRUE(form.chkCase->isChecked());
    // Selecting everything makes the typing replace the old text; otherwise the search would be
    // for "smsm". With case on, only "smith" begins with a small "sm".
    form.edtSearch->selectAll();
    QTest::keyClicks(form.edtSearch, QStringLiteral("sm"));
    EXPECT_EQ(form.qryEmpLst.fieldByName(QStringLiteral("Surname")).asString(), QStringLiteral("smith"));
    testsupport::click(form.cmdOK);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.SelectedStaffNo, QStringLiteral("E4"));
    EXPECT_EQ(form.SelectedPostName, QStringLiteral("Ann smith"));
    // The form closes its own query when it is accepted.
    EXPECT_FALSE(form.qryEmpLst.active());

    TfrmEmpLst cancelled(nullptr, nullptr, &mainList);
    cancelled.FormShow();
    testsupport::click(cancelled.cmdCancel);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_TRUE(cancelled.SelectedStaffNo.isEmpty());
    EXPECT_TRUE(cancelled.SelectedPostName.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmpLstDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
