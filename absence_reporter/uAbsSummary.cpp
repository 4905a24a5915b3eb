/*
 * Turns the tables of an absence run into summary tables, one row per employee or per pair of
 * report-field values, and carries these on to displays, CSV rows, HTML and a manager workbook.
 * Definitions read from an ini file become columns from left to right: a column is looked up,
 * summed from the source rows of its key, or calculated from columns already standing in the same
 * row. An employee summary gathers its source tables once and shares them among its definitions
 * for the length of one build. The display is a text copy that hiding and conversion edit in
 * place, and its list of definition numbers links a shown column back to its definition, for
 * drill-down as well. Separate parts count absence days in a rolling window and keep monthly
 * figures per pair in ini files, which later group manager reports read back.
 */
#include "uAbsSummary.h"

#include "Database.h"
#include "IniFile.h"
#include "Paths.h"
#include "UnityId.h"
#include "Workbook.h"
#include "uRepFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <bit>
#include <cmath>

namespace absrep {

namespace { namespace KESTRUM_UNITY_ID {

// These two sections hold the settings of the whole file; a definition has a section of its own,
// named by its number.
const QString kColumns = QStringLiteral("Columns");
const QString kSettings = QStringLiteral("Settings");

// The key of a source row or summary row: the staff number, or the two report-field values.
QString keyOf(const QStringList &parts)
{
    // The separator keeps pairs apart that would read alike when simply joined, such as "AB" with
    // "C" and "A" with "BC".
    return parts.join(QChar(0x1f));
}

// Names a cell for an error message. The row is told from 1 and the column by the index the
// definition uses, so index 0 with column 7 reads "row 1, column 7".
QString cellName(const SourceRows &source, int row, int column)
{
    Q_UNUSED(source);
    return QStringLiteral("row %1, column %2").arg(row + 1).arg(column);
}

// A cell of a table read in place: a copy of a text cell would write to the text's shared
// count, and the texts of a large table lie far apart in memory.
const QVariant &cellOf(const ResultTable &table, int row, int column)
{
    // The result is a reference, so a cell outside the table needs an object that outlives the
    // call. It reads as an empty text, which readNumber takes as 0 and readDate refuses.
    static const QVariant none;
    if (row < 0 || row >= table.rows.size())
        return none;
    const QVariantList &cells = table.rows.at(row);
    // Rows may be shorter than the header, so the column is checked against the row itself.
    return column >= 0 && column < cells.size() ? cells.at(column) : none;
}

// Runs `use` on the cell's CellText, a text cell as it stands.
template <typename Use>
auto withCellText(const QVariant &value, Use use)
{
    // The cast is valid only behind this type check. Both calls of `use` must return the same
    // type, since the return type is deduced from them.
    if (value.typeId() == QMetaType::QString)
        return use(*static_cast<const QString *>(value.constData()));
    // The text made here lives until `use` returns, so `use` may copy it but must not keep a
    // reference to it.
    return use(CellText(value));
}

// A cell read as a number: a number, empty or "-" (0), or a text that reads as a number.
bool readNumber(const QVariant &v, double &value)
{
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        // One NaN would turn the whole sum it is added to into NaN, so it counts as 0.
        value = std::isnan(v.toDouble()) ? 0.0 : v.toDouble();
        return true;
    }
    const QString text = v.toString().trimmed();
    if (text.isEmpty() || text == QLatin1String("-")) {
        value = 0;
        return true;
    }
    bool ok = false;
    // The text is read by the C locale's rules whatever the user's language: "7.5" is a number,
    // "7,5" is not and makes the cell unreadable.
    value = text.toDouble(&ok);
    return ok;
}

// A source value: a number, empty or "-" (0); anything else is refused.
double numberCell(const SourceRows &source, const SummaryDefinition &d, int row, int column)
{
    // A row too short to have the column gives the empty cell and so the value 0, not an error.
    const QVariant &v = cellOf(*source.table, row, column);
    double value = 0;
    if (!readNumber(v, value))
        throw SummaryError(QStringLiteral("\"%1\" is not a number (table %2, %3) in the column \"%4\".")
                               .arg(v.toString().trimmed(), d.grid, cellName(source, row, column), d.title));
    return value;
}

// A cell read as a date: a date, or a text "dd/mm/yyyy".
bool readDate(const QVariant &v, QDate &date)
{
    if (v.typeId() == QMetaType::QDate && v.toDate().isValid()) {
        date = v.toDate();
        return true;
    }
    if (v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid()) {
        date = v.toDateTime().date();
        return true;
    }
    const QString text = v.toString().trimmed();
    // The second pattern takes days and months without a leading zero, such as 5/3 for 05/03. When
    // both fail, `date` is left invalid, so callers must look at the returned flag.
    date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    return date.isValid();
}

// Reads a source date or raises SummaryError. Unlike numberCell it refuses an empty cell too,
// since no date could stand in for a missing one.
QDate dateCell(const SourceRows &source, const SummaryDefinition &d, int row, int column)
{
    const QVariant &v = cellOf(*source.table, row, column);
    QDate date;
    if (!readDate(v, date))
        throw SummaryError(QStringLiteral("\"%1\" is not a date (table %2, %3) in the column \"%4\".")
                               .arg(v.toString().trimmed(), d.grid, cellName(source, row, column), d.title));
    return date;
}

// Qt numbers the days from Monday as 1 to Sunday as 7, so up to 5 means Monday to Friday.
bool isWeekday(const QDate &d)
{
    return d.dayOfWeek() <= 5;
}

// The per-day share of a row's value: its calendar days, or its Monday-to-Friday days.
// A row without such a day shares nothing.
double dailyShare(double value, const QDate &first, const QDate &last, bool calendarDays)
{
    // For a value of 10 from a Friday to the Monday after, four calendar days give a share of 2.5
    // and two weekdays a share of 5.
    qint64 days = 0;
    if (calendarDays) {
        // daysTo leaves out the first day, hence the one added: a single-day row has 1 day, not 0.
        days = first.daysTo(last) + 1;
    } else {
        for (QDate d = first; d <= last; d = d.addDays(1))
            days += isWeekday(d) ? 1 : 0;
    }
    // The check keeps a weekend-only row, or one whose last day lies before its first, from
    // dividing by zero or by a negative count.
    return days > 0 ? value / double(days) : 0.0;
}

// Whether a row counts under the definition's restriction. No restriction accepts all rows;
// answers worked out beforehand come next; otherwise the cell's text is asked for, with the
// answers remembered per text.
bool passes(const SourceRows &source, const SummaryDefinition &d, int row)
{
    if (d.restrictCol == -1 || d.restrictList.isEmpty())
        return true;
    // The answers are indexed by the row of the table, not by a position in source.rows.
    if (source.accepted)
        return source.accepted->at(row);
    // A column holds few distinct values (categories, reasons): each one's answer is kept
    // while the same list is asked about.
    thread_local QString list;
    thread_local QHash<QString, bool> answers;
    // An answer depends on the list and the cell's text alone, so the store may serve several
    // tables and columns. It must be emptied when the list changes, or a text would get the answer
    // it had under the previous list.
    if (list != d.restrictList) {
        list = d.restrictList;
        answers.clear();
    }
    return withCellText(cellOf(*source.table, row, d.restrictCol), [&d](const QString &cell) {
        auto it = answers.constFind(cell);
        if (it == answers.constEnd())
            it = answers.insert(cell, RestrictionAccepts(d.restrictList, cell));
        return it.value();
    });
}

// Which summary row each source row adds to, column-wise: per source row the slot of its key
// (-1: no summary row has it), and per summary row its key's slot. A summary whose columns
// read the same table and key columns works it out once; each column is then one pass over
// the source rows, adding into an array of sums, with no search per row.
struct KeySlots
{
    QList<int> ofSourceRow;
    QList<int> ofSummaryRow;
    // The number of different keys, which is the length of the array of sums. It is below the
    // summary's row count when two summary rows have the same key and share a slot.
    int count = 0;
};
// A source table's cells as a summary reads them, gathered in one pass over its rows (the rows
// of a large table lie far apart in memory): text columns as codes into their texts (a key
// column one code per run of equal keys, a restriction column one per distinct value),
// numbers as doubles, dates as day numbers. A cell that does not read as its kind is marked
// and read again, and refused, only where a column uses it.
struct GatheredColumns
{
    struct Texts
    {
        // One code per source row, an index into `texts`. In a key column the same text may stand
        // in `texts` more than once, when its rows are not all together.
        QList<int> code;
        QStringList texts;
    };
    struct Numbers
    {
        // A value counts only where `ok` is set for the row; the same goes for the days in Dates.
        QList<double> value;
        QList<bool> ok;
    };
    struct Dates
    {
        QList<qint64> day;
        QList<bool> ok;
    };
    // The three maps are keyed by the column's index in the source table.
    QHash<int, Texts> texts;
    QHash<int, Numbers> numbers;
    QHash<int, Dates> dates;
};
// The columns of a table that a summary's definitions read.
struct GatherPlan
{
    // No column stands both here and in `texts`: planColumns moves a key column that a definition
    // also restricts by to `texts`, whose codes serve as keys just as well.
    QList<int> keys;
    QList<int> texts;
    QList<int> numbers;
    QList<int> dates;
};

// The code of a text that differs from the row before's: a new one in a key column; in a
// restriction column, which holds few distinct values (categories, reasons), the code of an
// equal text found among the few, or through a hash once there are many.
int textCode(GatheredColumns::Texts &texts, bool distinct, QHash<QString, int> &codeOf, const QString &text)
{
    // Up to 16 texts are compared one by one. The text that makes them 17 is still appended this
    // way, and the next search fills the hash from all 17.
    constexpr qsizetype fewTexts = 16;
    if (distinct) {
        if (texts.texts.size() <= fewTexts) {
            const qsizetype found = texts.texts.indexOf(text);
            if (found >= 0)
                return int(found);
        } else {
            // Filled once, at the first search past the limit; from then on each new text is
            // entered as it is added.
            if (codeOf.isEmpty())
                for (qsizetype c = 0; c < texts.texts.size(); ++c)
                    codeOf.insert(texts.texts.at(c), int(c));
            const auto it = codeOf.constFind(text);
            if (it != codeOf.constEnd())
                return it.value();
            // Entered before the text is appended, so the present size is the code the text is
            // about to get.
            codeOf.insert(text, int(texts.texts.size()));
        }
    }
    texts.texts.append(text);
    return int(texts.texts.size() - 1);
}

// Walks the rows once and reads all planned columns of a row together. Nothing is refused here: an
// unreadable cell is marked and the walk goes on, because a restriction or an unknown key may keep
// that row out of the sums.
GatheredColumns gatherColumns(const ResultTable &table, const GatherPlan &plan)
{
    GatheredColumns out;
    const int count = table.rowCount();
    struct TextIndex
    {
        int column;
        GatheredColumns::Texts *texts;
        bool distinct; // one code per distinct value, else per run of equal values
        QHash<QString, int> codeOf; // once there are too many values to compare each
        // The code of the row before; -1 until the first row has been read.
        int last = -1;
    };
    QList<TextIndex> texts;
    for (int c : plan.keys + plan.texts) {
        GatheredColumns::Texts &t = out.texts[c];
        t.code.resize(count);
        // A column planned for a restriction gets one code per distinct value, so the restriction
        // can be asked once per value instead of once per row.
        texts.append(TextIndex{c, &t, plan.texts.contains(c), {}, -1});
    }
    QList<GatheredColumns::Numbers *> numbers;
    for (int c : plan.numbers) {
        GatheredColumns::Numbers &n = out.numbers[c];
        n.value.resize(count);
        n.ok.resize(count);
        numbers << &n;
    }
    QList<GatheredColumns::Dates *> dates;
    for (int c : plan.dates) {
        GatheredColumns::Dates &d = out.dates[c];
        d.day.resize(count);
        d.ok.resize(count);
        dates << &d;
    }
    for (int i = 0; i < count; ++i) {
        for (TextIndex &index : texts) {
            // A run's rows come by staff number: a text as the row before's takes its code
            // without a search.
            withCellText(cellOf(table, i, index.column), [&index, i](const QString &text) {
                if (index.last < 0 || text != index.texts->texts.at(index.last))
                    index.last = textCode(*index.texts, index.distinct, index.codeOf, text);
                index.texts->code[i] = index.last;
            });
        }
        for (qsizetype k = 0; k < numbers.size(); ++k)
            numbers[k]->ok[i] = readNumber(cellOf(table, i, plan.numbers.at(k)), numbers[k]->value[i]);
        for (qsizetype k = 0; k < dates.size(); ++k) {
            // A fresh date per cell, so nothing is carried over from the row before. For an
            // unreadable cell the stored day number comes from an invalid date and means nothing
            // without the flag.
            QDate date;
            dates[k]->ok[i] = readDate(cellOf(table, i, plan.dates.at(k)), date);
            dates[k]->day[i] = date.toJulianDay();
        }
    }
    return out;
}

// What the columns of one summary share: per table the columns its definitions read, gathered
// once; the key keyed; and per table, restriction column and list the answer of every row.
struct SummaryShared
{
    // Must hold the columns of all definitions before the first one is computed. A table is
    // gathered once, on first use, so a column planned afterwards would be missing from it.
    QHash<QString, GatherPlan> plans;
    QHash<QString, GatheredColumns> gathered;
    // The slots belong to the summary's rows as they stood when worked out, so rows must not be
    // added, removed or reordered while the columns are being filled.
    QHash<QString, KeySlots> keyed;
    QHash<QString, QList<bool>> accepted;
};

// Whether a column of the type reads its source rows' value column, and their dates.
bool readsNumbers(SummaryType type)
{
    // The three counting types add whole rows or days and never look at the value, so a text in
    // their value column is not refused.
    return type != SummaryType::Count && type != SummaryType::LastXCount && type != SummaryType::DayCount;
}

bool readsDates(SummaryType type)
{
    return type == SummaryType::LastXCount || type == SummaryType::LastXTotal || type == SummaryType::DayCount
           || type == SummaryType::DayTotal;
}

// Adds the columns a definition reads of its table to the table's plan.
void planColumns(GatherPlan &plan, const SummaryDefinition &d)
{
    const auto add = [](QList<int> &columns, int column) {
        if (!columns.contains(column))
            columns.append(column);
    };
    // The restriction is planned first and takes its column out of the keys, so the two lists stay
    // apart whichever definition comes first. A column in both would be gathered twice into the
    // same entry.
    if (d.restrictCol != -1 && !d.restrictList.isEmpty()) {
        add(plan.texts, d.restrictCol);
        plan.keys.removeAll(d.restrictCol);
    }
    // A definition without a key column plans none; keySlots then gives its source rows no slot
    // and the sums stay 0.
    if (d.empnoCol >= 0 && !plan.texts.contains(d.empnoCol))
        add(plan.keys, d.empnoCol);
    if (readsNumbers(d.type))
        add(plan.numbers, d.column);
    // A date column left at -1 is planned like the others. Its cells read as empty and are marked,
    // so a row that comes to use them is refused.
    if (readsDates(d.type)) {
        add(plan.dates, d.dateFrom);
        add(plan.dates, d.dateTo);
    }
}

// The cells of a definition's source rows read in place from the table.
struct TableReader
{
    // The reader holds references, so it must not outlive the source rows and the definition it
    // was made from.
    const SourceRows &source;
    const SummaryDefinition &d;
    bool passes(int i) const { return KESTRUM_UNITY_ID::passes(source, d, i); }
    double number(int i) const { return numberCell(source, d, i, d.column); }
    QDate from(int i) const { return dateCell(source, d, i, d.dateFrom); }
    QDate to(int i) const { return dateCell(source, d, i, d.dateTo); }
};

// The same cells from the gathered columns; a cell marked unreadable is read from the table,
// which refuses it as TableReader would.
struct GatheredReader
{
    const SourceRows &source;
    const SummaryDefinition &d;
    // Null means that no restriction applies and every row passes.
    const QList<bool> *accepted;
    // Null for a type that reads no values, as the date pointers are for a type that reads no
    // dates. The reader does not check them, so it may be made only when everything the type reads
    // has been gathered.
    const GatheredColumns::Numbers *numbers;
    const GatheredColumns::Dates *fromDates;
    const GatheredColumns::Dates *toDates;
    bool passes(int i) const { return !accepted || accepted->at(i); }
    double number(int i) const { return numbers->ok.at(i) ? numbers->value.at(i) : numberCell(source, d, i, d.column); }
    QDate from(int i) const
    {
        return fromDates->ok.at(i) ? QDate::fromJulianDay(fromDates->day.at(i)) : dateCell(source, d, i, d.dateFrom);
    }
    QDate to(int i) const { return toDates->ok.at(i) ? QDate::fromJulianDay(toDates->day.at(i)) : dateCell(source, d, i, d.dateTo); }
};

// The per-row steps of the sums, each adding to `sum` in the order the whole sums add.
template <typename Reader>
void addMatchingRow(double &sum, const Reader &row, int i, bool total)
{
    // The restriction comes before the value is read, so a text in the value column of a row left
    // out raises no error.
    if (!row.passes(i))
        return;
    sum += total ? row.number(i) : 1.0;
}

// Adds the row's days that lie after the threshold. With a threshold on the 10th, a row from the
// 8th to the 13th has three such days, the 11th to the 13th: a count adds 3, while a total of 12
// over calendar days has a share of 2 a day and adds 6. The choice between calendar days and
// weekdays bears on totals alone; a count takes every day.
template <typename Reader>
void addLastDaysRow(double &sum, const Reader &row, int i, const QDate &threshold, bool calendarDays, bool total)
{
    if (!row.passes(i))
        return;
    const QDate first = row.from(i);
    const QDate last = row.to(i);
    // A row that ends on the threshold or earlier has no day to add and is left before its value
    // is read.
    if (last <= threshold)
        return;
    // The share is spread over the whole length of the row, not just the days after the threshold,
    // so a row that straddles it gives only part of its value.
    const double share = total ? dailyShare(row.number(i), first, last, calendarDays) : 0.0;
    for (QDate day = std::max(first, threshold.addDays(1)); day <= last; day = day.addDays(1)) {
        if (!total)
            sum += 1;
        else if (calendarDays || isWeekday(day))
            sum += share;
    }
}

// Adds the row's days that fall on one weekday. A row from a Monday to the Tuesday of the next
// week has nine days and two Mondays: a count for Monday adds 2, and a total of 18 over calendar
// days has a share of 2 and adds 4. `wanted` must come trimmed and in capitals, as it is compared
// with the locale's full day name in capitals.
template <typename Reader>
void addNamedWeekdaysRow(double &sum, const Reader &row, int i, const QString &wanted, const QLocale &locale,
                         bool calendarDays, bool total)
{
    if (!row.passes(i))
        return;
    const QDate first = row.from(i);
    const QDate last = row.to(i);
    const double share = total ? dailyShare(row.number(i), first, last, calendarDays) : 0.0;
    for (QDate day = first; day <= last; day = day.addDays(1))
        if (locale.dayName(day.dayOfWeek(), QLocale::LongFormat).toUpper() == wanted)
            sum += total ? share : 1.0;
}

double truncatePlaces(double value, int places)
{
    double scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    // A hair toward the value's own sign keeps 2.46 * 10 from reading 24.5999...
    const double scaled = value * scale;
    const double nudged = scaled + (scaled >= 0 ? 1e-9 : -1e-9);
    return std::trunc(nudged) / scale;
}

} } // namespace KESTRUM_UNITY_ID

