/*
 * Tests the pay settings and the default currency against real files and databases. The pay tests
 * write small INI files into a test site's global folder, call the lookup and calculation
 * functions, and compare lists, captions and amounts. Because those functions take no path, the
 * files must be in place before the first call. The currency test instead edits rows through a
 * cached query, applies them with an audit log, and checks the table, the log and the query's
 * current row.
 */
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "TestEnv.h"
#include "TestSite.h"
#include "UnityId.h"
#include "logfile.h"
#include "uEmpPay.h"
#include "uHolLibCalls.h"
#include "uMessages.h"
#include "uPayTypes.h"

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

class PaySettings : public testsupport::SiteTest
{
protected:
    void SetUp() override
    {
        SiteTest::SetUp();
        global = globalFolder();
    }
    // The folder and file name are joined with no separator, so global has to end in one.
    void write(const char *file, const QByteArray &text) { testenv::writeFile(global + QLatin1String(file), text); }

    QString global;
};

TEST_F(PaySettings, AnEmptyPayPeriodsFileGivesTheDefaultsAndWritesThemBack)
{
    EXPECT_EQ(ReadPayPeriodTexts(), (QStringList{"52", "26", "17", "13", "12"}));
    WritePayPeriodTexts(ReadPayPeriodTexts());
    const IniFile ini(global + QStringLiteral("PAYPER.INI"));
    // The list is positional: its third entry, 17, is stored under 3Weekly and its last, 12, under
    // Monthly.
    EXPECT_EQ(ini.readString(QStringLiteral("PayPeriods"), QStringLiteral("3Weekly")), QStringLiteral("17"));
    EXPECT_EQ(ini.readString(QStringLiteral("PayPeriods"), QStringLiteral("Monthly")), QStringLiteral("12"));
}

TEST_F(PaySettings, AStoredValueOutsideTheChoicesIsKept)
{
    write("payper.ini", "[PayPeriods]\nWeekly=51\n");
    EXPECT_EQ(ReadPayPeriodTexts().first(), QStringLiteral("51"));
    // The stored 51 is returned as the current text but is not added to the choices on offer.
    EXPECT_EQ(PayPeriodSettings().first().choices, (QStringList{"52", "53"}));
    // 5100 / 51 = 100, so the stored value is the divisor; the default 52 would give about 98.08.
    // The 40 does not enter into a Salary result.
    EXPECT_FLOAT_EQ(PayPerPeriod(QStringLiteral("Salary"), QStringLiteral("Weekly"), 5100, 40), 100.0f);
}

TEST_F(PaySettings, CustomPeriodsAndTypesExtendTheListsAndRemoveStandardTypes)
{
    // RemoveStandard is a reserved section name in both files: it must not show up as a period or
    // a type of its own.
    write("payperiods.ini", "[RemoveStandard]\n[Lunar]\nSalary=DIVIDED\nSalaryFig=13\n");
    write("payTypes.ini", "[RemoveStandard]\nShift=1\nDaily=0\n[Piece]\nLabel=per piece\nLabelPay=Pieces\n[Commission]\n");
    EXPECT_EQ(CustomPayPeriods(), QStringList{QStringLiteral("Lunar")});
    // Custom types come first, in file order, followed by the standard ones. Shift=1 drops Shift,
    // while Daily=0 leaves Daily in the list.
    EXPECT_EQ(PayBasisList(), (QStringList{"Piece", "Commission", "Hourly", "Salary", "Daily"}));
    EXPECT_EQ(PayTypeLabelsOf(QStringLiteral("Piece"), QStringLiteral("Weekly")).pay, QStringLiteral("per piece"));
    EXPECT_EQ(PayTypeLabelsOf(QStringLiteral("Piece"), QStringLiteral("Weekly")).payPerPeriod, QStringLiteral("Pieces"));
}

TEST_F(PaySettings, ThePayPerPeriodCaptionNamesThePeriodOrTheFigureWithoutOne)
{
    write("payTypes.ini", "[Piece]\nLabel=per piece\n");
    // Message 549 is the whole caption when there is no period, whereas 548 is a suffix put after
    // the period name.
    const QString none = MessageText(549);
    const struct
    {
        const char *basis, *period;
        QString expected;
    } cases[] = {
        {"Salary", "Monthly", QStringLiteral("Monthly") + MessageText(548)},
        {"Hourly", "Weekly", QStringLiteral("Weekly") + MessageText(548)},
        {"Salary", "", none},
        {"Daily", " ", none},
        {"", "", none}, // a new pay record before its basis is chosen
        {"Piece", "", none},
        {"Piece", "Weekly", QStringLiteral("Weekly") + MessageText(548)},
    };
    for (const auto &c : cases) {
        const QString caption = emppay::UnitLabels(QString::fromLatin1(c.basis), QString::fromLatin1(c.period)).payPerPeriod;
        EXPECT_EQ(caption, c.expected) << c.basis << "/" << c.period;
        // A period of one space counts as no period; pasting it before the suffix would give a
        // caption with a leading space.
        EXPECT_FALSE(caption.startsWith(QLatin1Char(' '))) << c.basis << "/" << c.period;
    }
}

