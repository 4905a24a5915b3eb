/*
 * Tests the audit log from the bytes of one entry up to whole saves that are killed half-way. A
 * changed record turns into a line through the handler that AttachChangeLog puts on a dataset;
 * ApplyAndLog commits the rows together with their lines in the AuditPending table and then moves
 * the lines to the audit file. If the file cannot be written, the lines wait in that table until a
 * later save or DeliverPendingAuditLines writes them. Two of the tests are child processes: the
 * parent test starts this same program again with environment variables set, and without those
 * variables they skip themselves.
 */
#include "logfile.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "UpdateSql.h"
#include "uSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <barrier>
#include <csignal>
#include <mutex>
#include <thread>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace { namespace KESTRUM_UNITY_ID {

// The part of a line after kind, date and time (which change with the clock).
QString afterStamp(const QString &line)
{
    // The stamp is R with a kind letter, a date and a time, so
    // "RT,01/02/2026,10:00:00,jsmith,Company" leaves "jsmith,Company".
    static const QRegularExpression stamp(QStringLiteral("^R[IMDTE],\\d\\d/\\d\\d/\\d{4},\\d\\d:\\d\\d:\\d\\d,"));
    const QRegularExpressionMatch m = stamp.match(line);
    // A line without a stamp comes back marked, so a comparison with the expected text fails
    // visibly and cannot pass by chance.
    return m.hasMatch() ? line.mid(m.capturedLength()) : QStringLiteral("<no stamp> ") + line;
}

// Every call makes a new folder, so two calls name two different files and neither exists yet. The
// date in the name is fixed and has nothing to do with the clock.
QString auditPath()
{
    return testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/20260102.kol");
}

// ------------------------------------------------------------------------------------------
// Audit file format

TEST(LogFileFormat, EntryIsPaddedLengthAndBytesXoredWithD6)
{
    // An entry is the line's length, right-aligned in six characters, followed by its Latin-1
    // bytes, each XORed with 0xD6. For the four characters of "RT,a" that makes 6 + 4 = 10 bytes.
    struct Case
    {
        QString line;
        QByteArray entry;
    };
    // The sizes are given explicitly because an entry may contain a zero byte, at which a
    // QByteArray built from a bare literal would end.
    const QList<Case> cases{
        // 'R' 0x52, 'T' 0x54, ',' 0x2C, 'a' 0x61, each XOR 0xD6
        {QStringLiteral("RT,a"), QByteArray("     4\x84\x82\xFA\xB7", 10)},
        // the key's own byte (0xD6, Latin-1 "Ö") becomes a zero byte, counted in the length
        {QString(QChar(0xD6)) + QStringLiteral("a"), QByteArray("     2\x00\xB7", 8)},
        // a character outside Latin-1 is written as "?" (0x3F ^ 0xD6 = 0xE9)
        {QString(QChar(0x20AC)), QByteArray("     1\xE9", 7)},
        // an empty line is just its length field
        {QString(), QByteArray("     0")},
    };
    QStringList lines;
    // Starts with the same bytes as the buffer used below, so the final comparison also shows that
    // AppendAuditEntries leaves earlier content alone.
    QByteArray each(QByteArrayLiteral("before"));
    for (const Case &c : cases) {
        EXPECT_EQ(AuditEntryBytes(c.line), c.entry) << c.line.toStdString();
        lines << c.line;
        each += c.entry;
    }
    // The entries of several lines, appended together after what the buffer holds.
    QByteArray together(QByteArrayLiteral("before"));
    AppendAuditEntries(together, lines);
    EXPECT_EQ(together, each);
}

// Six length characters and twelve bytes make 18. The same function scrambles and restores,
// because XOR with one value applied twice gives back the original byte.
TEST(LogFileFormat, TwelveByteLineTakesEighteenBytes)
{
    const QByteArray entry = AuditEntryBytes(QStringLiteral("RE,123456789"));
    ASSERT_EQ(entry.size(), 18);
    EXPECT_EQ(entry.left(6), QByteArray("    12"));
    EXPECT_EQ(ScrambleLogText(entry.mid(6)), QByteArray("RE,123456789"));
}

TEST(LogFileFormat, LongLinesKeepTheirTrueLength)
{
    // 65535 and 65536 lie on either side of what 16 bits can hold, and 999999 is the largest
    // length that six digits can announce.
    for (const qsizetype n : {qsizetype(65535), qsizetype(65536), qsizetype(70000), qsizetype(999999)}) {
        const QString line(n, QLatin1Char('x'));
        const QByteArray entry = AuditEntryBytes(line);
        EXPECT_EQ(entry.size(), n + 6);
        EXPECT_EQ(entry.left(6).trimmed().toLongLong(), n);
        EXPECT_EQ(ParseAuditEntries(entry), QStringList{line});
    }
    // More than six digits can announce: cut to 999,999 bytes.
    const QByteArray cut = AuditEntryBytes(QString(1000005, QLatin1Char('y')));
    EXPECT_EQ(cut.left(6), QByteArray("999999"));
    // The result, 1,000,005 bytes, equals the length of the input only by coincidence: six bytes
    // were cut off and six were added in front.
    EXPECT_EQ(cut.size(), 999999 + 6);
}

// A comma is what triggers quoting, and only then are inner quotes doubled. Quotes or line breaks
// without a comma pass through unchanged.
TEST(LogFileFormat, QuotingOnlyForCommas)
{
    struct Case
    {
        QString in, out;
    };
    const QList<Case> cases{
        {QStringLiteral("Smith, John"), QStringLiteral("\"Smith, John\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("say \"hi\"")},
        {QStringLiteral("a \"b\", c"), QStringLiteral("\"a \"\"b\"\", c\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("two\nlines")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuoteLogValue(c.in), c.out);
}

TEST(LogFileFormat, ValuesAsText)
{
    EXPECT_EQ(LogValueText(QVariant()), QString());
    EXPECT_EQ(LogValueText(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(LogValueText(42), QStringLiteral("42"));
    EXPECT_EQ(LogValueText(1234.5), QStringLiteral("1234.5"));
    // Booleans are written as -1 and 0, not as words or as 1.
    EXPECT_EQ(LogValueText(true), QStringLiteral("-1"));
    EXPECT_EQ(LogValueText(false), QStringLiteral("0"));
    // A time of midnight is dropped, so 1 March 2024 at 00:00 gives the date alone, day first; any
    // other time is added after a space.
    EXPECT_EQ(LogValueText(QDateTime(QDate(2024, 3, 1), QTime(0, 0))), QStringLiteral("01/03/2024"));
    EXPECT_EQ(LogValueText(QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9))), QStringLiteral("01/03/2024 14:05:09"));
}

TEST(LogFileFormat, ReaderRejectsCutEntries)
{
    QByteArray file = AuditEntryBytes(QStringLiteral("RT,one")) + AuditEntryBytes(QStringLiteral("RT,two"));
    EXPECT_EQ(ParseAuditEntries(file), (QStringList{QStringLiteral("RT,one"), QStringLiteral("RT,two")}));
    // Each entry takes 12 bytes, so without the last byte the second one announces 6 but holds 5.
    // The reader throws and does not hand back the intact entry before it.
    EXPECT_THROW(ParseAuditEntries(file.left(file.size() - 1)), DbError);
    // Three stray bytes are too short even for a length field.
    EXPECT_THROW(ParseAuditEntries(file + "  x"), DbError);
}

TEST(LogFileFormat, AuditToolPrintsTheEntries)
{
    // The tool is looked for relative to the test program, and the test skips itself when the tool
    // has not been built.
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/kestrum-audit");
    if (!QFileInfo::exists(tool))
        GTEST_SKIP() << "kestrum-audit is not built";
    const QString file = auditPath();
    AppendAuditEntry(file, QStringLiteral("RT,01/02/2026,10:00:00,jsmith,Company,moved,E001"));
    AppendAuditEntry(file, QStringLiteral("RE,01/02/2026,10:00:01,jsmith,Company,Employee Number Changed,E001,E009"));
    QProcess p;
    p.start(tool, {QStringLiteral("--read-audit"), file});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray("RT,01/02/2026,10:00:00,jsmith,Company,moved,E001\n"
                                                    "RE,01/02/2026,10:00:01,jsmith,Company,Employee Number Changed,E001,E009\n"));
    // The entry announces 99 bytes and holds three, so the tool has to end with exit code 1 and
    // say why on standard error.
    testenv::writeFile(file, "    99abc");
    p.start(tool, {QStringLiteral("--read-audit"), file});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("cut short"));
}

// ------------------------------------------------------------------------------------------
// Buffer and file

TEST(LogFileBuffer, FlushWritesInOrderAndEmptyFlushCreatesNothing)
{
    const QString path = auditPath();
    TLogFile log;
    log.setLogFileName(path);
    // Flushing with nothing in the buffer must not create an empty audit file.
    log.FlushLog();
    EXPECT_FALSE(QFile::exists(path));

    log.AddLine(QStringLiteral("RE,first"));
    // The arguments are database, text, key and user, but in the line the user comes first:
    // jsmith,Company,moved,E001.
    log.LogText(QStringLiteral("Company"), QStringLiteral("moved"), QStringLiteral("E001"), QStringLiteral("jsmith"));
    log.FlushLog();
    // A flush empties the buffer, so the second one adds only the third line; lines kept by
    // mistake would make the count five.
    EXPECT_TRUE(log.Lines().isEmpty());
    log.AddLine(QStringLiteral("RE,third"));
    log.FlushLog();

    const QStringList lines = ReadAuditFile(path);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QStringLiteral("RE,first"));
    EXPECT_EQ(afterStamp(lines.at(1)), QStringLiteral("jsmith,Company,moved,E001"));
    EXPECT_EQ(lines.at(2), QStringLiteral("RE,third"));
}

