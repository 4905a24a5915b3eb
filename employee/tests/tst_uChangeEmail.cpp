/*
 * Checks the mails sent when a record changes. A template is a pair of files named after the
 * event: the ini gives the subject and the numbered recipients, the txt gives the body, whose
 * placeholders are filled from the record. ComposeChangeEmail builds the mail, and
 * QueueChangeEmail stores it as rows of EmailDetails in the CentralGlobal database, where the
 * tests read it back. Templates must be written before either is called.
 */
#include "UnityId.h"
#include "uChangeEmail.h"

#include "Common.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "FirstStartSite.h"
#include "TestSite.h"
#include "d_EmpCom.h"
#include "uConnections.h"
#include "uSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// On a copy of the site the first start makes: the templates go into the Emails folder of
// the site's central directory, as an administrator puts them there.
class ChangeEmailDb : public testsupport::FirstStartSiteTest
{
protected:
    // The row is inserted before the query opens, so master stands on Jo Smith at the start of
    // each test.
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        emails = GetCentralGlobalDirectory() + QStringLiteral("Emails/");
        ASSERT_TRUE(QDir().mkpath(emails));
        employee().execute(QStringLiteral("INSERT INTO Master (StaffNo, Surname, Forenames) VALUES ('E1', 'Smith', 'Jo')"));
        master.setDatabase(&employee());
        master.setObjectName(QStringLiteral("qryEmpDts"));
        master.setSql(QStringLiteral("SELECT * FROM Master"));
        master.setCachedUpdates(true);
        master.setUpdateTable(QStringLiteral("Master"), {QStringLiteral("StaffNo")});
        master.open();
    }
    void writeTemplate(const QString &event, const QString &ini, const QString &body, bool withText = true)
    {
        // A failed ASSERT leaves only this lambda, so the second file is still attempted.
        auto write = [](const QString &path, const QString &text) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
            f.write(text.toUtf8());
        };
        write(emails + event + QStringLiteral(".ini"), ini);
        if (withText)
            write(emails + event + QStringLiteral(".txt"), body);
    }
    // Gives an empty result while the table does not exist, so rows can be counted before the
    // first mail is queued.
    ResultSet queued()
    {
        return centralGlobal().tableExists(QStringLiteral("EmailDetails"))
                   ? centralGlobal().select(QStringLiteral("SELECT * FROM EmailDetails ORDER BY ikey"))
                   : ResultSet{};
    }

    Database &employee() const { return *modules->employee().dbsEmp; }
    static Database &centralGlobal() { return RequireSystemDatabase(QStringLiteral("CentralGlobal")); }

    QString emails;
    Query master;
};

TEST_P(ChangeEmailDb, AnEditFillsNewAndOldValuesWhateverTheirCase)
{
    writeTemplate(QStringLiteral("qryEmpDts.Edit"), QStringLiteral("[email]\nsubject=Changed\n0=hr@example.org\n"),
                  QStringLiteral("Now %Surname% (was %SURNAME.oldvalue%)\n%master.Forenames% %surname%, %Nothing%\n"));
    // The edit is not posted, so Surname holds Jones while its old value is still Smith. Both are
    // needed for the body below.
    master.edit();
    master.fieldByName(QStringLiteral("Surname")).setAsString(QStringLiteral("Jones"));
    QueueChangeEmail(centralGlobal(), QStringLiteral("qryEmpDts.Edit"), &master, &master, true);
    const ResultSet rows = queued();
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.value(0, QStringLiteral("aEmail")).toString(), QStringLiteral("hr@example.org"));
    EXPECT_EQ(rows.value(0, QStringLiteral("asubject")).toString(), QStringLiteral("Changed"));
    // The names match in any case and with the master prefix, while the unknown %Nothing% stays as
    // written. Lines end in CR LF although the template was written with plain line feeds.
    EXPECT_EQ(rows.value(0, QStringLiteral("aBody")).toString(), QStringLiteral("Now Jones (was Smith)\r\nJo Jones, %Nothing%\r\n"));
    EXPECT_EQ(rows.value(0, QStringLiteral("iTries")).toInt(), 0);
    EXPECT_EQ(rows.value(0, QStringLiteral("aSent")).toString().toUpper(), QStringLiteral("FALSE"));
    EXPECT_GT(rows.value(0, QStringLiteral("ikey")).toInt(), 0);
}

TEST_P(ChangeEmailDb, AnInsertLeavesOldValuePlaceholders)
{
    writeTemplate(QStringLiteral("qryEmpDts.Insert"), QStringLiteral("[email]\n0=a@x\n"), QStringLiteral("%Surname% %Surname.oldvalue%"));
    const auto mail = ComposeChangeEmail(QStringLiteral("qryEmpDts.Insert"), nullptr, &master, false);
    ASSERT_TRUE(mail.has_value());
    // With no old values the placeholder is left in the text, not blanked. The last line gets a
    // line end even though the template has none.
    EXPECT_EQ(mail->body, QStringLiteral("Smith %Surname.oldvalue%\r\n"));
}

TEST_P(ChangeEmailDb, RecipientsStopAtTheFirstGapAndEachGetsARowOfItsOwn)
{
    // In the first case key 1 is missing, so reading stops after a@x and c@x under key 2 gets
    // nothing.
    const struct
    {
        const char *ini;
        bool withText;
        QStringList expected;
    } cases[] = {
        {"[email]\n0=a@x\n2=c@x\n", true, {"a@x"}},
        {"[email]\n0=a@x\n1=b@x\n2=c@x\n", true, {"a@x", "b@x", "c@x"}},
        {"[email]\n0=a@x\n", false, {}}, // the body is missing: nothing
    };
    int event = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ini);
        // Each case has its own event name, Edit1 to Edit3. With a shared name, the third case
        // would find the body file of the second.
        const QString name = QStringLiteral("qryEmpBnk.Edit%1").arg(++event);
        writeTemplate(name, QLatin1String(c.ini), QStringLiteral("Body"), c.withText);
        // Rows of earlier cases stay in the table, so only those from this index on are compared.
        // That relies on new rows getting higher keys, as queued() sorts by ikey.
        const int before = int(queued().rows.size());
        QueueChangeEmail(centralGlobal(), name, nullptr, &master, true);
        const ResultSet rows = queued();
        QStringList got;
        QSet<int> keys;
        for (int i = before; i < rows.rows.size(); ++i) {
            got << rows.value(i, QStringLiteral("aEmail")).toString();
            keys.insert(rows.value(i, QStringLiteral("ikey")).toInt());
        }
        got.sort();
        EXPECT_EQ(got, c.expected);
        // The set drops duplicates, so equal sizes mean that no two of the new rows share a key.
        EXPECT_EQ(keys.size(), c.expected.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ChangeEmailDb, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
