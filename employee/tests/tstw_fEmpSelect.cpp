#include "UnityId.h"
#include "forms/fEmpSelect.h"

#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "uConnections.h"
#include "uDBBrowser.h"
#include "UserInput.h"

#include <QTableWidget>
#include <QPushButton>

namespace { namespace KESTRUM_UNITY_ID {

class EmpSelectDb : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override
    {
        return {.registered = {{QStringLiteral("Vezoza-VU"), {QStringLiteral("t_HRLnk")}},
                               {QStringLiteral("Global-Prod"), {QStringLiteral("messages")}}}};
    }
};

TEST_P(EmpSelectDb, OkOpensTheSelectedEmployeeAndCancelDoesNot)
{
    const dbtest::Target target = dbtest::newTarget(GetParam());
    IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("Database"), QStringLiteral("Type"), target.driver);
    const QString location = testsupport::TestSite::location(target);
    auto other = dbtest::connect(target, QStringLiteral("Employee"));
    createMissingTables(*other, QStringLiteral("Employee"));
    other->execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, Department) VALUES ('N1', 'North', 'Sales')"));
    auto list = dbtest::newDatabase(QStringLiteral("sqlite"));
    createMissingTables(*list, QStringLiteral("DBList"));
    AddDatabaseToList(*list, {QStringLiteral("North"), QStringLiteral("North Ltd"), location});
    vezoza().execute(QStringLiteral("INSERT INTO t_HRLnk (STAFFNO, aForeNames, aSurname, aDatabase) VALUES ('N1', 'Nia', 'North', 'North')"));
    vezoza().execute(QStringLiteral("INSERT INTO t_HRLnk (STAFFNO, aForeNames, aSurname, aDatabase) VALUES ('S1', 'Sam', 'South', 'South')"));

    TfrmEmpSelect form(nullptr, list.get());
    ASSERT_EQ(form.grdName->rowCount(), 2);
    EXPECT_EQ(form.grdName->horizontalHeaderItem(3)->text(), QStringLiteral("Database"));
    const int north = form.grdName->findItems(QStringLiteral("N1"), Qt::MatchExactly).first()->row();
    form.grdName->selectRow(north);
    testsupport::click(form.cmdOK);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.FieldValue(QStringLiteral("Department")), QStringLiteral("Sales"));
    EXPECT_EQ(form.SelectedForename(), QStringLiteral("Nia"));
    EXPECT_EQ(form.SelectedSurname(), QStringLiteral("North"));
    form.Lookup.Close();

    TfrmEmpSelect south(nullptr, list.get());
    south.grdName->selectRow(south.grdName->findItems(QStringLiteral("S1"), Qt::MatchExactly).first()->row());
    testsupport::click(south.cmdOK);
    EXPECT_EQ(south.result(), QDialog::Rejected);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("Unable to locate database."));
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmpSelectDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
