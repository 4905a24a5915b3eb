/*
 * Provides the "Excel.Application" automation object, with workbooks held in memory and read from
 * and written to files. The objects a caller holds are thin wrappers made on request; what they
 * share lies in AppState, BookState and SheetState. Strong pointers lead from application to books
 * to sheets and weak ones lead back, so no cycle keeps them alive. Edits mark cells as touched or
 * the layout or structure as changed and clear the book's saved flag. Saving reads those marks to
 * choose between patching the parts read earlier and writing a whole new file.
 */
#include "ExcelApplication.h"

#include "Automation.h"
#include "UnityId.h"
#include "Workbook.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <memory>

namespace office {

namespace { namespace KESTRUM_UNITY_ID {

// Returned by reference so that SetDocumentOpener can replace the function kept here. The default
// hands the file to the desktop; an empty opener turns opening off, as the Visible property tests
// for one before calling it.
DocumentOpener &documentOpener()
{
    static DocumentOpener opener = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    return opener;
}

// --- State shared by the objects of one application ---------------------------------------

struct AppState;
struct BookState;

struct SheetState
{
    Sheet data;
    // Weak because the book owns its sheets. A range or sheet object can outlive the book, so each
    // use locks this pointer and copes with null.
    std::weak_ptr<BookState> book;
    // Since the workbook was read from its file: the cells whose value or formula changed, and
    // whether anything else of the sheet changed (formats, column widths).
    QSet<CellKey> touched;
    bool layoutChanged = false;
    // Empty for a sheet that came from no file, which by itself keeps the book from being patched.
    QString part; // the sheet's part in that file
};

struct BookState
{
    QString name;     // "Book1", or the file name
    QString fullName; // absolute path once saved or opened
    QList<std::shared_ptr<SheetState>> sheets;
    // Counts from 0, unlike the sheet numbers callers pass, which count from 1.
    int active = 0;
    bool saved = true;
    bool closed = false;
    std::weak_ptr<AppState> app;
    // The file's parts as read, so that a save changes only the written cells; dropped
    // (the workbook is then written whole) when sheets are added or renamed.
    std::shared_ptr<const Package> package;
    // Set by adding or renaming a sheet and not reset by a save, so from then on the book is
    // written whole each time.
    bool structureChanged = false;
};

struct AppState
{
    QList<std::shared_ptr<BookState>> books;
    // Null when no workbook is open; closeBook keeps it pointing at a book that is still in the
    // list.
    std::shared_ptr<BookState> active;
    bool visible = false;
    bool displayAlerts = true;
    bool screenUpdating = true;
    int bookCounter = 0;
};

// Being marked as not returning lets functions such as sheetByArg end a branch with this call and
// no return value.
[[noreturn]] void fail(const QString &text)
{
    throw OfficeError(text);
}

// Takes the sheet as const because only the book's flag changes. If the book is gone there is
// nothing to mark.
void markChanged(const SheetState &sheet)
{
    if (auto book = sheet.book.lock())
        book->saved = false;
}

int argInt(const QVariantList &args, int index)
{
    // value() gives an invalid QVariant for an index past the end, so a missing argument reaches
    // the conversion instead of reading outside the list.
    return automation::toInt(args.value(index));
}

// Decides between lookup by name and by number: the text "2" asks for a sheet called 2, the number
// 2 for the second sheet.
bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray || v.typeId() == QMetaType::QChar;
}

// A column given as a number or as letters ("AB").
int columnArg(const QVariant &v)
{
    if (isText(v)) {
        bool ok = false;
        // Digits are tried before letters, so "28" and "AB" both mean column 28 (1 * 26 + 2). The
        // number is not checked against the sheet's width here; makeRange does that for the
        // resulting area.
        const int n = v.toString().trimmed().toInt(&ok);
        if (ok)
            return n;
        const int c = columnNumber(v.toString().trimmed());
        if (c == 0)
            fail(QStringLiteral("\"%1\" is no column").arg(v.toString()));
        return c;
    }
    return automation::toInt(v);
}

// --- Cell values --------------------------------------------------------------------------

QString numberText(double d)
{
    // Whole numbers print without an exponent or decimals. The size test has to come before the
    // cast, since converting a double outside the range of qint64 is undefined. Others get 15
    // significant digits, so 0.1 + 0.2 reads "0.3" rather than showing its binary rounding.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

// What typing an entry into a cell stores: a formula after "=" (unless `formulas` is off),
// text in a text-formatted cell, else a number or a logical value when the text reads as
// one, else the text.
void enterText(Cell &cell, const QString &text, bool formulas = true)
{
    // Both fields are emptied first, so a cell ends up with a formula or a value but not with a
    // leftover of the other. Empty text therefore clears the content and keeps the format.
    cell.formula.clear();
    cell.value = QVariant();
    if (text.isEmpty())
        return;
    // Tested before anything else is recognised: in a text cell "007" keeps its zeros and "=A1"
    // stays text.
    if (cell.format.numberFormat == QLatin1String("@")) {
        cell.value = text;
        return;
    }
    if (text.startsWith(QLatin1Char('='))) {
        // The formula is kept without its "=", which cellFormula puts back. No value is worked
        // out, so the cell's value stays empty. A lone "=" is plain text.
        if (formulas && text.size() > 1)
            cell.formula = text.mid(1);
        else
            cell.value = text;
        return;
    }
    bool ok = false;
    // The C locale reads "1.5" the same way whatever the regional settings of the machine are.
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok) {
        cell.value = number;
        return;
    }
    if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 || text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        cell.value = text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        return;
    }
    cell.value = text;
}

// Stores a value by its type and replaces any formula in the cell. Only text goes on to enterText,
// where "12" still becomes a number and "true" a logical value. An invalid or null value empties
// the cell but leaves its format.
void assignValue(Cell &cell, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        cell.formula.clear();
        cell.value = QVariant();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        cell.formula.clear();
        cell.value = v.toBool();
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        cell.formula.clear();
        // Every numeric type becomes a double, so that reading and formatting need to know one
        // number type only; whole numbers are exact up to 2^53.
        cell.value = v.toDouble();
        return;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // A plain date is taken at midnight, which also selects the format without a time below.
        const QDateTime moment = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        cell.formula.clear();
        cell.value = dateSerial(moment);
        // The cell stores just a serial number, and the format is what makes cellValue and
        // cellText read it as a date. A format set earlier is respected, so in a cell with a plain
        // number format the serial reads back as a number.
        if (cell.format.numberFormat.isEmpty())
            cell.format.numberFormat = moment.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("dd/mm/yyyy hh:mm:ss");
        return;
    }
    default:
        // A value is data, never a formula: a name or a remark that starts with "=" stays
        // text, so that what users typed is never run as a formula in a report.
        enterText(cell, v.toString(), false);
    }
}