// Makes the operating system refuse a write half-way, to check that the file ends on a whole entry
// and that the buffer and the file together still hold each line once.
TEST(LogFileBuffer, FailedWriteKeepsOnlyUnwrittenLines)
{
    const QString path = auditPath();
    TLogFile log;
    log.setLogFileName(path);
    log.AddLine(QStringLiteral("RE,one"));
    log.AddLine(QStringLiteral("RE,two"));
    log.AddLine(QStringLiteral("RE,three"));

    // Let the file grow by one entry and a half only: the second write fails part-way.
    const qint64 limit = AuditEntryBytes(QStringLiteral("RE,one")).size() + 5;
    // "RE,one" takes 12 bytes, so the limit is 17: the first entry fits, and of the second only
    // five bytes do.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is
    // ignored, the write fails with an error that FlushLog can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be put
    // back without special rights.
    small.rlim_cur = rlim_t(limit);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(log.FlushLog(), DbError);
    // Restored straight after the flush, because the limit applies to every file this process
    // writes and the retry below needs the room.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    // A line leaves the buffer as soon as it is in the file, so the retry writes the other two and
    // does not repeat the first.
    EXPECT_EQ(log.Lines(), (QStringList{QStringLiteral("RE,two"), QStringLiteral("RE,three")}));
    EXPECT_EQ(ReadAuditFile(path), QStringList{QStringLiteral("RE,one")}); // the half entry was taken back
    log.FlushLog();
    EXPECT_EQ(ReadAuditFile(path),
              (QStringList{QStringLiteral("RE,one"), QStringLiteral("RE,two"), QStringLiteral("RE,three")}));
}

// The folders are not made on demand here: the flush raises, and the line stays in the buffer
// until a later flush or ClearLines.
TEST(LogFileBuffer, UnwritableFileRaisesAndKeepsLines)
{
    TLogFile log;
    log.setLogFileName(testenv::newDir() + QStringLiteral("/missing/folder/x.kol"));
    log.AddLine(QStringLiteral("RE,a"));
    EXPECT_THROW(log.FlushLog(), DbError);
    EXPECT_EQ(log.Lines(), QStringList{QStringLiteral("RE,a")});
    log.ClearLines();
    EXPECT_TRUE(log.Lines().isEmpty());
}

// ------------------------------------------------------------------------------------------
// Concurrent appends from several processes

const char *const kAppendChildFile = "KESTRUM_LOGTEST_APPEND_FILE";
// The child learns from its environment which file to write and which writer it is. In a normal
// run the file variable is unset, and the child test skips.
const char *const kAppendChildId = "KESTRUM_LOGTEST_APPEND_ID";
constexpr int kAppendCount = 400;

// The line depends on the writer and the number alone, so the parent can rebuild every expected
// line. For n = 100 the filler is 3700 % 3000 = 700 characters of 'W', since 100 % 26 = 22 and
// 0x41 + 22 is 'W'.
QString appendLine(const QString &id, int n)
{
    // Lengths vary so that entries of the two writers cross page boundaries differently.
    return QStringLiteral("RT,%1,%2,").arg(id).arg(n) + QString((n * 37) % 3000, QChar(0x41 + n % 26));
}

// Runs only as a child process of AppendsOfTwoProcessesNeverInterleave.
TEST(LogFileAppendChild, Append)
{
    const QString file = qEnvironmentVariable(kAppendChildFile);
    if (file.isEmpty())
        GTEST_SKIP() << "child process of another test";
    const QString id = qEnvironmentVariable(kAppendChildId);
    // One call per line, so the two writers can meet at every one of the 400 entries.
    for (int n = 0; n < kAppendCount; ++n)
        AppendAuditEntry(file, appendLine(id, n));
}

// Both children are started before either is waited for; otherwise they would run one after the
// other and could not collide.
TEST(LogFileConcurrency, AppendsOfTwoProcessesNeverInterleave)
{
    const QString file = auditPath();
    QList<QProcess *> children;
    for (const QString &id : {QStringLiteral("A"), QStringLiteral("B")}) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kAppendChildFile), file);
        env.insert(QString::fromLatin1(kAppendChildId), id);
        p->setProcessEnvironment(env);
        // Starts this same test program again, with a filter that selects only the child test.
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LogFileAppendChild.Append")});
        children << p;
    }
    for (QProcess *p : children) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
        delete p;
    }
    const QStringList lines = ReadAuditFile(file);
    ASSERT_EQ(lines.size(), 2 * kAppendCount);
    // The next number expected from each writer. The two may alternate in any pattern, but each
    // one's own lines have to arrive complete, in order and without gaps.
    QMap<QString, int> next{{QStringLiteral("A"), 0}, {QStringLiteral("B"), 0}};
    for (const QString &line : lines) {
        const QString id = line.section(QLatin1Char(','), 1, 1);
        // Checked first, because next[id] would silently add an entry for an unknown writer.
        ASSERT_TRUE(next.contains(id)) << line.left(40).toStdString();
        EXPECT_EQ(line, appendLine(id, next[id]));
        ++next[id];
    }
}

// ------------------------------------------------------------------------------------------
// Logging saved records

