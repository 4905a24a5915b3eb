/*
 * Checks the audit reader at three levels: splitting a byte array into entries, escaping one line,
 * and a whole run, both as a started program and as a direct call. The contents are built with
 * AuditEntryBytes and then cut or mixed with garbage. The expected offsets are therefore worked
 * out from entry sizes and follow the format if it changes.
 */
#include "TestEnv.h"
#include "UnityId.h"
#include "logfile.h"
#include "uAuditReader.h"

#include <QProcess>
#include <QTextStream>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Entries stand one behind the other without a separator; the length field in front of each text
// is what divides them.
QByteArray entries(const QStringList &lines)
{
    QByteArray content;
    for (const QString &line : lines)
        content += AuditEntryBytes(line);
    return content;
}

QStringList linesOf(const AuditReading &reading)
{
    QStringList lines;
    for (const AuditEntry &entry : reading.entries)
        lines << entry.line;
    return lines;
}

// Plain ASCII, one byte per character, so the tests can use size() of a line as the number of
// bytes in its entry.
const QStringList kDay = {QStringLiteral("RI,01/02/2024,09:00:00,jsmith,Default,dmEmpHst,qryEmpAbs,StaffNo,E1"),
                          QStringLiteral("RM,01/02/2024,09:05:00,jsmith,Default,dmEmpDts,qryEmpDts,Surname,Smith,Smyth"),
                          QStringLiteral("RE,01/02/2024,09:10:00,jsmith,Default,Master Record Deleted,E7")};

TEST(AuditReader, EveryWholeEntryIsReadAndTheDamageIsPlaced)
{
    const QByteArray whole = entries(kDay);
    // The offset of the third entry's length field, which is where the damage starts in the cases
    // that cut the last entry.
    const qint64 third = AuditEntryBytes(kDay.at(0)).size() + AuditEntryBytes(kDay.at(1)).size();
    // None of these eight bytes is a space or a digit, so no length field can begin inside them
    // and reading resumes exactly behind them.
    const QByteArray garbage("\x01\x02zz\x7f\xff!!", 8);
    struct Case
    {
        const char *what;
        QByteArray content;
        QStringList lines;
        qint64 damageAt; // -1: none
        int damagedEntry;
        QString reason;
        qint64 resumedAt;
    };
    // The cuts hit the three places where a write can stop: 5 bytes before the end of the text, 3
    // bytes into the six-byte length field, and right behind that field, where 0 bytes of text are
    // left.
    const QList<Case> cases = {
        {"sound", whole, kDay, -1, 0, {}, -1},
        {"empty", QByteArray(), {}, -1, 0, {}, -1},
        {"last entry cut in its text", whole.left(whole.size() - 5), kDay.mid(0, 2), third, 3,
         QStringLiteral("the entry is cut short (it has %1 of its %2 bytes)").arg(kDay.at(2).size() - 5).arg(kDay.at(2).size()), -1},
        {"last entry cut in its length field", whole.left(third + 3), kDay.mid(0, 2), third, 3,
         QStringLiteral("the entry is cut short in its length field"), -1},
        {"only a length field", whole.left(third + 6), kDay.mid(0, 2), third, 3,
         QStringLiteral("the entry is cut short (it has 0 of its %1 bytes)").arg(kDay.at(2).size()), -1},
        {"garbage between entries", entries(kDay.mid(0, 2)) + garbage + entries(kDay.mid(2)), kDay, third, 3,
         QStringLiteral("no valid length field"), third + garbage.size()},
        {"garbage at the end", whole + garbage, kDay, whole.size(), 4, QStringLiteral("no valid length field"), -1},
    };
    for (const Case &c : cases) {
        const AuditReading reading = ReadAuditEntries(c.content);
        EXPECT_EQ(linesOf(reading), c.lines) << c.what;
        if (c.damageAt < 0) {
            EXPECT_TRUE(reading.damages.isEmpty()) << c.what;
            // The remaining fields of a case describe its damage and mean nothing without one.
            continue;
        }
        // Stops the test here if the list is empty, since first() needs an element.
        ASSERT_EQ(reading.damages.size(), 1) << c.what;
        const AuditDamage &d = reading.damages.first();
        EXPECT_EQ(d.offset, c.damageAt) << c.what;
        EXPECT_EQ(d.entry, c.damagedEntry) << c.what;
        EXPECT_EQ(d.reason, c.reason) << c.what;
        EXPECT_EQ(d.resumedAt, c.resumedAt) << c.what;
    }
    // Entries keep their place in the file.
    const AuditReading sound = ReadAuditEntries(whole);
    EXPECT_EQ(sound.entries.at(2).offset, third);
    EXPECT_EQ(sound.entries.at(2).number, 3);
}

