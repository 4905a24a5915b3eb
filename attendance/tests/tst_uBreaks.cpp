/*
 * Checks the two kinds of break: automatic rules kept in an ini file and stretched breaks kept in
 * the Breaks table. The plain tests pass values in memory to the conflict check and the sentence
 * builders, the AutoBreakFile tests write and reread a temporary ini file, and the StretchedBreaks
 * tests edit through global->qryBreak, apply the edits with the change log and verify them with
 * separate SQL. LoadBreakList brings both kinds together as BreakListRow values, told apart by
 * their automatic flag.
 */
#include "UnityId.h"
#include "uBreaks.h"

#include "AttendanceSite.h"
#include "IniFile.h"
#include "Query.h"
#include "logfile.h"
#include "uTaCodec.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

// Builds an unpaid rule with no minimum start or maximum end time; tests that need those set them
// afterwards.
AutoBreakRule rule(const QString &templ, const QString &day, const QString &start, const QString &end)
{
    AutoBreakRule r;
    r.templateName = templ;
    r.day = day;
    r.start = start;
    r.end = end;
    r.paid = QStringLiteral("False");
    return r;
}

// Leaves automatic at its default, which the conflict check treats as an automatic rule. A
// stretched row has to clear the flag itself.
BreakListRow row(const AutoBreakRule &r)
{
    BreakListRow b;
    b.rule = r;
    return b;
}

TEST(AutoBreakRules, ConflictCheck)
{
    const struct
    {
        QList<AutoBreakRule> existing;
        AutoBreakRule added;
        // Both are indexes into existing, with -1 for none: exclude is the row being edited,
        // conflict the row expected back.
        int exclude, conflict;
    } cases[] = {
        // A rule of every template and day blocks a narrower one.
        {{rule("ALL", "All", "12:00", "13:00")}, rule("X", "Monday", "12:30", "13:30"), -1, 0},
        // A rule of all templates is not compared with one template's rule.
        {{rule("X", "Monday", "12:00", "13:00")}, rule("ALL", "Monday", "12:30", "13:30"), -1, -1},
        // Touching ends conflict; the second row is reported.
        {{rule("Y", "Monday", "08:00", "09:00"), rule("x", "monday", "12:00", "13:00")}, rule("X", "Monday", "13:00", "14:00"), -1, 1},
        // Covering a rule conflicts; other days and templates do not.
        {{rule("X", "Tuesday", "12:00", "13:00"), rule("X", "Monday", "12:10", "12:20")}, rule("X", "Monday", "12:00", "13:00"), -1, 1},
        {{rule("X", "Monday", "10:00", "11:00")}, rule("X", "Monday", "12:00", "13:00"), -1, -1},
        // An edited rule is not compared with itself.
        {{rule("X", "Monday", "12:00", "13:00")}, rule("X", "Monday", "12:00", "13:30"), 0, -1},
    };
    for (const auto &c : cases) {
        QList<BreakListRow> rows;
        for (const AutoBreakRule &r : c.existing)
            rows << row(r);
        // The template name is printed on failure because all cases run in the same loop.
        EXPECT_EQ(FindAutoBreakConflict(c.added, rows, c.exclude), c.conflict) << c.added.templateName.toStdString();
    }
}

// The first row cannot be read, the second is not automatic, and the third has the same times as
// the second. The result is 2, so the index counts skipped rows too and can be used on the
// caller's list directly.
TEST(AutoBreakRules, UnreadableTimeIsReportedAndSkipped)
{
    BreakListRow stretched;
    stretched.automatic = false;
    stretched.rule = rule("X", "All", "12:00", "13:00");
    const QList<BreakListRow> rows{row(rule("X", "All", "noon", "13:00")), stretched, row(rule("X", "All", "12:00", "13:00"))};
    QStringList errors;
    EXPECT_EQ(FindAutoBreakConflict(rule("X", "Monday", "12:30", "12:45"), rows, -1, [&](const QString &e) { errors << e; }), 2);
    // Exactly one message is expected: a bad time neither stops the search nor is reported twice.
    EXPECT_EQ(errors, QStringList{QStringLiteral("noon is not a valid time")});
}