// Returns a copy where cellOf returns a reference, so the result stays good when the table is
// changed afterwards. A position outside the table gives an empty value.
QVariant ResultTable::cell(int row, int column) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows.at(row).size())
        return {};
    return rows.at(row).at(column);
}

// Grows the table down and to the right as needed, filling the gaps with empty cells. Headers and
// widths are not touched, so a new column should be added through appendColumn first.
void ResultTable::setCell(int row, int column, const QVariant &value)
{
    if (row < 0 || column < 0)
        return;
    while (rows.size() <= row)
        rows.append(QVariantList());
    // Taken after the rows have been added, since growing the list may move them and leave an
    // earlier reference behind.
    QVariantList &r = rows[row];
    while (r.size() <= column)
        r.append(QVariant());
    r[column] = value;
}

// Adds a column at the right edge for headers, widths and rows alike, so its index is the last one
// in all three.
void ResultTable::appendColumn(const QString &header, int width)
{
    // Missing widths are filled with 100 first; without this the new width would land on an
    // earlier column.
    while (widths.size() < headers.size())
        widths.append(100);
    headers.append(header);
    widths.append(width);
    for (QVariantList &r : rows)
        while (r.size() < headers.size())
            r.append(QVariant());
}

// The form in which figures are shown and stored: rounded to two places, with NaN as an empty
// text.
QString TwoDecimals(double value)
{
    if (std::isnan(value))
        return {};
    QString text = QString::number(value, 'f', 2);
    // A small negative such as -0.004 rounds to "-0.00" and is shown without its sign.
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

// The text form used for display and for comparing keys. A double gets two decimals while an
// integer does not, so 5.0 gives "5.00" and 5 gives "5", and as keys these two do not match.
QString CellText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return TwoDecimals(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return value.toString();
    }
}

