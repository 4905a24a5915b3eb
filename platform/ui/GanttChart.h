#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

class QPainter;
class QPrinter;

// A time chart of keyed rows and bars. Each bar lies on one row from a start to an end date
// (the end is the first day after the bar, as the planners hand it), is drawn in the colours
// of its bar type and carries two key texts. Bar types with edit mode EditMoveStretch let
// the user drag a bar (move) or its right edge (stretch); the chart then reports the bar
// through barChanged. The chart draws a two-line time axis (months, day numbers), the rows
// with their captions and a legend of the bar types, and prints the same through QPrinter.
class GanttChart : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Bar type edit modes: locked (nothing moves) and move-and-stretch.
    static constexpr int EditLocked = 4;
    static constexpr int EditMoveStretch = 14;
    // Display modes: every row; only the rows that have bars; one line per bar.
    static constexpr int AllRows = 0;
    static constexpr int RowsWithBars = 1;
    static constexpr int BarPerLine = 3;

    struct Row
    {
        QString caption;
        QString key;
    };
    struct BarType
    {
        QString caption;
        QString key;
        QColor fill;
        QColor text;
        int editMode = EditLocked;
    };
    struct Bar
    {
        int row = -1;
        QDate start;
        QDate end; // first day after the bar
        int type = -1;
        QString caption;
        QString key1;
        QString key2;
    };

    explicit GanttChart(QWidget *parent = nullptr);

    // --- Rows -------------------------------------------------------------------------------
    void clearRows();
    int addRow(const QString &caption, const QString &key);
    int rowCount() const { return int(m_rows.size()); }
    const Row &row(int i) const { return m_rows.at(i); }
    // The row whose key text is given; -1 when none.
    int rowForKey(const QString &key) const;

    // --- Bar types --------------------------------------------------------------------------
    void clearBarTypes();
    int addBarType(const BarType &type);
    int barTypeCount() const { return int(m_types.size()); }
    const BarType &barType(int i) const { return m_types.at(i); }
    void setBarTypeFill(int i, const QColor &colour);
    void setBarTypeText(int i, const QColor &colour);
    void setBarTypeEditMode(int i, int mode);
    // The bar type whose key text is given; -1 when none.
    int barTypeForKey(const QString &key) const;

    // --- Bars -------------------------------------------------------------------------------
    void clearBars();
    int addBar(const Bar &bar);
    int barCount() const { return int(m_bars.size()); }
    const Bar &bar(int i) const { return m_bars.at(i); }
    void setBarDates(int i, const QDate &start, const QDate &end);
    // What the user does with the mouse: moves bar i by days (its length kept) or moves its
    // end to a new date; the change is refused (false) when the bar's type is not
    // EditMoveStretch, and reported through barChanged when made.
    bool userMoveBar(int i, int days);
    bool userStretchBar(int i, const QDate &end);

    // --- Display -----------------------------------------------------------------------------
    void setDisplayMode(int mode);
    int displayMode() const { return m_displayMode; }
    // Time scale: the first and last shown days and the current day.
    void setTimeScale(const QDate &first, const QDate &last, const QDate &current);
    QDate firstShown() const { return m_first; }
    QDate lastShown() const { return m_last; }
    QDate currentDay() const { return m_current; }

    QColor chartBackColor() const { return m_chartBack; }
    void setChartBackColor(const QColor &c);
    // Axis line 0 (months) and 1 (day numbers).
    QColor axisBackColor(int line) const { return m_axisBack[line & 1]; }
    void setAxisBackColor(int line, const QColor &c);
    QColor axisTextColor(int line) const { return m_axisText[line & 1]; }
    void setAxisTextColor(int line, const QColor &c);
    QColor axisText2Color(int line) const { return m_axisText2[line & 1]; }
    void setAxisText2Color(int line, const QColor &c);
    QColor legendBackColor() const { return m_legendBack; }
    void setLegendBackColor(const QColor &c);
    // Day numbers of working days and of weekend days.
    QColor monthNumColor() const { return m_monthNum; }
    void setMonthNumColor(const QColor &c);
    QColor monthNonNumColor() const { return m_monthNonNum; }
    void setMonthNonNumColor(const QColor &c);

    // While false the chart is not repainted (loading); true repaints it.
    void setRedraw(bool on);
    bool redraw() const { return m_redraw; }

    // Prints the whole chart (every line, every day) scaled to the printer's page.
    void print(QPrinter &printer);

    // The lines shown in the current display mode: each a row and, in BarPerLine mode, a bar.
    struct Line
    {
        int row;
        int bar; // -1 unless one line per bar
    };
    QList<Line> lines() const;
    // The bar under a viewport point; -1 when none.
    int barAt(const QPoint &viewportPoint) const;

    static constexpr int DayWidth = 18;
    static constexpr int LineHeight = 20;
    static constexpr int CaptionWidth = 160;
    static constexpr int AxisHeight = 36;
    static constexpr int LegendHeight = 24;

signals:
    void barChanged(int bar);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void changed();
    void updateScrollBars();
    int dayCount() const;
    QRect barRect(int bar, int line) const; // in chart coordinates (no scrolling)
    void paintChart(QPainter &p, const QRect &chartArea, int xOffset, int yOffset, int width, int height) const;
    bool editable(int bar) const;

    QList<Row> m_rows;
    QList<BarType> m_types;
    QList<Bar> m_bars;
    int m_displayMode = AllRows;
    QDate m_first;
    QDate m_last;
    QDate m_current;
    QColor m_chartBack = Qt::white;
    QColor m_axisBack[2] = {QColor(Qt::lightGray), QColor(Qt::lightGray)};
    QColor m_axisText[2] = {QColor(Qt::black), QColor(Qt::black)};
    QColor m_axisText2[2] = {QColor(Qt::black), QColor(Qt::black)};
    QColor m_legendBack = Qt::white;
    QColor m_monthNum = Qt::black;
    QColor m_monthNonNum = Qt::gray;
    bool m_redraw = true;

    // A drag in progress: the bar, whether its end is stretched, where it began.
    int m_dragBar = -1;
    bool m_stretching = false;
    int m_dragStartX = 0;
    int m_dragDays = 0;
};