TEST(AutoBreakRules, DetailSentencesAndCopiedNames)
{
    AutoBreakRule r = rule("X", "All", "12:00", "12:30");
    // Lower-case "true" must count as paid, although the helper writes "False" with a capital.
    r.paid = QStringLiteral("true");
    EXPECT_EQ(AutoBreakDetails(r), QStringLiteral("Paid Break from 12:00 to 12:30."));
    r.paid = QStringLiteral("False");
    r.maxEndTime = QStringLiteral("12:35");
    r.minStartTime = QStringLiteral("11:55");
    EXPECT_EQ(AutoBreakDetails(r),
              QStringLiteral("Unpaid Break from 12:00 to 12:30. Next Clocking after 12:35. Prev. Clocking before 11:55."));
    // The stretched length is the paid and the deducted minutes together, 10 + 20 = 30. With
    // nothing paid it is 20 and the second sentence is dropped.
    EXPECT_EQ(StretchedBreakDetails("12:00", "12:30", "12:20", "13:00", 10, 20),
              QStringLiteral("Breaks that start between 12:00 and 12:30 also end between 12:20 and 13:00 will be stretched to 30. "
                             "The first 10 will be paid"));
    EXPECT_EQ(StretchedBreakDetails("12:00", "12:30", "12:20", "13:00", 0, 20),
              QStringLiteral("Breaks that start between 12:00 and 12:30 also end between 12:20 and 13:00 will be stretched to 20."));
    EXPECT_EQ(CopiedBreakName("Lunch", "Nights"), QStringLiteral("Lunch Nights"));
    // Names are limited to 50 characters, and the original gives way, not the template: " Nights"
    // takes 7, so 43 of the 50 letters stay. Cutting the end instead would lose what tells the
    // copies apart.
    const QString copied = CopiedBreakName(QString(50, QLatin1Char('n')), QStringLiteral("Nights"));
    EXPECT_EQ(copied.size(), 50);
    EXPECT_TRUE(copied.endsWith(QStringLiteral(" Nights")));
}

// Each test gets a new fixture and so a new temporary directory, which means Abreak.ini does not
// exist until the test writes it.
class AutoBreakFile : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString name() const { return dir.filePath(QStringLiteral("Abreak.ini")); }
};

TEST_F(AutoBreakFile, WithoutSettingsBreaksAreEnforced)
{
    // Nothing has been written yet, so this covers a missing file: the setting defaults to true
    // and only a stored value such as 0 turns it off.
    IniFile file(name());
    EXPECT_TRUE(ReadEnforceBreaks(file));
    file.writeString(QStringLiteral("settings"), QStringLiteral("breakscheck"), QStringLiteral("0"));
    EXPECT_FALSE(ReadEnforceBreaks(file));
}