// With raw off, a number in a date-formatted cell comes back as a date; with raw on, as the stored
// serial. This is the difference between Value and Value2. A cell that does not exist reads as an
// invalid QVariant.
QVariant cellValue(const Cell *cell, bool raw)
{
    if (!cell)
        return QVariant();
    if (!raw && cell->value.typeId() == QMetaType::Double && isDateFormat(cell->format.numberFormat))
        return dateFromSerial(cell->value.toDouble());
    return cell->value;
}

// Gives the entry as it would be typed: a formula with its "=" restored, otherwise the constant as
// text. A date therefore appears here as its serial number, not as a date.
QString cellFormula(const Cell *cell)
{
    if (!cell)
        return QString();
    if (!cell->formula.isEmpty())
        return QLatin1Char('=') + cell->formula;
    const QVariant &v = cell->value;
    if (v.typeId() == QMetaType::Double)
        return numberText(v.toDouble());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return v.toString();
}

QString cellText(const Cell *cell)
{
    // A cell holding a formula entered here has no value yet, so its text is empty.
    if (!cell || !cell->value.isValid())
        return QString();
    const QVariant &v = cell->value;
    if (v.typeId() == QMetaType::Double) {
        if (isDateFormat(cell->format.numberFormat)) {
            const QDateTime moment = dateFromSerial(v.toDouble());
            // Dates use these two fixed patterns whatever the cell's own date format is. In Qt
            // patterns MM is the month and mm the minutes.
            return moment.time() == QTime(0, 0) ? moment.toString(QStringLiteral("dd/MM/yyyy"))
                                                : moment.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        }
        return numberText(v.toDouble());
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return v.toString();
}

// --- Objects ------------------------------------------------------------------------------

class ExcelRange;

// A rectangle of cells counted from 1, with both ends included; the default is the single cell A1.
// Code that walks or compares areas expects top <= bottom and left <= right.
struct Area
{
    int top = 1, left = 1, bottom = 1, right = 1;
    // Widened before multiplying, since a large area does not fit an int: 100000 rows by 30000
    // columns are 3000000000 cells.
    qint64 count() const { return qint64(bottom - top + 1) * (right - left + 1); }
};

// Resolves "A1", "A1:C3" or "A:A" style references.
Area parseArea(const QString &reference)
{
    const QStringList parts = reference.split(QLatin1Char(':'));
    if (parts.isEmpty() || parts.size() > 2)
        fail(QStringLiteral("\"%1\" is no range").arg(reference));
    Area a;
    if (!parseCellReference(parts.at(0), a.top, a.left))
        fail(QStringLiteral("\"%1\" is no range").arg(reference));
    a.bottom = a.top;
    a.right = a.left;
    if (parts.size() == 2) {
        if (!parseCellReference(parts.at(1), a.bottom, a.right))
            fail(QStringLiteral("\"%1\" is no range").arg(reference));
        // Rows and columns are put in order separately, so any two opposite corners will do:
        // "A3:C1" becomes A1:C3.
        if (a.bottom < a.top)
            std::swap(a.top, a.bottom);
        if (a.right < a.left)
            std::swap(a.left, a.right);
    }
    return a;
}

// Declared ahead because ExcelRange's Cells makes new ranges, while the body needs the complete
// ExcelRange class.
AutomationHandle makeRange(const std::shared_ptr<SheetState> &sheet, const Area &area);

// The font of an area. Reading reports the top-left cell alone, even when the others differ;
// writing changes that one attribute in every cell and leaves the rest of each format as it was.
class ExcelFont : public AutomationObject
{
public:
    ExcelFont(std::shared_ptr<SheetState> sheet, Area area)
        : m_sheet(std::move(sheet))
        , m_area(area)
    {
        members()
            .property("Bold", [this] { return first().bold; }, [this](const QVariant &v) { change([&](CellFormat &f) { f.bold = automation::toBool(v); }); })
            .property("Italic", [this] { return first().italic; }, [this](const QVariant &v) { change([&](CellFormat &f) { f.italic = automation::toBool(v); }); })
            .property("Underline", [this] { return first().underline; },
                      // Underline takes a style number (2 single, -4142 none) or a logical value.
                      [this](const QVariant &v) {
                          const bool on = v.typeId() == QMetaType::Bool ? v.toBool() : automation::toInt(v) > 0;
                          change([&](CellFormat &f) { f.underline = on; });
                      })
            .property("Size", [this] { return first().fontSize > 0 ? first().fontSize : 11.0; },
                      [this](const QVariant &v) { change([&](CellFormat &f) { f.fontSize = automation::toDouble(v); }); })
            .property("Name", [this] { return first().fontName.isEmpty() ? QStringLiteral("Calibri") : first().fontName; },
                      [this](const QVariant &v) { change([&](CellFormat &f) { f.fontName = automation::toString(v); }); });
    }

private:
    // Returned by value because the cell may not exist, in which case a default format stands in
    // for it. Reading does not create the cell.
    CellFormat first() const
    {
        const Cell *c = m_sheet->data.find(m_area.top, m_area.left);
        return c ? c->format : CellFormat();
    }
    void change(const std::function<void(CellFormat &)> &apply);

    std::shared_ptr<SheetState> m_sheet;
    Area m_area;
};

// Every cell of an area, created on demand, with its row and column; refuses areas too large
// to walk. Notes which cells changed their content and whether a format changed.
void forEachCellAt(SheetState &sheet, const Area &area, const std::function<void(Cell &, int, int)> &apply)
{
    // Checked before the first cell is created, so a refused call leaves the sheet as it was.
    // Exactly 4000000 cells still pass.
    if (area.count() > 4000000)
        fail(QStringLiteral("The range %1:%2 is too large").arg(cellReference(area.top, area.left), cellReference(area.bottom, area.right)));
    for (int r = area.top; r <= area.bottom; ++r) {
        for (int c = area.left; c <= area.right; ++c) {
            Cell &cell = sheet.data.at(r, c);
            // Comparing with a copy lets the callback change whatever it likes without reporting
            // it. Writing the same value again leaves the cell untouched, though the book still
            // counts as unsaved afterwards.
            const Cell before = cell;
            apply(cell, r, c);
            // The type is compared as well, because QVariant can treat values of different numeric
            // types as equal; going from 1 to TRUE has to count as a change.
            if (cell.value != before.value || cell.value.typeId() != before.value.typeId() || cell.formula != before.formula)
                sheet.touched.insert(CellKey(r, c));
            if (!(cell.format == before.format))
                sheet.layoutChanged = true;
        }
    }
    markChanged(sheet);
}

void forEachCell(SheetState &sheet, const Area &area, const std::function<void(Cell &)> &apply)
{
    forEachCellAt(sheet, area, [&](Cell &cell, int, int) { apply(cell); });
}

// A formula in R1C1 notation ("=R[-1]C+R2C3") in A1 notation for the cell at (row, column):
// R and C with a number are absolute, with a bracketed offset or alone relative. Text in
// double quotes is left alone.
QString r1c1ToA1(const QString &formula, int row, int column)
{
    QString out;
    bool quoted = false;
    const qsizetype n = formula.size();
    // A letter or digit, "_", "." or "$" just before an R means that it belongs to a longer name,
    // such as the R in "VAR1".
    auto isNamePart = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$'; };
    // Reads "", "5" or "[-2]" after R or C at i; returns false when it is none of those.
    auto readPart = [&](qsizetype &i, int base, QString &text, bool &absolute, int &value) {
        // Moves i past the part only when the brackets close around a whole number. The caller
        // passes a copy of its own position, so a failure here costs nothing.
        if (i < n && formula.at(i) == u'[') {
            const qsizetype close = formula.indexOf(u']', i);
            if (close < 0)
                return false;
            bool ok = false;
            const int offset = formula.mid(i + 1, close - i - 1).toInt(&ok);
            if (!ok)
                return false;
            value = base + offset;
            absolute = false;
            i = close + 1;
        } else if (i < n && formula.at(i).isDigit()) {
            qsizetype j = i;
            while (j < n && formula.at(j).isDigit())
                ++j;
            value = formula.mid(i, j - i).toInt();
            absolute = true;
            i = j;
        } else {
            value = base;
            absolute = false;
        }
        text = QString::number(value);
        // Refuses a reference that would fall above or left of the sheet: "R[-1]C" seen from row 1
        // gives row 0 and is copied unchanged. Digits too many for an int convert to 0 and are
        // refused the same way.
        return value > 0;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar ch = formula.at(i);
        if (ch == u'"') {
            // A doubled quote inside a text flips this twice, so the state is right again after
            // it.
            quoted = !quoted;
            out += ch;
            ++i;
            continue;
        }
        if (!quoted && (ch == u'R' || ch == u'r') && (i == 0 || !isNamePart(formula.at(i - 1)))) {
            // Reads ahead on j while i stays put; if the text turns out to be no reference, the
            // code below copies this one character and goes on.
            qsizetype j = i + 1;
            QString rowText, columnText;
            bool rowAbsolute = false, columnAbsolute = false;
            int r = 0, c = 0;
            if (readPart(j, row, rowText, rowAbsolute, r) && j < n && (formula.at(j) == u'C' || formula.at(j) == u'c')) {
                ++j;
                // The reference must end here: a following name character or "(" means that it is
                // part of a longer name or a function call.
                if (readPart(j, column, columnText, columnAbsolute, c) && (j >= n || !isNamePart(formula.at(j)))
                    && (j >= n || formula.at(j) != u'(')) {
                    // A1 notation puts the column first. From row 5, column 2, "=R[-1]C+R2C3"
                    // becomes "=B4+$C$2": row 5 - 1 = 4 and the cell's own column B, then the
                    // fixed column C and row 2.
                    out += (columnAbsolute ? QStringLiteral("$") : QString()) + columnName(c) + (rowAbsolute ? QStringLiteral("$") : QString())
                        + QString::number(r);
                    i = j;
                    continue;
                }
            }
        }
        out += ch;
        ++i;
    }
    return out;
}

// A formula in A1 notation ("=A1+$B$2") in R1C1 notation as seen from the cell at (row,
// column): "$" parts absolute ("R2C2"), others as offsets ("R[-1]C", "RC[2]"). Text in double
// quotes and sheet names in single quotes are left alone, as are names followed by "(".
QString a1ToR1C1(const QString &formula, int row, int column)
{
    // \G ties the match to the position given, so match() does not search further along the
    // formula. The groups are the column's "$", the letters, the row's "$" and the digits.
    static const QRegularExpression reference(QStringLiteral("\\G(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]{1,7})"));
    QString out;
    const qsizetype n = formula.size();
    auto isNamePart = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; };
    // Writes one half of a reference: absolute 2 gives "R2", the cell's own row gives a bare "R",
    // and row 1 seen from row 3 gives "R[-2]".
    auto part = [](const char *letter, bool absolute, int value, int base) {
        if (absolute)
            return QLatin1String(letter) + QString::number(value);
        return value == base ? QString(QLatin1String(letter)) : QLatin1String(letter) + QStringLiteral("[%1]").arg(value - base);
    };
    for (qsizetype i = 0; i < n;) {
        const QChar ch = formula.at(i);
        if (ch == u'"' || ch == u'\'') {
            // Copies the quoted stretch whole. A doubled quote inside it simply starts another
            // stretch, and an unclosed one takes the rest of the formula.
            const qsizetype close = formula.indexOf(ch, i + 1);
            const qsizetype end = close < 0 ? n : close + 1;
            out += formula.mid(i, end - i);
            i = end;
            continue;
        }
        // A reference cannot start in the middle of a name. "$" is not among the name characters
        // here, since the pattern itself takes it as the start of a reference.
        if (i == 0 || !isNamePart(formula.at(i - 1))) {
            const QRegularExpressionMatch m = reference.match(formula, i);
            if (m.hasMatch()) {
                const qsizetype after = i + m.capturedLength();
                const int c = columnNumber(m.captured(2));
                const int r = m.captured(4).toInt();
                // The checks on what follows and on the sheet's limits weed out look-alikes:
                // LOG10( fits the pattern as column LOG, row 10, but the bracket shows it is a
                // function. From row 3, column 2, "=A1+$B$2" becomes "=R[-2]C[-1]+R2C2".
                if ((after >= n || (!isNamePart(formula.at(after)) && formula.at(after) != u'(')) && c >= 1 && c <= MaxColumns && r >= 1
                    && r <= MaxRows) {
                    out += part("R", !m.captured(3).isEmpty(), r, row) + part("C", !m.captured(1).isEmpty(), c, column);
                    i = after;
                    continue;
                }
            }
        }
        out += ch;
        ++i;
    }
    return out;
}

