/*
 * Checks the payroll export from single codes up to the finished file: fixed-position records, the
 * HTML pay sheet, and whole runs against a database. The first tests fill ExportEmployee by hand
 * and cut fields out of the built record by offset. The PayExportRun fixture stores the same kind
 * of data as rows, runs the export for a signed-off area and compares the file byte for byte. A
 * record field has no separators, so a change of one width moves whatever follows it, and the
 * expected texts have to be changed together with the layout.
 */
#include "UnityId.h"
#include "uPayExport.h"
#include "uTaCommands.h"

#include "AttendanceSite.h"
#include "Database.h"
#include "IniFile.h"
#include "Paths.h"
#include "uDayRecalc.h"
#include "uWeekRebuild.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace attendance;

namespace { namespace KESTRUM_UNITY_ID {

// This is a valid employee with nothing to export: no days, events, payments or week row. Each
// test adds just what it looks at, and the remaining fields of the record come out as zeros or
// blanks.
ExportEmployee plainEmployee()
{
    ExportEmployee e;
    e.staffNo = QStringLiteral("7");
    e.weekDate = QDate(2026, 12, 7);
    e.knownAs = QStringLiteral("JO");
    return e;
}

// The default double week is far from the employee's own week, so the last digit of the record is
// not forced to the double week's 1.
QString record14Of(const ExportEmployee &e, const QDate &doubleWeek = QDate(2000, 1, 3))
{
    QString r14, r15;
    BuildExportEmployee(1, QStringLiteral("03"), e, doubleWeek, r14, r15);
    return r14;
}

TEST(PayExportCodes, QuarterCodesAndItemCodes)
{
    // Only the minutes beyond the full hours are coded, and only exact quarters have a code: 105
    // is 1:45 and gives 3, 450 is 7:30 and gives 2. 95 is 1:35, no exact quarter, so it gives 0
    // and the 35 minutes are lost from the field.
    const struct { int minutes; int code; } hours[] = {{95, 0}, {105, 3}, {15, 1}, {450, 2}, {60, 0}, {20, 0}};
    for (const auto &c : hours)
        EXPECT_EQ(QuarterHourCode(c.minutes), c.code) << c.minutes;
    const struct { double fraction; int code; } days[] = {{0.25, 1}, {0.5, 2}, {0.75, 3}, {0.3, 0}, {0, 0}};
    for (const auto &c : days)
        EXPECT_EQ(QuarterDayCode(c.fraction), c.code) << c.fraction;
    // The number in front of the first blank is the code, and a text without a blank gives 0. An
    // area is filled to two digits, so 12 stays 12, while the cost code of the same number takes a
    // zero in front. The five-digit number is passed on unchanged by both.
    const struct { const char *item, *area, *cost; } items[] = {
        {"3  Sales", "03", "03"}, {"12   Packing", "12", "012"}, {"12345  Long", "12345", "12345"}, {"NoBlank", "0", "0"}, {"", "0", "0"}};
    for (const auto &c : items) {
        EXPECT_EQ(AreaCodeOfItem(QString::fromLatin1(c.item)), QString::fromLatin1(c.area)) << c.item;
        EXPECT_EQ(CostCodeOfItem(QString::fromLatin1(c.item)), QString::fromLatin1(c.cost)) << c.item;
    }
    const QList<AreaRow> areas{{3, QStringLiteral("Sales")}, {12, QStringLiteral("Depot")}};
    EXPECT_EQ(AreaCodeOf(areas, QStringLiteral("SALES")), QStringLiteral("03"));
    EXPECT_EQ(AreaCodeOf(areas, QStringLiteral("depot")), QStringLiteral("12"));
    // An unknown area gives an empty code, not 0, so a caller can tell it from a real one.
    EXPECT_EQ(AreaCodeOf(areas, QStringLiteral("None")), QString());
}

TEST(PayExportCodes, AmountsInHundredthsRefuseFractions)
{
    // 12.34 has no exact binary form and must still give 1234, so the check needs a tolerance.
    // 0.125 is 12.5 hundredths, and it is refused instead of being rounded to a wrong amount.
    EXPECT_EQ(HundredthsOf(12.34), 1234);
    EXPECT_EQ(HundredthsOf(0), 0);
    EXPECT_THROW(HundredthsOf(0.125), ExportError);
}

TEST(PayExportEmployee, DayFieldsDropTheRemainderAndJoinTheWeekend)
{
    ExportEmployee e = plainEmployee();
    e.days = {{QStringLiteral("Monday"), 0, 95, 0, 0, 0},
              {QStringLiteral("TUESDAY"), 0, 105, 0, 0, 0},
              {QStringLiteral("Saturday"), 0, 300, 0, 0, 0},
              {QStringLiteral("Sunday"), 0, 240, 0, 0, 0}};
    const QString r = record14Of(e);
    // The first 14 characters are record type, week, area, staff number and name. Then come six
    // fields of two hour digits and a quarter code: 95 minutes give 010, 105 give 013, three empty
    // weekdays follow, and Saturday and Sunday are added before coding, 300 + 240 = 540, giving
    // 090. Day names match in any case.
    EXPECT_EQ(r.mid(14, 18), QStringLiteral("010013000000000090"));
    EXPECT_EQ(r.size(), 95);
    // The last digit holds the advance weeks, which come from the week row, so without one it is
    // 0.
    EXPECT_EQ(r.right(1), QStringLiteral("0")); // no week row
}

TEST(PayExportEmployee, ThirdBandArrearsCountInTheDayOnly)
{
    ExportEmployee e = plainEmployee();
    e.hasScheme = true;
    e.scheme = {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("PM")};
    e.arrears = {{QStringLiteral("monday"), {}, {}, QStringLiteral("P3"), 60},
                 {QStringLiteral("MONDAY"), {}, {}, QStringLiteral("P1"), 30},
                 {QStringLiteral("Monday"), {}, {}, QStringLiteral("PM"), 15},
                 {QStringLiteral("Monday"), {}, {}, QStringLiteral("p1"), 45}}; // codes compare with case: normal
    const QString r = record14Of(e);
    // Monday takes all four arrears, 60 + 30 + 15 + 45 = 150 minutes, which is 2:30 and gives 022.
    EXPECT_EQ(r.mid(14, 3), QStringLiteral("022"));            // 150 minutes
    // The 60 minutes with the third band's code are in none of these three fields, so the bands
    // add up to less than the day. A lower-case p1 is not the first band's code and falls to
    // normal time, unlike the day names, which match in any case.
    EXPECT_EQ(r.mid(32, 10), QStringLiteral("0003002001")); // normal 45, first band 30, second + morning 15
    // Arrears of Monday must not reach another day, so the counters for Tuesday stay at zero.
    DayCounters c;
    DayArrearsMinutes(e.arrears, QStringLiteral("Tuesday"), &e.scheme, c);
    EXPECT_EQ(c.total, 0);
}

TEST(PayExportEmployee, FourthAllocationGoesToRecord15AfterBlankPayments)
{
    ExportEmployee e = plainEmployee();
    // There is room for three allocations in record 14. Four different pairs of area and code are
    // needed to push one into record 15.
    e.events = {{QStringLiteral("1  A"), QStringLiteral("11  X"), 60},
                {QStringLiteral("1  A"), QStringLiteral("12  X"), 75},
                {QStringLiteral("2  B"), QStringLiteral("13  X"), 90},
                {QStringLiteral("2  B"), QStringLiteral("14  X"), 135}};
    e.arrearsByItem = {{QStringLiteral("1  A"), QStringLiteral("12  X"), 15}, {QStringLiteral("3  C"), QStringLiteral("12  X"), 30}};
    QString r14, r15;
    BuildExportEmployee(1, QStringLiteral("03"), e, QDate(2000, 1, 3), r14, r15);
    // The arrears of 12 reach the allocation of the same area only; the other area's becomes allocation 5.
    EXPECT_EQ(r14.mid(61, 33), QStringLiteral("01 011  01001 012  01202 013  012"));
    // The 54 blanks stand for two unused payment places of 27 characters each. They have to be
    // written even without payments, because the allocations behind them are found by position.
    // The fourth allocation is 135 minutes, 021, and the fifth the 30 minutes of arrears, 002.
    EXPECT_EQ(r15, QStringLiteral("150103000") + QStringLiteral("7  JO") + QString(54, QLatin1Char(' ')) + QStringLiteral("02014  021") +
                       QStringLiteral("03012  002"));
}

TEST(PayExportEmployee, ThirdSpecialPaymentIsLeftOutAndReported)
{
    ExportInput in;
    in.doubleWeek = QDate(2000, 1, 3);
    ExportEmployee e = plainEmployee();
    for (int i = 1; i <= 3; ++i)
        e.payments << Payment{double(i), i == 1, false, true, QStringLiteral("5  X"), QStringLiteral("6  Y")};
    in.employees = {e};
    QStringList warnings;
    const QStringList lines = BuildExportLines(in, &warnings);
    ASSERT_EQ(lines.size(), 3);
    // Each place holds area, code, the payment's number in the record, six digits of hundredths
    // and the letter T when taxable, filled with blanks to 27. The amount 1 is written as 000100.
    // The second payment is not taxable, so it has a blank in place of the T and ends in 11 blanks
    // instead of 10.
    EXPECT_EQ(lines.at(2).mid(14), QStringLiteral("05  06  01000100T") + QString(10, QLatin1Char(' ')) + QStringLiteral("05  06  02000200") +
                                       QString(11, QLatin1Char(' ')));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("3 special payments")));
}

