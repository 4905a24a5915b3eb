#include "forms/fActRem.h"

#include "AnnRemSite.h"
#include "TestSite.h"
#include "UnityId.h"
#include "d_EmpCom.h"
#include "uAnnRem.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QPushButton>
#include <QSet>
#include <QTableWidget>

namespace { namespace KESTRUM_UNITY_ID {

class ActRemForm : public annremtest::AnnRemSiteTest
{
};

QStringList column(QTableWidget *grid, int col)
{
    QStringList list;
    for (int row = 0; row < grid->rowCount(); ++row)
        list << grid->item(row, col)->text();
    return list;
}

TEST_P(ActRemForm, ListsTheDefinitionsTheirNewCountsAndTheVisibleDetails)
{
    addDefinition(QStringLiteral("Start date"), 2, QStringLiteral("DateOfJoin"), QStringLiteral("Anniversary"), 1, 0, {});
    addDefinition(QStringLiteral("Birthday"), 1, QStringLiteral("DOB"), QStringLiteral("Anniversary"), 2, 0,
                  QStringLiteral("%EMP% is %Year%"));
    ScanAnniversaryReminders(employee(), ReadAnnDefinitions(vezoza()), QDate(2026, 5, 14), QDate(2026, 5, 14),
                             *common->zqLogFile);
    // E2 is outside the employee list.
    const QSet<QString> visible{QStringLiteral("E1"), QStringLiteral("E3"), QStringLiteral("E4")};
    TfrmActRem form(employee(), vezoza(), *common->zqLogFile, visible);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Anniversary Reminders"));
    EXPECT_EQ(column(form.grdRem, 0), (QStringList{QStringLiteral("Birthday"), QStringLiteral("Start date")}));
    EXPECT_EQ(column(form.grdRem, 1), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_TRUE(form.grdRem->isColumnHidden(2));
    form.show();
    EXPECT_EQ(column(form.grdRem, 1), (QStringList{QStringLiteral("2"), QStringLiteral("2")}));
    EXPECT_EQ(form.SelectedDefinition(), 1);
    EXPECT_EQ(column(form.grdDetail, 0), (QStringList{QStringLiteral("E3"), QStringLiteral("E1")}));
    EXPECT_EQ(column(form.grdDetail, 3), (QStringList{QStringLiteral("16/05/2026"), QStringLiteral("14/05/2026")}));
    EXPECT_EQ(column(form.grdDetail, 5), (QStringList{QStringLiteral("Cy Cole is 41"), QStringLiteral("Ann Adams is 46")}));
    form.grdRem->setCurrentCell(1, 0);
    QStringList joined = column(form.grdDetail, 0); // both on 15 May: order among them open
    joined.sort();
    EXPECT_EQ(joined, (QStringList{QStringLiteral("E1"), QStringLiteral("E4")}));
    form.close();
}

TEST_P(ActRemForm, CheckRemindersScansToday)
{
    const QDate today = QDate::currentDate();
    employee().execute(QStringLiteral("update Master set DOB = :d where StaffNo = 'E1'"), {{QStringLiteral("d"), today.addYears(-30)}});
    addDefinition(QStringLiteral("Birthday"), 1, QStringLiteral("DOB"), QStringLiteral("Anniversary"), 0, 0, {});
    TfrmActRem form(employee(), vezoza(), *common->zqLogFile, everyone());
    form.show();
    EXPECT_EQ(form.grdDetail->rowCount(), 0);
    form.btnCheck->click();
    EXPECT_EQ(column(form.grdRem, 1), QStringList{QStringLiteral("1")});
    EXPECT_EQ(column(form.grdDetail, 0), QStringList{QStringLiteral("E1")});
    form.btnExit->click();
    EXPECT_FALSE(form.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Drivers, ActRemForm, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