// Goes through forEachCell, so empty cells in the area are created to carry the format. A format
// that really changes sets layoutChanged, and the next save then writes the whole workbook.
void ExcelFont::change(const std::function<void(CellFormat &)> &apply)
{
    forEachCell(*m_sheet, m_area, [&](Cell &cell) { apply(cell.format); });
}

// A rectangle of cells on one sheet. Reading a property looks at the top-left cell; writing one
// applies to every cell of the area. The object keeps the sheet's state and the coordinates rather
// than pointers to cells, so it stays usable when cells are created or erased.
class ExcelRange : public AutomationObject
{
public:
    ExcelRange(std::shared_ptr<SheetState> sheet, Area area)
        : m_sheet(std::move(sheet))
        , m_area(area)
    {
        members()
            .property("Value", [this] { return cellValue(first(), false); }, [this](const QVariant &v) { setEach([&](Cell &c) { assignValue(c, v); }); })
            .property("Value2", [this] { return cellValue(first(), true); }, [this](const QVariant &v) { setEach([&](Cell &c) { assignValue(c, v); }); })
            .property("Formula", [this] { return cellFormula(first()); },
                      [this](const QVariant &v) {
                          // The same text goes into each cell without shifting its references;
                          // FormulaR1C1 is the one that adapts them.
                          const QString text = automation::toString(v);
                          setEach([&](Cell &c) { enterText(c, text); });
                      })
            .property("FormulaR1C1",
                      [this] {
                          const QString formula = cellFormula(first());
                          // Looks at the stored formula and not at the text, because a plain text
                          // value may also start with "=" and must come back unchanged.
                          return first() && !first()->formula.isEmpty() ? a1ToR1C1(formula, m_area.top, m_area.left) : formula;
                      },
                      [this](const QVariant &v) {
                          // Entered as typed; a formula's references are relative to each cell.
                          const QString text = automation::toString(v);
                          // Converted anew for each cell: "=RC[-1]" set on B1:B2 stores A1 in the
                          // first cell and A2 in the second.
                          forEachCellAt(*m_sheet, m_area, [&](Cell &c, int row, int column) {
                              enterText(c, text.size() > 1 && text.startsWith(QLatin1Char('=')) ? r1c1ToA1(text, row, column) : text);
                          });
                      })
            .getter("Text", [this] { return cellText(first()); })
            .property("NumberFormat", [this] { return first() ? first()->format.numberFormat : QString(); },
                      [this](const QVariant &v) {
                          // "General" is stored as an empty format, the same as no format at all,
                          // so a date assigned later still gets its date format.
                          QString format = automation::toString(v);
                          if (format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                              format.clear();
                          setEach([&](Cell &c) { c.format.numberFormat = format; });
                      })
            .getter("Font", [this] { return automation::fromObject(std::make_shared<ExcelFont>(m_sheet, m_area)); })
            .property("ColumnWidth", [this] { return m_sheet->data.columnWidths.value(m_area.left, 8.43); },
                      [this](const QVariant &v) {
                          for (int c = m_area.left; c <= m_area.right; ++c)
                              m_sheet->data.columnWidths.insert(c, automation::toDouble(v));
                          // Column widths do not pass through forEachCell, so the layout mark and
                          // the unsaved mark are set by hand.
                          m_sheet->layoutChanged = true;
                          markChanged(*m_sheet);
                      })
            .getter("Row", [this] { return m_area.top; })
            .getter("Column", [this] { return m_area.left; })
            .getter("Count", [this] { return m_area.count(); })
            .getter("Address", [this] {
                // A single cell gives "$B$2", a larger area "$B$2:$C$4".
                const QString first = QStringLiteral("$%1$%2").arg(columnName(m_area.left)).arg(m_area.top);
                if (m_area.count() == 1)
                    return first;
                return first + QStringLiteral(":$%1$%2").arg(columnName(m_area.right)).arg(m_area.bottom);
            })
            .method("Cells", 2, [this](QVariantList &args) {
                // Relative to the range's top-left cell.
                Area a;
                // Cells(1, 1) is the range's own first cell, hence the - 1: in a range starting at
                // row 2, index 1 gives 2 + 1 - 1 = 2. The result may lie outside the range, as
                // makeRange checks only the limits of the sheet.
                a.top = a.bottom = m_area.top + argInt(args, 0) - 1;
                a.left = a.right = m_area.left + columnArg(args.value(1)) - 1;
                return makeRange(m_sheet, a);
            })
            .method("ClearContents", [this] { clear(false); })
            .method("Clear", [this] { clear(true); });
    }

private:
    // Looked up on each call and null while the cell does not exist.
    const Cell *first() const { return m_sheet->data.find(m_area.top, m_area.left); }
    void setEach(const std::function<void(Cell &)> &apply) { forEachCell(*m_sheet, m_area, apply); }
    // Walks the cells that exist rather than the positions of the area, so it creates none and the
    // size limit of forEachCellAt does not apply. With formats off, a cell that has a format of
    // its own is emptied but kept.
    void clear(bool formats)
    {
        auto &cells = m_sheet->data.cells;
        for (auto it = cells.begin(); it != cells.end();) {
            const int r = it.key().first;
            const int c = it.key().second;
            const bool inside = r >= m_area.top && r <= m_area.bottom && c >= m_area.left && c <= m_area.right;
            // Must happen before the erase, while the key can still be read. A touched cell that
            // no longer exists is saved as an empty one, which is how its old content leaves the
            // file.
            if (inside && it->hasContent())
                m_sheet->touched.insert(it.key());
            if (inside && !it->format.isDefault() && formats)
                m_sheet->layoutChanged = true;
            if (inside && (formats || it->format.isDefault())) {
                // erase() returns the next position, so the step at the end of the loop has to be
                // skipped.
                it = cells.erase(it);
                continue;
            }
            if (inside) {
                it->value = QVariant();
                it->formula.clear();
            }
            ++it;
        }
        markChanged(*m_sheet);
    }

    std::shared_ptr<SheetState> m_sheet;
    Area m_area;
};

AutomationHandle makeRange(const std::shared_ptr<SheetState> &sheet, const Area &area)
{
    // Testing the low edges against 1 and the high edges against the limits is enough, because the
    // callers pass areas whose edges are in order.
    if (area.top < 1 || area.left < 1 || area.bottom > MaxRows || area.right > MaxColumns)
        fail(QStringLiteral("The cell (%1, %2) lies outside the sheet").arg(area.top).arg(area.left));
    return std::make_shared<ExcelRange>(sheet, area);
}

// The area of a Range argument: a reference text or a range object.
Area areaArg(const QVariant &v)
{
    // An object is read through its Row and Column properties, which allows Range(Cells(1, 1),
    // Cells(3, 2)): the two corners are joined by the caller into A1:B3.
    if (const AutomationHandle object = automation::toObject(v)) {
        Area a;
        a.top = a.bottom = automation::toInt(object->property(QStringLiteral("Row")));
        a.left = a.right = automation::toInt(object->property(QStringLiteral("Column")));
        return a;
    }
    return parseArea(automation::toString(v));
}

// Returns the name unchanged or throws, so a caller can assign the result directly. Names are
// compared without regard to case, in the same way as sheetByArg looks them up; passing the sheet
// itself as self lets it change just the case of its own name.
QString checkedSheetName(const BookState &book, const QString &name, const SheetState *self)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    if (name.trimmed().isEmpty() || name.size() > 31 || std::any_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); }))
        fail(QStringLiteral("\"%1\" is not a valid sheet name").arg(name));
    for (const auto &sheet : book.sheets) {
        if (sheet.get() != self && sheet->data.name.compare(name, Qt::CaseInsensitive) == 0)
            fail(QStringLiteral("A sheet named \"%1\" already exists").arg(name));
    }
    return name;
}

