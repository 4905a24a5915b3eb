// The rows and audit lines the time-and-attendance day recalculation writes over a seeded
// week, and the payroll export file of that week. Three employees' weeks are rebuilt from
// the company's templates, clocked over several days with overtime, a night shift and an
// absence; every day of the week is recalculated. The figures are those the recalculation
// gave when it worked one employee-day at a time, so that reading in sets and writing in one
// transaction change no result. The audit lines are held as their number and a digest of
// their text (moments left out): a failure prints them.

#include "UnityId.h"
#include "uDayRecalc.h"

#include "AttendanceSite.h"
#include "IniFile.h"
#include "logfile.h"
#include "uPayExport.h"
#include "uSettings.h"
#include "uTaCodec.h"
#include "uWeekRebuild.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace attendance;

// Seeds three employees' weeks through the program's own rebuild, clocks events over them,
// recalculates every day and compares the stored rows and new audit lines with fixed lists. SetUp
// prepares the data and ends by marking the audit file's length. A test then runs runDayByDay or
// runWeek, and expectWeekResults reads four tables back as printed text and checks them with the
// change log. DayPathsAgree extends the same seed to two weeks and eleven employees and compares
// the two paths with each other. The lists, the event keys and the digest all hang on the seeding
// order, so a clocking added here changes them.
class TaJobsResults : public attendancetest::AttendanceSiteTest
{
protected:
    void SetUp() override
    {
        AttendanceSiteTest::SetUp();
        IniFile(GlobalIniFileName()).writeBool(QStringLiteral("Dravolt"), QStringLiteral("CheckWTCalcs"), true);
        hr().execute(QStringLiteral("insert into tpaycode (APAYCODE, ADESC, LDEFAULT) values ('BAS', 'Fitter', 'False')"));
        hr().execute(QStringLiteral("insert into tArea (IAREA, ADESC) values (3, 'Sales')"));
        // BOT1HOURS and BOT2HOURS are the widths of the first two overtime bands, in hours. A
        // night of 1002 from 22:00 to 06:00 shows them: 120 minutes go to OT1, the next 240 to OT2
        // and the remaining 120 to OT3. APAYPREOT is the code for time before the planned start,
        // as in 1001's 07:00 to 09:00 on Monday, which becomes 120 minutes of MOR.
        prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, "
                                      "APAYPREOT) values ('Day Hours', 'TRUE', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
        const struct
        {
            const char *staff, *templ, *scheme;
        } people[] = {{"1001", "Day Cycle", "Day Hours"}, {"1002", "Night Cycle", "Day Hours"}, {"1003", "37.5 hour week", ""}};
        // The settings are saved before the week is rebuilt for the same employee. An empty scheme
        // makes addSettings clear the overtime field, so 1003 has none and all his paid time stays
        // on BAS.
        for (const auto &p : people) {
            employeeDb().execute(QStringLiteral("insert into Master (StaffNo, KnownAs, Surname, Department, JobTitle) "
                                                "values (:s, 'ANN', 'Lee', 'Sales', 'Fitter')"),
                                 {{QStringLiteral("s"), QLatin1String(p.staff)}});
            addSettings(QLatin1String(p.staff), QLatin1String(p.templ), QLatin1String(p.scheme));
            RebuildEmployeeWeek(*common->zqLogFile, employeeDb(), {QLatin1String(p.staff), QLatin1String(p.templ), monday, false});
        }
        employeeDb().execute(QStringLiteral("update tempWork set LUseScheme = 'TRUE'"));
        // The export test loads its area by this same name, Sales.
        employeeDb().execute(QStringLiteral("update ttplWeek set ADesc = 'Sales'"));
        // The planned events of the rebuilt weeks go: the clock's events below are the day's.
        employeeDb().execute(QStringLiteral("delete from TempHrs"));
        // 1001: a long Monday, a normal Tuesday, an early Wednesday, a split Thursday, Friday off sick.
        punch("1001", monday, 7 * 60, 12 * 60);
        // The half hour from 12:00 to 12:30 is not clocked at all, so Monday counts 300 + 390 =
        // 690 minutes out of the twelve hours between 07:00 and 19:00.
        punch("1001", monday, 12 * 60 + 30, 19 * 60);
        punch("1001", monday.addDays(1), 9 * 60, 17 * 60);
        // One clocking that crosses both ends of the planned day 09:00 to 17:00. Its 705 minutes
        // come back as three rows: 180 of MOR, 480 of BAS and 45 of OT1. The first part keeps the
        // clocked key 9004 and the other two get new keys.
        punch("1001", monday.addDays(2), 6 * 60, 17 * 60 + 45);
        punch("1001", monday.addDays(3), 8 * 60, 12 * 60);
        // With the morning this makes 240 + 315 = 555 minutes: 60 before 09:00, 180 + 240 = 420
        // basic and 75 after 17:00. Each of the two clockings is split once.
        punch("1001", monday.addDays(3), 13 * 60, 18 * 60 + 15);
        // The last argument sets LHoliday, so the day's 480 minutes are counted as worked hours
        // and appear in IHoliday as well.
        punch("1001", monday.addDays(4), 9 * 60, 17 * 60, true);
        // 1002: night shifts running past midnight.
        for (int d = 0; d < 4; ++d) {
            // A row has a single date, so a shift is clocked as two rows that meet at midnight.
            // The end 24 * 60 keeps IEventMins at 120, while its text is expected back as 00:00.
            punch("1002", monday.addDays(d), 22 * 60, 24 * 60);
            // The part after midnight is dated the next day, and the recalculation ties it to the
            // shift's first day through DRealEvent. Only the third night runs on, to 07:30 instead
            // of 06:00, which makes that shift 120 + 450 = 570 minutes and its OT3 part 210.
            punch("1002", monday.addDays(d + 1), 0, 6 * 60 + (d == 2 ? 90 : 0));
        }
        // 1003: no scheme; a day with a holiday half and an unpaid break.
        punch("1003", monday, 9 * 60, 13 * 60);
        punch("1003", monday, 13 * 60, 17 * 60, true);
        punch("1003", monday.addDays(1), 9 * 60, 12 * 60);
        // The arguments are holiday, then paid. The unpaid half hour keeps its own row but is left
        // out of the day: 180 + 330 = 510 minutes between 09:00 and 18:00.
        punch("1003", monday.addDays(1), 12 * 60, 12 * 60 + 30, false, false);
        punch("1003", monday.addDays(1), 12 * 60 + 30, 18 * 60);
        // This must stay the last step: saving the settings and rebuilding the weeks go through
        // the log too, and lines written after the mark count as the recalculation's.
        auditStart = auditLines().size();
    }

