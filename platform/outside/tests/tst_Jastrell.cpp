#include "Automation.h"
#include "IniFile.h"
#include "Jastrell.h"
#include "OutsideStandIns.h"
#include "TestEnv.h"
#include "UnityId.h"

#include <QDir>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

class JastrellReminder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the ini file below is opened, since that file is named without a folder.
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        // Ends in a slash so that a file name can be appended directly, as the expected path of
        // Reminders.ini is.
        global = testenv::newDir(QStringLiteral("global")) + QLatin1Char('/');
        IniFile(QStringLiteral("Reraru.Ini")).writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), global);
        RegisterJastrellStandIn();
    }
    // Takes the factory away again, so that a later test does not find it left over from this one.
    void TearDown() override { automation::unregisterFactory(QStringLiteral("Jastrell.JastrellObject")); }

    // Fills in an object but stores nothing; the caller decides whether to call LoadReminder. An
    // empty date is passed on unchecked.
    static AutomationHandle reminder(const QString &date, const QString &user, const QString &description)
    {
        AutomationHandle diary = automation::createOleObject(QStringLiteral("jastrell.jastrellobject"));
        diary->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
        diary->setProperty(QStringLiteral("ReminderDate"), date);
        diary->setProperty(QStringLiteral("ReminderType"), 3);
        diary->setProperty(QStringLiteral("Description"), description);
        diary->setProperty(QStringLiteral("Contact"), QStringLiteral("E1 - Mr A O'Brien"));
        diary->setProperty(QStringLiteral("CurrentUser"), user);
        diary->setProperty(QStringLiteral("ReminderKey"), QString());
        diary->setProperty(QStringLiteral("KeyField"), QStringLiteral("StaffNo"));
        diary->setProperty(QStringLiteral("DatabaseType"), QStringLiteral("Employee"));
        // The quotes inside this value, like the apostrophe in the contact, must come back from
        // the file unchanged.
        diary->setProperty(QStringLiteral("ContactsSQL"), QStringLiteral("Select StaffNo master.\"Employee No\", PostName Name from Master"));
        return diary;
    }

    QString global;
};

TEST_F(JastrellReminder, LoadReminderKeepsEachReminderInTheSitesFolder)
{
    reminder(QStringLiteral("31/12/2027"), QStringLiteral("ANNE"), QStringLiteral("Holiday End of Year"))->call(QStringLiteral("LoadReminder"));
    reminder(QStringLiteral("01/02/2027"), QStringLiteral("BOB"), QStringLiteral("Probation ends"))->call(QStringLiteral("LoadReminder"));
    EXPECT_EQ(JastrellReminderFile(QStringLiteral("Reraru.Ini")), global + QStringLiteral("Reminders.ini"));
    EXPECT_EQ(JastrellReminders(QStringLiteral("Reraru.Ini")).size(), 2);
    // The filter ignores case: "anne" finds the one reminder of ANNE and leaves out that of BOB.
    const QList<QVariantMap> anne = JastrellReminders(QStringLiteral("Reraru.Ini"), QStringLiteral("anne"));
    ASSERT_EQ(anne.size(), 1);
    EXPECT_EQ(anne.first().value(QStringLiteral("ReminderDate")).toString(), QStringLiteral("31/12/2027"));
    EXPECT_EQ(anne.first().value(QStringLiteral("Description")).toString(), QStringLiteral("Holiday End of Year"));
    EXPECT_EQ(anne.first().value(QStringLiteral("Contact")).toString(), QStringLiteral("E1 - Mr A O'Brien"));
    EXPECT_EQ(anne.first().value(QStringLiteral("ContactsSQL")).toString(),
              QStringLiteral("Select StaffNo master.\"Employee No\", PostName Name from Master"));
}

TEST_F(JastrellReminder, AReminderWithoutADateIsRefusedAndOtherNamesAreUnknown)
{
    AutomationHandle diary = reminder(QString(), QStringLiteral("ANNE"), QStringLiteral("No date"));
    // Setting an empty date is accepted; the refusal comes only with LoadReminder, and nothing may
    // have been written by then.
    EXPECT_ANY_THROW(diary->call(QStringLiteral("LoadReminder")));
    EXPECT_TRUE(JastrellReminders(QStringLiteral("Reraru.Ini")).isEmpty());
    EXPECT_ANY_THROW(diary->setProperty(QStringLiteral("Colour"), QStringLiteral("Red")));
}

TEST(JastrellStandIn, IsRegisteredWithTheOtherStandIns)
{
    // Registers through the common function instead of the fixture, so the object must be among
    // those it covers.
    RegisterOutsideStandIns();
    EXPECT_NO_THROW(automation::createOleObject(QStringLiteral("Jastrell.JastrellObject")));
}

} } // namespace KESTRUM_UNITY_ID