const char *const kLogTestSchema = R"(
table People @LogTest
  StaffNo    A 20 key
  Name       A 50
  Notes      M
  Photo      G
  Salary     N
  Started    D

table Hist @LogTest
  StaffNo    A 20
  IKey       I key
  SaveNo     I
  Event      A 50
)";

// The initialiser of a second static does the parsing, so it happens once however many tests ask.
// People has one blob field, Photo, that stays out of the log, and Hist has an integer key that
// tests can make collide.
Schema &logTestSchema()
{
    static Schema schema;
    static const bool parsed = [] {
        schema.parse(QString::fromLatin1(kLogTestSchema), QStringLiteral("logtest"));
        return true;
    }();
    (void)parsed;
    return schema;
}

// Gives each test a People row, a user, a database name and an owner object. Together they fix the
// beginning of a dataset's line after the stamp: jsmith,Company,dmTest and then the dataset's
// name.
class LogFileSaveTest : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.schemas = testsupport::SiteOptions::Schemas::Core}; }
    void SetUp() override
    {
        DriverSiteTest::SetUp();
        SaveCurrentUserName(QStringLiteral("jsmith"));
        SetCurrentDatabase(QStringLiteral("Company"), QStringLiteral("/data/company"));
        // The site hands out a reference and keeps the database; this pointer only looks at it.
        db = &site->newDatabase({QStringLiteral("LogTest")}, logTestSchema());
        owner.setObjectName(QStringLiteral("dmTest"));
        log.setLogFileName(auditPath());
        // The comma in the name makes the log quote it, and the midnight date is logged without a
        // time. Several tests rely on the salary of 1234.5.
        db->execute(QStringLiteral("INSERT INTO People (StaffNo, Name, Notes, Salary, Started) "
                                   "VALUES ('001', 'Smith, John', 'memo text', 1234.5, :d)"),
                    {{QStringLiteral("d"), QDateTime(QDate(2024, 3, 1), QTime(0, 0))}});
    }

    // Builds an open dataset with cached updates: post() only remembers a change, and nothing
    // reaches the database until it is applied. A null last argument means the fixture's database.
    std::unique_ptr<Query> dataSet(const QString &name, const QString &sql, const QString &table, const QString &key,
                                   Database *on = nullptr)
    {
        auto q = std::make_unique<Query>(on ? on : db, &owner);
        q->setObjectName(name);
        q->setSql(sql);
        q->setCachedUpdates(true);
        q->setUpdateTable(table, {key});
        // This installs onUpdateRecord, the handler that writes the row and its line. Tests that
        // need a dataset without a change log set that member to null afterwards.
        AttachChangeLog(*q, log);
        q->open();
        return q;
    }

    // A file that does not exist counts as no lines, so tests can compare with an empty list.
    QStringList audit()
    {
        return QFile::exists(log.LogFileName()) ? ReadAuditFile(log.LogFileName()) : QStringList();
    }

    Database *db = nullptr;
    QObject owner;
    TLogFile log;
};

// A modification line gives name, old value and new value for each field, unchanged ones included,
// as in StaffNo,001,001. Photo is changed too but does not appear, because blobs are left out.
TEST_P(LogFileSaveTest, ModifiedRecordGivesOneRmLineWithEveryFieldButBlobs)
{
    auto people = dataSet(QStringLiteral("qryPeople"), QStringLiteral("SELECT * FROM People"), QStringLiteral("People"),
                          QStringLiteral("StaffNo"));
    people->edit();
    people->fieldByName(QStringLiteral("Notes")).setAsString(QStringLiteral("say \"hi\""));
    people->fieldByName(QStringLiteral("Photo")).setAsBytes(QByteArray("\x01\x02", 2));
    people->fieldByName(QStringLiteral("Salary")).setAsFloat(2000);
    people->post();
    log.ApplyAndLog(*db, {people.get()});

    const QStringList lines = audit();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("RM,")));
    // Both sides are put in upper case, so the letter case in which a driver returns field names
    // does not matter.
    EXPECT_EQ(afterStamp(lines.at(0)).toUpper(),
              QStringLiteral("jsmith,Company,dmTest,qryPeople,StaffNo,001,001,Name,\"Smith, John\",\"Smith, John\","
                             "Notes,memo text,say \"hi\",Salary,1234.5,2000,Started,01/03/2024,01/03/2024")
                  .toUpper());
    // A successful save empties the cache; otherwise the next one would apply the same change
    // again.
    EXPECT_FALSE(people->updatesPending());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Salary FROM People")).toDouble(), 2000.0);
}

// Inserts and deletes have one value per field: the new one for an insert, the old one for a
// delete.
TEST_P(LogFileSaveTest, InsertAndDeleteLines)
{
    auto people = dataSet(QStringLiteral("qryPeople"), QStringLiteral("SELECT StaffNo, Name, Salary FROM People"),
                          QStringLiteral("People"), QStringLiteral("StaffNo"));
    people->append();
    people->fieldByName(QStringLiteral("StaffNo")).setAsString(QStringLiteral("002"));
    people->post();
    // Moves back from the new row to 001, so a single save carries one insert and one delete.
    people->first();
    people->deleteRecord();
    QList<TLogType> fired;
    // Set before the save, since it is called during it, once for each of the two logged rows and
    // with the dataset the row came from.
    log.OnLogged = [&](TLogFile &, TLogType kind, const QString &user, const QString &database, Query &q) {
        fired << kind;
        EXPECT_EQ(user, QStringLiteral("jsmith"));
        EXPECT_EQ(database, QStringLiteral("Company"));
        EXPECT_EQ(&q, people.get());
    };
    log.ApplyAndLog(*db, {people.get()});

    QStringList lines = audit();
    ASSERT_EQ(lines.size(), 2);
    lines.sort(); // the order of a dataset's changes is its own business
    // After sorting, RD comes before RI, so the delete line is first whichever was written first.
    EXPECT_EQ(lines.at(0).left(3), QStringLiteral("RD,"));
    EXPECT_EQ(afterStamp(lines.at(0)).toUpper(),
              QStringLiteral("jsmith,Company,dmTest,qryPeople,StaffNo,001,Name,\"Smith, John\",Salary,1234.5").toUpper());
    EXPECT_EQ(lines.at(1).left(3), QStringLiteral("RI,"));
    // null fields give empty values
    EXPECT_EQ(afterStamp(lines.at(1)).toUpper(),
              QStringLiteral("jsmith,Company,dmTest,qryPeople,StaffNo,002,Name,,Salary,").toUpper());
    EXPECT_EQ(fired.size(), 2);
}

// Both datasets share one transaction, so the failing insert also undoes the update before it. The
// update stays cached for another try, the dataset at fault loses its changes, and the lines in
// the buffer go, even the one added by hand.
TEST_P(LogFileSaveTest, FailedSecondDatasetRollsBackCancelsOnlyItAndWritesNothing)
{
    auto people = dataSet(QStringLiteral("qryPeople"), QStringLiteral("SELECT * FROM People"), QStringLiteral("People"),
                          QStringLiteral("StaffNo"));
    // Inserted before the dataset opens, so the dataset knows this row. After the failure it is
    // the only one left, hence the record count of 1.
    db->execute(QStringLiteral("INSERT INTO Hist (StaffNo, IKey, SaveNo) VALUES ('001', 1, 0)"));
    auto hist = dataSet(QStringLiteral("qryHist"), QStringLiteral("SELECT * FROM Hist"), QStringLiteral("Hist"),
                        QStringLiteral("IKey"));
    people->edit();
    people->fieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("Jones"));
    people->post();
    hist->append();
    hist->fieldByName(QStringLiteral("IKey")).setAsInteger(1); // the key is taken: the insert fails
    hist->post();
    log.AddLine(QStringLiteral("RE,unflushed"));

    EXPECT_THROW(log.ApplyAndLog(*db, {people.get(), hist.get()}), DbError);
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_FALSE(QFile::exists(log.LogFileName()));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Name FROM People")).toString(), QStringLiteral("Smith, John"));
    EXPECT_TRUE(people->updatesPending());
    EXPECT_FALSE(hist->updatesPending());
    EXPECT_EQ(hist->recordCount(), 1);

    // The user tries again: the kept change is saved and logged once.
    log.ApplyAndLog(*db, {people.get(), hist.get()});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Name FROM People")).toString(), QStringLiteral("Jones"));
    const QStringList lines = audit();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("RM,")));
}