class ExcelWorksheet : public AutomationObject
{
public:
    explicit ExcelWorksheet(std::shared_ptr<SheetState> sheet)
        : m_sheet(std::move(sheet))
    {
        members()
            .property("Name", [this] { return m_sheet->data.name; },
                      [this](const QVariant &v) {
                          const auto book = m_sheet->book.lock();
                          // The check throws before the assignment, so a refused name leaves the
                          // old one. Without a book there are no other sheets to clash with and
                          // the name is taken as given.
                          m_sheet->data.name = book ? checkedSheetName(*book, automation::toString(v), m_sheet.get()) : automation::toString(v);
                          if (book)
                              book->structureChanged = true;
                          markChanged(*m_sheet);
                      })
            .getter("Index", [this] {
                const auto book = m_sheet->book.lock();
                // indexOf gives -1 for a sheet that is not in the book, which makes the result 0,
                // the same as when the book is gone.
                return book ? int(book->sheets.indexOf(m_sheet)) + 1 : 0;
            })
            .method("Cells", [this](QVariantList &args) {
                if (args.isEmpty())
                    return makeRange(m_sheet, Area{1, 1, MaxRows, MaxColumns});
                if (args.size() != 2)
                    throw AutomationError::standard(AutomationError::Kind::BadParamCount, QStringLiteral("Cells"));
                Area a;
                a.top = a.bottom = argInt(args, 0);
                a.left = a.right = columnArg(args.value(1));
                return makeRange(m_sheet, a);
            })
            .method("Range", [this](QVariantList &args) {
                if (args.isEmpty() || args.size() > 2)
                    throw AutomationError::standard(AutomationError::Kind::BadParamCount, QStringLiteral("Range"));
                Area a = areaArg(args.value(0));
                if (args.size() == 2) {
                    const Area b = areaArg(args.value(1));
                    // The smallest rectangle around both arguments: "B2:C3" with "A5" gives A2:C5.
                    a = Area{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
                }
                return makeRange(m_sheet, a);
            })
            .getter("UsedRange", [this] {
                const auto &cells = m_sheet->data.cells;
                if (cells.isEmpty())
                    return makeRange(m_sheet, Area{});
                // Starts inside out, so the first cell sets all four edges. An empty sheet is
                // answered before this point, as it would leave them reversed. Cells that hold
                // only a format count as used.
                Area a{MaxRows, MaxColumns, 1, 1};
                for (auto it = cells.constBegin(); it != cells.constEnd(); ++it) {
                    a.top = std::min(a.top, it.key().first);
                    a.bottom = std::max(a.bottom, it.key().first);
                    a.left = std::min(a.left, it.key().second);
                    a.right = std::max(a.right, it.key().second);
                }
                return makeRange(m_sheet, a);
            })
            .method("Activate", [this] {
                // Changes which sheet is active within its book; the application's active workbook
                // and the saved flag stay as they are.
                if (const auto book = m_sheet->book.lock())
                    book->active = int(book->sheets.indexOf(m_sheet));
            })
            .method("Select", [this] { call(QStringLiteral("Activate")); });
    }

private:
    std::shared_ptr<SheetState> m_sheet;
};

// Sets the link back to the book, without which an edit could not mark the book as unsaved and a
// new name would not be checked. The part stays empty until a caller that read a file fills it in.
std::shared_ptr<SheetState> newSheet(const std::shared_ptr<BookState> &book, const QString &name)
{
    auto sheet = std::make_shared<SheetState>();
    sheet->data.name = name;
    sheet->book = book;
    return sheet;
}

QVariant sheetObject(const std::shared_ptr<SheetState> &sheet)
{
    return automation::fromObject(std::make_shared<ExcelWorksheet>(sheet));
}

// Finds a sheet by name, ignoring case, or by a number from 1. It does not return null: an unknown
// name or number throws.
std::shared_ptr<SheetState> sheetByArg(const BookState &book, const QVariant &which)
{
    if (isText(which)) {
        const QString name = which.toString();
        for (const auto &sheet : book.sheets) {
            if (sheet->data.name.compare(name, Qt::CaseInsensitive) == 0)
                return sheet;
        }
        fail(QStringLiteral("There is no sheet named \"%1\"").arg(name));
    }
    const int index = automation::toInt(which);
    if (index < 1 || index > book.sheets.size())
        fail(QStringLiteral("There is no sheet %1").arg(index));
    return book.sheets.at(index - 1);
}

class ExcelWorksheets : public AutomationObject
{
public:
    explicit ExcelWorksheets(std::shared_ptr<BookState> book)
        : m_book(std::move(book))
    {
        members()
            .getter("Count", [this] { return int(m_book->sheets.size()); })
            .method("Item", 1, [this](QVariantList &args) { return sheetObject(sheetByArg(*m_book, args.value(0))); })
            .method("Add", [this](QVariantList &) {
                // A new sheet goes before the active one and becomes active.
                int n = int(m_book->sheets.size()) + 1;
                // The search starts at the count plus one and moves up past names in use: with
                // Sheet1 and Sheet3 present, 3 is taken and the new sheet is Sheet4.
                auto taken = [&](const QString &name) {
                    return std::any_of(m_book->sheets.begin(), m_book->sheets.end(),
                                       [&](const auto &s) { return s->data.name.compare(name, Qt::CaseInsensitive) == 0; });
                };
                while (taken(QStringLiteral("Sheet%1").arg(n)))
                    ++n;
                auto sheet = newSheet(m_book, QStringLiteral("Sheet%1").arg(n));
                const int at = std::clamp(m_book->active, 0, int(m_book->sheets.size()));
                m_book->sheets.insert(at, sheet);
                // The new sheet took the old active one's position, so this index now means the
                // new sheet.
                m_book->active = at;
                m_book->saved = false;
                m_book->structureChanged = true;
                return sheetObject(sheet);
            });
    }

private:
    std::shared_ptr<BookState> m_book;
};

WorkbookData bookData(const BookState &book)
{
    WorkbookData data;
    for (const auto &sheet : book.sheets)
        data.sheets.append(sheet->data);
    data.activeSheet = book.active;
    return data;
}

// A workbook read from a file whose sheets changed only in cell contents keeps every other
// part of that file; otherwise it is written whole.
bool canPatch(const BookState &book)
{
    // Without the parts read from a file there is nothing to patch, and a changed set of sheets no
    // longer matches those parts.
    if (!book.package || book.structureChanged)
        return false;
    return std::all_of(book.sheets.begin(), book.sheets.end(),
                       [](const auto &sheet) { return !sheet->layoutChanged && !sheet->part.isEmpty(); });
}

// Saves to the path and makes it the book's own file. The name, path and saved flag change only
// after the write, so if that throws the book still counts as unsaved under its old name.
void saveBook(BookState &book, const QString &path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    if (canPatch(book)) {
        QList<SheetPatch> patches;
        for (const auto &sheet : std::as_const(book.sheets)) {
            SheetPatch patch;
            patch.part = sheet->part;
            // The touched marks are not cleared after a save. The package still holds the parts as
            // first read, so each later patch has to repeat the cells of the earlier ones.
            for (const CellKey &key : std::as_const(sheet->touched)) {
                const Cell *cell = sheet->data.find(key.first, key.second);
                patch.cells.insert(key, cell ? *cell : Cell());
            }
            patches.append(patch);
        }
        patchWorkbook(*book.package, patches, full);
    } else {
        writeWorkbook(bookData(book), full);
    }
    // The absolute path keeps a later Save independent of the current folder and lets Open
    // recognise the file as already open.
    book.fullName = full;
    book.name = QFileInfo(full).fileName();
    book.saved = true;
}

// Takes the book out of the application without saving. Wrappers may still hold the state, so the
// closed flag is what makes their later calls fail. If the book was active, the last one left in
// the list takes over, or none.
void closeBook(const std::shared_ptr<BookState> &book)
{
    book->closed = true;
    if (auto app = book->app.lock()) {
        app->books.removeAll(book);
        if (app->active == book)
            app->active = app->books.isEmpty() ? nullptr : app->books.last();
    }
}

class ExcelWorkbook : public AutomationObject
{
public:
    explicit ExcelWorkbook(std::shared_ptr<BookState> book)
        : m_book(std::move(book))
    {
        members()
            .getter("Name", [this] { return m_book->name; })
            .getter("FullName", [this] { return m_book->fullName.isEmpty() ? m_book->name : m_book->fullName; })
            .getter("Path", [this] { return m_book->fullName.isEmpty() ? QString() : QFileInfo(m_book->fullName).absolutePath(); })
            .property("Saved", [this] { return m_book->saved; }, [this](const QVariant &v) { m_book->saved = automation::toBool(v); })
            .method("Worksheets", [this](QVariantList &args) { return sheets(args); })
            .method("Sheets", [this](QVariantList &args) { return sheets(args); })
            .getter("ActiveSheet", [this] {
                live();
                // live() has made sure that there is at least one sheet, so the upper bound is not
                // below 0, which std::clamp requires.
                return sheetObject(m_book->sheets.at(std::clamp(m_book->active, 0, int(m_book->sheets.size()) - 1)));
            })
            .method("Activate", [this] {
                live();
                if (auto app = m_book->app.lock())
                    app->active = m_book;
            })
            .method("Save", [this] {
                live();
                if (m_book->fullName.isEmpty())
                    fail(QStringLiteral("The workbook \"%1\" has no file yet: save it with SaveAs").arg(m_book->name));
                saveBook(*m_book, m_book->fullName);
            })
            .method("SaveAs", [this](QVariantList &args) {
                live();
                if (args.isEmpty())
                    throw AutomationError::standard(AutomationError::Kind::BadParamCount, QStringLiteral("SaveAs"));
                saveBook(*m_book, automation::toString(args.value(0)));
            })
            .method("Close", [this](QVariantList &args) {
                live();
                // Close(SaveChanges, Filename): without SaveChanges the changes are dropped.
                if (args.size() >= 1 && automation::toBool(args.value(0))) {
                    // The second argument names the file; without it the book's own file is used.
                    // Saving comes before closing, so a save that fails leaves the workbook open.
                    const QString file = args.size() >= 2 ? automation::toString(args.value(1)) : m_book->fullName;
                    if (file.isEmpty())
                        fail(QStringLiteral("The workbook \"%1\" has no file to save to").arg(m_book->name));
                    saveBook(*m_book, file);
                }
                closeBook(m_book);
            });
    }

private:
    // Called first by the members that need a usable book. Name, FullName, Path and Saved do
    // without it and still answer after the book is closed.
    void live() const
    {
        if (m_book->closed || m_book->sheets.isEmpty())
            fail(QStringLiteral("The workbook \"%1\" is closed").arg(m_book->name));
    }
    QVariant sheets(const QVariantList &args)
    {
        live();
        if (args.isEmpty())
            return automation::fromObject(std::make_shared<ExcelWorksheets>(m_book));
        return sheetObject(sheetByArg(*m_book, args.value(0)));
    }

