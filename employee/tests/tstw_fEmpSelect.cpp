/*
 * Drives the employee selection form on a site with two link entries: N1, whose database is listed
 * as North, and S1, whose database South is not listed. OK on N1 must accept the form and give
 * access to the employee's own database as well as to the names of the link entry. OK on S1 must
 * leave the form rejected and raise one message box. Both forms are given the same list database.
 */
#include "UnityId.h"
#include "forms/fEmpSelect.h"

#include "Schema.h"
#include "ScriptedDialogService.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "uLinkTable.h"
#include "d_DBList.h"
#include "uConnections.h"
#include "uDBBrowser.h"
#include "UserInput.h"

#include <QTableWidget>
#include <QPushButton>

namespace { namespace KESTRUM_UNITY_ID {

// On a copy of the site the first start makes.
class EmpSelectDb : public testsupport::FirstStartSiteTest
{
};

TEST_P(EmpSelectDb, OkOpensTheSelectedEmployeeAndCancelDoesNot)
{
    // A further employee database of the site, listed as North, and the link table's entries
    // as its clean-up registers them (South is not listed).
    const QString location = newListedEmployeeDatabase(QStringLiteral("North"));
    ASSERT_FALSE(location.isEmpty());
    {
        // Lives in this block only, so this connection is gone before the form reads the same
        // database.
        Database other;
        ASSERT_TRUE(linktable::ConnectLinkDatabase(other, location));
        other.execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, Department) VALUES ('N1', 'North', 'Sales')"));
    }
    QStringList notes;
    for (const char *staff : {"N1", "S1"})
        linktable::RegisterLinkEntry(RequireSystemDatabase(QStringLiteral("Vezoza-VU")), QLatin1String(staff), QDate(),
                                     QLatin1String(staff[0] == 'N' ? "North" : "South"), QString(),
                                     QLatin1String(staff[0] == 'N' ? "North" : "South"), QLatin1String(staff[0] == 'N' ? "Nia" : "Sam"),
                                     QString(), notes);
    auto localDat = std::make_unique<TdmLocalDat>();
    Database *list = localDat->dbsDbList;

    TfrmEmpSelect form(nullptr, list);
    ASSERT_EQ(form.grdName->rowCount(), 2);
    EXPECT_EQ(form.grdName->horizontalHeaderItem(3)->text(), QStringLiteral("Database"));
    const int north = form.grdName->findItems(QStringLiteral("N1"), Qt::MatchExactly).first()->row();
    form.grdName->selectRow(north);
    testsupport::click(form.cmdOK);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Department was written to the North database and is not passed to the link entry, so Sales
    // shows that the employee's own database was read.
    EXPECT_EQ(form.FieldValue(QStringLiteral("Department")), QStringLiteral("Sales"));
    EXPECT_EQ(form.SelectedForename(), QStringLiteral("Nia"));
    EXPECT_EQ(form.SelectedSurname(), QStringLiteral("North"));
    form.Lookup.Close();

    TfrmEmpSelect south(nullptr, list);
    south.grdName->selectRow(south.grdName->findItems(QStringLiteral("S1"), Qt::MatchExactly).first()->row());
    testsupport::click(south.cmdOK);
    EXPECT_EQ(south.result(), QDialog::Rejected);
    // Counted over both forms, so the accepted one must have raised no box.
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes().first().text, QStringLiteral("Unable to locate database."));
}

INSTANTIATE_TEST_SUITE_P(Drivers, EmpSelectDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