TEST(PayExportLines, RefusesFieldsThatWouldShiftTheRecord)
{
    ExportInput in;
    in.doubleWeek = QDate(2000, 1, 3);
    ExportEmployee longName = plainEmployee();
    // The name and the staff number have four characters each. JOHNNY has six and 10000 has five,
    // and either would move the fields behind it.
    longName.knownAs = QStringLiteral("JOHNNY");
    ExportEmployee bigNumber = plainEmployee();
    bigNumber.staffNo = QStringLiteral("10000");
    in.employees = {plainEmployee(), longName, bigNumber};
    try {
        BuildExportLines(in);
        FAIL() << "not refused";
    } catch (const ExportError &e) {
        // The message collects the bad employees and does not stop at the first. The good one must
        // not be listed.
        EXPECT_TRUE(e.message().contains(QStringLiteral("7 (JOHNNY)")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("10000 (JO)")));
        EXPECT_FALSE(e.message().contains(QStringLiteral("7 (JO),")));
    }
}

TEST(PayExportLines, HeaderWithoutWeekRowsAndWithTheDoubleWeek)
{
    // With found unset the amounts are zero and the date digits read 05 01 00, six days after 30
    // December 1899. The week number and the area still come from the arguments, and the last
    // three digits are 000 although a head count of 9 is passed in.
    ExportTotals none;
    EXPECT_EQ(BuildExportHeader(4, QStringLiteral("03"), none, {}, QDate(2026, 12, 7), 9),
              QStringLiteral("020501000403") + QStringLiteral("000000000000000") + QString(5, QLatin1Char(' ')) + QStringLiteral("00000000") +
                  QStringLiteral("000000") + QStringLiteral("000000000000") + QStringLiteral("0000000") + QStringLiteral("000"));
    ExportTotals t;
    t.found = true;
    t.date = QDate(2026, 12, 7);
    t.advanceWks = 4;
    // The last three digits have two meanings. When the week is the double week they hold the head
    // count, 9; otherwise they hold the advance weeks, 4. Without a valid double week the choice
    // cannot be made, so the header is refused.
    EXPECT_TRUE(BuildExportHeader(4, QStringLiteral("03"), t, {}, QDate(2026, 12, 7), 9).endsWith(QStringLiteral("009")));
    EXPECT_TRUE(BuildExportHeader(4, QStringLiteral("03"), t, {}, QDate(2026, 11, 30), 9).endsWith(QStringLiteral("004")));
    EXPECT_THROW(BuildExportHeader(4, QStringLiteral("03"), t, {}, QDate(), 9), ExportError);
}