TEST_F(AutoBreakFile, SavingRenumbersFromZeroAndKeepsEventAndClass)
{
    IniFile file(name());
    // Written with other spellings and a gap after rule 2: the reader stops there.
    for (int n : {0, 1, 2, 4}) {
        file.writeString(QStringLiteral("break"), QStringLiteral("Template%1").arg(n), QStringLiteral("T%1").arg(n));
        file.writeString(QStringLiteral("break"), QStringLiteral("Start%1").arg(n), QStringLiteral("12:00"));
        file.writeString(QStringLiteral("break"), QStringLiteral("Event%1").arg(n), QStringLiteral("Lunch%1").arg(n));
        file.writeString(QStringLiteral("break"), QStringLiteral("Class%1").arg(n), QStringLiteral("C"));
    }
    QList<AutoBreakRule> rules = ReadAutoBreaks(file);
    ASSERT_EQ(rules.size(), 3);
    EXPECT_EQ(rules.at(1).start, QStringLiteral("12:00"));
    // The list as it was read goes to SaveAutoBreaks for comparison with the file. It is copied
    // before the removal, as the edited list would no longer match.
    const QList<AutoBreakRule> read = rules;
    rules.removeAt(0);
    QList<int> progress;
    ASSERT_TRUE(SaveAutoBreaks(name(), rules, false, &read, [&](int r) { progress << r; }));
    // Progress is reported once per saved rule and counts from 1, while the numbers in the file
    // start at 0.
    EXPECT_EQ(progress, (QList<int>{1, 2}));
    // The save works by path, yet this IniFile, opened earlier, must see its result.
    EXPECT_EQ(ReadAutoBreaks(file), rules);
    // The old rule 1 is now rule 0, and its event has to move with it.
    EXPECT_EQ(file.readString(QStringLiteral("Break"), QStringLiteral("Event0")), QStringLiteral("Lunch1"));
    // Leftover entries must go. If Template2 stayed, the reader would go on past the two saved
    // rules and return T2 a second time. Template4, beyond the gap, is cleared as well.
    EXPECT_EQ(file.readString(QStringLiteral("Break"), QStringLiteral("template2")), QString());
    EXPECT_EQ(file.readString(QStringLiteral("Break"), QStringLiteral("template4")), QString());
    EXPECT_FALSE(ReadEnforceBreaks(file));
    EXPECT_TRUE(file.readBool(QStringLiteral("Settings"), QStringLiteral("Updated")));
}

// A save that passes the list it started from is refused when the file has changed since; without
// that list it overwrites whatever is there.
TEST_F(AutoBreakFile, AnotherUsersChangeIsNotOverwrittenUnlessAsked)
{
    const QList<AutoBreakRule> read{rule("X", "All", "12:00", "13:00")};
    ASSERT_TRUE(SaveAutoBreaks(name(), read, true));
    // Another user adds a rule meanwhile.
    AppendAutoBreaks(name(), {rule("Y", "Monday", "15:00", "15:15")});
    const QList<AutoBreakRule> mine{rule("X", "All", "12:00", "12:30")};
    // The file now holds X and Y but read holds only X, so the save returns false and both rules
    // stay.
    EXPECT_FALSE(SaveAutoBreaks(name(), mine, true, &read));
    IniFile file(name());
    EXPECT_EQ(ReadAutoBreaks(file).size(), 2);
    // Forcing the save replaces the whole list, so the other user's rule Y is gone afterwards.
    EXPECT_TRUE(SaveAutoBreaks(name(), mine, true));
    EXPECT_EQ(ReadAutoBreaks(file), mine);
}

class StretchedBreaks : public attendancetest::AttendanceSiteTest
{
protected:
    // Adds one stretched break through the shared query and applies it to the database. Both tests
    // attach the change log to the query before calling this.
    void addLunch()
    {
        Query &b = global->qryBreak;
        b.open();
        b.append();
        b.fieldByName(QStringLiteral("ANAME")).setAsString(QStringLiteral("Lunch"));
        b.fieldByName(QStringLiteral("ATEMPLATE")).setAsString(QStringLiteral("37.5 hour week"));
        b.fieldByName(QStringLiteral("MINSTART")).setAsDateTime(TimeValueOfMinutes(12 * 60));
        b.fieldByName(QStringLiteral("MAXSTART")).setAsDateTime(TimeValueOfMinutes(12 * 60 + 30));
        b.fieldByName(QStringLiteral("MINEND")).setAsDateTime(TimeValueOfMinutes(12 * 60 + 20));
        b.fieldByName(QStringLiteral("MAXEND")).setAsDateTime(TimeValueOfMinutes(13 * 60));
        b.fieldByName(QStringLiteral("IPAID")).setAsInteger(10);
        b.fieldByName(QStringLiteral("IDEDUCT")).setAsInteger(20);
        b.fieldByName(QStringLiteral("LSTRETCH")).setAsString(QStringLiteral("Both"));
        b.post();
        // The key is taken after the post and kept for the copy and delete calls, which find the
        // break by it.
        lunchKey = b.fieldByName(QStringLiteral("IKEY")).asInteger();
        // Applies the posted row, so that the tests can find it with SQL that does not go through
        // the query.
        common->zqLogFile->ApplyAndLog(prod(), {&b});
    }
    int lunchKey = 0;
};

