/*
 * Lays out rows, bars and a day axis as a scrollable picture on screen or across printed pages,
 * and turns mouse drags into new bar dates. Bars point to rows and bar types by list index, and
 * lines() decides which line each bar lands on; scroll ranges, painting, printing and hit testing
 * all rely on that one layout and must stay in step with it. Changes to the data that affect the
 * picture pass through changed(), which refreshes scroll bars and viewport together. A drag is
 * kept apart from the data: press and move only record it, and release commits it through
 * userMoveBar() or userStretchBar(), which emit barChanged.
 */
#include "GanttChart.h"

#include "Clock.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

GanttChart::GanttChart(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // Without tracking, Qt delivers move events only while a button is held, and mouseMoveEvent()
    // could not change the cursor when hovering over a bar.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    const QDate today = wallclock::today();
    m_first = QDate(today.year(), today.month(), 1);
    // The last day is shown too, so the initial scale runs through the first day of the next
    // month: in March it covers 1 March to 1 April, 32 days.
    m_last = m_first.addMonths(1);
    m_current = today;
    setMinimumSize(320, 200);
}

// --- Rows ----------------------------------------------------------------------------------

void GanttChart::clearRows()
{
    // Bars are kept, with their row numbers. Those whose number has no row are left out by
    // lines(), and they show up again on whatever row later gets that number.
    m_rows.clear();
    changed();
}

int GanttChart::addRow(const QString &caption, const QString &key)
{
    // The returned index is the value to put in Bar::row.
    m_rows.append({caption, key});
    changed();
    return int(m_rows.size()) - 1;
}

int GanttChart::rowForKey(const QString &key) const
{
    // A linear, case-sensitive search; with duplicate keys the row added first wins.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            return i;
    return -1;
}

// --- Bar types ------------------------------------------------------------------------------

void GanttChart::clearBarTypes()
{
    // Bars keep their type numbers; while a number has no type behind it, the bar is drawn dark
    // grey with white text and cannot be dragged.
    m_types.clear();
    changed();
}

int GanttChart::addBarType(const BarType &type)
{
    m_types.append(type);
    changed();
    return int(m_types.size()) - 1;
}

void GanttChart::setBarTypeFill(int i, const QColor &colour)
{
    // The index is not checked here or in the other two bar type setters, so i must come from
    // addBarType() or a successful barTypeForKey().
    m_types[i].fill = colour;
    changed();
}

void GanttChart::setBarTypeText(int i, const QColor &colour)
{
    m_types[i].text = colour;
    changed();
}

void GanttChart::setBarTypeEditMode(int i, int mode)
{
    // No changed() call, since the edit mode affects only what the mouse may do and nothing that
    // is painted.
    m_types[i].editMode = mode;
}

int GanttChart::barTypeForKey(const QString &key) const
{
    for (int i = 0; i < m_types.size(); ++i)
        if (m_types[i].key == key)
            return i;
    return -1;
}

// --- Bars -----------------------------------------------------------------------------------

void GanttChart::clearBars()
{
    m_bars.clear();
    // Ends a drag in progress; otherwise the next release would index m_bars with a number that no
    // longer exists.
    m_dragBar = -1;
    changed();
}

int GanttChart::addBar(const Bar &bar)
{
    m_bars.append(bar);
    changed();
    return int(m_bars.size()) - 1;
}

void GanttChart::setBarDates(int i, const QDate &start, const QDate &end)
{
    // Stores the dates unchecked and emits no barChanged, so program code can place bars without
    // being told of its own change.
    m_bars[i].start = start;
    m_bars[i].end = end;
    changed();
}

bool GanttChart::editable(int bar) const
{
    // Accepts -1, so the mouse handlers can pass the result of barAt() straight in.
    if (bar < 0 || bar >= m_bars.size())
        return false;
    const int type = m_bars[bar].type;
    return type >= 0 && type < m_types.size() && m_types[type].editMode == EditMoveStretch;
}

bool GanttChart::userMoveBar(int i, int days)
{
    // A shift of 0 days is refused, so a plain click on a bar reports nothing.
    if (!editable(i) || days == 0)
        return false;
    // Both ends shift by the same number of days, which keeps the length. The dates are stored
    // before the signal goes out, so a receiver that reads bar(i) gets the new ones.
    setBarDates(i, m_bars[i].start.addDays(days), m_bars[i].end.addDays(days));
    emit barChanged(i);
    return true;
}