// The order of events is what counts: the save is committed first, and a failing audit file
// afterwards can only cause a warning and a wait.
TEST_P(LogFileSaveTest, AnUnwritableAuditFileLeavesTheSaveDoneAndItsLinesWaitingInOrder)
{
    // The audit folder's place is taken by a file: no audit file can be made there.
    const QString folder = testenv::newDir(QStringLiteral("blocked")) + QStringLiteral("/audit");
    testenv::writeFile(folder, "not a folder");
    log.setLogFileName(folder + QStringLiteral("/20260102.kol"));
    auto people = dataSet(QStringLiteral("qryPeople"), QStringLiteral("SELECT StaffNo, Salary FROM People"),
                          QStringLiteral("People"), QStringLiteral("StaffNo"));
    const auto saveSalary = [&](double salary) {
        people->edit();
        people->fieldByName(QStringLiteral("Salary")).setAsFloat(salary);
        people->post();
        log.ApplyAndLog(*db, {people.get()}); // never raises: the save itself succeeds
    };
    // The lines were committed along with the rows, so counting this table tells how many have not
    // reached the file yet.
    const auto pending = [&] { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM AuditPending")).toInt(); };

    saveSalary(2000);
    saveSalary(3000);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Salary FROM People")).toDouble(), 3000.0);
    EXPECT_FALSE(people->updatesPending());
    EXPECT_EQ(pending(), 2);
    // One warning for each save whose lines could not be written, naming the file.
    ASSERT_EQ(dialogs->boxes().size(), 2);
    for (const ScriptedDialogService::Box &box : dialogs->boxes()) {
        EXPECT_EQ(box.icon, DialogService::Warning);
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("The changes have been saved"))) << qPrintable(box.text);
        EXPECT_TRUE(box.text.contains(log.LogFileName())) << qPrintable(box.text);
    }

    // The folder comes back: the next start writes the waiting lines, in the order saved ...
    ASSERT_TRUE(QFile::remove(folder));
    // The test removed only the blocking file, so the delivery has to make the folder itself. A
    // delivered line leaves the table, which is why the count drops to 0.
    DeliverPendingAuditLines(*db);
    EXPECT_EQ(pending(), 0);
    // ... and the next save appends its own after them, once.
    saveSalary(4000);
    EXPECT_EQ(dialogs->boxes().size(), 2);
    const QStringList lines = audit();
    ASSERT_EQ(lines.size(), 3);
    const QStringList expected{QStringLiteral("Salary,1234.5,2000"), QStringLiteral("Salary,2000,3000"),
                               QStringLiteral("Salary,3000,4000")};
    // The old value of each line is the new value of the one before, 1234.5 to 2000, 2000 to 3000
    // and 3000 to 4000, so a swapped or lost line would show.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines.at(i).endsWith(expected.at(i), Qt::CaseInsensitive)) << qPrintable(lines.at(i));
}

// The counterpart without an explicit delivery: the third save itself finds two waiting lines and
// has to write them before its own.
TEST_P(LogFileSaveTest, LinesWaitingFromEarlierSavesAreWrittenBeforeTheNewOnes)
{
    const QString folder = testenv::newDir(QStringLiteral("late")) + QStringLiteral("/audit");
    testenv::writeFile(folder, "not a folder");
    log.setLogFileName(folder + QStringLiteral("/20260102.kol"));
    auto people = dataSet(QStringLiteral("qryPeople"), QStringLiteral("SELECT StaffNo, Name FROM People"),
                          QStringLiteral("People"), QStringLiteral("StaffNo"));
    for (const char *name : {"First", "Second", "Third"}) {
        people->edit();
        people->fieldByName(QStringLiteral("Name")).setAsString(QString::fromLatin1(name));
        people->post();
        if (qstrcmp(name, "Third") == 0) {
            ASSERT_TRUE(QFile::remove(folder)); // the folder is back for the third save
        }
        log.ApplyAndLog(*db, {people.get()});
    }
    QStringList names;
    // Name is the last column selected, so the last field of a line is the new name, and the list
    // of names shows the order of the saves.
    for (const QString &line : audit())
        names << line.section(QLatin1Char(','), -1);
    EXPECT_EQ(names, (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM AuditPending")).toInt(), 0);
}

TEST_P(LogFileSaveTest, FailureWhileCommittingKeepsEveryDatasetsChanges)
{
    // The call has no datasets to save. It only brings AuditPending into being, because a trigger
    // can be put only on a table that exists.
    log.ApplyAndLog(*db, {}); // creates the journal table
    // The lines are committed with the data: a journal that refuses them fails the commit.
    if (db->kind() == QLatin1String("sqlite")) {
        db->execute(QStringLiteral("CREATE TRIGGER refuse_lines BEFORE INSERT ON AuditPending "
                                   "BEGIN SELECT RAISE(ABORT, 'lines refused'); END"));
    } else {
        // The other driver raises named exceptions, so one has to be created before the trigger
        // can refer to it.
        db->execute(QStringLiteral("CREATE EXCEPTION lines_refused 'lines refused'"));
        db->execute(QStringLiteral("CREATE TRIGGER refuse_lines FOR AuditPending BEFORE INSERT AS "
                                   "BEGIN EXCEPTION lines_refused; END"));
    }
    auto people = dataSet(QStringLiteral("qryPeople"), QStringLiteral("SELECT * FROM People"), QStringLiteral("People"),
                          QStringLiteral("StaffNo"));
    auto hist = dataSet(QStringLiteral("qryHist"), QStringLiteral("SELECT * FROM Hist"), QStringLiteral("Hist"),
                        QStringLiteral("IKey"));
    people->edit();
    people->fieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("Jones"));
    people->post();
    hist->append();
    hist->fieldByName(QStringLiteral("IKey")).setAsInteger(5);
    hist->post();

    // Here no dataset is at fault, so both keep their changes, unlike a failing row, where the
    // dataset that caused it is cancelled.
    EXPECT_THROW(log.ApplyAndLog(*db, {people.get(), hist.get()}), DbError);
    EXPECT_TRUE(people->updatesPending());
    EXPECT_TRUE(hist->updatesPending());
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Name FROM People")).toString(), QStringLiteral("Smith, John"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Hist")).toInt(), 0);
    // The file is written after the commit, so a commit that fails leaves no trace there.
    EXPECT_TRUE(audit().isEmpty());
}