TEST(PaySheet, OneEmployeeBlock)
{
    ExportEmployee e = plainEmployee();
    e.postName = QStringLiteral("Ann <O'Neill> & Co");
    e.address1 = QStringLiteral("\u0141\u00f3d\u017a");
    // The numbers after the name are the normal, actual, first band, second band and morning
    // minutes, in the order in which the sheet's columns use them below.
    e.days = {{QStringLiteral("monday"), 480, 450, 0, 0, 0},
              {QStringLiteral("Tuesday"), 0, 95, 30, 0, 0},
              {QStringLiteral("Saturday"), 0, 300, 0, 0, 15},
              {QStringLiteral("Sunday"), 0, 240, 0, 45, 0}};
    e.payments = {Payment{10, true, false, false, {}, {}, 2, QStringLiteral("MEAL")},
                  Payment{2.5, false, false, false, {}, {}, 1, QStringLiteral("BUS")},
                  Payment{99, true, false, true, {}, {}, 1, QStringLiteral("SPEC")}};
    for (int i = 1; i <= 6; ++i)
        e.events << Allocation{QStringLiteral("%1  Area").arg(i), i == 2 ? QStringLiteral("NoBlank") : QStringLiteral("%1  Code").arg(i), 60 * i};
    const QStringList lines = BuildPaySheet({e});
    // The first 47 lines are the same for any employee, and the block of the one employee takes
    // the last 36. A line added to the page head moves the offset 47 used below.
    ASSERT_EQ(lines.size(), 11 + 18 + 18 + 36);
    const QStringList block = lines.mid(47);
    EXPECT_EQ(block.at(0), QStringLiteral("<TD rowSpan=2 width=246>Ann &lt;O'Neill&gt; &amp; Co<BR>&#321;\u00f3d&#378;<BR><BR></TD>"));
    // The sheet shows decimal hours and keeps what the record drops: 95 minutes are
    // 1.58333333333333 here and 010 there. The weekend is again one column, 540 minutes or 9
    // hours.
    EXPECT_EQ(block.mid(7, 6), (QStringList{QStringLiteral("<TD width=18>7.5</TD>"), QStringLiteral("<TD width=18>1.58333333333333</TD>"),
                                           QStringLiteral("<TD width=18>0</TD>"), QStringLiteral("<TD width=18>0</TD>"),
                                           QStringLiteral("<TD width=18>0</TD>"), QStringLiteral("<TD width=18>9</TD>")}));
    // Second band and morning share a column: 45 + 15 minutes make 1 hour.
    EXPECT_EQ(block.mid(13, 3), (QStringList{QStringLiteral("<TD width=48><FONT size=1></FONT>8</TD>"), QStringLiteral("<TD width=60>0.5</TD>"),
                                            QStringLiteral("<TD width=60>1</TD>")}));
    // The first column is the taxable sum and the second the rest. The special payment of 99 is in
    // neither, although it is taxable, and appears just in the allowances row. The amount is the
    // total already, so 2 @ MEAL stays 10.00.
    EXPECT_EQ(block.mid(20, 2), (QStringList{QStringLiteral("<TD width=48>   10.00</TD>"), QStringLiteral("<TD width=36>    2.50</TD>")}));
    EXPECT_EQ(block.at(22), QStringLiteral("<TD width=36>01<BR></TD>"));
    EXPECT_EQ(block.at(27), QStringLiteral("<TR>"));
    EXPECT_EQ(block.at(28), QStringLiteral("<TD colSpan=21>&nbsp;Allowances :  2 @ MEAL = 10.00,  1 @ BUS = 2.50,  1 @ SPEC = 99.00, <BR></TD>"));
    // The first allocation stands in the employee's first row and the second to fifth are stacked
    // here. The sixth has no place and is left out. The item without a blank shows code 0.
    EXPECT_EQ(block.mid(29, 3), (QStringList{QStringLiteral("<TD width=36>02<BR>03<BR>04<BR>05<BR></TD>"),
                                            QStringLiteral("<TD width=36>0<BR>03<BR>04<BR>05<BR></TD>"),
                                            QStringLiteral("<TD width=36>2<BR>3<BR>4<BR>5<BR></TD>")}));
    EXPECT_EQ(lines.last(), QStringLiteral("<TR>"));
}