TEST_F(PaySettings, CustomPeriodRules)
{
    write("payperiods.ini", "[Half]\nSalary=Multiply\nSalaryFig=1.5\nHourly=Subtract\nHourlyFig=100\n"
                            "Daily=divided\nDailyFig=3\nDailyrounded=1\nDailyround=2\n");
    EXPECT_FLOAT_EQ(PayPerPeriod(QStringLiteral("Salary"), QStringLiteral("Half"), 200, 0), 300.0f);
    // Subtract takes the pay from the figure, not the figure from the pay: 100 - 30 = 70.
    EXPECT_FLOAT_EQ(PayPerPeriod(QStringLiteral("Hourly"), QStringLiteral("Half"), 30, 0), 70.0f);
    // 10 / 3 is brought to two places because Dailyrounded switches rounding on and Dailyround
    // gives the number of decimals.
    EXPECT_FLOAT_EQ(PayPerPeriod(QStringLiteral("Daily"), QStringLiteral("Half"), 10, 0), 3.33f);
}

TEST_F(PaySettings, RoundingCutsThenRoundsTheLastPlaceHalfUp)
{
    // The results agree with adding half a unit of the last place and then cutting toward zero. So
    // -2.129 becomes -212.9 + 0.5 = -212.4, cut to -212, giving -2.12 rather than the nearer
    // -2.13. The double nearest 1.005 lies just below it, so it falls to 1.0.
    const struct { double value; int decimals; double expected; } cases[] = {
        {2.125, 2, 2.13}, {2.1249, 2, 2.12}, {1.005, 2, 1.0}, {-2.129, 2, -2.12}, {7.5, 0, 8},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RoundPayFigure(c.decimals, c.value), c.expected) << c.value;
}

TEST_F(PaySettings, AFormulaTypeRunsItsStepsOnThePay)
{
    write("payTypes.ini", "[Annual]\nMonthly=FORMULA\nMonthly1=Multiply\nMonthlyFig1=12\nMonthly2=DIVIDED\nMonthlyFig2=52\n"
                          "Weekly=formula\nWeekly1=Divided\nWeeklyFig1=0\nWeekly2=Add\nWeeklyFig2=1\n");
    PayTypeFigures f;
    ASSERT_TRUE(EvaluatePayType(QStringLiteral("Annual"), {{QStringLiteral("NPAY"), 520}}, f));
    // The steps run in number order on the pay: 520 * 12 / 52 = 120.
    EXPECT_DOUBLE_EQ(f.monthlyPay, 120);
    // The Weekly chain fills hourlyRate. Its first step is skipped and the second still runs, 520
    // + 1 = 521; the overtime rates follow as 1.5 and 2 times that.
    EXPECT_DOUBLE_EQ(f.hourlyRate, 521) << "a division by 0 is left out";
    EXPECT_DOUBLE_EQ(f.timeHalf, 781.5);
    EXPECT_DOUBLE_EQ(f.doubleTime, 1042);
}