// Keeps the message as a QString for display, beside the UTF-8 copy that what() returns.
SummaryError::SummaryError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

// ---- Definition files ------------------------------------------------------------------

SummaryType SummaryTypeOf(const QString &text)
{
    // Case and surrounding spaces are ignored. A missing or unknown type counts as TOTAL, so such
    // a definition still gives a column of sums.
    static const QHash<QString, SummaryType> types{
        {QStringLiteral("FIELD"), SummaryType::Field},           {QStringLiteral("TOTAL"), SummaryType::Total},
        {QStringLiteral("COUNT"), SummaryType::Count},           {QStringLiteral("MATH"), SummaryType::Math},
        {QStringLiteral("LASTXCOUNT"), SummaryType::LastXCount}, {QStringLiteral("LASTXTOTAL"), SummaryType::LastXTotal},
        {QStringLiteral("DAYCOUNT"), SummaryType::DayCount},     {QStringLiteral("DAYTOTAL"), SummaryType::DayTotal}};
    return types.value(text.trimmed().toUpper(), SummaryType::Total);
}

// Reads the settings of the file and the definitions from the sections "0" up to count - 1. A
// section that is missing still gives a definition, made of defaults, so a definition's place in
// the list equals its number; the conversion and the display's column numbers rely on that.
SummaryDefinitions ReadSummaryDefinitions(const QString &fileName)
{
    SummaryDefinitions out;
    out.fileName = fileName;
    const IniFile ini(fileName);
    out.runPayscale = ini.readBool(KESTRUM_UNITY_ID::kColumns, QStringLiteral("runPayscale"), false);
    // The number of the definition whose column the conversion divides by. The `convert` read
    // further down for each definition is another setting: a yes or no that marks the columns to
    // be divided.
    out.convert = ini.readInteger(KESTRUM_UNITY_ID::kColumns, QStringLiteral("convert"), 0);
    out.title = ini.readString(KESTRUM_UNITY_ID::kSettings, QStringLiteral("title"), QStringLiteral("%start% to %end%"));
    const int count = ini.readInteger(KESTRUM_UNITY_ID::kColumns, QStringLiteral("count"), 0);
    for (int n = 0; n < count; ++n) {
        const QString s = QString::number(n);
        SummaryDefinition d;
        d.number = n;
        d.title = ini.readString(s, QStringLiteral("Title"));
        d.width = ini.readInteger(s, QStringLiteral("width"), 0);
        d.type = SummaryTypeOf(ini.readString(s, QStringLiteral("type")));
        d.fieldName = ini.readString(s, QStringLiteral("Fieldname"));
        d.grid = ini.readString(s, QStringLiteral("Grid"));
        // For the column settings -1 stands for "none". Without a key column no source row is
        // matched, and without a value column the figures are 0.
        d.empnoCol = ini.readInteger(s, QStringLiteral("empnoCol"), -1);
        d.group1Col = ini.readInteger(s, QStringLiteral("Group1Col"), -1);
        d.group2Col = ini.readInteger(s, QStringLiteral("Group2Col"), -1);
        d.column = ini.readInteger(s, QStringLiteral("Column"), -1);
        d.restrictCol = ini.readInteger(s, QStringLiteral("restrictcol"), -1);
        d.restrictList = ini.readString(s, QStringLiteral("restrictlist"));
        d.dateFrom = ini.readInteger(s, QStringLiteral("DateFrom"), -1);
        d.dateTo = ini.readInteger(s, QStringLiteral("DateTo"), -1);
        d.restrictDate = ini.readInteger(s, QStringLiteral("restrictdate"), -1);
        d.day = ini.readString(s, QStringLiteral("Day"));
        d.figure1Type = ini.readString(s, QStringLiteral("figure1type"));
        d.figure1 = ini.readString(s, QStringLiteral("figure1"), QStringLiteral("0"));
        // Figure 1 is the starting value, so step n goes with figure n + 1: Math1 with figure2,
        // Math2 with figure3. Reading ends at the first Math key that is missing or empty, so with
        // Math1 and Math3 alone only the first step is taken.
        for (int i = 1;; ++i) {
            const QString op = ini.readString(s, QStringLiteral("Math%1").arg(i));
            if (op.isEmpty())
                break;
            d.math << MathStep{op, ini.readString(s, QStringLiteral("figure%1type").arg(i + 1)),
                               ini.readString(s, QStringLiteral("figure%1").arg(i + 1), QStringLiteral("0"))};
        }
        d.numberOfPlaces = ini.readInteger(s, QStringLiteral("numberofplaces"), 2);
        for (const QString &key : ini.readSection(s)) {
            if (!key.startsWith(QLatin1String("hide"), Qt::CaseInsensitive))
                continue;
            // What follows "hide" is the number of the hide set: "hide" alone is set 0 and "hide2"
            // is set 2. A key such as "hideAll" has no number there and is passed over.
            const QString suffix = key.mid(4);
            bool ok = suffix.isEmpty();
            const int set = ok ? 0 : suffix.toInt(&ok);
            if (ok && set >= 0)
                d.hide.insert(set, ini.readBool(s, key, false));
        }
        d.convert = ini.readBool(s, QStringLiteral("convert"), false);
        // Noted apart from the text, so that a label given as empty can be told from no label: the
        // first clears the heading on conversion, the second leaves it as it is.
        d.hasConvertLabel = ini.valueExists(s, QStringLiteral("convertLabel"));
        d.convertLabel = ini.readString(s, QStringLiteral("convertLabel"));
        out.definitions << d;
    }
    return out;
}

// Whether the list names the cell's text, whatever the case. The entries of the list stand between
// percent signs, and the cell is framed in the same way before the search: "Sick" is found in
// "%Sick%Leave%", while "Sic" is not, as "%SIC%" does not occur there.
bool RestrictionAccepts(const QString &restrictList, const QString &cell)
{
    return restrictList.toUpper().contains(QLatin1Char('%') + cell.toUpper() + QLatin1Char('%'));
}

// Puts the period into the title. The two placeholders are found in any case, and a title without
// them comes back unchanged.
QString SummaryTitle(const QString &title, const QDate &start, const QDate &end)
{
    QString out = title;
    out.replace(QStringLiteral("%start%"), start.toString(QStringLiteral("dd/MM/yyyy")), Qt::CaseInsensitive);
    out.replace(QStringLiteral("%end%"), end.toString(QStringLiteral("dd/MM/yyyy")), Qt::CaseInsensitive);
    return out;
}

// ---- Engine ----------------------------------------------------------------------------