// The export of a signed-off area's week from the employee database.
class PayExportRun : public attendancetest::AttendanceSiteTest
{
protected:
    void SetUp() override
    {
        // The base class provides the databases and the ini file that the lines below fill, so its
        // set-up has to run first.
        AttendanceSiteTest::SetUp();
        IniFile global(GlobalIniFileName());
        SetCurrentArea(QStringLiteral("Sales"));
        global.writeBool(QStringLiteral("AreaSignedOff"), QStringLiteral("Sales"), true);
        global.writeInteger(QStringLiteral("Dravolt"), GetCurrentDatabaseName() + QStringLiteral("CurrentWeekNo"), 12);
        global.writeDateTime(QStringLiteral("Dravolt"), QStringLiteral("Current"), at(monday, 0));
        // The double week is the week before the export week, so by default the file ends its
        // records with advance weeks. Tests that need the other form overwrite this value.
        global.writeString(QStringLiteral("Dravolt"), QStringLiteral("DoubleWeek"), QStringLiteral("30/11/2026"));
        global.writeDateTime(QStringLiteral("DravoltCurrentWeek"), QStringLiteral("Sales"), at(monday, 0));
        hr().execute(QStringLiteral("insert into tArea (IAREA, ADESC) values (3, 'Sales')"));
        // The employee's settings name this scheme as STD, in another case. The match shows in
        // Ann's record: her OT3P arrears stay out of the normal hours.
        prod().execute(QStringLiteral("insert into toverTme (ASCHEME, APAYOT1, APAYOT2, APAYOT3, APAYPREOT) values ('Std', 'OT1P', 'OT2P', 'OT3P', 'MORNP')"));
        addSettings(QStringLiteral("0001"), QStringLiteral("Day Cycle"), QStringLiteral("STD"));
        master(QStringLiteral("0001"), QStringLiteral("ANN"), QStringLiteral("Sales"));
        // The department is written in capitals here and the day's area in small letters, so this
        // employee reaches the file only if areas are compared without case. The third employee
        // belongs to another area and must stay out.
        master(QStringLiteral("0002"), QStringLiteral("BOB"), QStringLiteral("SALES"));
        master(QStringLiteral("0003"), QStringLiteral("CY"), QStringLiteral("Depot"));
        day(QStringLiteral("0001"), 1, QStringLiteral("Monday"), 480, 450, 60);
        day(QStringLiteral("0001"), 2, QStringLiteral("Tuesday"), 480, 95, 0);
        day(QStringLiteral("0001"), 3, QStringLiteral("Saturday"), 0, 300, 0);
        day(QStringLiteral("0001"), 4, QStringLiteral("Sunday"), 0, 240, 0);
        day(QStringLiteral("0002"), 1, QStringLiteral("Monday"), 480, 105, 0, QStringLiteral("sales"));
        day(QStringLiteral("0003"), 1, QStringLiteral("Monday"), 480, 480, 0, QStringLiteral("Depot"));
        employeeDb().execute(QStringLiteral("insert into tempWork (DDate, IKey, StaffNo, NWeekHours, NOT1, IHoliday, NSickDays, NSickPayDed, "
                                            "IAdvanceWks) values (:d, 1, '0001', 960, 60, 1, 0.5, 12.34, 0)"),
                             {{QStringLiteral("d"), at(monday, 0)}});
        employeeDb().execute(QStringLiteral("insert into tempWork (DDate, IKey, StaffNo, NWeekHours, IHoliday, NSickDays, NSickPayDed, "
                                            "IAdvanceWks) values (:d, 2, '0002', 480, 0, 0, 0, 3)"),
                             {{QStringLiteral("d"), at(monday, 0)}});
        event(QStringLiteral("TempHrs"), 1, QStringLiteral("Monday"), QStringLiteral("03  Sales"), QStringLiteral("12  Packing"), QString(), 120);
        event(QStringLiteral("TempHrs"), 2, QStringLiteral("Monday"), QStringLiteral("03  Sales"), QStringLiteral("7  Loading"), QString(), 45);
        event(QStringLiteral("TEmpArr"), 1, QStringLiteral("MONDAY"), QStringLiteral("03  Sales"), QStringLiteral("7  Loading"), QStringLiteral("OT3P"), 30);
        event(QStringLiteral("TEmpArr"), 2, QStringLiteral("Tuesday"), QStringLiteral("04  Depot"), QStringLiteral("7  Loading"), QStringLiteral("X"), 15);
        payment(QStringLiteral("0001"), 1, 25.5, true, true, true, QDate());
        payment(QStringLiteral("0001"), 2, 10, true, false, false, QDate(2026, 12, 31));
        payment(QStringLiteral("0002"), 1, 3.25, false, false, false, QDate());
    }

    void master(const QString &staffNo, const QString &knownAs, const QString &department)
    {
        employeeDb().execute(QStringLiteral("insert into Master (StaffNo, KnownAs, Department, PostName) values (:s, :k, :d, :k)"),
                             {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), knownAs}, {QStringLiteral("d"), department}});
    }

    // The date is simply Monday plus key minus one, so it need not fit the name: Saturday with key
    // 3 is dated on the Wednesday. The export takes the day field from the name and the week from
    // DWeekDate, so both must be right here.
    void day(const QString &staffNo, int key, const QString &name, int hours, int actual, int ot1, const QString &area = QStringLiteral("Sales"))
    {
        employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ADesc, ADayOfWeek, DDayOfWeek, DWeekDate, IHours, "
                                            "IActualHours, NOT1, NOT2, NMorningOT) values (:s, :k, :a, :n, :dd, :w, :h, :x, :o, 0, 0)"),
                             {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), key}, {QStringLiteral("a"), area},
                              {QStringLiteral("n"), name}, {QStringLiteral("dd"), at(monday.addDays(key - 1), 0)},
                              {QStringLiteral("w"), at(monday, 0)}, {QStringLiteral("h"), hours}, {QStringLiteral("x"), actual},
                              {QStringLiteral("o"), ot1}});
    }

    // The table name is put into the text because a name cannot be bound, and the same columns
    // serve events and arrears. An invalid week date stands for the fixture's Monday.
    void event(const QString &table, int key, const QString &dayName, const QString &area, const QString &code, const QString &payCode,
               int minutes, const QString &staffNo = QStringLiteral("0001"), const QString &paid = QStringLiteral("True"),
               const QDate &weekDate = QDate())
    {
        employeeDb().execute(QStringLiteral("insert into %1 (StaffNo, IKey, ADayOfWeek, IArea, ICode, APayCode, IEventMins, LPaid, "
                                            "DWeekDate) values (:s, :k, :n, :a, :c, :p, :m, :l, :w)")
                                 .arg(table),
                             {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), key}, {QStringLiteral("n"), dayName},
                              {QStringLiteral("a"), area}, {QStringLiteral("c"), code}, {QStringLiteral("p"), payCode},
                              {QStringLiteral("m"), minutes}, {QStringLiteral("l"), paid}, {QStringLiteral("w"), at(weekDate.isValid() ? weekDate : monday, 0)}});
    }

    void payment(const QString &staffNo, int key, double amount, bool taxable, bool supable, bool special, const QDate &end,
                 const QDate &start = QDate(2026, 12, 1))
    {
        auto flag = [](bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
        employeeDb().execute(QStringLiteral("insert into tempSP (StaffNo, IKey, NAmount, LTaxable, LSupable, LSpec, IArea, ICode, DStart, "
                                            "DEnd) values (:s, :k, :n, :t, :u, :p, '03  Sales', '9  Bonus', :b, :e)"),
                             {{QStringLiteral("s"), staffNo}, {QStringLiteral("k"), key}, {QStringLiteral("n"), amount},
                              {QStringLiteral("t"), flag(taxable)}, {QStringLiteral("u"), flag(supable)}, {QStringLiteral("p"), flag(special)},
                              {QStringLiteral("b"), at(start, 0)},
                              {QStringLiteral("e"), end.isValid() ? QVariant(at(end, 0)) : QVariant(QMetaType(QMetaType::QDateTime))}});
    }

    ExportResult run()
    {
        return RunPayrollExport(employeeDb(), hr(), prod(), {QStringLiteral("0001"), QStringLiteral("0002")}, ExportFileName());
    }

    static QByteArray fileBytes()
    {
        QFile file(ExportFileName());
        // A missing file gives the same empty bytes as an empty one, so a test that must tell them
        // apart has to ask for the file itself.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QByteArray expected()
    {
        // Header: date, week, area; normal, first, second band; blanks; holiday, sick days;
        // deduction; taxable, non-taxable, special payments; advance weeks.
        const QByteArray header = QByteArray("02") + "13" + "12" + "26" + "12" + "03" + "00240" + "00010" + "00000" + "     " + "0010" +
                                  "0002" + "001234" + "001000" + "000325" + "0002550" + "003";
        // Employee: head, days Monday to Friday and weekend, week bands, holiday, sick days,
        // deduction, payments, three allocations, advance weeks.
        const QByteArray ann = QByteArray("14") + "12" + "03" + "0001" + " ANN" + "080" + "010" + "000" + "000" + "000" + "090" + "0161" +
                               "010" + "000" + "10" + "02" + "01234" + "01000" + "00000" + "03 012  020" + "03  07  011" +
                               "04  07  001" + "0";
        // Without allocations the three places are filled with zeros and blanks of the same width,
        // so the last digit keeps its position. It holds the 3 advance weeks.
        const QByteArray bob = QByteArray("14") + "12" + "03" + "0002" + " BOB" + "013" + "000" + "000" + "000" + "000" + "000" + "0080" +
                               "000" + "000" + "00" + "00" + "00000" + "00000" + "00325" + "000000  000" + "000000  000" +
                               "000000  000" + "3";
        const QByteArray special = QByteArray("15") + "12" + "03" + "0001" + " ANN" + "03  09  01002550TS" + QByteArray(9, ' ') +
                                   QByteArray(27, ' ');
        return header + "\r\n" + ann + "\r\n" + bob + "\r\n" + special + "\r\n";
    }
};

TEST_P(PayExportRun, WritesTheAreaWeekByPosition)
{
    ASSERT_EQ(run(), ExportResult::Written);
    EXPECT_EQ(fileBytes(), expected());
}

TEST_P(PayExportRun, DoubleWeekGivesHeadCountAndOne)
{
    // The date text is read as day before month: this is 7 December, the export week itself.
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("Dravolt"), QStringLiteral("DoubleWeek"), QStringLiteral("07/12/2026"));
    ASSERT_EQ(run(), ExportResult::Written);
    const QList<QByteArray> lines = fileBytes().split('\n');
    ASSERT_GE(lines.size(), 3);
    // The lines are split at the line feed, so the carriage return is still at their end and
    // belongs to the comparison.
    EXPECT_TRUE(lines.at(0).endsWith("002\r")); // two employees of the area
    EXPECT_TRUE(lines.at(1).endsWith("1\r"));
    EXPECT_TRUE(lines.at(2).endsWith("1\r"));
}