TEST_F(PaySettings, ACalcTypeReadsColumnsAndTheOrderDecidesWhatTheSecondChainSees)
{
    // In a CALC chain the first field is the starting value and each later number supplies an
    // operand and its operation. Nothing is not a column of the record, and adding it leaves 100 *
    // 3 = 300 unchanged.
    write("payTypes.ini", "[Rate]\nMonthly=CALC\nMonthlyField1=NPay\nMonthlyField2=Factor\nMonthly2=Multiply\n"
                          "MonthlyField3=Nothing\nMonthlyFig3=0\nMonthly3=Add\n"
                          "Weekly=CALC\nWeeklyField1=MonthlyPay\nWeeklyField2=Hours\nWeekly2=DIVIDED\nWeeklyrounded2=1\nWeeklyround2=2\n"
                          "[RateWeeklyFirst]\norder=0\nMonthly=CALC\nMonthlyField1=HourlyRate\n"
                          "Weekly=CALC\nWeeklyField1=NPay\nWeeklyField2=Hours\nWeekly2=Divided\n"
                          "[Odd]\nMonthly=other\n");
    const QVariantMap record{{QStringLiteral("NPay"), 100}, {QStringLiteral("Factor"), 3}, {QStringLiteral("Hours"), 7},
                             {QStringLiteral("MonthlyPay"), 1}};
    PayTypeFigures f;
    ASSERT_TRUE(EvaluatePayType(QStringLiteral("Rate"), record, f));
    EXPECT_DOUBLE_EQ(f.monthlyPay, 300);
    // 300 / 7 rounds to 42.86. The record also holds a MonthlyPay of 1, which would give 0.14 if
    // it took precedence over the figure just computed.
    EXPECT_DOUBLE_EQ(f.hourlyRate, 42.86) << "reads the new monthly pay";
    ASSERT_TRUE(EvaluatePayType(QStringLiteral("RateWeeklyFirst"), record, f));
    // With order=0 the Weekly chain runs first, so Monthly can read the fresh HourlyRate of 100 /
    // 7.
    EXPECT_DOUBLE_EQ(f.monthlyPay, 100.0 / 7);
    ASSERT_TRUE(EvaluatePayType(QStringLiteral("Odd"), record, f));
    EXPECT_DOUBLE_EQ(f.monthlyPay, 0);
    // A non-zero marker shows whether the next calls touch the figures: a type without a section
    // returns false and leaves them, while an empty type name succeeds and clears them.
    f.monthlyPay = 5;
    EXPECT_FALSE(EvaluatePayType(QStringLiteral("Salary"), record, f));
    EXPECT_DOUBLE_EQ(f.monthlyPay, 5) << "no section: unchanged";
    ASSERT_TRUE(EvaluatePayType(QString(), record, f));
    EXPECT_DOUBLE_EQ(f.monthlyPay, 0);
    EXPECT_DOUBLE_EQ(f.doubleTime, 0);
}

class Currencies : public testsupport::DriverSiteTest
{
};

TEST_P(Currencies, MarkingADefaultLeavesExactlyOneAndKeepsTheRowCurrent)
{
    Database *db = &site->newDatabase({QStringLiteral("Vezoza-VU")});
    // The flag is text in mixed case, which is why the checks below compare upper(LDefault).
    for (const char *row : {"('EUR', 'True')", "('GBP', 'false')", "('USD', 'FALSE')"})
        db->execute(QStringLiteral("INSERT INTO TCurrncy (ACurrency, LDefault) VALUES ") + QLatin1String(row));
    QObject screen;
    screen.setObjectName(QStringLiteral("frmCmpCur"));
    Query q(db, &screen);
    q.setObjectName(QStringLiteral("qryCmpCur"));
    q.setSql(QStringLiteral("Select * from TCurrncy order by ACurrency"));
    // Edits stay in the query until ApplyAndLog writes them to the table.
    q.setCachedUpdates(true);
    q.setUpdateTable(QStringLiteral("TCurrncy"), {QStringLiteral("ACurrency")});
    TLogFile log;
    log.setLogFileName(testenv::newDir(QStringLiteral("audit")) + QStringLiteral("/currencies.kol"));
    AttachChangeLog(q, log);
    q.open();
    EXPECT_EQ(DefaultCurrencyOf(q), QStringLiteral("EUR"));
    q.locate(QStringLiteral("ACurrency"), QStringLiteral("GBP"));
    q.edit();
    // This edit is still unposted when the default is marked, and it must survive the pass over
    // the other rows.
    q.fieldByName(QStringLiteral("ADescription")).setAsString(QStringLiteral("Sterling"));
    MarkDefaultCurrency(q);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ACurrency")).asString(), QStringLiteral("GBP"));
    // Three lines are expected for three rows, so USD is logged too although its flag was already
    // false.
    log.ApplyAndLog(*db, {&q});
    // Every row the mark wrote leaves its line: the new default and the others cleared.
    EXPECT_EQ(ReadAuditFile(log.LogFileName()).size(), 3);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM TCurrncy WHERE upper(LDefault) = 'TRUE'")).toInt(), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ACurrency FROM TCurrncy WHERE upper(LDefault) = 'TRUE'")).toString(), QStringLiteral("GBP"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT ADescription FROM TCurrncy WHERE ACurrency = 'GBP'")).toString(), QStringLiteral("Sterling"));
    EXPECT_EQ(DefaultCurrencyOf(q), QStringLiteral("GBP"));
}

// Runs the currency test once for each database kind in the vector, with the kind in the test
// name.
INSTANTIATE_TEST_SUITE_P(Drivers, Currencies, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