// Copies Lunch to the Night template. The name and key must be new, while paid minutes, stretch
// mode and times carry over.
TEST_P(StretchedBreaks, CopyKeepsTheColumnsUnderANewNameAndKey)
{
    AttachChangeLog(global->qryBreak, *common->zqLogFile);
    addLunch();
    EXPECT_EQ(WorkTemplateNames(prod()), (QStringList{QStringLiteral("37.5 hour week"), QStringLiteral("Night")}));
    const QList<BreakListRow> added =
        CopyStretchedBreak(global->qryBreak, *common->zqLogFile, prod(), lunchKey, {QStringLiteral("Night")});
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.at(0).name, QStringLiteral("Lunch Night"));
    EXPECT_FALSE(added.at(0).automatic);
    EXPECT_NE(added.at(0).key, lunchKey);
    // Compares the last 27 characters, which begin at the full stop after the total: ". The first
    // 10 will be paid".
    EXPECT_EQ(added.at(0).details.right(27), QStringLiteral("to 30. The first 10 will be paid").right(27));
    const ResultSet rs = prod().select(QStringLiteral("select ANAME, IPAID, IDEDUCT, LSTRETCH, MAXEND from Breaks where ATEMPLATE = :t"),
                                       {{QStringLiteral("t"), QStringLiteral("Night")}});
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows.at(0).at(0).toString(), QStringLiteral("Lunch Night"));
    EXPECT_EQ(rs.rows.at(0).at(1).toInt(), 10);
    EXPECT_EQ(rs.rows.at(0).at(3).toString(), QStringLiteral("Both"));
    // Times are compared as whole minutes, here 13 * 60 = 780, so the date part and any seconds do
    // not matter.
    EXPECT_EQ(WholeMinutes(rs.rows.at(0).at(4).toDateTime()), 13 * 60);
}

TEST_P(StretchedBreaks, ListAndDelete)
{
    AttachChangeLog(global->qryBreak, *common->zqLogFile);
    addLunch();
    QTemporaryDir dir;
    IniFile file(dir.filePath(QStringLiteral("Abreak.ini")));
    ASSERT_TRUE(SaveAutoBreaks(file.fileName(), {rule("ALL", "All", "12:00", "13:00")}, true));
    // Automatic rules come first in the list and stretched breaks after them. addLunch sets no
    // day, and the list shows "All" for it.
    const QList<BreakListRow> rows = LoadBreakList(IniFile(dir.filePath(QStringLiteral("Abreak.ini"))), global->qryBreak);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(0).automatic);
    EXPECT_EQ(rows.at(1).name, QStringLiteral("Lunch"));
    EXPECT_EQ(rows.at(1).rule.day, QStringLiteral("All"));
    EXPECT_TRUE(DeleteStretchedBreak(global->qryBreak, *common->zqLogFile, prod(), lunchKey));
    // The key no longer exists, so a second delete reports false instead of failing.
    EXPECT_FALSE(DeleteStretchedBreak(global->qryBreak, *common->zqLogFile, prod(), lunchKey));
    EXPECT_TRUE(prod().select(QStringLiteral("select IKEY from Breaks")).rows.isEmpty());
}

// Only the StretchedBreaks tests depend on the database kind; the tests on values and ini files
// run once.
INSTANTIATE_TEST_SUITE_P(Drivers, StretchedBreaks, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