// When the area's current work week is not the export week, the header's payments and head
// count are those of the current work week; the employees' records keep the export week's.
TEST_P(PayExportRun, TheHeaderTakesTheAreasCurrentWorkWeek)
{
    const QDate before = monday.addDays(-7);
    IniFile global(GlobalIniFileName());
    global.writeDateTime(QStringLiteral("DravoltCurrentWeek"), QStringLiteral("Sales"), at(before, 0));
    global.writeString(QStringLiteral("Dravolt"), QStringLiteral("DoubleWeek"), QStringLiteral("07/12/2026"));
    // The payment's last day is the Monday of that earlier week, and it still counts. The
    // fixture's payments start on 1 December, within the same week but after its Monday, and do
    // not count. So a payment has to be running on the Monday.
    payment(QStringLiteral("0001"), 3, 4, true, false, false, QDate(2026, 11, 30), QDate(2026, 11, 20)); // ends before the export week
    employeeDb().execute(QStringLiteral("insert into ttplWeek (StaffNo, IKey, ADesc, ADayOfWeek, DDayOfWeek, DWeekDate, IHours, "
                                        "IActualHours) values ('0002', 9, 'Sales', 'Monday', :d, :d, 480, 480)"),
                         {{QStringLiteral("d"), at(before, 0)}});
    ASSERT_EQ(run(), ExportResult::Written);
    QList<QByteArray> lines = expected().split('\n');
    // Header: the one payment of the current work week, and its one employee as the head count.
    lines[0] = QByteArray("02") + "13" + "12" + "26" + "12" + "03" + "00240" + "00010" + "00000" + "     " + "0010" + "0002" + "001234" +
               "000400" + "000000" + "0000000" + "001\r";
    // Both employees' week is the double week.
    lines[1][lines[1].size() - 2] = '1';
    lines[2][lines[2].size() - 2] = '1';
    EXPECT_EQ(fileBytes(), lines.join('\n'));
}

TEST_P(PayExportRun, AFailedRunKeepsTheEarlierFile)
{
    ASSERT_EQ(run(), ExportResult::Written);
    // Six letters do not fit the name field, so the run fails while the records are built. The
    // earlier file has to survive that, so nothing may be written before the records are complete.
    employeeDb().execute(QStringLiteral("update Master set KnownAs = 'ROBERT' where StaffNo = '0002'"));
    EXPECT_THROW(run(), ExportError);
    EXPECT_EQ(fileBytes(), expected());
    // The name has to be put right first, or the second run would stop at the name and never show
    // the message about the date.
    employeeDb().execute(QStringLiteral("update Master set KnownAs = 'BOB' where StaffNo = '0002'"));
    IniFile(GlobalIniFileName()).writeString(QStringLiteral("Dravolt"), QStringLiteral("DoubleWeek"), QString());
    try {
        run();
        ADD_FAILURE() << "a week without its two-week pay date was exported";
    } catch (const ExportError &e) { // the user is told where the date is set, not which file holds it
        EXPECT_EQ(e.message(), QStringLiteral("The payroll week has no two-week pay date. An administrator sets it with "
                                              "\"Payroll Week\" on the Cost Centres screen."));
    }
    EXPECT_EQ(fileBytes(), expected());
}