double SumMatchingRows(const SourceRows &source, const SummaryDefinition &d, bool total)
{
    // Without a value column the result is 0 for a count too, although a count reads no values;
    // computeSummaryColumn follows the same rule.
    if (!source.table || d.column == -1)
        return 0;
    double sum = 0;
    const KESTRUM_UNITY_ID::TableReader row{source, d};
    for (int i : source.rows)
        KESTRUM_UNITY_ID::addMatchingRow(sum, row, i, total);
    return sum;
}

// Sums the rows listed in source.rows, which the caller has picked for one key. It takes the same
// step per row as computeSummaryColumn, so rows listed in table order add up in the same order and
// give the same figure.
double SumLastDays(const SourceRows &source, const SummaryDefinition &d, const QDate &threshold, bool calendarDays,
                   bool total)
{
    if (!source.table || d.column == -1)
        return 0;
    double sum = 0;
    const KESTRUM_UNITY_ID::TableReader row{source, d};
    for (int i : source.rows)
        KESTRUM_UNITY_ID::addLastDaysRow(sum, row, i, threshold, calendarDays, total);
    return sum;
}

// The weekday sum over the rows listed in source.rows, the counterpart of the weekday columns that
// computeSummaryColumn fills.
double SumNamedWeekdays(const SourceRows &source, const SummaryDefinition &d, bool calendarDays, bool total)
{
    if (!source.table || d.column == -1)
        return 0;
    const QString wanted = d.day.trimmed().toUpper();
    // The program's default locale supplies the day names, so the definition must name the day in
    // that language.
    const QLocale locale;
    double sum = 0;
    const KESTRUM_UNITY_ID::TableReader row{source, d};
    for (int i : source.rows)
        KESTRUM_UNITY_ID::addNamedWeekdaysRow(sum, row, i, wanted, locale, calendarDays, total);
    return sum;
}

// Applies one step of a MATH column. The operation's name is trimmed and compared in any case.
double ApplyMathOperation(const QString &operation, double result, double operand)
{
    const QString op = operation.trimmed().toUpper();
    // Dividing by zero gives 0, so an employee with nothing in the divisor column gets a plain
    // figure and not infinity or NaN.
    if (op == QLatin1String("DIVIDE"))
        return operand == 0 ? 0.0 : result / operand;
    if (op == QLatin1String("MULTIPLE"))
        return result * operand;
    if (op == QLatin1String("SUBTRACT"))
        return result - operand;
    // Any other name adds, an unknown or misspelt one included.
    return result + operand;
}

// Gives the operand of a step: the working days of the period, a fixed number, or the figure in
// another column of the same summary row.
double MathOperand(const QString &operandType, const QString &operand, int row, const ResultTable &table, int keyOffset,
                   int workingDays)
{
    // Looked at before the operand's type, so it holds for a COLUMN operand too. The spelling must
    // match exactly, capitals included.
    if (operand == QLatin1String("%Days%"))
        return workingDays;
    bool ok = false;
    const double number = operand.trimmed().toDouble(&ok);
    // A text that is not a number counts as 0; for a COLUMN operand that means the first
    // definition's column.
    const double value = ok ? number : 0.0;
    if (operandType.trimmed().toUpper() != QLatin1String("COLUMN"))
        return value;
    const int n = int(std::trunc(value));
    // Columns are numbered from the first definition, so the key columns are added: operand 2 in
    // an employee summary with 5 key columns is column 7. A column not yet filled reads as empty
    // and counts as 0, so a definition can use only those before it.
    const QVariant v = table.cell(row, n + keyOffset);
    if (v.typeId() == QMetaType::Double)
        return v.toDouble();
    // Summed columns hold texts of two decimals, so the arithmetic works on the rounded figures
    // that are shown.
    const double cell = v.toString().trimmed().toDouble(&ok);
    return ok ? cell : 0.0;
}

// Works out a MATH column for one row, strictly from left to right with no precedence: 10,
// SUBTRACT 4, DIVIDE 4 gives 6 / 4 = 1.5.
double EvaluateMath(const SummaryDefinition &d, int row, const ResultTable &table, int keyOffset, int workingDays)
{
    double result = MathOperand(d.figure1Type, d.figure1, row, table, keyOffset, workingDays);
    for (const MathStep &step : d.math)
        result = ApplyMathOperation(step.operation, result,
                                    MathOperand(step.operandType, step.operand, row, table, keyOffset, workingDays));
    // The cut is made once, on the end result and not between the steps. The figure is then
    // written with two decimals, so 1.58 cut to one place shows as "1.50".
    return KESTRUM_UNITY_ID::truncatePlaces(result, std::max(0, d.numberOfPlaces));
}

namespace { namespace KESTRUM_UNITY_ID {
// Declared ahead of its definition because the public function below calls it. A null `shared`
// stands for a single column that works out its key slots for itself.
void computeSummaryColumn(ResultTable &summary, int column, const SummaryDefinition &d, const SummaryContext &context,
                          int keyOffset, SummaryShared *shared);
} } // namespace KESTRUM_UNITY_ID

// Fills one column on its own, with nothing kept between calls. A `keyOffset` of 2 means a summary
// keyed by a pair of values; any other number means one keyed by staff number in column 0.
void ComputeSummaryColumn(ResultTable &summary, int column, const SummaryDefinition &d, const SummaryContext &context,
                          int keyOffset)
{
    KESTRUM_UNITY_ID::computeSummaryColumn(summary, column, d, context, keyOffset, nullptr);
}