    std::shared_ptr<BookState> m_book;
};

QVariant bookObject(const std::shared_ptr<BookState> &book)
{
    return automation::fromObject(std::make_shared<ExcelWorkbook>(book));
}

class ExcelWorkbooks : public AutomationObject
{
public:
    explicit ExcelWorkbooks(std::shared_ptr<AppState> app)
        : m_app(std::move(app))
    {
        members()
            .getter("Count", [this] { return int(m_app->books.size()); })
            .method("Item", 1, [this](QVariantList &args) { return bookObject(bookByArg(args.value(0))); })
            .method("Add", [this](QVariantList &args) {
                auto book = std::make_shared<BookState>();
                book->app = m_app;
                // The counter only grows, so the name of a closed workbook is not given out again.
                book->name = QStringLiteral("Book%1").arg(++m_app->bookCounter);
                if (!args.isEmpty() && !automation::toString(args.value(0)).isEmpty()) {
                    // A template: a new workbook with the template's sheets and cells.
                    const WorkbookData data = readWorkbook(automation::toString(args.value(0)));
                    // Keeping the template's parts lets the first SaveAs patch them. fullName
                    // stays empty, so Save refuses until SaveAs has given the new workbook a file
                    // of its own.
                    book->package = std::make_shared<const Package>(readPackage(automation::toString(args.value(0))));
                    for (int i = 0; i < data.sheets.size(); ++i) {
                        auto sheet = newSheet(book, data.sheets.at(i).name);
                        sheet->data = data.sheets.at(i);
                        sheet->part = data.sheetParts.value(i);
                        book->sheets.append(sheet);
                    }
                    book->active = data.activeSheet;
                }
                // A book needs at least one sheet, since live() treats one without sheets as
                // closed.
                if (book->sheets.isEmpty())
                    book->sheets.append(newSheet(book, QStringLiteral("Sheet1")));
                // The book joins the list only once it is complete, so a template that cannot be
                // read leaves the open workbooks as they were.
                m_app->books.append(book);
                m_app->active = book;
                return bookObject(book);
            })
            .method("Open", [this](QVariantList &args) {
                if (args.isEmpty())
                    throw AutomationError::standard(AutomationError::Kind::BadParamCount, QStringLiteral("Open"));
                const QString path = QFileInfo(automation::toString(args.value(0))).absoluteFilePath();
                for (const auto &open : std::as_const(m_app->books)) {
                    // A file that is already open is not read again: the caller gets the same
                    // book, unsaved changes included.
                    if (open->fullName == path) {
                        m_app->active = open;
                        return bookObject(open);
                    }
                }
                const WorkbookData data = readWorkbook(path);
                auto book = std::make_shared<BookState>();
                book->app = m_app;
                book->package = std::make_shared<const Package>(readPackage(path));
                book->fullName = path;
                book->name = QFileInfo(path).fileName();
                for (int i = 0; i < data.sheets.size(); ++i) {
                    auto sheet = newSheet(book, data.sheets.at(i).name);
                    sheet->data = data.sheets.at(i);
                    // value() gives an empty string when the list has no entry for this sheet;
                    // canPatch then has the workbook written whole.
                    sheet->part = data.sheetParts.value(i);
                    book->sheets.append(sheet);
                }
                if (book->sheets.isEmpty())
                    book->sheets.append(newSheet(book, QStringLiteral("Sheet1")));
                book->active = data.activeSheet;
                m_app->books.append(book);
                m_app->active = book;
                return bookObject(book);
            })
            .method("Close", [this] {
                // Every open workbook closes without saving (as with alerts off).
                const auto books = m_app->books;
                // Runs over a copy, because closeBook removes each book from the application's own
                // list.
                for (const auto &book : books)
                    closeBook(book);
            });
    }

private:
    // Works like sheetByArg: text is a name compared without regard to case, anything else a
    // number from 1 in the order in which the books were added.
    std::shared_ptr<BookState> bookByArg(const QVariant &which) const
    {
        if (isText(which)) {
            const QString name = which.toString();
            for (const auto &book : m_app->books) {
                if (book->name.compare(name, Qt::CaseInsensitive) == 0)
                    return book;
            }
            fail(QStringLiteral("There is no open workbook named \"%1\"").arg(name));
        }
        const int index = automation::toInt(which);
        if (index < 1 || index > m_app->books.size())
            fail(QStringLiteral("There is no workbook %1").arg(index));
        return m_app->books.at(index - 1);
    }