    // Inserts one clocked event as the recalculation expects to find it, with times both as values
    // and as text. Minutes are counted from midnight of `date`, and IEventMins is simply `to` less
    // `from`, so an event may not cross midnight. The keys count up from 9001 in the order of the
    // calls: 1001 gets 9001 to 9007, 1002 gets 9008 to 9015 and 1003 gets 9016 to 9020.
    void punch(const char *staff, const QDate &date, int from, int to, bool holiday = false, bool paid = true)
    {
        employeeDb().execute(QStringLiteral("insert into TempHrs (StaffNo, IKey, DEvent, TEventTimeStart, TEventTimeEnd, AStart, AEnd, "
                                            "IEventMins, IDayNo, LPaid, LHoliday, LBreak, APayCode, DWeekDate, IArea, ICode) "
                                            "values (:s, :k, :d, :ts, :te, :as, :ae, :m, 0, :p, :h, 'FALSE', 'BAS', :w, '03  Sales', '12  Packing')"),
                             {{QStringLiteral("s"), QLatin1String(staff)},
                              {QStringLiteral("k"), 9000 + ++clocked}, // clear of the system numbers that split parts take
                              {QStringLiteral("d"), at(date, 0)},
                              {QStringLiteral("ts"), TimeValueOfMinutes(from)},
                              {QStringLiteral("te"), TimeValueOfMinutes(to)},
                              {QStringLiteral("as"), TimeText(TimeValueOfMinutes(from))},
                              {QStringLiteral("ae"), TimeText(TimeValueOfMinutes(to))},
                              {QStringLiteral("m"), to - from},
                              {QStringLiteral("p"), LogicalText(paid)},
                              {QStringLiteral("h"), LogicalText(holiday)},
                              {QStringLiteral("w"), at(monday, 0)}});
    }

    // Prints a value so that the drivers' different column types give the same cell, since every
    // driver is held to the same expected lists. Whatever reads as a number gets two decimals, so
    // a staff number prints as 1001.00 whether it is stored as text or as a number. A time such as
    // 09:00 does not parse as a number and stays as it is, and null becomes an empty cell.
    static QString text(const QVariant &v)
    {
        if (v.isNull() || !v.isValid())
            return {};
        switch (v.metaType().id()) {
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        case QMetaType::QDate:
            return v.toDate().toString(Qt::ISODate);
        default: {
            bool number = false;
            const double d = v.toString().toDouble(&number);
            return number ? QString::number(d, 'f', 2) : v.toString().trimmed();
        }
        }
    }