namespace { namespace KESTRUM_UNITY_ID {
// The key keyed of a source table's rows for the summary's rows.
// With `keys` (the source's key column gathered) each run of equal keys is placed once.
KeySlots keySlots(const ResultTable &summary, const ResultTable &source, const SummaryDefinition &d, bool pairKey,
                  const GatheredColumns::Texts *keys = nullptr)
{
    KeySlots keyed;
    QStringList summaryKeys;
    summaryKeys.reserve(summary.rowCount());
    bool ascending = true;
    for (int r = 0; r < summary.rowCount(); ++r) {
        if (pairKey)
            summaryKeys.append(keyOf({CellText(summary.cell(r, 0)), CellText(summary.cell(r, 1))}));
        else
            withCellText(cellOf(summary, r, 0), [&summaryKeys](const QString &key) { summaryKeys.append(key); });
        // Strictly ascending also means without duplicates, as two equal neighbours fail the test.
        // The order is that of texts, in which "10" comes before "9", so keys listed as 9, 10 take
        // the hash instead.
        ascending = ascending && (r == 0 || summaryKeys.at(r - 1) < summaryKeys.at(r));
    }
    // Keys in strictly ascending order (as a run lists its employees) are each their own slot
    // and are found by halving; any other order is deduplicated and found through a hash.
    QHash<QString, int> slotOfKey;
    QStringList keyOfSlot;
    if (ascending) {
        keyOfSlot = summaryKeys;
        for (int r = 0; r < summary.rowCount(); ++r)
            keyed.ofSummaryRow.append(r);
        keyed.count = summary.rowCount();
    } else {
        slotOfKey.reserve(summary.rowCount());
        keyed.ofSummaryRow.reserve(summary.rowCount());
        // Equal keys share the slot of the first one: "B", "A", "B" gives the slots 0, 1, 0 and a
        // count of 2, and both "B" rows later show the same sum.
        for (const QString &key : std::as_const(summaryKeys)) {
            const auto it = slotOfKey.constFind(key);
            if (it != slotOfKey.constEnd()) {
                keyed.ofSummaryRow.append(it.value());
            } else {
                slotOfKey.insert(key, keyed.count);
                keyOfSlot.append(key);
                keyed.ofSummaryRow.append(keyed.count++);
            }
        }
    }
    const auto slotOf = [&](const QString &key) {
        if (!ascending)
            return slotOfKey.value(key, -1);
        const auto it = std::lower_bound(keyOfSlot.cbegin(), keyOfSlot.cend(), key);
        return it != keyOfSlot.cend() && *it == key ? int(it - keyOfSlot.cbegin()) : -1;
    };
    // Starts with no source row matched, so the early return below leaves a valid result in which
    // nothing is added.
    keyed.ofSourceRow.fill(-1, source.rowCount());
    // Only the first column of a pair is required. Without a second one its value reads as empty,
    // so the source rows match the pairs whose second value is empty.
    if ((!pairKey && d.empnoCol < 0) || (pairKey && d.group1Col < 0))
        return keyed;
    if (keys && !pairKey) {
        // The run's rows and the summary's come in the same order as a rule: the key after the
        // last one placed is tried before a search.
        QList<int> slotOfCode;
        slotOfCode.reserve(keys->texts.size());
        int next = 0;
        for (const QString &key : keys->texts) {
            // With the summary keys A1, A2, A3 and source runs of A1 and A3, A1 is met at place 0
            // without a search; A3 differs from A2 at place 1, is searched for and gets slot 2. A
            // key not found leaves the place where it was, so strangers in the source do not upset
            // the order.
            const int slot = next < keyOfSlot.size() && keyOfSlot.at(next) == key ? next : slotOf(key);
            slotOfCode.append(slot);
            if (slot >= 0)
                next = slot + 1;
        }
        for (int i = 0; i < source.rowCount(); ++i)
            keyed.ofSourceRow[i] = slotOfCode.at(keys->code.at(i));
        return keyed;
    }
    // A run's rows come by staff number: a row of the same key as the row before takes its
    // slot without a search.
    QString lastKey;
    int lastSlot = -1;
    // `lastKey` starts out empty, so without this flag a first row with an empty key would seem to
    // repeat the row before and would get no slot.
    bool looked = false;
    const auto place = [&](const QString &key, int i) {
        if (!looked || key != lastKey) {
            lastSlot = slotOf(key);
            lastKey = key;
            looked = true;
        }
        keyed.ofSourceRow[i] = lastSlot;
    };
    for (int i = 0; i < source.rowCount(); ++i) {
        if (pairKey)
            place(keyOf({CellText(source.cell(i, d.group1Col)), CellText(source.cell(i, d.group2Col))}), i);
        else
            withCellText(cellOf(source, i, d.empnoCol), [&](const QString &key) { place(key, i); });
    }
    return keyed;
}

// Fills one column that has already been appended. It finds the source table, gives each source
// row the slot of its key, settles which rows the restriction accepts, adds everything up in one
// pass and writes the sums as texts. With `shared` the first three results are kept for later
// definitions that ask for the same; an unreadable cell in a row that counts raises SummaryError.
void computeSummaryColumn(ResultTable &summary, int column, const SummaryDefinition &d, const SummaryContext &context,
                          int keyOffset, SummaryShared *shared)
{
    const ResultTable *source = nullptr;
    // A MATH column reads the summary itself, so a table named in its definition is not looked up.
    if (d.type != SummaryType::Math && context.tables) {
        auto it = context.tables->constFind(d.grid);
        if (it != context.tables->constEnd())
            source = &it.value();
    }
    if (!source || d.column == -1) {
        // No source rows: a MATH column works on the summary's own row, any other is nought.
        for (int r = 0; r < summary.rowCount(); ++r)
            summary.setCell(r, column, TwoDecimals(d.type == SummaryType::Math ? EvaluateMath(d, r, summary, keyOffset, context.workingDays) : 0.0));
        return;
    }
    // The number of key columns tells the two kinds of summary apart: 2 for pairs of report-field
    // values, 5 for employees.
    const bool pairKey = keyOffset == 2;
    KeySlots own;
    const KeySlots *keyed = &own;
    // The name holds everything the slots depend on: the table, the key columns and the kind of
    // key. Definitions that agree in these share one entry, whatever they sum.
    const QString name = d.grid + QChar(0x1f) + QString::number(pairKey ? d.group1Col : d.empnoCol) + QChar(0x1f)
                         + QString::number(pairKey ? d.group2Col : -1) + QChar(0x1f) + (pairKey ? QLatin1Char('p') : QLatin1Char('e'));
    // The employee summary reads its tables' columns gathered once for all its definitions.
    const GatheredColumns *gathered = nullptr;
    if (shared && !pairKey) {
        auto it = shared->gathered.find(d.grid);
        if (it == shared->gathered.end())
            it = shared->gathered.insert(d.grid, gatherColumns(*source, shared->plans.value(d.grid)));
        gathered = &it.value();
    }
    if (shared) {
        auto it = shared->keyed.find(name);
        if (it == shared->keyed.end()) {
            const GatheredColumns::Texts *keys = nullptr;
            // The key column is absent here when the definition has none; keySlots then leaves all
            // source rows without a slot.
            if (gathered && gathered->texts.contains(d.empnoCol))
                keys = &gathered->texts.find(d.empnoCol).value();
            it = shared->keyed.insert(name, keySlots(summary, *source, d, pairKey, keys));
        }
        keyed = &it.value();
    } else {
        own = keySlots(summary, *source, d, pairKey);
    }
    const QList<bool> *accepted = nullptr;
    if (shared && d.restrictCol != -1 && !d.restrictList.isEmpty()) {
        // The list is part of the name, since two definitions may restrict the same column to
        // different values.
        const QString acceptedName = d.grid + QChar(0x1f) + QString::number(d.restrictCol) + QChar(0x1f) + d.restrictList;
        auto it = shared->accepted.find(acceptedName);
        if (it == shared->accepted.end()) {
            QList<bool> answers(source->rowCount());
            if (gathered && gathered->texts.contains(d.restrictCol)) {
                // Each distinct value asked once.
                const GatheredColumns::Texts &values = gathered->texts.find(d.restrictCol).value();
                QList<bool> ofCode;
                ofCode.reserve(values.texts.size());
                for (const QString &value : values.texts)
                    ofCode.append(RestrictionAccepts(d.restrictList, value));
                for (int i = 0; i < source->rowCount(); ++i)
                    answers[i] = ofCode.at(values.code.at(i));
            } else {
                // With no answers given, `passes` reads the cells itself, which is needed here
                // because the answers are only now being worked out.
                const SourceRows all{source, {}, nullptr};
                for (int i = 0; i < source->rowCount(); ++i)
                    answers[i] = passes(all, d, i);
            }
            it = shared->accepted.insert(acceptedName, answers);
        }
        accepted = &it.value();
    }
    // One pass over the source rows, each adding to its key's sum in row order (as a key's
    // rows are summed on their own).
    const SourceRows rows{source, {}, accepted};
    // One sum per key and not per summary row; ofSummaryRow leads back from the rows to the sums
    // at the end.
    QList<double> sums(keyed->count, 0.0);
    // The days counted begin after this date. With 30 days and a period that ends on the 31st, the
    // threshold is the 1st and the 2nd to the 31st are counted, 30 days in all.
    const QDate threshold = context.periodEnd.addDays(-d.restrictDate);
    const QString wanted = d.day.trimmed().toUpper();
    const QLocale locale;
    const auto sumRows = [&](const auto &row) {
        for (int i = 0; i < source->rowCount(); ++i) {
            const int slot = keyed->ofSourceRow.at(i);
            // A row whose key is not in the summary is left before its cells are read, so an
            // unreadable cell in it raises nothing.
            if (slot < 0)
                continue;
            double &sum = sums[slot];
            switch (d.type) {
            case SummaryType::LastXCount:
            case SummaryType::LastXTotal:
                addLastDaysRow(sum, row, i, threshold, context.calendarDays, d.type == SummaryType::LastXTotal);
                break;
            case SummaryType::DayCount:
            case SummaryType::DayTotal:
                addNamedWeekdaysRow(sum, row, i, wanted, locale, context.calendarDays, d.type == SummaryType::DayTotal);
                break;
            case SummaryType::Count:
                addMatchingRow(sum, row, i, false);
                break;
            default:
                addMatchingRow(sum, row, i, true);
                break;
            }
        }
    };
    const auto gatheredOf = [](const auto &columns, int column) {
        const auto it = columns.constFind(column);
        return it == columns.constEnd() ? nullptr : &it.value();
    };
    const GatheredColumns::Numbers *numbers = gathered ? gatheredOf(gathered->numbers, d.column) : nullptr;
    const GatheredColumns::Dates *fromDates = gathered ? gatheredOf(gathered->dates, d.dateFrom) : nullptr;
    const GatheredColumns::Dates *toDates = gathered ? gatheredOf(gathered->dates, d.dateTo) : nullptr;
    const bool restricted = d.restrictCol != -1 && !d.restrictList.isEmpty();
    // The gathered cells are used only if everything this type reads is there. Otherwise the cells
    // are read from the table, with the same sums and the same errors, just more slowly.
    if (gathered && (numbers || !readsNumbers(d.type)) && ((fromDates && toDates) || !readsDates(d.type))
        && (accepted || !restricted))
        sumRows(GatheredReader{rows, d, restricted ? accepted : nullptr, numbers, fromDates, toDates});
    else
        sumRows(TableReader{rows, d});
    // Many rows have the same figure (nought, whole days): each figure is written out once and
    // its text shared by the rows.
    QHash<quint64, QString> textOfFigure;
    for (int r = 0; r < summary.rowCount(); ++r) {
        const double figure = sums.at(keyed->ofSummaryRow.at(r));
        // The exact bits of the figure serve as the key. A NaN is thus found again, which a
        // comparison of doubles would not manage, while 0.0 and -0.0 have entries of their own
        // with the same text "0.00".
        auto it = textOfFigure.constFind(std::bit_cast<quint64>(figure));
        if (it == textOfFigure.constEnd())
            it = textOfFigure.insert(std::bit_cast<quint64>(figure), TwoDecimals(figure));
        summary.setCell(r, column, it.value());
    }
}
} } // namespace KESTRUM_UNITY_ID

// Fills a FIELD column from values keyed by staff number. The number must match column 0 exactly,
// case included; a row without a value keeps its empty cell.
void FillFieldColumn(ResultTable &summary, int column, const QHash<QString, QString> &values)
{
    for (int r = 0; r < summary.rowCount(); ++r) {
        auto it = values.constFind(CellText(summary.cell(r, 0)));
        if (it != values.constEnd())
            summary.setCell(r, column, it.value());
    }
}

