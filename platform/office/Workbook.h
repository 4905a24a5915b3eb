#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

// Office Open XML workbooks as plain data: sheets of cells with their value or formula and
// the few format attributes the system writes (number format, bold, italic, underline,
// font size and name) and column widths. writeWorkbook writes a file through
// libxlsxwriter; readWorkbook reads one back through minizip and the Qt XML stream reader.
namespace office {

// A file that cannot be read or written; the message names the file and the cause.
class OfficeError : public std::runtime_error
{
public:
    explicit OfficeError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct CellFormat
{
    QString numberFormat; // empty: General
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double fontSize = 0; // 0: the workbook's default
    QString fontName;    // empty: the workbook's default

    bool isDefault() const { return *this == CellFormat(); }
    bool operator==(const CellFormat &other) const = default;
};

// A cell holds a constant (QString, double or bool; a null value when it is empty) or a
// formula (its text without the leading "=", value being the last known result if any).
struct Cell
{
    QVariant value;
    QString formula;
    CellFormat format;

    bool hasContent() const { return !formula.isEmpty() || (value.isValid() && !value.isNull()); }
};

// 1-based (row, column) keys, ordered by row then column.
using CellKey = QPair<int, int>;

struct Sheet
{
    QString name;
    QMap<CellKey, Cell> cells;
    QMap<int, double> columnWidths; // 1-based column -> width in characters

    const Cell *find(int row, int column) const;
    Cell &at(int row, int column) { return cells[CellKey(row, column)]; }
};

struct WorkbookData
{
    QList<Sheet> sheets;
    int activeSheet = 0; // index into sheets
    // readWorkbook: each sheet's part in the file ("xl/worksheets/sheet1.xml"), by sheet index.
    QStringList sheetParts;
};

// Limits of the file format.
inline constexpr int MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;

// Column letters of a 1-based column: 1 "A", 26 "Z", 27 "AA", 702 "ZZ", 703 "AAA".
QString columnName(int column);
// The 1-based column of letters (any case); 0 when they are not letters.
int columnNumber(const QString &letters);
// "AB3" -> row 3, column 28 ("$" signs allowed); false when it is no cell reference.
bool parseCellReference(const QString &reference, int &row, int &column);
// "AB3" from row and column.
QString cellReference(int row, int column);

// Whether a number format shows dates or times (d, m with d or y, y, h, s outside quotes
// and brackets).
bool isDateFormat(const QString &numberFormat);
// The serial day number of a moment (1900 date system) and back.
double dateSerial(const QDateTime &moment);
QDateTime dateFromSerial(double serial);

// Writes the workbook to the file, replacing it only when the whole file has been written
// (written beside it under a temporary name, then renamed). Throws OfficeError.
void writeWorkbook(const WorkbookData &workbook, const QString &path);
// Reads every sheet's cells, formats and column widths. Throws OfficeError.
WorkbookData readWorkbook(const QString &path);

// The parts of a workbook file as stored, in their order, for saving a copy that keeps
// everything this code does not model (styles, merged cells, borders, row heights, print
// set-up, drawings).
struct Package
{
    QList<QPair<QString, QByteArray>> entries;
};
Package readPackage(const QString &path);

// The cells to change in one sheet part; a cell without content is emptied (its style stays).
struct SheetPatch
{
    QString part;
    QMap<CellKey, Cell> cells;
};

// Writes the package to `path` with the cells of the patches written into their sheet parts
// and every other byte of the package as it was; the calculation chain is dropped (the
// spreadsheet rebuilds it). Values go in as numbers, logical values, inline strings or
// formulas; a patched cell keeps the style index it had. Replaces the file only when the
// whole file has been written. Throws OfficeError.
void patchWorkbook(const Package &package, const QList<SheetPatch> &patches, const QString &path);
// The sheet part's XML with the cells written in (what patchWorkbook does to one part).
QByteArray patchSheetXml(const QByteArray &xml, const QMap<CellKey, Cell> &cells);

// The largest part of a workbook that is read, unpacked (100 MB).
inline constexpr qint64 kMaxWorkbookPartBytes = qint64(100) * 1024 * 1024;

// The entries of a zip file, and the bytes of one of them. Throw OfficeError when the file
// is no zip file, the entry is missing or unpacks to more than kMaxWorkbookPartBytes.
QStringList zipEntries(const QString &zipPath);
QByteArray readZipEntry(const QString &zipPath, const QString &entryName);

} // namespace office