TEST(AuditReader, ControlCharactersAreEscapedSoNoValueCanForgeALine)
{
    // A line break inside a value has to come out as the two characters \n. 0x9b is escaped
    // although it lies above ASCII, while accented letters beyond 0x9F pass unchanged.
    const struct { QString line; QString shown; } cases[] = {
        {QStringLiteral("RM,x,Notes,old,new"), QStringLiteral("RM,x,Notes,old,new")},
        {QStringLiteral("RM,x,Notes,a\nRI,01/01/2024,00:00:00,forged"), QStringLiteral("RM,x,Notes,a\\nRI,01/01/2024,00:00:00,forged")},
        {QStringLiteral("RI,x,\r\t\\n"), QStringLiteral("RI,x,\\r\\t\\\\n")},
        {QStringLiteral("RI,x,") + QChar(0x1b) + QStringLiteral("[2J") + QChar(0) + QChar(0x7f) + QChar(0x9b),
         QStringLiteral("RI,x,\\x1b[2J\\x00\\x7f\\x9b")},
        {QStringLiteral("RI,x,Ó Briain,café"), QStringLiteral("RI,x,Ó Briain,café")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscapeAuditLine(c.line), c.shown);
}

TEST(AuditReader, TheProgramPrintsWholeEntriesThenSaysWhereTheDamageStarts)
{
    const QString file = testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/20240201.kol");
    QStringList day = kDay;
    // Puts a line break and a terminal sequence into the second entry, which must still be printed
    // as one line.
    day[1] += QStringLiteral("\n\x1b[31m");
    const QByteArray whole = entries(day);
    // Taking 4 bytes off the end cuts the third entry short, so two entries are printed and the
    // exit code is 1.
    testenv::writeFile(file, whole.left(whole.size() - 4));

    QProcess program;
    program.start(QStringLiteral(KESTRUM_AUDIT_PROGRAM), {QStringLiteral("--read-audit"), file});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 1);
    // The empty part behind the final line break is dropped; an unescaped break in the second
    // entry would show up as an extra element.
    const QStringList out = QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(out, (QStringList{day.at(0), kDay.at(1) + QStringLiteral("\\n\\x1b[31m")}));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    const qint64 third = AuditEntryBytes(day.at(0)).size() + AuditEntryBytes(day.at(1)).size();
    EXPECT_TRUE(err.contains(QStringLiteral("damaged from byte %1 (entry 3): the entry is cut short").arg(third))) << err.toStdString();
    // The file is 4 bytes shorter than the whole content, and what is not shown begins at the
    // third entry.
    EXPECT_TRUE(err.contains(QStringLiteral("the last %1 bytes of the file are not shown").arg(whole.size() - 4 - third)))
        << err.toStdString();

    // A sound file: exit code 0 and nothing on the error output; a missing one: 1; no file: 2.
    testenv::writeFile(file, whole);
    QString text, errors;
    QTextStream out2(&text), err2(&errors);
    EXPECT_EQ(RunAuditReader({file}, out2, err2), 0);
    // Three line breaks for three entries, although the second holds a break of its own.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 3);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(RunAuditReader({file + QStringLiteral(".missing")}, out2, err2), 1);
    EXPECT_EQ(RunAuditReader({}, out2, err2), 2);
}

} } // namespace KESTRUM_UNITY_ID