TEST_P(PayExportRun, AnAreaNotSignedOffWritesNothing)
{
    QFile::remove(ExportFileName()); // the system drive is the process's: an earlier test's file may lie there
    IniFile(GlobalIniFileName()).writeBool(QStringLiteral("AreaSignedOff"), QStringLiteral("Sales"), false);
    EXPECT_EQ(run(), ExportResult::NotSignedOff);
    EXPECT_FALSE(QFile::exists(ExportFileName()));
}

// Several employees whose rows are stored out of staff order, mixed with rows of another area,
// another week and unpaid events: every record as the reading employee by employee made it.
TEST_P(PayExportRun, SeveralEmployeesReadTogetherKeepTheirRecords)
{
    addSettings(QStringLiteral("0005"), QStringLiteral("Day Cycle"), QStringLiteral("Std"));
    master(QStringLiteral("0005"), QStringLiteral("ED"), QStringLiteral("Sales"));
    master(QStringLiteral("0004"), QStringLiteral("DI"), QStringLiteral("sales"));
    // The keys run across the two employees in turn, so rows read in key order would mix them. The
    // days' first-band minutes, 45 + 30, and 45 of arrears make the 020 in the record of 0005,
    // although its week row gives no such value.
    day(QStringLiteral("0005"), 11, QStringLiteral("Wednesday"), 480, 525, 45);
    day(QStringLiteral("0004"), 12, QStringLiteral("Friday"), 480, 465, 0);
    day(QStringLiteral("0005"), 13, QStringLiteral("Monday"), 480, 510, 30);
    day(QStringLiteral("0004"), 14, QStringLiteral("Sunday"), 0, 135, 0);
    employeeDb().execute(QStringLiteral("insert into tempWork (DDate, IKey, StaffNo, NWeekHours, IHoliday, NSickDays, NSickPayDed, "
                                        "IAdvanceWks) values (:d, 5, '0005', 960, 2, 1.25, 5.5, 1)"),
                         {{QStringLiteral("d"), at(monday, 0)}});
    // Each row tests one way to be counted or left out: unpaid events and arrears, a row of the
    // next week and rows of another area's employee would change a field if they slipped in. The
    // unwanted ones have mostly large minutes, such as 600, so a mistake is easy to see.
    const struct { const char *staff, *table, *day, *area, *code, *pay, *paid; int key, minutes; QDate week; } rows[] = {
        {"0005", "TempHrs", "Monday", "03  Sales", "21  Wrapping", "", "True", 11, 60, monday},
        {"0004", "TempHrs", "Friday", "03  Sales", "12  Packing", "", "TRUE", 12, 75, monday},
        {"0005", "TempHrs", "Monday", "05  Yard", "12  Packing", "", "true", 13, 90, monday},
        {"0005", "TempHrs", "Wednesday", "03  Sales", "3  Sweeping", "", "True", 14, 30, monday},
        {"0005", "TempHrs", "Wednesday", "03  Sales", "21  Wrapping", "", "True", 15, 15, monday},
        {"0005", "TempHrs", "Wednesday", "02  Office", "8  Filing", "", "True", 16, 45, monday},
        {"0004", "TempHrs", "Friday", "03  Sales", "7  Loading", "", "False", 17, 600, monday},
        {"0004", "TempHrs", "Monday", "03  Sales", "7  Loading", "", "True", 18, 600, monday.addDays(7)},
        {"0003", "TempHrs", "Monday", "04  Depot", "7  Loading", "", "True", 19, 480, monday},
        {"0005", "TEmpArr", "Friday", "03  Sales", "3  Sweeping", "OT1P", "True", 11, 45, monday},
        {"0004", "TEmpArr", "saturday", "03  Sales", "12  Packing", "OT2P", "True", 12, 30, monday},
        {"0005", "TEmpArr", "MONDAY", "06  Dock", "1  Other", "MORNP", "True", 13, 15, monday},
        {"0005", "TEmpArr", "Tuesday", "03  Sales", "3  Sweeping", "OT1P", "False", 14, 300, monday},
        {"0003", "TEmpArr", "Tuesday", "04  Depot", "7  Loading", "OT1P", "True", 15, 60, monday},
    };
    for (const auto &r : rows)
        event(QString::fromLatin1(r.table), r.key, QString::fromLatin1(r.day), QString::fromLatin1(r.area), QString::fromLatin1(r.code),
              QString::fromLatin1(r.pay), r.minutes, QString::fromLatin1(r.staff), QString::fromLatin1(r.paid), r.week);
    payment(QStringLiteral("0005"), 11, 7.5, true, false, true, QDate(), QDate(2026, 12, 3));
    payment(QStringLiteral("0004"), 12, 4.75, false, false, false, QDate());
    // This payment has a higher key than the one above but an earlier start, and it comes first in
    // record 15. It is supable and not taxable, so its T place is blank and the S follows.
    payment(QStringLiteral("0005"), 13, 2, false, true, true, QDate(), QDate(2026, 11, 20));
    payment(QStringLiteral("0005"), 14, 1.25, true, false, false, QDate(2026, 12, 31), QDate(2026, 11, 25));
    // This one ended before the export week, and the next belongs to another area's employee.
    // Neither 99 nor 50 may reach the header's sums.
    payment(QStringLiteral("0004"), 15, 99, true, false, false, QDate(2026, 11, 30), QDate(2026, 11, 1));
    payment(QStringLiteral("0003"), 16, 50, true, false, false, QDate());
    ASSERT_EQ(RunPayrollExport(employeeDb(), hr(), prod(), {QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0004"),
                                                             QStringLiteral("0005")},
                               ExportFileName()),
              ExportResult::Written);
    // Written by the reading employee by employee.
    const char *const expectedLines[] = {
        "021312261203004000001000000     003000130017840011250008000003500004",
        "1412030001 ANN0800100000000000900161010000100201234010000000003 012  02003  07  01104  07  0010",
        "1412030002 BOB01300000000000000000800000000000000000000000325000000  000000000  000000000  0003",
        "1412030004  DI0000000000000730230082000000000000000000000047503 012  013000000  000000000  0000",
        "1412030005  ED0830000830000030000160020001201100550001250000002  08  00303 021  01103  03  0111",
        "1512030001 ANN03  09  01002550TS                                    ",
        "1512030005  ED03  09  01000200 S         03  09  02000750T          05012  0120601  001",
    };
    QByteArray expectedBytes;
    for (const char *line : expectedLines)
        expectedBytes += QByteArray(line) + "\r\n";
    EXPECT_EQ(fileBytes(), expectedBytes);
}