bool GanttChart::userStretchBar(int i, const QDate &end)
{
    // A bar keeps at least one day.
    if (!editable(i) || !end.isValid() || end <= m_bars[i].start || end == m_bars[i].end)
        return false;
    setBarDates(i, m_bars[i].start, end);
    emit barChanged(i);
    return true;
}

// --- Display --------------------------------------------------------------------------------

void GanttChart::setDisplayMode(int mode)
{
    m_displayMode = mode;
    changed();
}

void GanttChart::setTimeScale(const QDate &first, const QDate &last, const QDate &current)
{
    m_first = first;
    // A last day before the first is raised to the first, so dayCount() is at least 1 for valid
    // dates. Invalid dates pass through and give a chart of no days.
    m_last = last.isValid() && first.isValid() && last < first ? first : last;
    m_current = current;
    changed();
}

void GanttChart::setChartBackColor(const QColor &c)
{
    m_chartBack = c;
    changed();
}

void GanttChart::setAxisBackColor(int line, const QColor &c)
{
    // The mask keeps the index inside the two-element array: 0 and 1 stay as they are, 2 becomes 0
    // and 3 becomes 1.
    m_axisBack[line & 1] = c;
    changed();
}

void GanttChart::setAxisTextColor(int line, const QColor &c)
{
    m_axisText[line & 1] = c;
    changed();
}

void GanttChart::setAxisText2Color(int line, const QColor &c)
{
    m_axisText2[line & 1] = c;
    changed();
}

void GanttChart::setLegendBackColor(const QColor &c)
{
    m_legendBack = c;
    changed();
}

void GanttChart::setMonthNumColor(const QColor &c)
{
    m_monthNum = c;
    changed();
}

void GanttChart::setMonthNonNumColor(const QColor &c)
{
    m_monthNonNum = c;
    changed();
}

void GanttChart::setRedraw(bool on)
{
    // Switching on goes through changed() and so catches up on everything skipped in between;
    // switching off returns there at once.
    m_redraw = on;
    changed();
}

void GanttChart::changed()
{
    if (!m_redraw)
        return;
    // The scroll ranges depend on the number of lines and days, so they are brought up to date
    // before the repaint reads the scroll positions.
    updateScrollBars();
    viewport()->update();
}

int GanttChart::dayCount() const
{
    if (!m_first.isValid() || !m_last.isValid())
        return 0;
    // Both ends count: 1 March to 31 March is 30 days apart and gives 31.
    return int(m_first.daysTo(m_last)) + 1;
}

QList<GanttChart::Line> GanttChart::lines() const
{
    QList<Line> out;
    // One line per bar, grouped by row and, within a row, in the order the bars were added. Rows
    // without bars get no line.
    if (m_displayMode == BarPerLine) {
        for (int r = 0; r < m_rows.size(); ++r)
            for (int b = 0; b < m_bars.size(); ++b)
                if (m_bars[b].row == r)
                    out.append({r, b});
        return out;
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        // AllRows settles the answer before the bar search starts; in any other mode the row needs
        // at least one bar.
        bool has = m_displayMode == AllRows;
        for (int b = 0; !has && b < m_bars.size(); ++b)
            has = m_bars[b].row == r;
        if (has)
            out.append({r, -1});
    }
    return out;
}

QRect GanttChart::barRect(int bar, int line) const
{
    const Bar &b = m_bars[bar];
    const int x0 = int(m_first.daysTo(b.start)) * DayWidth;
    const int x1 = int(m_first.daysTo(b.end)) * DayWidth;
    // With the chart starting on 1 March, a bar from 3 March to an end of 5 March runs from x 36
    // to 72, two days of 18 pixels. The minimum of 2 pixels keeps a bar visible when its end is
    // not after its start. The 3 pixel inset above and below separates bars on neighbouring lines.
    return QRect(x0, line * LineHeight + 3, std::max(x1 - x0, 2), LineHeight - 6);
}

