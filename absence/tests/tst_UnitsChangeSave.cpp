// An employee's absences converted between days and hours with the save of the employee's
// row (a step of the row's save): both are stored or neither, and the absences' audit lines
// are written only with the committed save.

#include "AbsenceTestSite.h"
#include "UnityId.h"
#include "logfile.h"
#include "uHoursWizard.h"
#include "uRecordSession.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using absencetest::at;

class UnitsChangeRoute : public absencetest::AbsenceSite
{
protected:
    void SetUp() override
    {
        AbsenceSite::SetUp();
        if (IsSkipped())
            return;
        addScheme(51, QStringLiteral("Standard"), QStringLiteral("Days"));
        addScheme(52, QStringLiteral("Hourly"), QStringLiteral("Hours"));
        addEmployee(employee(), QStringLiteral("A"), 51);
        addTwoDaysAbsences(QStringLiteral("A"));
    }

    QString absences() { return absencetest::rowsText(employee(), QStringLiteral("SELECT IKey, AType, DaysLost FROM Absence ORDER BY IKey")); }
    QStringList auditLines() const
    {
        const QString file = empCom->zqLogFile->LogFileName();
        return QFileInfo::exists(file) ? ReadAuditFile(file) : QStringList();
    }

    // The employee's row moved to the scheme in hours and saved with the conversion at 8 hours
    // a day, as the employee screen saves it.
    void saveInHours()
    {
        Query &master = *list;
        if (master.fieldByName(QStringLiteral("ISchemeId")).asInteger() != 52) {
            master.edit();
            master.fieldByName(QStringLiteral("ISchemeId")).setAsInteger(52);
            master.post();
        }
        RecordSession session(RecordSession::LockTable::Employee);
        session.begin(RecordSession::Operation::Save);
        const AbsenceUnitsChange change{QStringLiteral("A"), true, 8, QDate(2026, 1, 1), QDate(2026, 12, 31)};
        session.addStepBeforeRows([&] { ConvertEmployeeAbsences(*new Query(session.stepOwner()), log(), change, master); });
        session.save(&log(), &employee(), {&master});
    }
};

TEST_P(UnitsChangeRoute, ARowTheSaveCannotWriteConvertsNoAbsenceAndTheNextSaveConvertsOnce)
{
    const QString inDays = absences();
    openEmployeeList();
    // Another user renumbers the employee through a connection of their own after the row
    // was read: the row this save writes is not found.
    Database other;
    other.setDriverName(employee().driverName());
    other.setParams(employee().params());
    other.setLoginPrompt(false);
    other.open();
    other.execute(QStringLiteral("UPDATE Master SET StaffNo = 'A2' WHERE StaffNo = 'A'"));
    const QStringList before = auditLines();

    EXPECT_THROW(saveInHours(), DbError);
    EXPECT_EQ(absences(), inDays);
    EXPECT_EQ(masterValue(QStringLiteral("A2"), QStringLiteral("ISchemeId")).toInt(), 51);
    EXPECT_EQ(auditLines(), before);
    EXPECT_TRUE(log().Lines().isEmpty());

    // Numbered back, the same changes saved again: the absences are converted once, with the
    // row, and the lines of both are written.
    other.execute(QStringLiteral("UPDATE Master SET StaffNo = 'A' WHERE StaffNo = 'A2'"));
    saveInHours();
    EXPECT_EQ(absences(), QStringLiteral("1|Hours|20|\n2|Hours|8|\n"));
    EXPECT_EQ(masterValue(QStringLiteral("A"), QStringLiteral("ISchemeId")).toInt(), 52);
    EXPECT_DOUBLE_EQ(masterValue(QStringLiteral("A"), QStringLiteral("LeaveTaken")).toDouble(), 28);
    const QStringList added = auditLines().mid(before.size());
    ASSERT_EQ(added.size(), 3) << added.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(added.filter(QStringLiteral(",AType,Days,Hours,")).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Drivers, UnitsChangeRoute, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