// An area of more employees than one reading takes: each keeps its own events, arrears,
// payments and week row, wherever it falls among the readings.
TEST_P(PayExportRun, ALargeAreaKeepsEveryEmployeesRows)
{
    const int count = 600;
    {
        // One transaction holds the thousands of inserts, and it is committed before the export
        // reads them.
        TransactionGuard guard(employeeDb());
        for (int i = 1; i <= count; ++i) {
            const QString s = QString::number(1000 + i);
            master(s, QStringLiteral("E"), QStringLiteral("Sales"));
            day(s, 1, QStringLiteral("Monday"), 480, 480, 0);
            // Minutes, arrears and amounts are all computed from i, so a row given to the wrong
            // employee shows as a wrong number and not just as a wrong count. Quarters such as i /
            // 4.0 are exact in binary and whole in hundredths.
            event(QStringLiteral("TempHrs"), i, QStringLiteral("Monday"), QStringLiteral("03  Sales"), QStringLiteral("12  Packing"),
                  QString(), i, s);
            event(QStringLiteral("TEmpArr"), i, QStringLiteral("Tuesday"), QStringLiteral("03  Sales"), QStringLiteral("12  Packing"),
                  QStringLiteral("OT1P"), 2 * i, s);
            payment(s, i, i / 4.0, true, false, i % 2 == 0, QDate());
            employeeDb().execute(QStringLiteral("insert into tempWork (DDate, IKey, StaffNo, IAdvanceWks) values (:d, :k, :s, :a)"),
                                 {{QStringLiteral("d"), at(monday, 0)}, {QStringLiteral("k"), i}, {QStringLiteral("s"), s},
                                  {QStringLiteral("a"), i % 10}});
        }
        guard.commit();
    }
    const ExportInput input = LoadExport(employeeDb(), hr(), prod(), QStringLiteral("Sales"), monday, 12, monday.addDays(-7), {}, monday);
    QList<ExportEmployee> added; // besides the fixture's own employees
    for (const ExportEmployee &e : input.employees) {
        // The fixture's staff numbers are far below 1000, so this leaves just the employees added
        // here. They must come back in staff order, since the loop below finds them by position.
        if (e.staffNo.toInt() > 1000)
            added << e;
    }
    ASSERT_EQ(added.size(), count);
    for (int i = 1; i <= count; ++i) {
        const ExportEmployee &e = added.at(i - 1);
        ASSERT_EQ(e.staffNo, QString::number(1000 + i));
        ASSERT_EQ(e.events.size(), 1) << i;
        EXPECT_EQ(e.events.first().minutes, i);
        ASSERT_EQ(e.arrears.size(), 1) << i;
        EXPECT_EQ(e.arrears.first().minutes, 2 * i);
        ASSERT_EQ(e.arrearsByItem.size(), 1) << i;
        ASSERT_EQ(e.payments.size(), 1) << i;
        EXPECT_DOUBLE_EQ(e.payments.first().amount, i / 4.0);
        EXPECT_EQ(e.payments.first().special, i % 2 == 0);
        EXPECT_TRUE(e.week.found) << i;
        EXPECT_EQ(e.week.advanceWks, i % 10);
    }
}