void GanttChart::updateScrollBars()
{
    const QSize area = viewport()->size();
    // Scroll values are pixels of the chart, not days or lines, so they can be used directly as
    // offsets in painting and hit testing. The fixed caption, axis and legend areas are taken off
    // the viewport because they do not scroll.
    const int chartWidth = dayCount() * DayWidth;
    const int chartHeight = int(lines().size()) * LineHeight;
    const int visibleWidth = std::max(0, area.width() - CaptionWidth);
    const int visibleHeight = std::max(0, area.height() - AxisHeight - LegendHeight);
    horizontalScrollBar()->setRange(0, std::max(0, chartWidth - visibleWidth));
    horizontalScrollBar()->setPageStep(std::max(1, visibleWidth));
    horizontalScrollBar()->setSingleStep(DayWidth);
    verticalScrollBar()->setRange(0, std::max(0, chartHeight - visibleHeight));
    verticalScrollBar()->setPageStep(std::max(1, visibleHeight));
    verticalScrollBar()->setSingleStep(LineHeight);
}

void GanttChart::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Draws the axis, the captions, the lines and the legend into `area`, the chart scrolled by
// the offsets.
void GanttChart::paintChart(QPainter &p, const QRect &area, int xOffset, int yOffset, int width, int height) const
{
    const QList<Line> shown = lines();
    const int days = dayCount();
    // Only this rectangle scrolls in both directions; captions follow yOffset alone and the axis
    // follows xOffset alone.
    const QRect body(area.left() + CaptionWidth, area.top() + AxisHeight, width - CaptionWidth, height - AxisHeight - LegendHeight);
    p.fillRect(area.left(), area.top(), width, height, m_chartBack);

    // Lines and bars.
    p.save();
    // Bars and grid lines may begin or end outside the body, and the clip keeps them off the
    // captions, axis and legend.
    p.setClipRect(body);
    for (int d = 0; d < days; ++d) {
        const QDate day = m_first.addDays(d);
        const int x = body.left() + d * DayWidth - xOffset;
        if (x + DayWidth < body.left() || x > body.right())
            continue;
        if (day.dayOfWeek() >= 6)
            p.fillRect(x, body.top(), DayWidth, body.height(), m_chartBack.darker(108));
        // Painted after the weekend shade, so the current day stands out even on a Saturday or
        // Sunday.
        if (day == m_current)
            p.fillRect(x, body.top(), DayWidth, body.height(), QColor(255, 255, 200));
    }
    p.setPen(m_chartBack.darker(125));
    // One rule more than there are lines, to close the last line at its bottom.
    for (int l = 0; l <= shown.size(); ++l) {
        const int y = body.top() + l * LineHeight - yOffset;
        p.drawLine(body.left(), y, body.right(), y);
    }
    QFont barFont = p.font();
    barFont.setPointSizeF(barFont.pointSizeF() * 0.85);
    p.setFont(barFont);
    for (int l = 0; l < shown.size(); ++l) {
        const int y = body.top() + l * LineHeight - yOffset;
        if (y + LineHeight < body.top() || y > body.bottom())
            continue;
        for (int b = 0; b < m_bars.size(); ++b) {
            // A line that names a bar shows just that bar; otherwise all bars of the row share the
            // line, later ones painted over earlier ones.
            if (shown[l].bar >= 0 ? b != shown[l].bar : m_bars[b].row != shown[l].row)
                continue;
            QRect r = barRect(b, l).translated(body.left() - xOffset, body.top() - yOffset);
            if (r.right() < body.left() || r.left() > body.right())
                continue;
            const int type = m_bars[b].type;
            const bool known = type >= 0 && type < m_types.size();
            const QColor fill = known ? m_types[type].fill : QColor(Qt::darkGray);
            p.fillRect(r, fill);
            p.setPen(fill.darker(150));
            // A one-pixel outline reaches one pixel past the rectangle's width and height, so it
            // is shrunk to stay on the filled area.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            // The bar stays at its stored dates during a drag, and the dashed outline shows where
            // a release would put it.
            if (b == m_dragBar && m_dragDays != 0) {
                QRect moved = m_stretching ? r.adjusted(0, 0, m_dragDays * DayWidth, 0) : r.translated(m_dragDays * DayWidth, 0);
                p.setPen(QPen(Qt::black, 1, Qt::DashLine));
                p.drawRect(moved.adjusted(0, 0, -1, -1));
            }
            p.setPen(known ? m_types[type].text : QColor(Qt::white));
            p.drawText(r.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, m_bars[b].caption);
        }
    }
    p.restore();

    // Captions.
    p.save();
    const QRect captions(area.left(), body.top(), CaptionWidth, body.height());
    p.setClipRect(captions);
    p.fillRect(captions, m_axisBack[1]);
    p.setPen(m_axisText2[0]);
    for (int l = 0; l < shown.size(); ++l) {
        const int y = body.top() + l * LineHeight - yOffset;
        if (y + LineHeight < body.top() || y > body.bottom())
            continue;
        QString text = m_rows[shown[l].row].caption;
        // In BarPerLine mode the caption names the bar's type instead of its row; a bar without a
        // known type falls back to the row caption.
        if (shown[l].bar >= 0) {
            const int type = m_bars[shown[l].bar].type;
            if (type >= 0 && type < m_types.size())
                text = m_types[type].caption;
        }
        p.drawText(QRect(area.left() + 4, y, CaptionWidth - 8, LineHeight), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    p.setPen(m_axisBack[1].darker(130));
    p.drawLine(captions.right(), captions.top(), captions.right(), captions.bottom());
    p.restore();

    // Time axis: months above, day numbers below.
    p.save();
    const QRect axis(body.left(), area.top(), body.width(), AxisHeight);
    p.setClipRect(axis);
    const int half = AxisHeight / 2;
    p.fillRect(axis.left(), axis.top(), axis.width(), half, m_axisBack[0]);
    p.fillRect(axis.left(), axis.top() + half, axis.width(), AxisHeight - half, m_axisBack[1]);
    const QLocale locale;
    for (int d = 0; d < days;) {
        const QDate day = m_first.addDays(d);
        // Days left in this month, cut off at the end of the chart. A chart of 20 days from 20
        // March gives spans of 12 and 8, and adding the span to d lands on the first of the next
        // month.
        const int span = std::min(int(day.daysTo(QDate(day.year(), day.month(), day.daysInMonth()))) + 1, days - d);
        const QRect month(axis.left() + d * DayWidth - xOffset, axis.top(), span * DayWidth, half);
        p.setPen(m_axisText[0]);
        p.drawText(month.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   locale.monthName(day.month()) + QLatin1Char(' ') + QString::number(day.year()));
        p.setPen(m_axisBack[0].darker(140));
        p.drawLine(month.left(), month.top(), month.left(), axis.bottom());
        d += span;
    }
    for (int d = 0; d < days; ++d) {
        const QDate day = m_first.addDays(d);
        const int x = axis.left() + d * DayWidth - xOffset;
        if (x + DayWidth < axis.left() || x > axis.right())
            continue;
        p.setPen(day.dayOfWeek() >= 6 ? m_monthNonNum : m_monthNum);
        p.drawText(QRect(x, axis.top() + half, DayWidth, AxisHeight - half), Qt::AlignCenter, QString::number(day.day()));
    }
    p.restore();
    // The corner above the captions belongs to neither clipped area, so it is filled separately.
    p.fillRect(area.left(), area.top(), CaptionWidth, AxisHeight, m_axisBack[0]);

    // Legend of the bar types.
    const QRect legend(area.left(), area.top() + height - LegendHeight, width, LegendHeight);
    p.fillRect(legend, m_legendBack);
    p.setPen(m_legendBack.darker(130));
    p.drawLine(legend.topLeft(), legend.topRight());
    int x = legend.left() + 6;
    const QFontMetrics metrics(p.font());
    for (const BarType &t : m_types) {
        if (x > legend.right())
            break;
        p.fillRect(x, legend.top() + 6, 14, LegendHeight - 12, t.fill);
        p.setPen(Qt::black);
        p.drawRect(x, legend.top() + 6, 14, LegendHeight - 12);
        p.drawText(QRect(x + 18, legend.top(), metrics.horizontalAdvance(t.caption) + 4, LegendHeight), Qt::AlignVCenter,
                   t.caption);
        x += 18 + metrics.horizontalAdvance(t.caption) + 14;
    }
}

void GanttChart::paintEvent(QPaintEvent *)
{
    if (!m_redraw)
        return;
    QPainter p(viewport());
    const QSize size = viewport()->size();
    paintChart(p, QRect(QPoint(0, 0), size), horizontalScrollBar()->value(), verticalScrollBar()->value(), size.width(),
               size.height());
}

void GanttChart::print(QPrinter &printer)
{
    QPainter p(&printer);
    const QRect page = p.viewport();
    const int days = dayCount();
    const int lineCount = int(lines().size());
    // A chart pixel is printed at the size a screen pixel has (96 to the inch), so that names
    // and dates stay readable: a chart larger than a page goes over as many pages as it takes,
    // across by days and down by lines, each page with the captions, the date axis and the legend.
    const double scale = printer.resolution() / 96.0;
    // The page size is converted to chart pixels: 2400 dots at 300 dpi have a scale of 3.125 and
    // give 768 pixels, which leaves room for 33 whole days beside the captions.
    const int pageWidth = int(page.width() / scale);
    const int pageHeight = int(page.height() / scale);
    const int daysPerPage = qMax(1, (pageWidth - CaptionWidth) / DayWidth);
    const int linesPerPage = qMax(1, (pageHeight - AxisHeight - LegendHeight) / LineHeight);
    bool first = true;
    // The lower bound of 1 here and in the day loop makes an empty chart still print one page with
    // its axis area and legend.
    for (int line = 0; line < qMax(1, lineCount); line += linesPerPage) {
        for (int day = 0; day < qMax(1, days); day += daysPerPage) {
            if (!first)
                printer.newPage();
            first = false;
            const int width = CaptionWidth + qMin(daysPerPage, qMax(0, days - day)) * DayWidth;
            const int height = AxisHeight + qMin(linesPerPage, qMax(0, lineCount - line)) * LineHeight + LegendHeight;
            // Saved and restored for each page, as the scaling would otherwise multiply from page
            // to page.
            p.save();
            p.scale(scale, scale);
            paintChart(p, QRect(0, 0, width, height), day * DayWidth, line * LineHeight, width, height);
            p.restore();
        }
    }
}

// --- Mouse ------------------------------------------------------------------------------------

int GanttChart::barAt(const QPoint &pos) const
{
    const QPoint chart(pos.x() - CaptionWidth + horizontalScrollBar()->value(), pos.y() - AxisHeight + verticalScrollBar()->value());
    if (pos.x() < CaptionWidth || pos.y() < AxisHeight || pos.y() > viewport()->height() - LegendHeight)
        return -1;
    const QList<Line> shown = lines();
    const int l = chart.y() / LineHeight;
    if (l < 0 || l >= shown.size())
        return -1;
    // Searched backwards because later bars are painted on top, so the bar the user sees is the
    // one found.
    for (int b = int(m_bars.size()) - 1; b >= 0; --b) {
        if (shown[l].bar >= 0 ? b != shown[l].bar : m_bars[b].row != shown[l].row)
            continue;
        // Widening by the inset of barRect() lets the full line height count as a hit.
        if (barRect(b, l).adjusted(0, -3, 0, 3).contains(chart))
            return b;
    }
    return -1;
}

void GanttChart::mousePressEvent(QMouseEvent *event)
{
    const int b = barAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !editable(b))
        return QAbstractScrollArea::mousePressEvent(event);
    m_dragBar = b;
    m_dragStartX = event->position().toPoint().x();
    m_dragDays = 0;
    const int l = [&] {
        const QList<Line> shown = lines();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].bar == b || (shown[i].bar < 0 && shown[i].row == m_bars[b].row))
                return i;
        return 0;
    }();
    const int right = barRect(b, l).right() + CaptionWidth - horizontalScrollBar()->value();
    // The press has already hit the bar, so its last five pixels stretch and the rest moves it. A
    // bar no wider than that can only be stretched.
    m_stretching = std::abs(m_dragStartX - right) <= 4;
}

void GanttChart::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragBar < 0) {
        const int b = barAt(event->position().toPoint());
        viewport()->setCursor(editable(b) ? Qt::SizeAllCursor : Qt::ArrowCursor);
        return QAbstractScrollArea::mouseMoveEvent(event);
    }
    const int dx = event->position().toPoint().x() - m_dragStartX;
    // Rounds to the nearest whole day: 8 pixels give 0 days and 10 pixels give 1, with the same
    // steps to the left as negative days.
    m_dragDays = int(std::lround(double(dx) / DayWidth));
    viewport()->update();
}

void GanttChart::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragBar < 0)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    const int bar = m_dragBar;
    const int days = m_dragDays;
    const bool stretching = m_stretching;
    // The drag is cleared before the change is made, because barChanged runs receivers that may
    // repaint or refill the chart; a drag still set would draw its outline offset from the new
    // position.
    m_dragBar = -1;
    m_dragDays = 0;
    if (stretching)
        userStretchBar(bar, m_bars[bar].end.addDays(days));
    else
        userMoveBar(bar, days);
    viewport()->update();
}