TEST_P(LogFileSaveTest, DatasetOfAnotherDatabaseSavedBeforeAFailureStaysSavedAndLogged)
{
    // A second database has its own connection, and a transaction on the first one does not cover
    // it.
    Database *other = &site->newDatabase({QStringLiteral("LogTest")}, logTestSchema());
    auto otherHist = dataSet(QStringLiteral("qryOtherHist"), QStringLiteral("SELECT * FROM Hist"),
                             QStringLiteral("Hist"), QStringLiteral("IKey"), other);
    db->execute(QStringLiteral("INSERT INTO Hist (StaffNo, IKey, SaveNo) VALUES ('001', 1, 0)"));
    auto hist = dataSet(QStringLiteral("qryHist"), QStringLiteral("SELECT * FROM Hist"), QStringLiteral("Hist"),
                        QStringLiteral("IKey"));
    otherHist->append();
    otherHist->fieldByName(QStringLiteral("IKey")).setAsInteger(7);
    otherHist->post();
    hist->append();
    hist->fieldByName(QStringLiteral("IKey")).setAsInteger(1);
    hist->post();

    // The order in the list matters: the dataset of the other database comes first, so it is
    // already saved when the second one fails on the taken key.
    EXPECT_THROW(log.ApplyAndLog(*db, {otherHist.get(), hist.get()}), DbError);
    // Saved on its own connection: its cache is cleared (a retry must not insert it twice)
    // and its line is in the file.
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT COUNT(*) FROM Hist")).toInt(), 1);
    EXPECT_FALSE(otherHist->updatesPending());
    const QStringList lines = audit();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(afterStamp(lines.at(0)).startsWith(QStringLiteral("jsmith,Company,dmTest,qryOtherHist,")));
}

// Cancelling drops both halves together, the cached changes and the buffered lines, so the log
// cannot report an edit that was given up.
TEST_P(LogFileSaveTest, CancelAndClearDropsChangesAndLines)
{
    auto people = dataSet(QStringLiteral("qryPeople"), QStringLiteral("SELECT * FROM People"), QStringLiteral("People"),
                          QStringLiteral("StaffNo"));
    people->edit();
    people->fieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("Jones"));
    people->post();
    log.AddLine(QStringLiteral("RE,x"));
    log.CancelAndClear({people.get()});
    EXPECT_FALSE(people->updatesPending());
    EXPECT_EQ(people->fieldByName(QStringLiteral("Name")).asString(), QStringLiteral("Smith, John"));
    EXPECT_TRUE(log.Lines().isEmpty());
}

// A ChangeLogUnit joins several ApplyAndLog calls into one transaction. Within it the rows are
// visible on the same connection, but the audit file waits for the commit.
TEST_P(LogFileSaveTest, AUnitCommitsItsStepsOnceAndAFailedStepRollsThemAllBack)
{
    auto people = dataSet(QStringLiteral("qryPeople"), QStringLiteral("SELECT * FROM People"), QStringLiteral("People"),
                          QStringLiteral("StaffNo"));
    db->execute(QStringLiteral("INSERT INTO Hist (StaffNo, IKey, SaveNo) VALUES ('001', 1, 0)"));
    auto hist = dataSet(QStringLiteral("qryHist"), QStringLiteral("SELECT * FROM Hist"), QStringLiteral("Hist"),
                        QStringLiteral("IKey"));
    people->edit();
    people->fieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("Jones"));
    people->post();
    {
        // Leaving this block without a successful commit rolls everything back, as the checks
        // after it confirm.
        ChangeLogUnit unit(log, *db);
        log.ApplyAndLog(*db, {people.get()});
        // A later step reads what an earlier one wrote through the same connection.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT Name FROM People")).toString(), QStringLiteral("Jones"));
        EXPECT_FALSE(QFile::exists(log.LogFileName()));
        hist->append();
        hist->fieldByName(QStringLiteral("IKey")).setAsInteger(1); // the key is taken: the insert fails
        hist->post();
        EXPECT_THROW(log.ApplyAndLog(*db, {hist.get()}), DbError);
        // A caller that swallowed the failure cannot commit half of the save.
        EXPECT_THROW(unit.commit(), DbError);
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Name FROM People")).toString(), QStringLiteral("Smith, John"));
    // The first step had succeeded, yet its changes are still cached: within a unit the cache must
    // be kept until the commit, or the rollback would lose the user's edit.
    EXPECT_TRUE(people->updatesPending());
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_FALSE(QFile::exists(log.LogFileName()));

    // Drops the row with the taken key, so only the change to People is left to save.
    hist->cancelUpdates();
    {
        ChangeLogUnit unit(log, *db);
        log.ApplyAndLog(*db, {people.get()});
        unit.commit();
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT Name FROM People")).toString(), QStringLiteral("Jones"));
    EXPECT_FALSE(people->updatesPending());
    const QStringList lines = audit();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("RM,")));
    // The commit has to end the transaction it worked in, so that later statements do not run
    // inside it.
    EXPECT_FALSE(db->inTransaction());
}

// A dataset that would be written without a line is refused before anything is applied. People
// comes first in the list and is properly logged, and still its row must not be written.
TEST_P(LogFileSaveTest, ADatasetWithoutChangeLogIsRefusedOnEveryApplyPathAndNothingIsWritten)
{
    enum Path { SaveAndLog, SaveInUnit, PlainApply };
    for (const Path path : {SaveAndLog, SaveInUnit, PlainApply}) {
        SCOPED_TRACE(int(path));
        auto people = dataSet(QStringLiteral("qryPeople"), QStringLiteral("SELECT * FROM People"), QStringLiteral("People"),
                              QStringLiteral("StaffNo"));
        auto hist = dataSet(QStringLiteral("qryHist"), QStringLiteral("SELECT * FROM Hist"), QStringLiteral("Hist"),
                            QStringLiteral("IKey"));
        // Without this handler, and without a declared reason, there is nothing to log the rows
        // with.
        hist->onUpdateRecord = nullptr; // no change log
        people->edit();
        people->fieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("Jones"));
        people->post();
        hist->append();
        hist->fieldByName(QStringLiteral("StaffNo")).setAsString(QStringLiteral("001"));
        hist->fieldByName(QStringLiteral("IKey")).setAsInteger(7);
        hist->post();
        const QList<Query *> both{people.get(), hist.get()};
        try {
            if (path == SaveAndLog) {
                log.ApplyAndLog(*db, both);
            } else if (path == SaveInUnit) {
                ChangeLogUnit unit(log, *db);
                log.ApplyAndLog(*db, both);
                unit.commit();
            } else {
                // This path does not go through TLogFile at all, so the refusal cannot depend on
                // ApplyAndLog alone.
                Query::applyUpdates(*db, both);
            }
            ADD_FAILURE() << "applied without a change log";
        } catch (const DbError &e) {
            // The message starts with the name of the dataset at fault, so the one without a log
            // can be found among several.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("qryHist: "))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("change log"))) << e.message().toStdString();
        }
        // Nothing of the save is written, not even the logged dataset's row, and the user's
        // changes stay for another try.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT Name FROM People")).toString(), QStringLiteral("Smith, John"));
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Hist")).toInt(), 0);
        EXPECT_FALSE(db->inTransaction());
        EXPECT_TRUE(people->updatesPending());
        EXPECT_TRUE(hist->updatesPending());
        EXPECT_TRUE(log.Lines().isEmpty());
        EXPECT_FALSE(QFile::exists(log.LogFileName()));
    }
}