// A clocked week: two employees' weeks rebuilt from the company's templates, clocked over the
// week with overtime, a night shift, a holiday, an unpaid break, arrears and payments, every
// day recalculated; then exported beside the fixture's own employees. The file is the one the
// export wrote when it read each employee's rows by themselves.
TEST_P(PayExportRun, AClockedWeekKeepsItsFileByteForByte)
{
    hr().execute(QStringLiteral("insert into tpaycode (APAYCODE, ADESC, LDEFAULT) values ('BAS', 'Fitter', 'False')"));
    prod().execute(QStringLiteral("insert into toverTme (ASCHEME, LDAY, LTARGET, BOT1HOURS, BOT2HOURS, APAYOT1, APAYOT2, APAYOT3, "
                                  "APAYPREOT) values ('Day Hours', 'TRUE', 'FALSE', 2, 4, 'OT1', 'OT2', 'OT3', 'MOR')"));
    const struct { const char *staff, *knownAs, *templ; } people[] = {{"0006", "FAY", "Day Cycle"}, {"0007", "GUS", "Night Cycle"}};
    for (const auto &p : people) {
        master(QLatin1String(p.staff), QLatin1String(p.knownAs), QStringLiteral("Sales"));
        addSettings(QLatin1String(p.staff), QLatin1String(p.templ), QStringLiteral("Day Hours"));
        // The rebuild makes the week and day rows that the updates below change, so it has to come
        // first. The days are then moved to the exported area, and events already stored for the
        // two are deleted, so that just the clocked ones are calculated.
        RebuildEmployeeWeek(*common->zqLogFile, employeeDb(), {QLatin1String(p.staff), QLatin1String(p.templ), monday, false});
    }
    employeeDb().execute(QStringLiteral("update tempWork set LUseScheme = 'TRUE' where StaffNo in ('0006', '0007')"));
    employeeDb().execute(QStringLiteral("update ttplWeek set ADesc = 'Sales' where StaffNo in ('0006', '0007')"));
    employeeDb().execute(QStringLiteral("delete from TempHrs where StaffNo in ('0006', '0007')"));
    int key = 9000; // clear of the system numbers that split parts take
    // Times go in twice, as values and as text, and both come from the same minutes so that they
    // cannot differ. The key is captured by reference and counts on over both employees.
    const auto clock = [&](const char *staff, int day, int from, int to, const char *area, const char *code, bool holiday = false,
                           bool paid = true) {
        const QDate date = monday.addDays(day);
        employeeDb().execute(QStringLiteral("insert into TempHrs (StaffNo, IKey, DEvent, TEventTimeStart, TEventTimeEnd, AStart, AEnd, "
                                            "IEventMins, IDayNo, LPaid, LHoliday, LBreak, APayCode, DWeekDate, IArea, ICode) "
                                            "values (:s, :k, :d, :ts, :te, :as, :ae, :m, 0, :p, :h, 'FALSE', 'BAS', :w, :a, :c)"),
                             {{QStringLiteral("s"), QLatin1String(staff)}, {QStringLiteral("k"), ++key}, {QStringLiteral("d"), at(date, 0)},
                              {QStringLiteral("ts"), TimeValueOfMinutes(from)}, {QStringLiteral("te"), TimeValueOfMinutes(to)},
                              {QStringLiteral("as"), TimeText(TimeValueOfMinutes(from))}, {QStringLiteral("ae"), TimeText(TimeValueOfMinutes(to))},
                              {QStringLiteral("m"), to - from}, {QStringLiteral("p"), LogicalText(paid)}, {QStringLiteral("h"), LogicalText(holiday)},
                              {QStringLiteral("w"), at(monday, 0)}, {QStringLiteral("a"), QLatin1String(area)}, {QStringLiteral("c"), QLatin1String(code)}});
    };
    // 0006: a long Monday, an early Wednesday on the yard, a split Thursday in five places,
    // Friday on holiday, an unpaid break on Tuesday.
    clock("0006", 0, 7 * 60, 12 * 60, "03  Sales", "12  Packing");
    clock("0006", 0, 12 * 60 + 30, 19 * 60, "03  Sales", "7  Loading");
    clock("0006", 1, 9 * 60, 12 * 60, "03  Sales", "12  Packing");
    // The break is unpaid and must not count: Tuesday is 3 + 4.5 hours, written 072.
    clock("0006", 1, 12 * 60, 12 * 60 + 30, "03  Sales", "12  Packing", false, false);
    clock("0006", 1, 12 * 60 + 30, 17 * 60, "03  Sales", "12  Packing");
    clock("0006", 2, 6 * 60, 17 * 60 + 45, "05  Yard", "21  Wrapping");
    clock("0006", 3, 8 * 60, 10 * 60, "02  Office", "8  Filing");
    clock("0006", 3, 10 * 60, 12 * 60, "06  Dock", "1  Other");
    clock("0006", 3, 13 * 60, 18 * 60 + 15, "03  Sales", "3  Sweeping");
    // The holiday counts like worked time in the allocation as well: Packing has 5 hours on
    // Monday, 7.5 on Tuesday and these 8, together 20.5, written 202.
    clock("0006", 4, 9 * 60, 17 * 60, "03  Sales", "12  Packing", true);
    // 0007: night shifts running past midnight.
    for (int d = 0; d < 4; ++d) {
        clock("0007", d, 22 * 60, 24 * 60, "04  Depot", "7  Loading");
        // The part after midnight is stored on the next date but belongs to the shift's first day.
        // The longer third night therefore shows on Wednesday, 2 + 7.5 hours written 092, and
        // Friday is 000 although its early hours were worked.
        clock("0007", d + 1, 0, 6 * 60 + (d == 2 ? 90 : 0), "04  Depot", "7  Loading");
    }
    // The recalculation has to follow the clocking, because the export reads the day rows it
    // fills. Two employees with seven days each give the 14 days checked below.
    const DayRunOutcome outcome = RecalcEmployeeDays(*common->zqLogFile, employeeDb(), {QStringLiteral("0006"), QStringLiteral("0007")},
                                                     monday, monday.addDays(6));
    ASSERT_EQ(outcome.days, 14);
    event(QStringLiteral("TEmpArr"), 21, QStringLiteral("Wednesday"), QStringLiteral("05  Yard"), QStringLiteral("21  Wrapping"),
          QStringLiteral("OT1"), 45, QStringLiteral("0006"));
    event(QStringLiteral("TEmpArr"), 22, QStringLiteral("Sunday"), QStringLiteral("04  Depot"), QStringLiteral("7  Loading"),
          QStringLiteral("MOR"), 75, QStringLiteral("0007"));
    payment(QStringLiteral("0006"), 21, 15.75, true, true, true, QDate());
    payment(QStringLiteral("0007"), 22, 8.2, false, false, false, QDate(2026, 12, 31));
    ASSERT_EQ(RunPayrollExport(employeeDb(), hr(), prod(), {QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0006"),
                                                             QStringLiteral("0007")},
                               ExportFileName()),
              ExportResult::Written);
    // Employee 0006 has six pairs of area and code. Three stand in record 14 and two in record 15;
    // the sixth, the 2 hours of area 06, is in neither. Wednesday's 11:45 and 45 minutes of
    // arrears make 12:30, written 122 both in the day and in the last allocation.
    const char *const expectedLines[] = {
        "021312261203006200013000220     001000020012340010000011450004125003",
        "1412030001 ANN0800100000000000900161010000100201234010000000003 012  02003  07  01104  07  0010",
        "1412030002 BOB01300000000000000000800000000000000000000000325000000  000000000  000000000  0003",
        "1412030006 FAY1120721220910800000380043060000000000000000000002  08  02003 012  20203  03  0510",
        "1412030007 GUS0800800920800000110000080171000000000000000082004  07  343000000  000000000  0000",
        "1512030001 ANN03  09  01002550TS                                    ",
        "1512030006 FAY03  09  01001575TS                                    0307  06205021  122",
    };
    QByteArray expectedBytes;
    for (const char *line : expectedLines)
        expectedBytes += QByteArray(line) + "\r\n";
    EXPECT_EQ(fileBytes(), expectedBytes) << fileBytes().constData();
}

INSTANTIATE_TEST_SUITE_P(Drivers, PayExportRun, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
