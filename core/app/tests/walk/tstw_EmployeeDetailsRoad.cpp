// Employee Details in the running program on a new site: what typing and leaving fields fills
// in, and what a copied employee takes from its source.
#include "UnityId.h"

#include "RecordRoad.h"

#include "DBEdit.h"
#include "DbTestEnv.h"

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

INSTANTIATE_TEST_SUITE_P(Drivers, EmployeeDetailsRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
