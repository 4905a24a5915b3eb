/*
 * Checks how minutes late become points, how the steps survive a trip through an ini file, and how
 * the expiry date and the dialog's texts are judged. The settings object is filled by hand or by
 * loading, then handed to plain functions.
 */
#include "UnityId.h"
#include "uLatenessPoints.h"

#include "IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace attendance;

namespace { namespace KESTRUM_UNITY_ID {

TEST(LatenessPoints, StepsGivePointsAndTheDefaultBeyond)
{
    PointSettings s;
    s.steps = {{5, 1}, {15, 2}};
    s.defaultPoints = 5;
    // A step's minutes are its inclusive upper limit: 5 still gives 1 point, 6 falls to the next
    // step, and 16 is beyond the last one and gets the default.
    const struct { double minutes, points; } cases[] = {{3, 1}, {5, 1}, {6, 2}, {15, 2}, {16, 5}};
    for (const auto &c : cases)
        EXPECT_EQ(PointsForMinutes(s, c.minutes), c.points) << c.minutes;
    s.steps.clear();
    EXPECT_EQ(PointsForMinutes(s, 1), 5);
}

TEST(LatenessPoints, StepsLoadInMinuteOrderUpToTheFirstGap)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Points.ini"));
    IniFile ini(file);
    // Period3 is absent, so reading stops there and Period4 is not taken.
    for (const auto &[key, value] : {std::pair{"Period1", "100"}, {"Total1", "4"}, {"Period2", "20"}, {"Total2", "2"}, {"Period4", "9"},
                                     {"Total4", "1"}, {"default", "7"}})
        ini.writeString(QStringLiteral("Point"), QString::fromLatin1(key), QString::fromLatin1(value));
    PointSettings s = LoadPointSettings(file);
    ASSERT_EQ(s.steps.size(), 2);
    EXPECT_EQ(s.steps.at(0).minutes, 20); // numbers, not texts: 20 before 100
    EXPECT_EQ(s.steps.at(1).points, 4);
    EXPECT_EQ(s.defaultPoints, 7);
    EXPECT_EQ(s.total, 1);
    // The new step is appended out of order, so the reload also proves the sorting. Saving three
    // steps fills Period1 to Period3; a leftover Period4 would then follow without a gap and be
    // read as a fourth step.
    s.steps << PointStep{3, 9};
    s.units = QStringLiteral("Weeks");
    SavePointSettings(file, s);
    const PointSettings again = LoadPointSettings(file);
    ASSERT_EQ(again.steps.size(), 3);
    EXPECT_EQ(again.steps.first().minutes, 3);
    EXPECT_EQ(again.units, QStringLiteral("Weeks"));
    EXPECT_FALSE(IniFile(file).valueExists(QStringLiteral("Point"), QStringLiteral("Period4")));
}

TEST(LatenessPoints, ManualFlagAndExpiry)
{
    EXPECT_TRUE(DerivesPoints(QStringLiteral("False")));
    EXPECT_FALSE(DerivesPoints(QStringLiteral("TRUE")));
    // An empty flag counts as manual for the points but as derived for the expiry.
    EXPECT_FALSE(DerivesPoints(QString()));
    EXPECT_TRUE(DerivesExpiry(QString()));
    EXPECT_FALSE(DerivesExpiry(QStringLiteral("True")));
    PointSettings s;
    // The period includes its first day, so the default of one year ends on the day before the
    // anniversary, and two weeks from 3 March end on 16 March.
    EXPECT_EQ(ExpiryOfLateness(s, QDate(2025, 3, 10)), QDate(2026, 3, 9));
    s.total = 2;
    s.units = QStringLiteral("Weeks");
    EXPECT_EQ(ExpiryOfLateness(s, QDate(2025, 3, 3)), QDate(2025, 3, 16));
}

TEST(LatenessPoints, StepDialogChecks)
{
    EXPECT_EQ(CheckPointStep(QStringLiteral("0"), QStringLiteral("1")), QStringLiteral("Mins must be above 0"));
    EXPECT_EQ(CheckPointStep(QStringLiteral("x"), QStringLiteral("1")), QStringLiteral("Mins must be above 0"));
    EXPECT_EQ(CheckPointStep(QStringLiteral("5"), QStringLiteral("a")), QStringLiteral("Points must be valid number."));
    // The last argument lets 0 minutes pass; an empty result means the input is accepted.
    EXPECT_EQ(CheckPointStep(QStringLiteral("0"), QStringLiteral("2.5"), true), QString());
    EXPECT_EQ(CheckPointStep(QStringLiteral("5"), QStringLiteral("2.5")), QString());
}

} } // namespace KESTRUM_UNITY_ID
