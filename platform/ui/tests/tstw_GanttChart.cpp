/*
 * Exercises the Gantt chart widget through its public interface: key lookup, line layout, edits by
 * call and by mouse, printing and painting. Each test builds its own `Chart`, so a bar moved or
 * cleared in one test can't affect another. Rows, bar types and bars are addressed by index in the
 * order they were added, so reordering the setup calls changes what the tests expect.
 */
#include "GanttChart.h"
#include "UnityId.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

struct Chart
{
    GanttChart chart;
    Chart()
    {
        chart.resize(700, 300);
        chart.setTimeScale(QDate(2026, 1, 1), QDate(2026, 3, 31), QDate(2026, 1, 10));
        chart.addRow(QStringLiteral("Ann Archer"), QStringLiteral("A1"));
        chart.addRow(QStringLiteral("Bob Baker"), QStringLiteral("B2"));
        chart.addBarType({QStringLiteral("Holiday"), QStringLiteral("Holiday"), Qt::green, Qt::black, GanttChart::EditLocked});
        chart.addBarType({QStringLiteral("Sick"), QStringLiteral("Sick"), Qt::red, Qt::white, GanttChart::EditMoveStretch});
        // The first field is the row index and the fourth the bar type index. Both bars sit on row
        // 1, leaving row 0 empty for the display mode test; bar 0 is of the locked type and bar 1
        // of the movable one.
        chart.addBar({1, QDate(2026, 1, 5), QDate(2026, 1, 8), 0, QStringLiteral("Rest"), QStringLiteral("B2"), QStringLiteral("7")});
        chart.addBar({1, QDate(2026, 1, 12), QDate(2026, 1, 14), 1, QString(), QStringLiteral("B2"), QStringLiteral("8")});
    }
};

TEST(GanttChart, LooksUpRowsAndTypesByKey)
{
    Chart c;
    EXPECT_EQ(c.chart.rowForKey(QStringLiteral("B2")), 1);
    // Keys match by case, and an unknown key gives -1.
    EXPECT_EQ(c.chart.rowForKey(QStringLiteral("b2")), -1);
    EXPECT_EQ(c.chart.barTypeForKey(QStringLiteral("Sick")), 1);
    EXPECT_LT(c.chart.barTypeForKey(QStringLiteral("Other")), 0);
    c.chart.clearBars();
    EXPECT_EQ(c.chart.barCount(), 0);
    EXPECT_EQ(c.chart.barTypeCount(), 2);
}

TEST(GanttChart, DisplayModesChooseTheLines)
{
    Chart c;
    struct Case
    {
        // A bar of -1 marks a line that stands for a whole row rather than one bar.
        int mode;
        QList<std::pair<int, int>> lines; // row, bar
    } cases[] = {
        {GanttChart::AllRows, {{0, -1}, {1, -1}}},
        {GanttChart::RowsWithBars, {{1, -1}}},
        {GanttChart::BarPerLine, {{1, 0}, {1, 1}}},
    };
    // One chart goes through all the modes, so each switch must rebuild the lines without
    // leftovers from the mode before.
    for (const Case &k : cases) {
        c.chart.setDisplayMode(k.mode);
        QList<std::pair<int, int>> got;
        for (const GanttChart::Line &l : c.chart.lines())
            got.append({l.row, l.bar});
        EXPECT_EQ(got, k.lines) << k.mode;
    }
}

// Only a bar type in move-and-stretch mode lets the user change a bar; the change is reported.
TEST(GanttChart, UserChangesOnlyUnlockedBarsAndReportsThem)
{
    Chart c;
    QSignalSpy spy(&c.chart, &GanttChart::barChanged);
    EXPECT_FALSE(c.chart.userMoveBar(0, 2));
    EXPECT_EQ(c.chart.bar(0).start, QDate(2026, 1, 5));
    // A move shifts both ends and keeps the length: 12 to 14 January plus 3 days gives 15 to 17.
    EXPECT_TRUE(c.chart.userMoveBar(1, 3));
    EXPECT_EQ(c.chart.bar(1).start, QDate(2026, 1, 15));
    EXPECT_EQ(c.chart.bar(1).end, QDate(2026, 1, 17));
    EXPECT_FALSE(c.chart.userStretchBar(1, QDate(2026, 1, 15))); // no day left
    EXPECT_TRUE(c.chart.userStretchBar(1, QDate(2026, 1, 20)));
    // The two refused calls emit nothing, so only the move and the later stretch are counted.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 1);
}

// A drag with the mouse over an unlocked bar moves it by whole days.
TEST(GanttChart, MouseDragMovesABar)
{
    Chart c;
    c.chart.show();
    QSignalSpy spy(&c.chart, &GanttChart::barChanged);
    // The scale starts on 1 January, so the 12th begins 11 day widths after the captions.
    const int x = GanttChart::CaptionWidth + 11 * GanttChart::DayWidth + 10; // inside 12 January
    const int y = GanttChart::AxisHeight + GanttChart::LineHeight + GanttChart::LineHeight / 2;
    ASSERT_EQ(c.chart.barAt(QPoint(x, y)), 1);
    QWidget *vp = c.chart.viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(x, y));
    // A move event has no changed button, but must report the left one as held to count as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(x + 2 * GanttChart::DayWidth, y), vp->mapToGlobal(QPointF(x + 2 * GanttChart::DayWidth, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(x + 2 * GanttChart::DayWidth, y));
    // The whole drag gives one signal; two day widths turn 12 to 14 January into 14 to 16.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(c.chart.bar(1).start, QDate(2026, 1, 14));
    EXPECT_EQ(c.chart.bar(1).end, QDate(2026, 1, 16));
    // Outside any bar nothing happens.
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(GanttChart::CaptionWidth + 2, y));
    EXPECT_EQ(spy.count(), 1);
}

TEST(GanttChart, PrintsToPdf)
{
    Chart c;
    // Declared before the printer and the file, so the folder is removed only after both are
    // destroyed.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("chart.pdf")));
    c.chart.print(printer);
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");
}

TEST(GanttChart, ColoursAndRedrawSwitch)
{
    Chart c;
    c.chart.setRedraw(false);
    c.chart.setAxisBackColor(0, Qt::blue);
    c.chart.setAxisBackColor(1, Qt::yellow);
    c.chart.setMonthNumColor(Qt::red);
    EXPECT_EQ(c.chart.axisBackColor(0), QColor(Qt::blue));
    EXPECT_EQ(c.chart.axisBackColor(1), QColor(Qt::yellow));
    EXPECT_EQ(c.chart.monthNumColor(), QColor(Qt::red));
    // Redrawing is switched back on before the grab, so the picture is taken with the new colours.
    c.chart.setRedraw(true);
    const QImage image = c.chart.grab().toImage();
    // The axis's top-right corner is in the month line's colour.
    EXPECT_EQ(image.pixelColor(GanttChart::CaptionWidth + 300, 3), QColor(Qt::blue));
}

}} // namespace