// Builds the employee summary from scratch: the five key columns from the employee table, then a
// column per definition in the order of the file. That order matters, because a MATH column reads
// the columns to its left.
void BuildSummary(ResultTable &summary, const SummaryDefinitions &definitions, const SummaryContext &context,
                  const QString &field1Caption, const QString &field2Caption, const MasterFieldReader &readField,
                  const SummaryProgress &progress)
{
    summary = ResultTable();
    summary.headers = {QStringLiteral("Emp No"), QStringLiteral("Forename"), QStringLiteral("Surname"), field1Caption,
                       field2Caption};
    summary.widths = {75, 100, 100, 100, field2Caption.isEmpty() ? 0 : 100};
    if (context.tables) {
        const ResultTable employees = context.tables->value(QStringLiteral("grdEmp"));
        summary.rows.reserve(employees.rowCount());
        for (int r = 0; r < employees.rowCount(); ++r) {
            // Leaves out rows without a staff number and the table's own total row, whatever its
            // case or spacing, which would otherwise be treated as an employee.
            const bool employee = KESTRUM_UNITY_ID::withCellText(KESTRUM_UNITY_ID::cellOf(employees, r, 0), [](const QString &staff) {
                return !staff.isEmpty() && staff.trimmed().toUpper() != QLatin1String("TOTAL");
            });
            if (!employee)
                continue;
            QVariantList out;
            out.reserve(5 + definitions.definitions.size()); // room for the definitions' columns
            for (int c = 0; c < 5; ++c)
                KESTRUM_UNITY_ID::withCellText(KESTRUM_UNITY_ID::cellOf(employees, r, c), [&out](const QString &text) { out << text; });
            summary.rows << out;
        }
    }
    const int count = int(definitions.definitions.size());
    KESTRUM_UNITY_ID::SummaryShared shared;
    // All definitions are planned before the first column is computed, as the first use of a table
    // gathers it for good. FIELD and MATH columns, and those without a value column, read no
    // source table and add nothing to the plans.
    for (const SummaryDefinition &d : definitions.definitions)
        if (d.type != SummaryType::Field && d.type != SummaryType::Math && d.column != -1)
            KESTRUM_UNITY_ID::planColumns(shared.plans[d.grid], d);
    for (int n = 0; n < count; ++n) {
        const SummaryDefinition &d = definitions.definitions.at(n);
        // When the caller stops the build, the summary keeps the columns finished so far and has
        // none for the definitions left.
        if (progress && !progress(n, count, d.title))
            return;
        // A column is added for every definition, whatever its type, so definition n stands at
        // column 5 + n, as MATH operands and the display expect.
        summary.appendColumn(d.title, d.width);
        const int column = summary.columnCount() - 1;
        if (d.type == SummaryType::Field)
            FillFieldColumn(summary, column, readField ? readField(d.fieldName) : QHash<QString, QString>());
        else
            KESTRUM_UNITY_ID::computeSummaryColumn(summary, column, d, context, 5, &shared);
    }
}

// Fills one column of a pair summary. A pair has no staff number to look a field up by, so a FIELD
// definition is summed as TOTAL; the change is made on a copy and the caller's definition stays as
// it was.
void ComputeGroupSummaryColumn(ResultTable &summary, int column, const SummaryDefinition &definition,
                               const SummaryContext &context)
{
    SummaryDefinition d = definition;
    if (d.type == SummaryType::Field)
        d.type = SummaryType::Total;
    ComputeSummaryColumn(summary, column, d, context, 2);
}

// Builds the summary by pairs of report-field values from the combined table. The two values stand
// in columns 0 and 1, so definition n is at column 2 + n. Each column is computed on its own, with
// nothing gathered or shared in between.
void BuildGroupSummary(ResultTable &summary, const SummaryDefinitions &definitions, const SummaryContext &context,
                       const QString &field1Caption, const QString &field2Caption, const SummaryProgress &progress)
{
    summary = ResultTable();
    summary.headers = {field1Caption, field2Caption};
    summary.widths = {100, 100};
    if (context.tables) {
        const ResultTable pairs = context.tables->value(QStringLiteral("grdCombine"));
        for (const QVariantList &row : pairs.rows) {
            const QString value1 = CellText(row.value(0));
            // The table's own total row is left out. A pair with an empty first value stays,
            // unlike an employee without a staff number in the other summary.
            if (value1.trimmed().toUpper() == QLatin1String("TOTAL"))
                continue;
            summary.rows << QVariantList{value1, CellText(row.value(1))};
        }
    }
    const int count = int(definitions.definitions.size());
    for (int n = 0; n < count; ++n) {
        const SummaryDefinition &d = definitions.definitions.at(n);
        if (progress && !progress(n, count, d.title))
            return;
        summary.appendColumn(d.title, d.width);
        ComputeGroupSummaryColumn(summary, summary.columnCount() - 1, d, context);
    }
}

// Makes the text copy of a summary that is shown and exported; the summary itself is left
// unchanged. `keyColumns` must be the number the summary was built with, 5 or 2, or the columns
// will be tied to the wrong definitions.
SummaryDisplay ShowSummaryTable(const ResultTable &summary, const SummaryDefinitions &definitions, bool hide, int hideSet,
                                const QDate &start, const QDate &end, int keyColumns)
{
    SummaryDisplay out;
    out.keyColumns = keyColumns;
    out.title = SummaryTitle(definitions.title, start, end);
    out.headers = summary.headers;
    for (int c = 0; c < summary.columnCount(); ++c) {
        out.widths << summary.widths.value(c, 100);
        // Key columns get -1. With five of them, column 7 belongs to definition 2.
        out.definitionOfColumn << (c < keyColumns ? -1 : c - keyColumns);
    }
    for (const QVariantList &row : summary.rows) {
        QStringList text;
        for (int c = 0; c < summary.columnCount(); ++c)
            text << CellText(row.value(c));
        out.rows << text;
    }
    // Comes last, because hiding goes by the definition numbers filled in above.
    if (hide)
        HideSummaryColumns(out, definitions, hideSet);
    return out;
}

// Removes the columns that the given hide set marks. Headers, widths, definition numbers and the
// cells of the rows lose the same index, so they stay in step; key columns have no definition and
// remain.
void HideSummaryColumns(SummaryDisplay &display, const SummaryDefinitions &definitions, int hideSet)
{
    // Goes from right to left, so a removal shifts only columns that have already been looked at.
    for (int c = int(display.definitionOfColumn.size()) - 1; c >= 0; --c) {
        const int n = display.definitionOfColumn.at(c);
        if (n < 0 || n >= definitions.definitions.size() || !definitions.definitions.at(n).hidden(hideSet))
            continue;
        display.headers.removeAt(c);
        display.widths.removeAt(c);
        display.definitionOfColumn.removeAt(c);
        for (QStringList &row : display.rows)
            if (c < row.size())
                row.removeAt(c);
    }
}

// Divides the marked columns by the column of the definition named in the file's `convert`, row by
// row and in place: "37.50" over "7.50" becomes "5.00". The figures divided are the rounded texts
// on display. A second call would divide them again, so a display should be converted once.
void ConvertSummaryToDays(SummaryDisplay &display, const SummaryDefinitions &definitions)
{
    const int divisor = int(display.definitionOfColumn.indexOf(definitions.convert));
    // The divisor is looked for among the columns on display. If it has been hidden, nothing is
    // converted and the headings stay too.
    if (divisor < 0)
        return;
    for (int c = int(display.definitionOfColumn.size()) - 1; c >= 0; --c) {
        const int n = display.definitionOfColumn.at(c);
        if (n < 0 || n >= definitions.definitions.size() || !definitions.definitions.at(n).convert)
            continue;
        const SummaryDefinition &d = definitions.definitions.at(n);
        if (d.hasConvertLabel)
            display.headers[c] = d.convertLabel;
        for (QStringList &row : display.rows) {
            const double by = row.value(divisor).toDouble();
            // Where the divisor is zero, empty or not a number, the row's cell keeps its
            // unconverted figure.
            if (by == 0 || c >= row.size())
                continue;
            row[c] = TwoDecimals(row.at(c).toDouble() / by);
        }
    }
}

// Estimates the working days as five sevenths of the days that lie between the two dates, cut to a
// whole number, without looking at weekdays or holidays. From the 1st to the 31st there are 29
// days between, and 29 * 5 / 7 gives 20.
int WorkingDaysOfPeriod(const QDate &start, const QDate &end)
{
    const qint64 days = start.addDays(1).daysTo(end);
    return int(days * 5 / 7);
}

} // namespace absrep

// ---- Outputs ---------------------------------------------------------------------------

namespace absrep {

// The rows of an export: title, headers, then the data. The title row is filled up with empty
// cells to the width of the headers, so it has as many columns as the rows below.
QList<QStringList> SummaryFileRows(const SummaryDisplay &display)
{
    QStringList title{display.title};
    while (title.size() < display.headers.size())
        title << QString();
    QList<QStringList> out{title, display.headers};
    out << display.rows;
    return out;
}

// Groups the rows by the text in column 3, which in the employee summary is the value of report
// field 1. Case is ignored, so "North" and "NORTH" form one group; the groups come in order of
// first appearance and keep their rows in display order.
QList<ManagerRows> SummaryManagers(const SummaryDisplay &display)
{
    QList<ManagerRows> out;
    QHash<QString, int> index;
    for (const QStringList &row : display.rows) {
        const QString manager = row.value(3).toUpper();
        auto it = index.constFind(manager);
        if (it == index.constEnd()) {
            // A position is stored and not a pointer, because the list may move its entries as it
            // grows.
            it = index.insert(manager, int(out.size()));
            out << ManagerRows{manager, {}};
        }
        out[it.value()].rows << row;
    }
    return out;
}

// Makes a file name of the letters A to Z in a manager's text, or "1" if it has none: "Team 4-B"
// becomes "TEAMB". Different texts can give the same name, which FreeExportFile then tells apart
// by number.
QString ManagerFileBase(const QString &manager)
{
    QString out;
    for (const QChar ch : manager.toUpper())
        if (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))
            out += ch;
    return out.isEmpty() ? QStringLiteral("1") : out;
}