    std::shared_ptr<AppState> m_app;
};

// The root object, owner of the AppState that the other objects share. Its sheet and cell members
// are shortcuts that pass the call on to the active workbook or its active sheet, and they fail
// when no workbook is open.
class ExcelApplicationObject : public AutomationObject
{
public:
    ExcelApplicationObject()
        : m_app(std::make_shared<AppState>())
    {
        members()
            .getter("Workbooks", [this] { return automation::fromObject(std::make_shared<ExcelWorkbooks>(m_app)); })
            .getter("ActiveWorkbook", [this] { return m_app->active ? bookObject(m_app->active) : QVariant(); })
            .getter("ActiveSheet", [this] { return activeBook().property(QStringLiteral("ActiveSheet")); })
            .method("Worksheets", [this](QVariantList &args) { return activeBook().call(QStringLiteral("Worksheets"), args); })
            .method("Sheets", [this](QVariantList &args) { return activeBook().call(QStringLiteral("Sheets"), args); })
            .method("Cells", [this](QVariantList &args) { return activeSheet()->call(QStringLiteral("Cells"), args); })
            .method("Range", [this](QVariantList &args) { return activeSheet()->call(QStringLiteral("Range"), args); })
            .property("Visible", [this] { return m_app->visible; },
                      [this](const QVariant &v) {
                          m_app->visible = automation::toBool(v);
                          if (!m_app->visible)
                              return;
                          // Shown: every workbook that has a file opens in the desktop's program.
                          for (const auto &book : std::as_const(m_app->books)) {
                              // The desktop's program opens the file on disk, so edits not yet
                              // saved do not show there, and a workbook without a file is passed
                              // over. Setting Visible to true again opens the files again.
                              if (!book->fullName.isEmpty() && QFileInfo::exists(book->fullName) && documentOpener())
                                  documentOpener()(book->fullName);
                          }
                      })
            .property("DisplayAlerts", [this] { return m_app->displayAlerts; }, [this](const QVariant &v) { m_app->displayAlerts = automation::toBool(v); })
            .property("ScreenUpdating", [this] { return m_app->screenUpdating; }, [this](const QVariant &v) { m_app->screenUpdating = automation::toBool(v); })
            .getter("Version", [] { return QStringLiteral("16.0"); })
            .method("Quit", [this] {
                const auto books = m_app->books;
                for (const auto &book : books)
                    closeBook(book);
            });
    }

private:
    // The wrapper is kept in m_book so that the returned reference stays valid after the call. It
    // is made anew each time because another workbook may have become active; a reference from an
    // earlier call must not be used after the next one.
    ExcelWorkbook &activeBook()
    {
        if (!m_app->active)
            fail(QStringLiteral("No workbook is open"));
        m_book = std::make_shared<ExcelWorkbook>(m_app->active);
        return *m_book;
    }
    AutomationHandle activeSheet() { return automation::toObject(activeBook().property(QStringLiteral("ActiveSheet"))); }

    std::shared_ptr<AppState> m_app;
    std::shared_ptr<ExcelWorkbook> m_book;
};

} } // namespace KESTRUM_UNITY_ID

// Each call makes an application with its own list of workbooks, so a book opened in one is
// unknown to another.
AutomationHandle NewExcelApplication()
{
    return std::make_shared<KESTRUM_UNITY_ID::ExcelApplicationObject>();
}

void RegisterExcelApplication()
{
    // Makes the name known to the automation layer. Registration has to happen before the object
    // is asked for by that name; NewExcelApplication works without it.
    automation::registerFactory(QStringLiteral("Excel.Application"), [] { return NewExcelApplication(); });
}

// The opener is shared by all application objects and not tied to one. Passing an empty function
// stops Visible from opening files.
void SetDocumentOpener(DocumentOpener opener)
{
    KESTRUM_UNITY_ID::documentOpener() = std::move(opener);
}

} // namespace office