// setUnaudited, with its reason, is the explicit exception to the rule of the test above: the same
// kind of dataset is now written, and without a line.
TEST_P(LogFileSaveTest, ADatasetDeclaredUnauditedIsWrittenWithoutALine)
{
    auto people = dataSet(QStringLiteral("qryPeople"), QStringLiteral("SELECT * FROM People"), QStringLiteral("People"),
                          QStringLiteral("StaffNo"));
    auto hist = dataSet(QStringLiteral("qryHist"), QStringLiteral("SELECT * FROM Hist"), QStringLiteral("Hist"), QStringLiteral("IKey"));
    hist->onUpdateRecord = nullptr;
    hist->setUnaudited(QStringLiteral("a work table"));
    EXPECT_EQ(hist->unauditedReason(), QStringLiteral("a work table"));
    people->edit();
    people->fieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("Jones"));
    people->post();
    hist->append();
    hist->fieldByName(QStringLiteral("StaffNo")).setAsString(QStringLiteral("001"));
    hist->fieldByName(QStringLiteral("IKey")).setAsInteger(7);
    hist->post();
    log.ApplyAndLog(*db, {people.get(), hist.get()});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM Hist")).toInt(), 1);
    const QStringList lines = audit();
    ASSERT_EQ(lines.size(), 1); // the People row's only
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral(",qryPeople,"))) << lines.at(0).toStdString();
}

// WriteLogged is for rows changed by plain SQL: the body logs and updates, and an exception
// leaving it takes back both. LogRowsUpdate makes one line for each row that matches its
// condition.
TEST_P(LogFileSaveTest, RowsWrittenStraightLeaveTheirLinesWithTheRowsOrNeither)
{
    db->execute(QStringLiteral("INSERT INTO People (StaffNo, Name, Salary) VALUES ('002', 'Ann', 10)"));
    const auto raise = [this](bool fail) {
        log.WriteLogged(*db, [&] {
            const QVariantMap salary{{QStringLiteral("Salary"), 3000.0}};
            // Has to come before the UPDATE and use the same condition. Afterwards both salaries
            // are 3000, so "Salary < 2000" would find no rows, and the old values would be gone.
            log.LogRowsUpdate(*db, QStringLiteral("frmRaise"), QStringLiteral("People"), {QStringLiteral("StaffNo")}, salary,
                              QStringLiteral("Salary < :limit"), {{QStringLiteral("limit"), 2000.0}});
            db->execute(QStringLiteral("UPDATE People SET Salary = :Salary WHERE Salary < :limit"),
                        {{QStringLiteral("Salary"), 3000.0}, {QStringLiteral("limit"), 2000.0}});
            if (fail)
                throw DbError(QStringLiteral("stopped"));
        });
    };
    EXPECT_THROW(raise(true), DbError);
    // 1234.5 + 10: both rows have their old salaries again. After the run that succeeds the sum is
    // 2 × 3000 = 6000.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT SUM(Salary) FROM People")).toDouble(), 1244.5);
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_FALSE(QFile::exists(log.LogFileName()));

    raise(false);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT SUM(Salary) FROM People")).toDouble(), 6000.0);
    const QStringList lines = audit();
    ASSERT_EQ(lines.size(), 2);
    // The line has the same form as that of a dataset, with the given names frmRaise and People in
    // the places of owner and dataset, and with the key and the changed column as its only fields.
    EXPECT_EQ(afterStamp(lines.at(0)), QStringLiteral("jsmith,Company,frmRaise,People,StaffNo,001,001,Salary,1234.5,3000"));
    EXPECT_EQ(afterStamp(lines.at(1)), QStringLiteral("jsmith,Company,frmRaise,People,StaffNo,002,002,Salary,10,3000"));

    // Inside a transaction the lines could not be committed with the rows: refused.
    TransactionGuard open(*db);
    EXPECT_THROW(raise(false), DbError);
}