    // The cells are joined with a bar in the order of the select. The queries used with it put
    // StaffNo first, which `without` and the filter for 1002 rely on.
    QStringList rows(const QString &sql)
    {
        QStringList lines;
        for (const QVariantList &row : employeeDb().select(sql).rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << text(v);
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }

    // A log file that does not exist yet counts as no lines, so the mark in SetUp can be taken in
    // either case.
    QStringList auditLines()
    {
        const QString file = common->zqLogFile->LogFileName();
        return QFileInfo::exists(file) ? ReadAuditFile(file) : QStringList();
    }

    // The audit lines written since the site was seeded, their moments left out.
    QStringList newAuditLines()
    {
        // Only a date followed by a time is taken for a moment, for example 07/12/2026 09:00:00. A
        // date standing alone stays in the line and is therefore part of what the digest checks.
        static const QRegularExpression moment(QStringLiteral("\\d{2}/\\d{2}/\\d{4}[ ,]\\d{2}:\\d{2}(:\\d{2})?"));
        QStringList lines = auditLines().mid(auditStart);
        // The user and the database each line names: the site's own, whoever ran its first start.
        const QString who = QLatin1Char(',') + CurrentUserName() + QLatin1Char(',') + GetCurrentDatabaseName() + QLatin1Char(',');
        // The commas on both sides of `who` make the replacement match whole neighbouring fields,
        // so a user name that also occurs inside other text is left alone there.
        for (QString &line : lines) {
            line.replace(moment, QStringLiteral("<moment>"));
            line.replace(who, QStringLiteral(",<user>,<database>,"));
        }
        return lines;
    }
    // The lines are joined before hashing, so their order counts as well as their text: the same
    // lines in another order give another digest.
    static QString digest(const QStringList &lines)
    {
        return QString::fromLatin1(QCryptographicHash::hash(lines.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex());
    }

    // Every day of the week of every employee, one employee-day at a time as the day screen
    // recalculates a day.
    void runDayByDay()
    {
        // Employee on the outside and day on the inside is the order the audit digest was taken
        // in. Swapping the loops would write the log lines in another order.
        for (const QString &s : staff) {
            for (int d = 0; d < 7; ++d)
                RecalcEmployeeDay(*common->zqLogFile, employeeDb(), s, monday.addDays(d));
        }
    }
    // The same week of all of them in one run.
    void runWeek()
    {
        // Both ends of the date range are included: Monday to Monday + 6 is seven days, and three
        // employees make the 21. The figure holds only while `staff` has its first three entries.
        const DayRunOutcome outcome = RecalcEmployeeDays(*common->zqLogFile, employeeDb(), staff, monday, monday.addDays(6));
        EXPECT_EQ(outcome.days, 21);
        EXPECT_FALSE(outcome.cancelled);
    }
    void expectWeekResults();

    // Ordering by key makes the key part of the result. The clocked rows have known keys, and the
    // parts split off take system numbers, so a change in how many numbers a run takes, or in
    // which order, shows up here even when the times are right.
    QStringList events()
    {
        return rows(QStringLiteral("select StaffNo, IKey, DEvent, DRealEvent, AStart, AEnd, IEventMins, IDayNo, LPaid, LHoliday, APayCode "
                                   "from TempHrs order by StaffNo, IKey"));
    }
    // One line for each employee and day. In a worked day IActualHours equals IHours plus the
    // morning and the three overtime columns; IHoliday is a share of those hours and is not added
    // to them.
    QStringList days()
    {
        return rows(QStringLiteral("select StaffNo, DDayOfWeek, AStart, AEnd, IActualHours, IHours, IHoliday, NMorningOT, NOT1, NOT2, NOT3 "
                                   "from ttplWeek order by StaffNo, DDayOfWeek"));
    }
    QStringList weeks()
    {
        return rows(QStringLiteral("select StaffNo, DDate, IActualHours, NWeekHours, NMorningOT, NOT1, NOT2, NOT3 from tempWork "
                                   "order by StaffNo, DDate"));
    }
    // No key column is read here, so the sort goes down to the description. Two exceptions of one
    // day that differ only in their text would otherwise come back in any order.
    QStringList exceptions()
    {
        return rows(QStringLiteral("select StaffNo, AType, DEvent, DWeekEvent, AStart, AEnd, ADescription from TempExc "
                                   "order by StaffNo, DEvent, AType, AStart, ADescription"));
    }

    // In the order the employees are worked. DayPathsAgree appends its own, so the tests there may
    // not count on three.
    QStringList staff{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")};
    qsizetype auditStart = 0;
    int clocked = 0;
};

// A wrong number of lines is reported with everything that was read, and the lines both lists have
// are still compared. One extra row in the middle therefore makes each later line that differs
// fail too; the first difference is the one to look at.
void expectLines(const QStringList &got, const QStringList &expected, const char *what)
{
    EXPECT_EQ(got.size(), expected.size()) << what << ":\n" << got.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < qMin(got.size(), expected.size()); ++i)
        EXPECT_EQ(got[i], expected[i]) << what << " line " << i;
}

// The first clocking of 1001, 07:00 to 12:00 under key 9001, is cut at 09:00: 9001 keeps the 120
// minutes of MOR and the new key 25 takes the 180 of BAS. The second, 9002, is cut at 17:00 into
// 270 of BAS and, under key 26, 120 of OT1. Clockings that need no cut, such as Tuesday's 9003,
// keep their row and key.
QStringList expectedEvents()
{
    return {
                   QStringLiteral("1001.00|25.00|2026-12-07 00:00|2026-12-07 00:00|09:00|12:00|180.00|0.00|TRUE|FALSE|BAS"),
                   QStringLiteral("1001.00|26.00|2026-12-07 00:00|2026-12-07 00:00|17:00|19:00|120.00|0.00|TRUE|FALSE|OT1"),
                   QStringLiteral("1001.00|35.00|2026-12-09 00:00|2026-12-09 00:00|09:00|17:00|480.00|0.00|TRUE|FALSE|BAS"),
                   QStringLiteral("1001.00|36.00|2026-12-09 00:00|2026-12-09 00:00|17:00|17:45|45.00|0.00|TRUE|FALSE|OT1"),
                   QStringLiteral("1001.00|40.00|2026-12-10 00:00|2026-12-10 00:00|09:00|12:00|180.00|0.00|TRUE|FALSE|BAS"),
                   QStringLiteral("1001.00|41.00|2026-12-10 00:00|2026-12-10 00:00|17:00|18:15|75.00|0.00|TRUE|FALSE|OT1"),
                   QStringLiteral("1001.00|9001.00|2026-12-07 00:00|2026-12-07 00:00|07:00|09:00|120.00|0.00|TRUE|FALSE|MOR"),
                   QStringLiteral("1001.00|9002.00|2026-12-07 00:00|2026-12-07 00:00|12:30|17:00|270.00|0.00|TRUE|FALSE|BAS"),
                   QStringLiteral("1001.00|9003.00|2026-12-08 00:00|2026-12-08 00:00|09:00|17:00|480.00|0.00|TRUE|FALSE|BAS"),
                   QStringLiteral("1001.00|9004.00|2026-12-09 00:00|2026-12-09 00:00|06:00|09:00|180.00|0.00|TRUE|FALSE|MOR"),
                   QStringLiteral("1001.00|9005.00|2026-12-10 00:00|2026-12-10 00:00|08:00|09:00|60.00|0.00|TRUE|FALSE|MOR"),
                   QStringLiteral("1001.00|9006.00|2026-12-10 00:00|2026-12-10 00:00|13:00|17:00|240.00|0.00|TRUE|FALSE|BAS"),
                   QStringLiteral("1001.00|9007.00|2026-12-11 00:00|2026-12-11 00:00|09:00|17:00|480.00|0.00|TRUE|TRUE|BAS"),
                   QStringLiteral("1002.00|43.00|2026-12-08 00:00|2026-12-07 00:00|04:00|06:00|120.00|0.00|TRUE|FALSE|OT3"),
                   QStringLiteral("1002.00|44.00|2026-12-09 00:00|2026-12-08 00:00|04:00|06:00|120.00|0.00|TRUE|FALSE|OT3"),
                   QStringLiteral("1002.00|45.00|2026-12-10 00:00|2026-12-09 00:00|04:00|07:30|210.00|0.00|TRUE|FALSE|OT3"),
                   QStringLiteral("1002.00|46.00|2026-12-11 00:00|2026-12-10 00:00|04:00|06:00|120.00|0.00|TRUE|FALSE|OT3"),
                   QStringLiteral("1002.00|9008.00|2026-12-07 00:00|2026-12-07 00:00|22:00|00:00|120.00|0.00|TRUE|FALSE|OT1"),
                   QStringLiteral("1002.00|9009.00|2026-12-08 00:00|2026-12-07 00:00|00:00|04:00|240.00|0.00|TRUE|FALSE|OT2"),
                   QStringLiteral("1002.00|9010.00|2026-12-08 00:00|2026-12-08 00:00|22:00|00:00|120.00|0.00|TRUE|FALSE|OT1"),
                   QStringLiteral("1002.00|9011.00|2026-12-09 00:00|2026-12-08 00:00|00:00|04:00|240.00|0.00|TRUE|FALSE|OT2"),
                   QStringLiteral("1002.00|9012.00|2026-12-09 00:00|2026-12-09 00:00|22:00|00:00|120.00|0.00|TRUE|FALSE|OT1"),
                   QStringLiteral("1002.00|9013.00|2026-12-10 00:00|2026-12-09 00:00|00:00|04:00|240.00|0.00|TRUE|FALSE|OT2"),
                   QStringLiteral("1002.00|9014.00|2026-12-10 00:00|2026-12-10 00:00|22:00|00:00|120.00|0.00|TRUE|FALSE|OT1"),
                   QStringLiteral("1002.00|9015.00|2026-12-11 00:00|2026-12-10 00:00|00:00|04:00|240.00|0.00|TRUE|FALSE|OT2"),
                   QStringLiteral("1003.00|9016.00|2026-12-07 00:00|2026-12-07 00:00|09:00|13:00|240.00|0.00|TRUE|FALSE|BAS"),
                   QStringLiteral("1003.00|9017.00|2026-12-07 00:00|2026-12-07 00:00|13:00|17:00|240.00|0.00|TRUE|TRUE|BAS"),
                   QStringLiteral("1003.00|9018.00|2026-12-08 00:00|2026-12-08 00:00|09:00|12:00|180.00|0.00|TRUE|FALSE|BAS"),
                   QStringLiteral("1003.00|9019.00|2026-12-08 00:00|2026-12-08 00:00|12:00|12:30|30.00|0.00|FALSE|FALSE|BAS"),
                   QStringLiteral("1003.00|9020.00|2026-12-08 00:00|2026-12-08 00:00|12:30|18:00|330.00|0.00|TRUE|FALSE|BAS")};
}

// 1001's Monday adds up as 450 + 120 + 120 = 690, his Wednesday as 480 + 180 + 45 = 705. The
// Friday of 1002 is all zeros although he was clocked until 06:00 on that date, because those
// hours belong to the shift that began on Thursday. Days without events keep their row, which
// gives seven for each employee.
QStringList expectedDays()
{
    return {
                   QStringLiteral("1001.00|2026-12-07 00:00|07:00|19:00|690.00|450.00|0.00|120.00|120.00|0.00|0.00"),
                   QStringLiteral("1001.00|2026-12-08 00:00|09:00|17:00|480.00|480.00|0.00|0.00|0.00|0.00|0.00"),
                   QStringLiteral("1001.00|2026-12-09 00:00|06:00|17:45|705.00|480.00|0.00|180.00|45.00|0.00|0.00"),
                   QStringLiteral("1001.00|2026-12-10 00:00|08:00|18:15|555.00|420.00|0.00|60.00|75.00|0.00|0.00"),
                   QStringLiteral("1001.00|2026-12-11 00:00|09:00|17:00|480.00|480.00|480.00|0.00|0.00|0.00|0.00"),
                   QStringLiteral("1001.00|2026-12-12 00:00|00:00|00:00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"),
                   QStringLiteral("1001.00|2026-12-13 00:00|00:00|00:00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"),
                   QStringLiteral("1002.00|2026-12-07 00:00|22:00|06:00|480.00|0.00|0.00|0.00|120.00|240.00|120.00"),
                   QStringLiteral("1002.00|2026-12-08 00:00|22:00|06:00|480.00|0.00|0.00|0.00|120.00|240.00|120.00"),
                   QStringLiteral("1002.00|2026-12-09 00:00|22:00|07:30|570.00|0.00|0.00|0.00|120.00|240.00|210.00"),
                   QStringLiteral("1002.00|2026-12-10 00:00|22:00|06:00|480.00|0.00|0.00|0.00|120.00|240.00|120.00"),
                   QStringLiteral("1002.00|2026-12-11 00:00|00:00|00:00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"),
                   QStringLiteral("1002.00|2026-12-12 00:00|00:00|00:00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"),
                   QStringLiteral("1002.00|2026-12-13 00:00|00:00|00:00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"),
                   QStringLiteral("1003.00|2026-12-07 00:00|09:00|17:00|480.00|480.00|240.00|0.00|0.00|0.00|0.00"),
                   QStringLiteral("1003.00|2026-12-08 00:00|09:00|18:00|510.00|510.00|0.00|0.00|0.00|0.00|0.00"),
                   QStringLiteral("1003.00|2026-12-09 00:00|00:00|00:00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"),
                   QStringLiteral("1003.00|2026-12-10 00:00|00:00|00:00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"),
                   QStringLiteral("1003.00|2026-12-11 00:00|00:00|00:00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"),
                   QStringLiteral("1003.00|2026-12-12 00:00|00:00|00:00|0.00|0.00|0.00|0.00|0.00|0.00|0.00"),
                   QStringLiteral("1003.00|2026-12-13 00:00|00:00|00:00|0.00|0.00|0.00|0.00|0.00|0.00|0.00")};
}

// The sums of the day rows. For 1001: 690 + 480 + 705 + 555 + 480 = 2910 actual minutes, of which
// 2310 are basic, 120 + 180 + 60 = 360 morning and 120 + 45 + 75 = 240 first band. For 1002 the
// third band is 120 + 120 + 210 + 120 = 570.
QStringList expectedWeeks()
{
    return {
                   QStringLiteral("1001.00|2026-12-07 00:00|2910.00|2310.00|360.00|240.00|0.00|0.00"),
                   QStringLiteral("1002.00|2026-12-07 00:00|2010.00|0.00|0.00|480.00|960.00|570.00"),
                   QStringLiteral("1003.00|2026-12-07 00:00|990.00|990.00|0.00|0.00|0.00|0.00")};
}

// Monday's stretch from 12:30 to 19:00 is six and a half hours and breaks both limits; Thursday's
// from 13:00 to 18:15 is five and a quarter and breaks only the 4.5 hour one. The Tuesday of 1003
// is listed from 09:00 to 18:00 in spite of its unpaid half hour. DWeekEvent is the week's Monday.
QStringList expectedExceptions()
{
    return {
                   QStringLiteral("1001.00|Work Time|2026-12-07 00:00|2026-12-07 00:00|12:30|19:00|4.5 hours without 15 min break"),
                   QStringLiteral("1001.00|Work Time|2026-12-07 00:00|2026-12-07 00:00|12:30|19:00|6 hours without 30 min break"),
                   QStringLiteral("1001.00|Work Time|2026-12-08 00:00|2026-12-07 00:00|09:00|17:00|4.5 hours without 15 min break"),
                   QStringLiteral("1001.00|Work Time|2026-12-08 00:00|2026-12-07 00:00|09:00|17:00|6 hours without 30 min break"),
                   QStringLiteral("1001.00|Work Time|2026-12-09 00:00|2026-12-07 00:00|06:00|17:45|4.5 hours without 15 min break"),
                   QStringLiteral("1001.00|Work Time|2026-12-09 00:00|2026-12-07 00:00|06:00|17:45|6 hours without 30 min break"),
                   QStringLiteral("1001.00|Work Time|2026-12-10 00:00|2026-12-07 00:00|13:00|18:15|4.5 hours without 15 min break"),
                   QStringLiteral("1003.00|Work Time|2026-12-08 00:00|2026-12-07 00:00|09:00|18:00|4.5 hours without 15 min break"),
                   QStringLiteral("1003.00|Work Time|2026-12-08 00:00|2026-12-07 00:00|09:00|18:00|6 hours without 30 min break")};
}

// The lines of `lines` whose first cell is not the staff number `staff` (as the rows print it).
QStringList without(const QStringList &lines, const QString &staff)
{
    // `staff` has to be given in printed form, such as 1002.00. The bar after it ends the cell, so
    // a longer value that begins the same way is kept.
    QStringList kept;
    for (const QString &line : lines) {
        if (!line.startsWith(staff + QLatin1Char('|')))
            kept << line;
    }
    return kept;
}

// Both paths are held to this one set of results, so a change that alters one of them fails in its
// own test. The rows are compared before the log, as a wrong row usually explains a wrong audit
// line.
void TaJobsResults::expectWeekResults()
{
    expectLines(events(), expectedEvents(), "events");
    expectLines(days(), expectedDays(), "days");
    expectLines(weeks(), expectedWeeks(), "weeks");
    expectLines(exceptions(), expectedExceptions(), "exceptions");
    // The change log: every row written has its line, in the order the days were worked.
    const QStringList audit = newAuditLines();
    // The number is checked apart from the digest because it tells a missing or extra line from
    // one whose text has changed.
    EXPECT_EQ(audit.size(), 104) << audit.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(digest(audit), QStringLiteral("87be5dc128c41b229e6b3f52faa5f7720d1e8eca")) << audit.join(QLatin1Char('\n')).toStdString();
    // Each line names the screen and the table, as every screen's save does.
    for (const QString &line : audit) {
        // The positions 4 and 5 are counted in the lines as newAuditLines leaves them, where a
        // moment written with a comma between date and time has become a single field.
        const QStringList fields = line.split(QLatin1Char(','));
        // The assertion leaves the function when a line is too short, which keeps the at(4) and
        // at(5) below it within the list.
        ASSERT_GE(fields.size(), 6) << line.toStdString();
        EXPECT_EQ(fields.at(4), QStringLiteral("frmEmpDay")) << line.toStdString();
        EXPECT_TRUE(QStringList({QStringLiteral("TempHrs"), QStringLiteral("ttplWeek"), QStringLiteral("tempWork"), QStringLiteral("TempExc")})
                        .contains(fields.at(5)))
            << line.toStdString();
    }
}

TEST_P(TaJobsResults, TheWeeksDaysAreRecalculatedDayByDay)
{
    runDayByDay();
    expectWeekResults();
}

TEST_P(TaJobsResults, TheWeeksDaysAreRecalculatedInOneRun)
{
    runWeek();
    expectWeekResults();
}

// A run cancelled before its commit writes nothing: no row and no audit line.
TEST_P(TaJobsResults, ACancelledRunWritesNothing)
{
    const QStringList before = events() + days() + weeks() + exceptions();
    QList<int> seen;
    // The callback is called once for each day done, counting from 1, and false stops the run. It
    // refuses at the tenth of 21 days, when 1001's whole week and part of 1002's have been worked
    // out, so the comparison below would show rows written ahead of the commit.
    const DayRunOutcome outcome = RecalcEmployeeDays(*common->zqLogFile, employeeDb(), staff, monday, monday.addDays(6),
                                                     [&seen](int done, int total) {
                                                         seen << done;
                                                         EXPECT_EQ(total, 21);
                                                         return done < 10;
                                                     });
    EXPECT_TRUE(outcome.cancelled);
    // Exactly ten calls: no further day is reported after the refusal.
    EXPECT_EQ(seen.size(), 10);
    EXPECT_EQ(events() + days() + weeks() + exceptions(), before);
    EXPECT_EQ(newAuditLines(), QStringList());
}

// Another user changes a day row of 1002 while the run works on 1001: the run leaves all of
// 1002's rows as they were (its days before the changed one too) and records the failure
// naming him and the day; 1001 and 1003 are recalculated as ever.
TEST_P(TaJobsResults, AnEmployeeChangedMeanwhileIsLeftAndTheRunGoesOn)
{
    const QString other = QStringLiteral("1002.00");
    // Collects the rows of 1002 from all four tables by the printed staff number in the first
    // cell.
    const auto his = [&] {
        QStringList lines;
        for (const QString &line : events() + days() + weeks() + exceptions()) {
            if (line.startsWith(other + QLatin1Char('|')))
                lines << line;
        }
        return lines;
    };
    QStringList hisBefore;
    const DayRunOutcome outcome = RecalcEmployeeDays(*common->zqLogFile, employeeDb(), staff, monday, monday.addDays(6), [&](int, int) {
        // The empty list serves as the flag for the first call; 1002 has seeded rows, so it is
        // filled from then on and the change is made once. The snapshot is taken after the update,
        // so it includes the other user's value of 1, which the run must not overwrite.
        if (hisBefore.isEmpty()) {
            employeeDb().execute(QStringLiteral("update ttplWeek set IActualHours = 1 where StaffNo = '1002' and DDayOfWeek >= :d and DDayOfWeek < :d1"),
                                 {{QStringLiteral("d"), at(monday.addDays(2), 0)}, {QStringLiteral("d1"), at(monday.addDays(3), 0)}});
            hisBefore = his();
        }
        return true;
    });
    EXPECT_FALSE(outcome.cancelled);
    // The failed employee's days are still counted as days of the run, hence the full 21.
    EXPECT_EQ(outcome.days, 21);
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.failures.first().step, EngineStep::DayStages);
    // The message names the day that was changed, Monday + 2, and not the first day of his week.
    EXPECT_TRUE(outcome.failures.first().message.startsWith(QStringLiteral("1002, 09/12/2026: "))) << outcome.failures.first().message.toStdString();
    EXPECT_EQ(his(), hisBefore);
    // The full lists can be reused for the other two, keys included: 1001 is worked before 1002,
    // and none of the rows of 1003 is split, so the system numbers taken or not taken for 1002 do
    // not reach them.
    expectLines(without(events(), other), without(expectedEvents(), other), "events");
    expectLines(without(days(), other), without(expectedDays(), other), "days");
    expectLines(without(weeks(), other), without(expectedWeeks(), other), "weeks");
    expectLines(without(exceptions(), other), without(expectedExceptions(), other), "exceptions");
}

TEST_P(TaJobsResults, ThePayrollExportOfTheRecalculatedWeek)
{
    // The export is built from the stored day and event rows, so the week has to be recalculated
    // first. The lines have fixed columns and are compared whole; a shifted blank fails as much as
    // a wrong figure.
    runWeek();
    expectLines(BuildExportLines(LoadExport(employeeDb(), hr(), prod(), QStringLiteral("Sales"), monday, 12, monday.addDays(-7), staff, monday)), {
                   QStringLiteral("021312261203005500012000220     000000000000000000000000000000000000"),
                   QStringLiteral("1412031001 ANN1120801130910800000382040060000000000000000000003 012  482000000  000000000  0000"),
                   QStringLiteral("1412031002 ANN0800800920800000000000080160000000000000000000003 012  332000000  000000000  0000"),
                   QStringLiteral("1412031003 ANN0800820000000000000162000000000000000000000000003 012  162000000  000000000  0000")}, "export");
}

// The day at a time (as Day Details recalculates a day) and the run of many days give the
// same rows and audit lines over the engine's cases, seeded over two weeks beside the week
// above: a week scheme, a target scheme with a company rule, a company holiday worked under a
// holiday scheme with its work-day rule, one whose holiday scheme is switched off, an
// employee whose own scheme is switched off, a week not using its week scheme, a week
// scheme's rounding event, and a rebuilt week whose planned events are still undated. Between the two the seeded rows and the system number are put
// back; the day at a time goes in the run's order (a week of days, employee by employee).
class DayPathsAgree : public TaJobsResults
{
protected:
    void SetUp() override
    {
        // Runs first, so the three employees of the week above keep their clocked keys 9001 to
        // 9020 and the events added here start at 9021.
        TaJobsResults::SetUp();
        prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, APAYPREOT) "
                                      "values ('Week', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
        prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, "
                                      "APAYPREOT) values ('Target', 'TRUE', 'TRUE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
        // ATEMPLATE names another row of this table, the scheme for a company holiday. Day Hol
        // points to Holiday, which is in force, and Day Hol Off to one with LOVERRIDE set to
        // FALSE; apart from that the two are alike.
        prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, "
                                      "APAYPREOT, ATEMPLATE) values ('Day Hol', 'TRUE', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR', 'Holiday')"));
        prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, "
                                      "APAYPREOT, ATEMPLATE) values ('Day Hol Off', 'TRUE', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR', 'Holiday Off')"));
        prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, "
                                      "APAYPREOT) values ('Holiday', 'TRUE', 'TRUE', 1, 1, 'H1', 'H2', 'H3', 'HM')"));
        prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, BOT1HOURS, APAYOT1, LOVERRIDE) "
                                      "values ('Holiday Off', 'TRUE', 'TRUE', 1, 'H1', 'FALSE')"));
        prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, "
                                      "APAYPREOT, LOVERRIDE) values ('Own Off', 'TRUE', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR', 'False')"));
        // The scheme is written in capitals here and as Target in its own row, so the rule is
        // found only by a match that ignores case. The same goes for DAY HOL below.
        prod().execute(QStringLiteral("insert into toverExp (ASCHEME, IKEY, IRULE, ADAY, BLENGTH, ADESC) values ('TARGET', 1, 0, 'all', 10, 'Late')"));
        prod().execute(QStringLiteral("insert into toverExp (ASCHEME, IKEY, IRULE, ADAY, BLENGTH, ADESC) "
                                      "values ('DAY HOL', 2, 0, 'work days', 10, 'Late')"));
        const struct
        {
            const char *staff, *scheme;
        } people[] = {{"1004", "Week"}, {"1005", "Target"}, {"1006", "Day Hol"}, {"1007", "Day Hol Off"},
                      {"1008", "Week"}, {"1009", "Week"}, {"1010", "Day Hours"}, {"1011", "Own Off"}};
        // Each new employee is added to `staff` as well, since the loops and both recalculations
        // go by that list. All of them have the template 37.5 hour week and differ only in their
        // scheme.
        for (const auto &p : people) {
            employeeDb().execute(QStringLiteral("insert into Master (StaffNo, KnownAs, Surname, Department, JobTitle) "
                                                "values (:s, 'ANN', 'Lee', 'Sales', 'Fitter')"),
                                 {{QStringLiteral("s"), QLatin1String(p.staff)}});
            addSettings(QLatin1String(p.staff), QStringLiteral("37.5 hour week"), QLatin1String(p.scheme));
            staff << QLatin1String(p.staff);
        }
        // The day template's planned events: a rebuilt week gives them undated.
        for (const char *day : {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY"})
            prod().execute(QStringLiteral("insert into TTplDay (ADayTemplate, ADayOfWeek, TStart, TEnd, IEventMins, LPaid, APayCode) "
                                          "values ('37.5 hour week', :d, :s, :e, 570, 'TRUE', 'BAS')"),
                           {{QStringLiteral("d"), QString::fromLatin1(day)},
                            {QStringLiteral("s"), QDateTime(QDate(1899, 12, 30), QTime(8, 0))},
                            {QStringLiteral("e"), QDateTime(QDate(1899, 12, 30), QTime(17, 30))}});
        // The first three had their first week rebuilt by the base SetUp and their clockings are
        // already in it, so only their second week is built here, from the same templates as
        // before. The others get both weeks.
        for (const QString &s : std::as_const(staff)) {
            for (const QDate &w : {monday, monday.addDays(7)}) {
                if (s.toInt() >= 1004 || w != monday)
                    RebuildEmployeeWeek(*common->zqLogFile, employeeDb(), {s, s == QLatin1String("1002") ? QStringLiteral("Night Cycle")
                                                                             : s == QLatin1String("1001") ? QStringLiteral("Day Cycle")
                                                                                                          : QStringLiteral("37.5 hour week"),
                                                                           w, false});
            }
        }
        // Needed again because the rebuilds above made new week rows. The line for 1008 has to
        // come after it, or the general update would switch his scheme back on.
        employeeDb().execute(QStringLiteral("update tempWork set LUseScheme = 'TRUE'"));
        employeeDb().execute(QStringLiteral("update tempWork set LUseScheme = 'FALSE' where StaffNo = '1008'"));
        employeeDb().execute(QStringLiteral("update ttplWeek set ADesc = 'Sales'"));
        // The planned events go but those of 1010's rebuilt weeks, undated.
        employeeDb().execute(QStringLiteral("delete from TempHrs where StaffNo <> '1010' and IKey < 9000"));
        for (int d = 0; d < 5; ++d)
            punch("1004", monday.addDays(d), 8 * 60, 17 * 60 + 30);
        punch("1005", monday.addDays(1), 7 * 60, 12 * 60);
        punch("1005", monday.addDays(1), 12 * 60 + 30, 18 * 60);
        // Starts half an hour after the template's 09:00 and ends an hour before its 17:00, so the
        // target scheme meets a short day besides the long one before it.
        punch("1005", monday.addDays(2), 9 * 60 + 30, 16 * 60);
        punch("1006", companyHoliday, 9 * 60, 17 * 60);
        punch("1006", companyHoliday.addDays(1), 9 * 60, 18 * 60);
        // The holiday is worked from 08:00 to 17:00. With his holiday scheme switched off the day
        // is expected to stay at 540 basic minutes and no overtime, which the test checks by its
        // row.
        punch("1007", companyHoliday, 8 * 60, 17 * 60);
        punch("1008", monday, 9 * 60, 17 * 60);
        punch("1008", monday.addDays(1), 9 * 60, 17 * 60);
        punch("1008", monday.addDays(1), 17 * 60, 18 * 60);
        // The row is found through the counter as the one clocked last, so no punch may come
        // between the 17:00 event above and this update.
        employeeDb().execute(QStringLiteral("update TempHrs set APayCode = 'OT1' where StaffNo = '1008' and IKey = :k"), {{QStringLiteral("k"), 9000 + clocked}});
        for (int d = 0; d < 5; ++d) // a 41-hour week: 08:00-16:00, the Thursday 08:00-17:00
            punch("1011", monday.addDays(d), 8 * 60, (d == 3 ? 17 : 16) * 60);
        punch("1009", monday, 9 * 60, 17 * 60);
        punch("1009", monday, 17 * 60, 17 * 60 + 15);
        // The counter points to the quarter hour from 17:00, clocked last, and one less points to
        // the full day before it. Both updates depend on the two punches standing directly above
        // them.
        employeeDb().execute(QStringLiteral("update TempHrs set AEvent = 'Rounding' where IKey = :k"), {{QStringLiteral("k"), 9000 + clocked}});
        employeeDb().execute(QStringLiteral("update TempHrs set IDayNo = 5 where IKey = :k"), {{QStringLiteral("k"), 9000 + clocked - 1}});
        // The two weeks' clockings of the others, as in the first week.
        punch("1001", monday.addDays(7), 7 * 60, 18 * 60);
        punch("1003", companyHoliday, 9 * 60, 17 * 60);
        for (const QString &t : {QStringLiteral("TempHrs"), QStringLiteral("ttplWeek"), QStringLiteral("tempWork"), QStringLiteral("TempExc")})
            seeded.insert(t, employeeDb().select(QStringLiteral("select * from ") + t));
        // Saved with the rows because the split parts take their keys from it; see putBack.
        systemNumber = hr().scalar(QStringLiteral("select IUNIQUE from SYSNO"));
        auditStart = auditLines().size();
    }
    // The seeded rows and the system number as they were.
    void putBack()
    {
        // Empties each table and inserts the saved rows again, all columns as they were read. The
        // values are bound by position as c0, c1 and so on, so the code needs no knowledge of the
        // tables' columns.
        for (auto t = seeded.cbegin(); t != seeded.cend(); ++t) {
            employeeDb().execute(QStringLiteral("delete from ") + t.key());
            QStringList columns, values;
            for (int i = 0; i < t->record.count(); ++i) {
                columns << t->record.fieldName(i);
                values << QStringLiteral(":c%1").arg(i);
            }
            const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                                       .arg(t.key(), columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
            for (const QVariantList &row : t->rows) {
                QVariantMap params;
                for (int i = 0; i < row.size(); ++i)
                    params.insert(QStringLiteral("c%1").arg(i), row.at(i));
                employeeDb().execute(insert, params);
            }
        }
        // Without this the second path would number its split parts from where the first one
        // stopped, and the event rows would differ in their keys alone.
        hr().execute(QStringLiteral("update SYSNO set IUNIQUE = :n"), {{QStringLiteral("n"), systemNumber}});
        // The log is not cut back; the mark moves past the first path's lines, so newAuditLines
        // gives only those of the second.
        auditStart = auditLines().size();
    }
    QStringList everything() { return events() + days() + weeks() + exceptions(); }

    QVariant systemNumber;
    // By table name. Each entry holds the column names along with the rows, which putBack needs to
    // build its inserts.
    QMap<QString, ResultSet> seeded; // the rows the recalculation writes, as seeded
};

TEST_P(DayPathsAgree, TheDayAtATimeAndTheRunGiveTheSameRowsAndLines)
{
    const QDate last = monday.addDays(13);
    // Week, then employee, then day. System numbers and audit lines are given out as the days are
    // worked, so another nesting would change keys and line order even with equal figures. Two
    // passes, from the 7th and the 14th, cover the 14 days.
    for (QDate from = monday; from <= last; from = from.addDays(7)) {
        for (const QString &s : std::as_const(staff)) {
            for (QDate day = from; day < from.addDays(7); day = day.addDays(1)) {
                const DayRecalcOutcome outcome = RunDayRecalculation(*common->zqLogFile, employeeDb(), s, day);
                EXPECT_TRUE(outcome.failures.isEmpty()) << s.toStdString() << " " << day.toString().toStdString();
            }
        }
    }
    // Both lists must be read before putBack, which replaces the rows and moves the audit mark.
    const QStringList dayAtATime = everything();
    const QStringList dayLines = newAuditLines();
    // The company holiday worked without a holiday scheme in force keeps its 540 minutes, and
    // so does the Thursday of an employee whose own scheme is switched off: his week is 41 hours.
    for (const char *line : {"1007.00|2026-12-16 00:00|08:00|17:00|540.00|540.00|0.00|0.00|0.00|0.00|0.00",
                             "1011.00|2026-12-10 00:00|08:00|17:00|540.00|540.00|0.00|0.00|0.00|0.00|0.00",
                             "1011.00|2026-12-07 00:00|2460.00|2460.00|0.00|0.00|0.00|0.00"})
        EXPECT_TRUE(dayAtATime.contains(QLatin1String(line))) << line << "\n" << dayAtATime.join(QLatin1Char('\n')).toStdString();
    putBack();
    const DayRunOutcome outcome = RecalcEmployeeDays(*common->zqLogFile, employeeDb(), staff, monday, last);
    // Eleven employees over 14 days make 154.
    EXPECT_EQ(outcome.days, int(staff.size()) * 14);
    EXPECT_TRUE(outcome.failures.isEmpty());
    expectLines(everything(), dayAtATime, "rows");
    expectLines(newAuditLines(), dayLines, "audit lines");
    // Two empty logs would also be equal; this makes sure that the comparison above had lines to
    // compare.
    EXPECT_GT(dayLines.size(), 100);
    // The payroll export pays him the 41 hours: 480 basic minutes a day and 540 on the Thursday.
    const ExportInput exported = LoadExport(employeeDb(), hr(), prod(), QStringLiteral("Sales"), monday, 12, monday.addDays(-7),
                                            {QStringLiteral("1011")}, monday);
    // Compared as a number, so it does not matter whether the staff number comes back as 1011 or
    // with decimals.
    const auto him = std::find_if(exported.employees.cbegin(), exported.employees.cend(),
                                  [](const ExportEmployee &e) { return e.staffNo.toDouble() == 1011; });
    ASSERT_NE(him, exported.employees.cend());
    QStringList paid;
    for (const ExportDayRow &d : him->days)
        paid << QStringLiteral("%1 %2").arg(d.dayName.left(3)).arg(d.hours);
    // 4 * 480 + 540 = 2460 minutes, the 41 hours of his week row. The days without work are listed
    // too, with 0.
    EXPECT_EQ(paid.join(QLatin1Char(',')), QStringLiteral("MON 480,TUE 480,WED 480,THU 540,FRI 480,SAT 0,SUN 0"));
}

// Every test runs once for each database driver in the list, against the same expectations. A
// derived fixture does not take over the tests of its base, so each of the two suites needs its
// own line.
INSTANTIATE_TEST_SUITE_P(Drivers, DayPathsAgree, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

INSTANTIATE_TEST_SUITE_P(Drivers, TaJobsResults, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