// The export folder of a day, with nested folders for year, month and day. Only the path is put
// together here; WriteManagerCsvFiles creates the folder.
QString ExportsFolder(const QString &base, const QDate &today)
{
    return QDir(base).filePath(QStringLiteral("Exports/") + today.toString(QStringLiteral("yyyy/MM/dd")));
}

// The first name not yet taken: TEAM.csv, then TEAM1.csv, then TEAM2.csv. `extension` brings its
// own dot. The name is not reserved, so the file has to be written before the next one is asked
// for.
QString FreeExportFile(const QString &folder, const QString &base, const QString &extension)
{
    const QDir dir(folder);
    QString path = dir.filePath(base + extension);
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(base + QString::number(n) + extension);
    return path;
}

// Writes one CSV file per group of SummaryManagers, each with the title and headers on top, and
// returns the paths in the order written.
QStringList WriteManagerCsvFiles(const SummaryDisplay &display, const QString &folder)
{
    QDir().mkpath(folder);
    QStringList written;
    QStringList title{display.title};
    while (title.size() < display.headers.size())
        title << QString();
    for (const ManagerRows &m : SummaryManagers(display)) {
        const QString path = FreeExportFile(folder, ManagerFileBase(m.manager), QStringLiteral(".csv"));
        QList<QStringList> rows{title, display.headers};
        rows << m.rows;
        // Written before the next name is chosen, so a second manager with the same base name
        // finds this file and gets a number.
        WriteCsvFile(path, rows);
        written << path;
    }
    return written;
}

} // namespace absrep

// ---- Drill-down ------------------------------------------------------------------------

namespace absrep {

// Finds the source rows behind a figure by the rules the sums follow: the same key text, the same
// restriction and nothing at all without a value column. The rows come back whole and in table
// order.
QList<QVariantList> CopyMatchingRows(const QString &key, const ResultTable *source, int keyColumn, int valueColumn,
                                     int restrictColumn, const QString &restrictList)
{
    QList<QVariantList> out;
    if (!source || valueColumn == -1)
        return out;
    for (const QVariantList &row : source->rows) {
        if (CellText(row.value(keyColumn)) != key || keyColumn < 0)
            continue;
        if (restrictColumn != -1 && !restrictList.isEmpty() && !RestrictionAccepts(restrictList, CellText(row.value(restrictColumn))))
            continue;
        out << row;
    }
    return out;
}

// The same for a pair of values: the rows of the first key are found, then cut down to those with
// the second. The column of the second key comes before that of the first in the parameters, so
// the two are easily swapped in a call.
QList<QVariantList> CopyMatchingPairRows(const QString &key1, const QString &key2, const ResultTable *source,
                                         int key2Column, int key1Column, int valueColumn, int restrictColumn,
                                         const QString &restrictList)
{
    QList<QVariantList> out;
    for (const QVariantList &row : CopyMatchingRows(key1, source, key1Column, valueColumn, restrictColumn, restrictList))
        if (key2Column >= 0 && CellText(row.value(key2Column)) == key2)
            out << row;
    return out;
}

// Gives the absence rows behind a cell of one of the run's tables. The cell's row supplies the key
// and the heading of its column the restriction; key columns and positions outside the table give
// nothing.
QList<QVariantList> DrillDownRows(const ResultTables &tables, const QString &tableName, int row, int column)
{
    const auto table = tables.constFind(tableName);
    const auto source = tables.constFind(QStringLiteral("grdAbsReport"));
    if (table == tables.constEnd() || source == tables.constEnd())
        return {};
    // The key columns come first, followed by 13 columns restricted by their heading, and from
    // `totalFrom` on by columns without a restriction. By default these are 5 to 17 and from 18
    // on; the group table has 1 to 13 and the combined table 2 to 14.
    int keys = 5, totalFrom = 18;
    if (tableName == QLatin1String("grdGroup")) {
        keys = 1;
        totalFrom = 14;
    } else if (tableName == QLatin1String("grdCombine")) {
        keys = 2;
        totalFrom = 15;
    }
    if (column < keys || row < 0 || row >= table->rowCount())
        return {};
    QString restriction;
    if (column < totalFrom) {
        QString header = table->headers.value(column);
        // The column headed "Before" stands for absence rows marked "Old", so the heading is
        // exchanged before the search.
        if (header.compare(QLatin1String("Before"), Qt::CaseInsensitive) == 0)
            header = QStringLiteral("Old");
        // Framed in percent signs, as RestrictionAccepts expects of a list; here the list has a
        // single entry.
        restriction = QLatin1Char('%') + header + QLatin1Char('%');
    }
    const QString key1 = CellText(table->cell(row, 0));
    // In the absence rows, column 0 is matched with the staff number, 3 with the first report
    // value and 12 with the second; 7 is the value column and 9 the one restricted.
    if (keys == 5)
        return CopyMatchingRows(key1, &source.value(), 0, 7, 9, restriction);
    if (keys == 1)
        return CopyMatchingRows(key1, &source.value(), 3, 7, 9, restriction);
    return CopyMatchingPairRows(key1, CellText(table->cell(row, 1)), &source.value(), 12, 3, 7, 9, restriction);
}

// Gives the source rows behind a cell of a displayed summary. The definition is found through the
// display's own column numbers, so the right one is met after columns have been hidden. Key
// columns give nothing.
QList<QVariantList> SummaryDrillDownRows(const ResultTables &tables, const SummaryDefinitions &definitions,
                                         const SummaryDisplay &display, int row, int column)
{
    const int n = display.definitionOfColumn.value(column, -1);
    if (n < 0 || n >= definitions.definitions.size() || row < 0 || row >= display.rows.size())
        return {};
    const SummaryDefinition &d = definitions.definitions.at(n);
    // The other types pick single days, look a value up or calculate, so a plain list of matching
    // rows would not explain their figure.
    if (d.type != SummaryType::Total && d.type != SummaryType::Count)
        return {};
    const auto source = tables.constFind(d.grid);
    if (source == tables.constEnd())
        return {};
    if (display.keyColumns == 2)
        return CopyMatchingPairRows(display.rows.at(row).value(0), display.rows.at(row).value(1), &source.value(), d.group2Col,
                                    d.group1Col, d.column, d.restrictCol, d.restrictList);
    return CopyMatchingRows(display.rows.at(row).value(0), &source.value(), d.empnoCol, d.column, d.restrictCol,
                            d.restrictList);
}

} // namespace absrep

// ---- Rolling counter -------------------------------------------------------------------

namespace absrep {

// Counts the calendar days of an employee's absences that fall inside a window, both end days
// included. The end of the window comes before its start in the parameters. Two absences covering
// the same day count it twice.
double AbsenceDaysInWindow(Database &db, const QString &staffNo, const QStringList &categories, const QDate &to,
                           const QDate &from)
{
    // Without categories the IN list would be empty, which is not valid SQL, so the answer is
    // given without asking the database.
    if (categories.isEmpty())
        return 0;
    QVariantMap params{{QStringLiteral("staff"), staffNo},
                       {QStringLiteral("from"), QDateTime(from, QTime(0, 0))},
                       {QStringLiteral("to"), QDateTime(to, QTime(0, 0))}};
    QStringList names;
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const QString name = QStringLiteral("c%1").arg(i);
        // Just the generated names :c0, :c1 and so on go into the statement; the category texts
        // are bound as values. They are put in capitals to match UPPER(ACategory).
        names << QLatin1Char(':') + name;
        params.insert(name, categories.at(i).toUpper());
    }
    const ResultSet rs = db.select(QStringLiteral("SELECT StartDate, EndDate FROM Absence WHERE StaffNo = :staff "
                                                  "AND EndDate >= :from AND StartDate <= :to AND UPPER(ACategory) IN (") +
                                       names.join(QLatin1Char(',')) + QLatin1Char(')'),
                                   params);
    double total = 0;
    for (const QVariantList &row : rs.rows) {
        QDate start = row.value(0).toDateTime().date();
        QDate end = row.value(1).toDateTime().date();
        if (!start.isValid() || !end.isValid())
            continue;
        // Cuts the absence to the window: with a window from the 10th to the 20th, an absence from
        // the 18th to the 25th counts from the 18th to the 20th, 3 days. The statement returns
        // only absences that overlap the window.
        start = std::max(start, from);
        end = std::min(end, to);
        total += double(start.daysTo(end) + 1);
    }
    return total;
}

// Reads a whole number of days. If the text is not one, `days` keeps its value, so the caller's
// earlier setting stands.
bool ParseCountFrom(const QString &text, int &days)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        days = value;
    return ok;
}