// Two users (each with its own connection, dataset and change log, as two copies of the
// program) read a record, change it and save at the same moment, round after round. On one
// record exactly one save goes through and the other is refused as changed by another user,
// never written over it; on two records both go through. Every save that went through left
// its one line, and no refused save left any.
TEST_P(LogFileSaveTest, TwoUsersSavingAtOnceNeverOverwriteEachOther)
{
    db->execute(QStringLiteral("INSERT INTO People (StaffNo, Name, Salary) VALUES ('002', 'Jones, Ann', 0)"));
    struct Case
    {
        const char *name;
        const char *staffNos[2];
    };
    const Case cases[] = {{"one record", {"001", "001"}}, {"two records", {"001", "002"}}};
    // On SQLite the two cases give 30 and then 60 lines; with the other driver 6 and 12.
    const int rounds = GetParam() == QLatin1String("sqlite") ? 30 : 6;
    // Lets each thread open a connection of its own to the fixture's database.
    const dbtest::Target target = testsupport::TestSite::target(*db);
    const QString users[2] = {QStringLiteral("ann"), QStringLiteral("bob")};
    const auto salaryOf = [this](const char *staffNo) {
        return db->scalar(QStringLiteral("SELECT Salary FROM People WHERE StaffNo = :s"), {{QStringLiteral("s"), QString::fromLatin1(staffNo)}})
            .toDouble();
    };
    int linesBefore = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool sameRecord = qstrcmp(c.staffNos[0], c.staffNos[1]) == 0;
        // Saved has the value 0, which is also what the array starts with. Each round therefore
        // sets Other first, so a save that was not attempted cannot count as done.
        enum Outcome { Saved, Refused, Other };
        Outcome outcome[2] = {};
        QString error[2];
        // Three parties, the two users and the test itself. Each round passes the barrier three
        // times: to start, when both have read and changed the record, and when both have tried to
        // save.
        std::barrier step(3);
        // The two connections are made one after the other; only the saves are meant to overlap.
        std::mutex connecting;
        const auto copy = [&](int i) {
            std::unique_ptr<Database> own;
            try {
                const std::lock_guard lock(connecting);
                own = dbtest::connect(target, QStringLiteral("LogTest"));
            } catch (const DbError &e) {
                // The error is stored and not thrown, because an exception leaving a thread ends
                // the program. The thread also has to go on to the barriers, or the other two
                // parties would wait there for ever.
                error[i] = e.message();
            }
            QObject module;
            module.setObjectName(QStringLiteral("dm") + users[i]);
            TLogFile changeLog;
            // Each user has a change log of its own, but both write to the same audit file.
            changeLog.setLogFileName(log.LogFileName());
            Query q(own.get(), &module);
            q.setObjectName(QStringLiteral("qryPeople"));
            q.setSql(QStringLiteral("SELECT StaffNo, Name, Salary FROM People WHERE StaffNo = '%1'").arg(QLatin1String(c.staffNos[i])));
            q.setCachedUpdates(true);
            q.setUpdateTable(QStringLiteral("People"), {QStringLiteral("StaffNo")});
            AttachChangeLog(q, changeLog);
            for (int round = 0; round < rounds; ++round) {
                step.arrive_and_wait(); // both read the record as it is now
                outcome[i] = Other;
                try {
                    if (own) {
                        // Opened anew in each round, so that both start from the values now in the
                        // database and not from those of the round before.
                        q.close();
                        q.open();
                        q.edit();
                        q.fieldByName(QStringLiteral("Salary")).setAsFloat(q.fieldByName(QStringLiteral("Salary")).asFloat() + 1);
                        // Each user writes its own name, which later shows whose save the record
                        // holds.
                        q.fieldByName(QStringLiteral("Name")).setAsString(users[i]);
                        q.post();
                    }
                } catch (const DbError &e) {
                    error[i] = e.message();
                }
                step.arrive_and_wait(); // both have read and changed it: save
                try {
                    if (own && error[i].isEmpty()) {
                        changeLog.ApplyAndLog(*own, {&q});
                        outcome[i] = Saved;
                    }
                } catch (const DbError &e) {
                    // A refusal counts only when both the error's flag and its text say that
                    // another user changed the record. Any other failure is kept and reported by
                    // the main thread.
                    outcome[i] = e.isRecordChanged() && e.message().contains(QLatin1String("changed or deleted by another user")) ? Refused : Other;
                    if (outcome[i] == Other)
                        error[i] = e.message();
                }
                step.arrive_and_wait();
            }
        };
        double salaries[2] = {salaryOf(c.staffNos[0]), salaryOf(c.staffNos[1])};
        std::thread first(copy, 0), second(copy, 1);
        int saves = 0;
        for (int round = 0; round < rounds; ++round) {
            step.arrive_and_wait();
            step.arrive_and_wait();
            step.arrive_and_wait();
            // The results can be read here without a lock: both users have passed the third
            // barrier and now wait at the first one of the next round, which needs the main
            // thread, or they have finished.
            EXPECT_EQ(error[0] + error[1], QString()) << "round " << round;
            if (sameRecord) {
                EXPECT_TRUE((outcome[0] == Saved && outcome[1] == Refused) || (outcome[0] == Refused && outcome[1] == Saved))
                    << "round " << round << ": " << outcome[0] << ' ' << outcome[1];
                // Both users wanted to add 1, but the salary rises by only 1 in each round,
                // because the refused save must leave no trace.
                salaries[0] += 1;
                EXPECT_EQ(salaryOf(c.staffNos[0]), salaries[0]) << "round " << round;
                const int winner = outcome[0] == Saved ? 0 : 1;
                EXPECT_EQ(db->scalar(QStringLiteral("SELECT Name FROM People WHERE StaffNo = '001'")).toString(), users[winner]);
                saves += 1;
            } else {
                for (int i = 0; i < 2; ++i) {
                    EXPECT_EQ(outcome[i], Saved) << "round " << round;
                    salaries[i] += 1;
                    EXPECT_EQ(salaryOf(c.staffNos[i]), salaries[i]) << "round " << round;
                }
                saves += 2;
            }
            // Writes any line still waiting in the table, so that the count in the file is final.
            DeliverPendingAuditLines(*db);
            // The file is not emptied between the two cases, so linesBefore carries over the lines
            // of the first.
            EXPECT_EQ(audit().size(), linesBefore + saves) << "round " << round;
            if (HasFailure())
                error[0] = error[1] = QString(); // one report per fault is enough
        }
        first.join();
        second.join();
        linesBefore += saves;
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, LogFileSaveTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

// ------------------------------------------------------------------------------------------
// Killed while saving: a child saves in a loop (three Hist rows and the People row's Salary =
// save number per save) and prints each save's number once ApplyAndLog has returned; the
// parent kills it with SIGKILL at random moments.

const char *const kKillChildDriver = "KESTRUM_LOGTEST_KILL_DRIVER";
// The connection parameters travel as one string joined with line breaks, which the child splits
// again.
const char *const kKillChildParams = "KESTRUM_LOGTEST_KILL_PARAMS";
const char *const kKillChildAudit = "KESTRUM_LOGTEST_KILL_AUDIT";
// Used on both sides: the child derives its row keys from it, and the parent expects this many
// rows and insert lines per save.
constexpr int kRowsPerSave = 3;

// Runs only as a child process of KilledWhileSavingLeavesWholeSavesWithTheirLines.
// Rows written through a dataset's handler inside a bulk scope get the lines they get without
// one; the user and database are those of the scope's start.
TEST_P(LogFileSaveTest, ABulkScopeKeepsTheLinesOfEveryRow)
{
    auto people = dataSet(QStringLiteral("qryPeople"), QStringLiteral("SELECT * FROM People"), QStringLiteral("People"),
                          QStringLiteral("StaffNo"));
    const auto insert = [&](const QString &staffNo) {
        people->append();
        people->fieldByName(QStringLiteral("StaffNo")).setAsString(staffNo);
        people->fieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("Brown, Ann"));
        people->fieldByName(QStringLiteral("Photo")).setAsBytes(QByteArray("\x01", 1));
        people->post();
    };
    insert(QStringLiteral("002"));
    // Saved in the usual way, this row provides the line that the two bulk rows are compared with.
    log.ApplyAndLog(*db, {people.get()});
    log.WriteLogged(*db, [&] {
        // The scope takes the user at its start. The change of name on the next line must
        // therefore not show, and the comparison below would fail if it did.
        const ChangeLogBulkScope bulk;
        SaveCurrentUserName(QStringLiteral("other")); // not read again within the scope
        for (const char *staffNo : {"003", "004"}) {
            insert(QLatin1String(staffNo));
            // Calls the handler directly, as applying the dataset would. The handler writes the
            // row itself, so the cached copy is then cancelled and cannot be inserted a second
            // time.
            ASSERT_EQ(people->onUpdateRecord(*people, ukInsert), uaApplied);
            people->cancelUpdates();
        }
        people->updateObject()->unprepare();
    });
    const QStringList lines = audit();
    ASSERT_EQ(lines.size(), 3);
    // The expected line is the first one with the number exchanged: i + 2 gives 002, 003 and 004.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(afterStamp(lines.at(i)), afterStamp(lines.at(0)).replace(QStringLiteral(",002,"), QStringLiteral(",00%1,").arg(i + 2)));
    // The row from SetUp and the three inserted here.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM People")).toInt(), 4);
    // The end of the scope has to clear the current one, or later saves would go on using its user
    // and database.
    EXPECT_EQ(ChangeLogBulkScope::current(), nullptr);
}

// Saves until it is killed, each time changing the one People row and adding three Hist rows, all
// marked with the number of the save. The parent can then tell from the data which saves are
// whole.
TEST(LogFileKillChild, SaveLoop)
{
    const QString driver = qEnvironmentVariable(kKillChildDriver);
    if (driver.isEmpty())
        GTEST_SKIP() << "child process of another test";
    const dbtest::Target target{driver, qEnvironmentVariable(kKillChildParams).split(QLatin1Char('\n'))};
    auto db = dbtest::connect(target);
    QObject owner;
    owner.setObjectName(QStringLiteral("dmKill"));
    TLogFile log;
    log.setLogFileName(qEnvironmentVariable(kKillChildAudit));
    // Continues after the highest number committed so far, so a child does not repeat the numbers
    // and keys of the one killed before it. An empty table gives null, which reads as 0, and the
    // first save is number 1.
    int save = db->scalar(QStringLiteral("SELECT MAX(SaveNo) FROM Hist")).toInt() + 1;
    Query people(db.get(), &owner);
    people.setObjectName(QStringLiteral("qryPeople"));
    people.setSql(QStringLiteral("SELECT StaffNo, Name, Salary FROM People"));
    people.setCachedUpdates(true);
    people.setUpdateTable(QStringLiteral("People"), {QStringLiteral("StaffNo")});
    AttachChangeLog(people, log);
    Query hist(db.get(), &owner);
    hist.setObjectName(QStringLiteral("qryHist"));
    // The condition matches nothing, so the dataset opens empty; it is there only to insert, and
    // the rows already saved are not loaded.
    hist.setSql(QStringLiteral("SELECT StaffNo, IKey, SaveNo, Event FROM Hist WHERE 1 = 0"));
    hist.setCachedUpdates(true);
    hist.setUpdateTable(QStringLiteral("Hist"), {QStringLiteral("IKey")});
    AttachChangeLog(hist, log);
    // The upper limit lets the child end by itself if nobody kills it.
    for (int n = 0; n < 5000; ++n, ++save) {
        people.close();
        people.open();
        hist.close();
        hist.open();
        people.edit();
        people.fieldByName(QStringLiteral("Salary")).setAsFloat(save);
        people.post();
        for (int r = 0; r < kRowsPerSave; ++r) {
            hist.append();
            hist.fieldByName(QStringLiteral("StaffNo")).setAsString(QStringLiteral("001"));
            // Keys are unique across saves: save 4 uses 12, 13 and 14, and save 5 begins at 15.
            hist.fieldByName(QStringLiteral("IKey")).setAsInteger(save * kRowsPerSave + r);
            hist.fieldByName(QStringLiteral("SaveNo")).setAsInteger(save);
            hist.fieldByName(QStringLiteral("Event")).setAsString(QStringLiteral("save %1").arg(save));
            hist.post();
        }
        log.ApplyAndLog(*db, {&people, &hist});
        // Printed only after ApplyAndLog has returned, so a number on the pipe promises a
        // committed save. It is flushed at once, because a killed process loses whatever is still
        // in its output buffer.
        std::printf("%d\n", save);
        std::fflush(stdout);
    }
}