// Works out the rolling figure for a list of absences, one result per row. Rows of the same staff
// number must stand together, because a change of number marks the end of an employee's rows and
// the count is asked for once, on that last row.
QList<double> RollingTotals(const QList<CounterRow> &rows, int days, bool contractualHours, double dayLength,
                            const WindowCounter &count)
{
    // NaN means "no figure", and TwoDecimals writes it as an empty text. Rows of type DAYS that
    // are not their employee's last stay that way.
    QList<double> out(rows.size(), std::nan(""));
    for (qsizetype a = 0; a < rows.size(); ++a) {
        const CounterRow &row = rows.at(a);
        const bool last = a + 1 == rows.size() || rows.at(a + 1).staffNo != row.staffNo;
        if (last)
            out[a] = count(row.database, row.staffNo, row.end, row.end.addDays(1 - days));
        if (row.type.toUpper() != QLatin1String("DAYS")) {
            // For the other types a row without a count goes on with 0, so these rows all get a
            // figure. With a count of 15, a day length of 7.5 and 3 days of its own, a row gets 3
            // + 2 = 5; a length of zero adds nothing.
            const double v = std::isnan(out[a]) ? 0.0 : out[a];
            if (contractualHours)
                out[a] = row.hoursPerDay != 0 ? v / row.hoursPerDay : 0.0;
            else
                out[a] = row.days + (dayLength != 0 ? v / dayLength : 0.0);
        }
    }
    return out;
}

} // namespace absrep

// ---- Group manager report --------------------------------------------------------------

namespace absrep {

// Reads the layout of the group manager report and the location of its workbook. Without the
// settings, the month labels go in row 3 and eight earlier months are listed.
GroupManagerSettings ReadGroupManagerSettings(const QString &fileName)
{
    const IniFile ini(fileName);
    GroupManagerSettings s;
    s.datesRow = ini.readInteger(QStringLiteral("groupman"), QStringLiteral("datesrow"), 3);
    s.datesHeader = ini.readInteger(QStringLiteral("groupman"), QStringLiteral("datesheader"), 8);
    s.location = ini.readString(QStringLiteral("grpManFile"), QStringLiteral("location"));
    return s;
}

// The name under which the ini files keep a pair, both for its row in the report and for its
// monthly figures. A change of this form would cut the report off from everything already stored.
QString PairKey(const QString &value1, const QString &value2)
{
    return value1 + QLatin1Char('-') + value2;
}

// The report row given to a pair, or 0 if there is none or its text is not a number. Callers take
// 0 and below as "no row".
int PairRow(const QString &fileName, const QString &pairKey)
{
    bool ok = false;
    const int row = IniFile(fileName).readString(QStringLiteral("Settings"), pairKey).trimmed().toInt(&ok);
    return ok ? row : 0;
}

// Stores the rows of the pairs as texts, in the form PairRow reads back, together with the
// workbook's location.
void WriteGroupManagerSettings(const QString &fileName, const QList<QPair<QString, QString>> &pairRows,
                               const QString &location)
{
    IniFile ini(fileName);
    for (const auto &[key, row] : pairRows)
        ini.writeString(QStringLiteral("Settings"), key, row);
    ini.writeString(QStringLiteral("grpManFile"), QStringLiteral("location"), location);
}

// The label serves as heading and as file name, so it uses the C locale: in the user's language
// the month names, and with them the history files, would change from one machine to another.
QString HistoryMonthLabel(const QDate &month)
{
    return QLocale::c().toString(month, QStringLiteral("MMM yy"));
}

// The history file of a month, named after its label; percent signs are taken out of the name.
QString HistoryFile(const QString &folder, const QString &label)
{
    QString name = label;
    name.remove(QLatin1Char('%'));
    return QDir(folder).filePath(name + QStringLiteral(".ini"));
}

// Lays out the group manager report as a grid of texts whose row numbers are the rows of the
// worksheet. Columns 0 to 7 come from the pair's summary row, the last of them being the current
// month's figure; the earlier months follow, read from their history files. The current month's
// figures are then stored, so that later reports can show them.
QList<QStringList> BuildGroupManagerReport(const ResultTable &groupSummary, const QString &folder, const QDate &periodStart)
{
    const QString settingsFile = QDir(folder).filePath(QString::fromLatin1(GroupManagerFileName));
    const GroupManagerSettings s = ReadGroupManagerSettings(settingsFile);
    // The month of the period's start plus the earlier ones: a setting of 8 gives 9 labels, and a
    // negative one gives the current month alone.
    const int months = std::max(0, s.datesHeader) + 1;
    const int columns = 8 + months;
    QList<QStringList> grid(10, QStringList(columns));
    auto ensureRow = [&](int row) {
        while (grid.size() <= row)
            grid << QStringList(columns);
    };
    QStringList labels;
    QDate d(periodStart.year(), periodStart.month(), 1);
    for (int i = 0; i < months; ++i) {
        labels << HistoryMonthLabel(d);
        d = d.addMonths(-1);
    }
    // A negative row leaves the month labels out.
    if (s.datesRow >= 0) {
        ensureRow(s.datesRow);
        for (int i = 0; i < months; ++i)
            grid[s.datesRow][7 + i] = labels.at(i);
    }
    // The summary column that goes into each of the first eight grid columns. Columns 0 and 1 of
    // the summary are the pair itself, so column 10, the month's figure, is definition 8.
    static const int kSummaryColumns[] = {1, 2, 3, 4, 7, 8, 9, 10};
    for (const QVariantList &row : groupSummary.rows) {
        const QString key = PairKey(CellText(row.value(0)), CellText(row.value(1)));
        const int at = PairRow(settingsFile, key);
        if (at <= 0)
            continue;
        ensureRow(at);
        for (int c = 0; c < 8; ++c)
            grid[at][c] = CellText(row.value(kSummaryColumns[c]));
        // Starts at 1, since the current month's column has just been filled from the summary. A
        // pair missing from a month's file leaves its cell empty.
        for (int i = 1; i < months; ++i)
            grid[at][7 + i] = IniFile(HistoryFile(folder, labels.at(i))).readString(QStringLiteral("dates"), key);
    }
    // Stores the figures of all pairs, those without a row in the report as well, so a pair given
    // a row later already has a history. Another run in the same month writes its figures over the
    // earlier ones.
    IniFile current(HistoryFile(folder, labels.first()));
    for (const QVariantList &row : groupSummary.rows)
        current.writeString(QStringLiteral("dates"), PairKey(CellText(row.value(0)), CellText(row.value(1))),
                            CellText(row.value(10)));
    return grid;
}

} // namespace absrep

namespace absrep {

// Writes the grid into the active sheet of the target workbook. An existing target is patched as
// it stands; otherwise it is first copied from the master, and SummaryError is raised if the
// master is missing or the copy fails.
void WriteGroupManagerWorkbook(const QList<QStringList> &grid, const QString &target, const QString &master)
{
    if (!QFileInfo::exists(target)) {
        if (master.isEmpty() || !QFileInfo::exists(master))
            throw SummaryError(QStringLiteral("The master workbook \"%1\" does not exist.").arg(master));
        if (!QFile::copy(master, target))
            throw SummaryError(QStringLiteral("\"%1\" could not be copied to \"%2\".").arg(master, target));
        // The copy takes over the master's permissions, so a read-only master would give a target
        // that cannot be written.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
    const office::WorkbookData book = office::readWorkbook(target);
    office::SheetPatch patch;
    patch.part = book.sheetParts.value(book.activeSheet);
    // Grid row numbers are sheet rows as they are, while columns are raised by one: grid[3][0]
    // goes to row 3, column 1. Grid row 0 has no place on the sheet and is passed over.
    for (int a = 1; a < grid.size(); ++a)
        for (int i = 0; i < grid.at(a).size(); ++i) {
            const QString text = grid.at(a).at(i);
            // An empty text puts nothing in the patch, so whatever the workbook holds in that cell
            // is not overwritten with a blank.
            if (text.isEmpty())
                continue;
            bool number = false;
            const double value = text.toDouble(&number);
            office::Cell cell;
            // Texts that read as numbers are stored as numbers, so that the workbook's formulas
            // can calculate with them; "12.00" becomes 12.
            cell.value = number ? QVariant(value) : QVariant(text);
            patch.cells.insert(office::CellKey(a, i + 1), cell);
        }
    office::patchWorkbook(office::readPackage(target), {patch}, target);
}

} // namespace absrep

namespace absrep {

// The display as an HTML page holding one table. Title, headings and cells are escaped, so signs
// such as < or & in a name appear as text.
QString SummaryHtml(const SummaryDisplay &display)
{
    QString html = QStringLiteral("<html><body><h3>") + display.title.toHtmlEscaped() +
                   QStringLiteral("</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>");
    for (const QString &h : display.headers)
        html += QStringLiteral("<th>") + h.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    for (const QStringList &row : display.rows) {
        html += QStringLiteral("<tr>");
        // Runs over the headers and not the row's own cells, so a short row is filled up with
        // empty cells. Columns that belong to a definition are set to the right and key columns to
        // the left.
        for (qsizetype c = 0; c < display.headers.size(); ++c) {
            const bool figure = display.definitionOfColumn.value(c, -1) >= 0;
            html += (figure ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>")) +
                    row.value(c).toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></body></html>");
}

QString PrintSettingsFile()
{
    return paths::besideProgram(QStringLiteral("printset.ini"));
}

// Landscape is the default when nothing has been stored. Section and key must stay the same as in
// WriteSummaryLandscape, or the choice would not be found again.
bool ReadSummaryLandscape(const QString &fileName)
{
    return IniFile(fileName).readBool(QStringLiteral("grdSumShow"), QStringLiteral("Landscape"), true);
}

void WriteSummaryLandscape(const QString &fileName, bool landscape)
{
    IniFile(fileName).writeBool(QStringLiteral("grdSumShow"), QStringLiteral("Landscape"), landscape);
}

} // namespace absrep