// Kills a saving child 20 times on one database and one audit file, and after each kill checks the
// rows against the lines. A save must be there with all its rows and lines or leave nothing.
TEST_P(LogFileSaveTest, KilledWhileSavingLeavesWholeSavesWithTheirLines)
{
    const dbtest::Target target = dbtest::newTarget(GetParam());
    createMissingTables(*dbtest::connect(target), QStringLiteral("LogTest"), logTestSchema());
    {
        auto setup = dbtest::connect(target);
        setup->execute(QStringLiteral("INSERT INTO People (StaffNo, Name, Salary) VALUES ('001', 'Smith', 0)"));
    }
    const QString auditFile = auditPath();
    // Collected over all kills, so saves reported by earlier children are checked again after each
    // later one.
    QSet<int> reported;
    // The fixed seed repeats the same choices in every run; the exact point at which a kill
    // strikes still depends on timing.
    QRandomGenerator random(20260102);
    for (int kill = 0; kill < 20; ++kill) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kKillChildDriver), target.driver);
        env.insert(QString::fromLatin1(kKillChildParams), target.params.join(QLatin1Char('\n')));
        env.insert(QString::fromLatin1(kKillChildAudit), auditFile);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LogFileKillChild.SaveLoop")});
        ASSERT_TRUE(child.waitForStarted());
        // Let it report a few saves, then kill it somewhere inside a later one.
        const int wantLines = 1 + int(random.bounded(4));
        QByteArray out;
        // Keeps only lines that are whole numbers, which skips the test framework's own output on
        // the same pipe.
        const auto savesIn = [](const QByteArray &text) {
            QList<int> saves;
            for (const QByteArray &line : text.split('\n')) {
                bool ok = false;
                const int n = line.trimmed().toInt(&ok);
                if (ok)
                    saves << n;
            }
            return saves;
        };
        // Also stops when the child has ended, since no further lines would come.
        while (savesIn(out).size() < wantLines && child.state() == QProcess::Running) {
            child.waitForReadyRead(30000);
            out += child.readAllStandardOutput();
        }
        QElapsedTimer spin;
        spin.start();
        // A draw of 12,500 becomes 12,500,000 ns, or 12.5 ms. The loop below waits without
        // sleeping, as a sleep could overrun such short times.
        const qint64 extraNs = qint64(random.bounded(20000)) * 1000; // up to 20 ms into the next save
        while (spin.nsecsElapsed() < extraNs) {
        }
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));
        // Reads what arrived between the last read and the kill; those saves were reported too and
        // have to be in the database.
        out += child.readAllStandardOutput();
        for (int n : savesIn(out))
            reported.insert(n);

        // The database opens clean.
        auto check = dbtest::connect(target);
        if (check->kind() == QLatin1String("sqlite")) {
            ASSERT_EQ(check->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        }
        // No save is there in part.
        const ResultSet counts = check->select(QStringLiteral("SELECT SaveNo, COUNT(*) FROM Hist GROUP BY SaveNo"));
        // May hold saves that were not reported, because a kill can strike after the commit and
        // before the print. The reverse, reported but not committed, is an error.
        QSet<int> committed;
        int last = 0;
        for (const QVariantList &row : counts.rows) {
            // Fewer than three rows would mean that a save was committed in part.
            EXPECT_EQ(row.at(1).toInt(), kRowsPerSave) << "save " << row.at(0).toInt();
            committed.insert(row.at(0).toInt());
            last = std::max(last, row.at(0).toInt());
        }
        // The People row carries the last committed save.
        EXPECT_EQ(int(check->scalar(QStringLiteral("SELECT Salary FROM People")).toDouble()), last);
        // Every reported save is there whole.
        for (int n : reported)
            EXPECT_TRUE(committed.contains(n)) << "reported save " << n << " is missing";
        // Lines of saves committed just before the kill are written by the next copy that
        // uses the database; here that copy is the test.
        DeliverPendingAuditLines(*check);
        // The audit file reads clean and every committed save has its lines exactly once:
        // three RI lines of Hist and one RM line of People.
        QMap<int, int> insertsPerSave, modifiesPerSave;
        for (const QString &line : ReadAuditFile(auditFile)) {
            // Finds the save number in an insert line, so ",SaveNo,57," gives 57. Letter case is
            // ignored because the field names are not compared exactly.
            static const QRegularExpression saveNo(QStringLiteral(",SaveNo,(\\d+),"), QRegularExpression::CaseInsensitiveOption);
            // Salary is the last field of a People line, as old and new value, and the new one is
            // the save number: ",Salary,56,57" gives 57.
            static const QRegularExpression salary(QStringLiteral(",Salary,[^,]*,(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
            QRegularExpressionMatch m = saveNo.match(line);
            if (m.hasMatch() && line.startsWith(QLatin1String("RI,")))
                ++insertsPerSave[m.captured(1).toInt()];
            m = salary.match(line);
            if (m.hasMatch() && line.startsWith(QLatin1String("RM,")))
                ++modifiesPerSave[m.captured(1).toInt()];
        }
        // Equality and not a minimum: a line written to the file but still in the table at the
        // kill would be delivered again and counted twice.
        for (int n : committed) {
            EXPECT_EQ(insertsPerSave.value(n), kRowsPerSave) << "insert lines of save " << n;
            EXPECT_EQ(modifiesPerSave.value(n), 1) << "modify line of save " << n;
        }
        // Nothing rolled back was logged.
        for (auto it = insertsPerSave.cbegin(); it != insertsPerSave.cend(); ++it)
            EXPECT_TRUE(committed.contains(it.key())) << "lines of a save that was not committed: " << it.key();
        for (auto it = modifiesPerSave.cbegin(); it != modifiesPerSave.cend(); ++it)
            EXPECT_TRUE(committed.contains(it.key()) || it.key() == 0) << "lines of a save that was not committed: " << it.key();
        // After a delivery the table has to be empty, or the next one would write the same lines
        // again.
        EXPECT_EQ(check->scalar(QStringLiteral("SELECT COUNT(*) FROM AuditPending")).toInt(), 0);
    }
    // Each of the 20 children is normally killed only after at least one report, and the numbers
    // do not repeat, so at least 20 different saves are expected. Fewer would mean that the test
    // hardly exercised anything.
    EXPECT_GE(reported.size(), 20);
}

} } // namespace KESTRUM_UNITY_ID
