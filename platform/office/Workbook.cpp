/*
 * Reads, writes and patches Office Open XML workbooks. writeWorkbook builds a new file from
 * WorkbookData through libxlsxwriter, while readWorkbook unpacks the parts with minizip and parses
 * them into WorkbookData, shared strings and styles first because cells refer to them by index.
 * readPackage and patchWorkbook instead carry a package over entry by entry, with patchSheetXml
 * changing just the given cells in the sheet text. Both writers fill a temporary file beside the
 * target and rename it over the target as the last step. Rows and columns count from 1 throughout,
 * and failures are thrown as OfficeError.
 */
#include "UnityId.h"
#include "Clock.h"
#include "Workbook.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>
#include <QXmlStreamReader>

#include "LazyMinizip.h"
#include "LazyXlsxWriter.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>

namespace office {

// The base class gets a UTF-8 copy for what(); m_message keeps the QString, so wrapping an error
// in a longer message needs no conversion back.
OfficeError::OfficeError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

// Returns null when nothing is stored at that position. The pointer leads into the sheet's own
// container, so do not keep it across a change of cells.
const Cell *Sheet::find(int row, int column) const
{
    const auto it = cells.constFind(CellKey(row, column));
    return it == cells.constEnd() ? nullptr : &*it;
}

// ---------------------------------------------------------------------------------------
// References

QString columnName(int column)
{
    // Letters are digits from 1 to 26 with no zero, hence the column - 1 in both steps. For 28: 27
    // % 26 = 1 gives B, 27 / 26 = 1 goes on, 0 % 26 gives A, so the name is "AB". Zero or a
    // negative number gives an empty name.
    QString name;
    while (column > 0) {
        const int rest = (column - 1) % 26;
        name.prepend(QChar(u'A' + rest));
        column = (column - 1) / 26;
    }
    return name;
}

// The reverse of columnName, in either case of letters; 0 means "no column". Three letters reach
// at most 18278 (ZZZ), so n cannot overflow; the limit of MaxColumns is left to
// parseCellReference.
int columnNumber(const QString &letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (const QChar c : letters) {
        const QChar u = c.toUpper();
        if (u < u'A' || u > u'Z')
            return 0;
        // For "AB": A makes n = 1, then B makes it 1 * 26 + 2 = 28.
        n = n * 26 + (u.unicode() - u'A' + 1);
    }
    return n;
}

// Writes row and column only on success. readSheet and patchSheetXml rely on this: they pass in a
// counted position, which stays as it is when the reference cannot be parsed.
bool parseCellReference(const QString &reference, int &row, int &column)
{
    QString text = reference.trimmed();
    text.remove(QLatin1Char('$'));
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isLetter())
        ++i;
    // "$B$12" has become "B12" here and splits into column 2 and row 12. Missing letters give
    // column 0, and missing digits or anything after them, as in "B2:C3", make toInt fail; both
    // are refused.
    const int c = columnNumber(text.left(i));
    bool ok = false;
    const int r = text.mid(i).toInt(&ok);
    if (c <= 0 || c > MaxColumns || !ok || r <= 0 || r > MaxRows)
        return false;
    row = r;
    column = c;
    return true;
}

// The reverse of parseCellReference: row 12, column 28 gives "AB12".
QString cellReference(int row, int column)
{
    return columnName(column) + QString::number(row);
}

// Decides by looking for the letters d, y, h or s, in either case, outside quoted text and square
// brackets. "mmm-yy" is a date by its y, while the d in "[Red]0.00" and the letters in 0 "days" do
// not count.
bool isDateFormat(const QString &numberFormat)
{
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < numberFormat.size(); ++i) {
        const QChar c = numberFormat.at(i);
        // A backslash makes the next character literal text, so both are stepped over and "0\d" is
        // no date.
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            bracket = true;
        else if (!quoted && c == u']')
            bracket = false;
        else if (!quoted && !bracket) {
            const QChar l = c.toLower();
            if (l == u'd' || l == u'y' || l == u'h' || l == u's')
                return true;
        }
    }
    return false;
}

namespace { namespace KESTRUM_UNITY_ID {

const QDateTime &serialEpoch()
{
    // Serial 0 is 30 December 1899 in the 1900 date system (as counted after the leap day
    // the system invented in 1900, which every date we write lies beyond).
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return epoch;
}

} } // namespace KESTRUM_UNITY_ID

// Days since the epoch, with the time as the fraction: 1 January 2000, 18:00 gives 36526.75. The
// date and time are taken as the clock shows them and relabelled as UTC, where each day has
// 86400000 ms; in local time a daylight saving change would shift the fraction by an hour.
double dateSerial(const QDateTime &moment)
{
    const QDateTime local(moment.date(), moment.time(), Qt::UTC);
    return double(KESTRUM_UNITY_ID::serialEpoch().msecsTo(local)) / 86400000.0;
}

// The reverse of dateSerial: 36526.75 gives 1 January 2000, 18:00, as local time. Rounding to
// whole milliseconds comes first, since fractions such as 1/3 have no exact double and cutting
// them off could land a millisecond early.
QDateTime dateFromSerial(double serial)
{
    const qint64 ms = qint64(std::llround(serial * 86400000.0));
    const QDateTime utc = KESTRUM_UNITY_ID::serialEpoch().addMSecs(ms);
    return QDateTime(utc.date(), utc.time());
}

// ---------------------------------------------------------------------------------------
// Writing

namespace { namespace KESTRUM_UNITY_ID {

// Keep the result in a variable for as long as its constData() is in use; the pointer ends with
// the array.
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

QString lxwText(lxw_error error)
{
    return QString::fromUtf8(lazyxlsx::api().lxw_strerror(error));
}

// Formats are shared by every cell with the same attributes, as the file stores them.
class FormatCache
{
public:
    explicit FormatCache(lxw_workbook *book)
        : m_book(book)
    {
    }

    // Returns null for a default format, which the library takes as "no format" and writeCell uses
    // to decide whether an empty cell is written at all. Otherwise equal formats get the same
    // pointer, so the attributes are set on the library's object just once.
    lxw_format *get(const CellFormat &f)
    {
        if (f.isDefault())
            return nullptr;
        // QChar(1) keeps the fields of free length apart; the three flags are one digit each and
        // need no separator. With | for the separator, bold Arial 12 with format 0.00 gives
        // "0.00|100|12|Arial". A new attribute of CellFormat must join the key, or cells that
        // differ in it would share a format.
        const QString key = f.numberFormat + QChar(1) + QString::number(f.bold) + QString::number(f.italic)
            + QString::number(f.underline) + QChar(1) + QString::number(f.fontSize) + QChar(1) + f.fontName;
        if (lxw_format *known = m_formats.value(key))
            return known;
        lxw_format *format = lazyxlsx::api().workbook_add_format(m_book);
        if (!f.numberFormat.isEmpty()) {
            m_texts.push_back(utf8(f.numberFormat));
            lazyxlsx::api().format_set_num_format(format, m_texts.back().constData());
        }
        if (f.bold)
            lazyxlsx::api().format_set_bold(format);
        if (f.italic)
            lazyxlsx::api().format_set_italic(format);
        if (f.underline)
            lazyxlsx::api().format_set_underline(format, LXW_UNDERLINE_SINGLE);
        // Size 0 and an empty name stand for the workbook's default font, so the library's own
        // setting is left alone.
        if (f.fontSize > 0)
            lazyxlsx::api().format_set_font_size(format, f.fontSize);
        if (!f.fontName.isEmpty()) {
            m_texts.push_back(utf8(f.fontName));
            lazyxlsx::api().format_set_font_name(format, m_texts.back().constData());
        }
        m_formats.insert(key, format);
        return format;
    }

private:
    lxw_workbook *m_book;
    // The formats belong to the workbook, which frees them when it is closed; the cache just
    // points to them.
    QHash<QString, lxw_format *> m_formats;
    // Holds the bytes behind the pointers given to the library. A list does not move its elements
    // when it grows, so earlier texts stay in place as long as the cache lives.
    std::list<QByteArray> m_texts;
};

// Builds messages such as "book.xlsx: C2 (reason)", where what is a cell or column name. It
// throws, so call it inside writeWorkbook's try block, which closes the book and removes the
// temporary file.
void check(lxw_error error, const QString &path, const QString &what)
{
    if (error != LXW_NO_ERROR)
        throw OfficeError(QStringLiteral("%1: %2 (%3)").arg(path, what, lxwText(error)));
}

// Picks the library call by content: a formula comes before the value, then blank, boolean, number
// and finally text. The library counts from 0, so row 2, column 3 goes out as 1 and 2, while
// messages name the cell C2.
void writeCell(lxw_worksheet *sheet, int row, int column, const Cell &cell, lxw_format *format, const QString &path)
{
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t c = lxw_col_t(column - 1);
    const QString where = cellReference(row, column);
    if (!cell.formula.isEmpty()) {
        const QByteArray f = utf8(cell.formula);
        // The file stores a result beside each formula, for programs that do not calculate it
        // themselves. A value that is not a Double goes in as 0.
        const double result = cell.value.typeId() == QMetaType::Double ? cell.value.toDouble() : 0;
        check(lazyxlsx::api().worksheet_write_formula_num(sheet, r, c, f.constData(), format, result), path, where);
        return;
    }
    const QVariant &v = cell.value;
    if (!v.isValid() || v.isNull()) {
        // An empty cell is written only for the sake of its format; without one it leaves no trace
        // in the file.
        if (format)
            check(lazyxlsx::api().worksheet_write_blank(sheet, r, c, format), path, where);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        check(lazyxlsx::api().worksheet_write_boolean(sheet, r, c, v.toBool() ? 1 : 0, format), path, where);
        return;
    // Each of these types goes through double, the number type of the file format, so whole
    // numbers beyond 2^53 lose their last digits.
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        check(lazyxlsx::api().worksheet_write_number(sheet, r, c, v.toDouble(), format), path, where);
        return;
    default:
        break;
    }
    // Types not listed above end up as text: a QDateTime is written as a string here, not as a
    // date serial. A type without a string form gives empty text and is handled like an empty
    // cell.
    const QString text = v.toString();
    if (text.isEmpty()) {
        if (format)
            check(lazyxlsx::api().worksheet_write_blank(sheet, r, c, format), path, where);
        return;
    }
    const QByteArray bytes = utf8(text);
    check(lazyxlsx::api().worksheet_write_string(sheet, r, c, bytes.constData(), format), path, where);
}

} } // namespace KESTRUM_UNITY_ID

// Sheets and cells are collected in the library's memory, and workbook_close at the end writes the
// file. An error before that point closes the book and removes the temporary file; path appears in
// the messages as the caller gave it.
void writeWorkbook(const WorkbookData &workbook, const QString &path)
{
    const QFileInfo target(path);
    // The temporary file goes into the target's own folder because rename() works only within one
    // file system.
    const QString folder = target.absolutePath();
    if (!QDir(folder).exists())
        throw OfficeError(QStringLiteral("%1: the folder does not exist").arg(path));
    // Written beside the target so that a failure leaves any earlier file whole.
    const QString temporary = folder + QStringLiteral("/.~") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".xlsx");
    // The C calls need the name as bytes in the file system's encoding; the same bytes serve for
    // creating the file and for renaming it.
    const QByteArray temporaryName = QFile::encodeName(temporary);
    lxw_workbook_options options{};
    // Constant memory mode would write each row out as soon as a later one begins and so demand
    // cells in row order. With it off, cells may come in any order.
    options.constant_memory = LXW_FALSE;
    lxw_workbook *book = lazyxlsx::api().workbook_new_opt(temporaryName.constData(), &options);
    if (!book)
        throw OfficeError(QStringLiteral("%1: the workbook cannot be created").arg(path));
    try {
        KESTRUM_UNITY_ID::FormatCache formats(book);
        // This copy shares its data with the workbook until it is changed. A workbook without
        // sheets gets an empty "Sheet1", since the file format needs at least one.
        QList<Sheet> sheets = workbook.sheets;
        if (sheets.isEmpty())
            sheets.append(Sheet{QStringLiteral("Sheet1"), {}, {}});
        for (int s = 0; s < sheets.size(); ++s) {
            const Sheet &data = sheets.at(s);
            const QByteArray name = KESTRUM_UNITY_ID::utf8(data.name);
            // A null name lets the library choose its default sheet name.
            lxw_worksheet *sheet = lazyxlsx::api().workbook_add_worksheet(book, name.isEmpty() ? nullptr : name.constData());
            if (!sheet)
                throw OfficeError(QStringLiteral("%1: the sheet \"%2\" cannot be added").arg(path, data.name));
            for (auto it = data.columnWidths.constBegin(); it != data.columnWidths.constEnd(); ++it) {
                // Widths are keyed by column from 1. First and last column are the same, so each
                // call sets one column.
                const lxw_col_t c = lxw_col_t(it.key() - 1);
                KESTRUM_UNITY_ID::check(lazyxlsx::api().worksheet_set_column(sheet, c, c, it.value(), nullptr), path, columnName(it.key()));
            }
            for (auto it = data.cells.constBegin(); it != data.cells.constEnd(); ++it)
                KESTRUM_UNITY_ID::writeCell(sheet, it.key().first, it.key().second, it.value(), formats.get(it.value().format), path);
            if (s == workbook.activeSheet)
                lazyxlsx::api().worksheet_activate(sheet);
        }
    } catch (...) {
        // Closing frees the book but can also write the unfinished file to disk, so the removal
        // has to come after it.
        lazyxlsx::api().workbook_close(book);
        QFile::remove(temporary);
        throw;
    }
    // This is where the file gets packed and written, so a full disk shows up here and not while
    // cells are added. The book must not be used after this call, whatever it returns.
    const lxw_error closed = lazyxlsx::api().workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(temporary);
        throw OfficeError(QStringLiteral("%1: the workbook cannot be written (%2)").arg(path, KESTRUM_UNITY_ID::lxwText(closed)));
    }
    // rename() replaces the target at once: readers see the old file or the new one.
    if (std::rename(temporaryName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        // The reason is read first, because removing the file can overwrite errno.
        const QString cause = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        throw OfficeError(QStringLiteral("%1: %2").arg(path, cause));
    }
}

// ---------------------------------------------------------------------------------------
// Reading

namespace { namespace KESTRUM_UNITY_ID {

// Lets unique_ptr close the archive on each way out, so functions holding an UnzipFile can throw
// without closing it themselves.
struct UnzipCloser
{
    void operator()(void *file) const
    {
        if (file)
            lazyminizip::api().unzClose(file);
    }
};
using UnzipFile = std::unique_ptr<void, UnzipCloser>;

// Tests for the file first, because unzOpen returns null both for a missing file and for one that
// is no zip, and the user should learn which it was. The handle returned is not null.
UnzipFile openZip(const QString &zipPath)
{
    if (!QFileInfo::exists(zipPath))
        throw OfficeError(QStringLiteral("%1: the file does not exist").arg(zipPath));
    UnzipFile zip(lazyminizip::api().unzOpen(QFile::encodeName(zipPath).constData()));
    if (!zip)
        throw OfficeError(QStringLiteral("%1: not a workbook (no zip file)").arg(zipPath));
    return zip;
}

} } // namespace KESTRUM_UNITY_ID

// Names come in the order of the archive's directory, which readPackage keeps for the copy. The
// walk stops at the first result other than UNZ_OK, the end of the list being one, and an entry
// whose details cannot be read is passed over.
QStringList zipEntries(const QString &zipPath)
{
    KESTRUM_UNITY_ID::UnzipFile zip = KESTRUM_UNITY_ID::openZip(zipPath);
    QStringList names;
    for (int rc = lazyminizip::api().unzGoToFirstFile(zip.get()); rc == UNZ_OK; rc = lazyminizip::api().unzGoToNextFile(zip.get())) {
        char name[1024];
        unz_file_info info;
        if (lazyminizip::api().unzGetCurrentFileInfo(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK)
            names << QString::fromUtf8(name);
    }
    return names;
}

// Opens the archive anew on each call, so calls share no current entry and may come in any order.
// A leading slash is dropped because part names inside a package may start with one while zip
// entry names do not.
QByteArray readZipEntry(const QString &zipPath, const QString &entryName)
{
    KESTRUM_UNITY_ID::UnzipFile zip = KESTRUM_UNITY_ID::openZip(zipPath);
    QString name = entryName;
    if (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    // Entry names are compared without case, as the package format asks.
    if (lazyminizip::api().unzLocateFile(zip.get(), name.toUtf8().constData(), 2) != UNZ_OK)
        throw OfficeError(QStringLiteral("%1: the entry %2 is missing").arg(zipPath, name));
    // Works on the entry that unzLocateFile has just made current, so the two calls must stay in
    // this order.
    if (lazyminizip::api().unzOpenCurrentFile(zip.get()) != UNZ_OK)
        throw OfficeError(QStringLiteral("%1: the entry %2 cannot be read").arg(zipPath, name));
    // A part bigger than any workbook of ours holds is refused before it is read (by the size
    // its header gives) or as soon as it grows past the bound (a header can lie): a small
    // file that unpacks to gigabytes would otherwise take the machine's memory.
    const auto tooBig = [&] {
        return OfficeError(QStringLiteral("%1: the part %2 unpacks to more than %3 MB; a workbook does not hold so much. "
                                          "The file is damaged or is not a workbook; open it again from its source.")
                               .arg(zipPath, name)
                               .arg(kMaxWorkbookPartBytes / (1024 * 1024)));
    };
    // If these details cannot be had, the check in the read loop still bounds the size.
    unz_file_info info;
    if (lazyminizip::api().unzGetCurrentFileInfo(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK
        && qint64(info.uncompressed_size) > kMaxWorkbookPartBytes) {
        lazyminizip::api().unzCloseCurrentFile(zip.get());
        throw tooBig();
    }
    QByteArray content;
    char buffer[65536];
    int n = 0;
    // The result is a count of bytes, 0 at the end of the entry and negative on an error, which is
    // examined after the loop.
    while ((n = lazyminizip::api().unzReadCurrentFile(zip.get(), buffer, sizeof buffer)) > 0) {
        // Tested before the append, so content does not grow past kMaxWorkbookPartBytes; a part of
        // exactly that size is accepted.
        if (content.size() + n > kMaxWorkbookPartBytes) {
            lazyminizip::api().unzCloseCurrentFile(zip.get());
            throw tooBig();
        }
        content.append(buffer, n);
    }
    // minizip compares the checksum when an entry that was read to its end is closed, so damage
    // that still unpacks is noticed only through this result.
    const int closed = lazyminizip::api().unzCloseCurrentFile(zip.get());
    if (n < 0 || closed == UNZ_CRCERROR)
        throw OfficeError(QStringLiteral("%1: the entry %2 is damaged").arg(zipPath, name));
    return content;
}

namespace { namespace KESTRUM_UNITY_ID {

// Styles may use these ids without any numFmt element in the file. An id not listed gives an empty
// text, the same as id 0, so the cell counts as having no number format.
QString builtInNumberFormat(int id)
{
    static const QHash<int, QString> formats{
        {0, QString()},
        {1, QStringLiteral("0")},
        {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")},
        {4, QStringLiteral("#,##0.00")},
        {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")},
        {11, QStringLiteral("0.00E+00")},
        {14, QStringLiteral("mm-dd-yy")},
        {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")},
        {17, QStringLiteral("mmm-yy")},
        {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")},
        {20, QStringLiteral("h:mm")},
        {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("m/d/yy h:mm")},
        {49, QStringLiteral("@")},
    };
    return formats.value(id);
}

// An element without val is switched on by being there: <b/> means bold, <b val="0"/> does not.
bool readBoolAttribute(const QXmlStreamReader &xml)
{
    const QStringView v = xml.attributes().value(QLatin1String("val"));
    return v.isEmpty() || (v != QLatin1String("0") && v != QLatin1String("false"));
}

// The text of <t> elements inside the current element (rich runs joined, phonetic runs left out).
QString readStringItem(QXmlStreamReader &xml)
{
    // Expects the reader on the start of the item and leaves it on the matching end, so the
    // caller's loop simply goes on. Runs holding "ab" and "cd" give "abcd".
    QString text;
    int phonetic = 0;
    // The name is copied because the view from xml.name() does not outlast the next readNext(). It
    // is remembered at all because the function serves both <si> and <is>.
    const QString end = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

// Cells refer to these strings by position, so each <si> adds one entry even if its text is empty;
// skipping one would shift all that follow.
QStringList readSharedStrings(const QByteArray &xmlText)
{
    QStringList strings;
    QXmlStreamReader xml(xmlText);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << readStringItem(xml);
    }
    return strings;
}

// The result is indexed by the s attribute of a cell. One pass is enough because the file format
// puts number formats and fonts before the cellXfs that refer to them.
QList<CellFormat> readStyles(const QByteArray &xmlText)
{
    QHash<int, QString> numberFormats;
    QList<CellFormat> fonts;
    QList<CellFormat> styles;
    QXmlStreamReader xml(xmlText);
    // The two flags tie element names to their section: <font> also occurs in differential formats
    // and <xf> also in cellStyleXfs, and counting those would shift the indexes.
    bool inFonts = false;
    bool inCellXfs = false;
    CellFormat font;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            if (name == QLatin1String("numFmt")) {
                numberFormats.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                                     xml.attributes().value(QLatin1String("formatCode")).toString());
            } else if (name == QLatin1String("fonts")) {
                inFonts = true;
            } else if (inFonts && name == QLatin1String("font")) {
                font = CellFormat();
            } else if (inFonts && name == QLatin1String("b")) {
                font.bold = readBoolAttribute(xml);
            } else if (inFonts && name == QLatin1String("i")) {
                font.italic = readBoolAttribute(xml);
            } else if (inFonts && name == QLatin1String("u")) {
                // A <u> without val means a single underline. Other kinds, double for instance,
                // count as underlined too; only "none" does not.
                font.underline = xml.attributes().value(QLatin1String("val")) != QLatin1String("none");
            } else if (inFonts && name == QLatin1String("sz")) {
                font.fontSize = xml.attributes().value(QLatin1String("val")).toDouble();
            } else if (inFonts && name == QLatin1String("name")) {
                font.fontName = xml.attributes().value(QLatin1String("val")).toString();
            } else if (name == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && name == QLatin1String("xf")) {
                const int fontId = xml.attributes().value(QLatin1String("fontId")).toInt();
                const int numFmtId = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                // The style starts as a copy of its font, and the number format is added to it. A
                // font index outside the list gives the default format instead of an error.
                CellFormat style = fontId >= 0 && fontId < fonts.size() ? fonts.at(fontId) : CellFormat();
                // A format defined in the file takes precedence over the built-in one with the
                // same id.
                style.numberFormat = numberFormats.contains(numFmtId) ? numberFormats.value(numFmtId) : builtInNumberFormat(numFmtId);
                styles << style;
            }
        } else if (xml.isEndElement()) {
            if (inFonts && name == QLatin1String("font"))
                fonts << font;
            else if (name == QLatin1String("fonts"))
                inFonts = false;
            else if (name == QLatin1String("cellXfs"))
                inCellXfs = false;
        }
    }
    // The workbook's default font (the first) is no attribute of a cell.
    const CellFormat base = fonts.isEmpty() ? CellFormat() : fonts.first();
    // Size and name equal to the first font's go back to 0 and empty, which stand for "default".
    // With a first font of Calibri 11, a style in Calibri 14 keeps the size 14 and loses the name.
    // Bold, italic and underline are left as read.
    for (CellFormat &style : styles) {
        if (style.fontSize == base.fontSize)
            style.fontSize = 0;
        if (style.fontName == base.fontName)
            style.fontName.clear();
    }
    return styles;
}

// Adds widths and cells to sheet, whose name the caller has set. strings and styles must be the
// complete lists of the same workbook, since cells hold indexes into them.
void readSheet(const QByteArray &xmlText, const QStringList &strings, const QList<CellFormat> &styles, Sheet &sheet)
{
    QXmlStreamReader xml(xmlText);
    // The position reached so far, from which rows and cells without an r attribute get theirs.
    int row = 0;
    int lastColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("col")) {
            const auto a = xml.attributes();
            if (a.hasAttribute(QLatin1String("width"))) {
                const int from = a.value(QLatin1String("min")).toInt();
                // One <col> can span all the columns of a sheet; the cap limits an element to 256
                // entries. With min 1 and max 16384, columns 1 to 256 get a width. If min is
                // missing, from is 0 and the loop below does not run.
                const int to = std::min(a.value(QLatin1String("max")).toInt(), from + 255);
                // The file stores the width with the cell padding; the sheet's width is without.
                const int pixels = int(std::lround(a.value(QLatin1String("width")).toDouble() * 7));
                // Taking 7 pixels to a character, a stored 9.140625 is 64 pixels, less 5 of
                // padding 59, and 59 / 7 gives 8.43. Up to 12 pixels the scale is 12 to one
                // character: a stored 1 is 7 pixels and gives 0.58.
                const double width = pixels > 12 ? (pixels - 5) / 7.0 : pixels / 12.0;
                for (int c = from; c > 0 && c <= to; ++c)
                    sheet.columnWidths.insert(c, std::round(width * 100) / 100);
            }
        } else if (name == QLatin1String("row")) {
            const int r = xml.attributes().value(QLatin1String("r")).toInt();
            // A row without a number follows the one before it: after row 5 it is row 6.
            row = r > 0 ? r : row + 1;
            lastColumn = 0;
        } else if (name == QLatin1String("c")) {
            const auto a = xml.attributes();
            // The counted position is the default, and a readable r attribute replaces it. After
            // C4, a cell without r is taken as D4.
            int r = row;
            int c = lastColumn + 1;
            if (a.hasAttribute(QLatin1String("r")))
                parseCellReference(a.value(QLatin1String("r")).toString(), r, c);
            lastColumn = c;
            const QString type = a.value(QLatin1String("t")).toString();
            Cell cell;
            // A missing s attribute reads as 0 and so means the first style, as the file format
            // has it.
            const int style = a.value(QLatin1String("s")).toInt();
            if (style >= 0 && style < styles.size())
                cell.format = styles.at(style);
            QString valueText;
            bool hasValue = false;
            // Runs to the end of this <c>, so the outer loop does not see what is inside it. The
            // test for atEnd() also ends it when the XML breaks off in the middle of a cell.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == QLatin1String("c"))
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == QLatin1String("v")) {
                    valueText = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("f")) {
                    cell.formula = xml.readElementText();
                } else if (xml.name() == QLatin1String("is")) {
                    valueText = readStringItem(xml);
                    hasValue = true;
                }
            }
            // Without a value element cell.value stays invalid, which writeCell and cellXml treat
            // as empty.
            if (hasValue) {
                if (type == QLatin1String("s")) {
                    // Here the text is a position in the shared strings, not content. A position
                    // outside the list gives an empty string.
                    const int index = valueText.toInt();
                    cell.value = index >= 0 && index < strings.size() ? strings.at(index) : QString();
                } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr") || type == QLatin1String("e")) {
                    // Formula text results, inline text and error values such as #DIV/0! are all
                    // kept as plain text.
                    cell.value = valueText;
                } else if (type == QLatin1String("b")) {
                    cell.value = valueText.trimmed() == QLatin1String("1");
                } else {
                    bool ok = false;
                    const double number = valueText.toDouble(&ok);
                    // Numbers come in as Double, whole ones too, and Double is the type writeCell
                    // wants for a formula's stored result. Text that is no number is kept as text.
                    cell.value = ok ? QVariant(number) : QVariant(valueText);
                }
            }
            // An empty cell is stored only if it has a format to keep, so the map does not fill
            // with blanks.
            if (cell.hasContent() || !cell.format.isDefault())
                sheet.cells.insert(CellKey(r, c), cell);
        }
    }
    // A parse error also ends the loop above, so it has to be asked for here, or a broken sheet
    // would pass as a short one. readWorkbook adds the file and part names to the message.
    if (xml.hasError())
        throw OfficeError(xml.errorString());
}

// Targets are relative to the folder of xl/workbook.xml: "worksheets/sheet1.xml" becomes
// "xl/worksheets/sheet1.xml". A leading slash means the path starts at the package root, and only
// the slash is removed.
QString resolvePartPath(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

} } // namespace KESTRUM_UNITY_ID

// Only xl/workbook.xml is required; relationships, shared strings and styles are read if the
// package has them. The entries are listed once up front so that a missing optional part is no
// error.
WorkbookData readWorkbook(const QString &path)
{
    const QStringList entries = zipEntries(path);
    auto has = [&](const QString &entry) { return entries.contains(entry, Qt::CaseInsensitive); };
    if (!has(QStringLiteral("xl/workbook.xml")))
        throw OfficeError(QStringLiteral("%1: not a workbook (no xl/workbook.xml)").arg(path));

    // Relationship id to target path. The sheet list in workbook.xml holds only such ids, so this
    // must be filled before it is read.
    QHash<QString, QString> targets;
    if (has(QStringLiteral("xl/_rels/workbook.xml.rels"))) {
        QXmlStreamReader rels(readZipEntry(path, QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!rels.atEnd()) {
            rels.readNext();
            if (rels.isStartElement() && rels.name() == QLatin1String("Relationship"))
                targets.insert(rels.attributes().value(QLatin1String("Id")).toString(),
                               rels.attributes().value(QLatin1String("Target")).toString());
        }
    }
    const QStringList strings = has(QStringLiteral("xl/sharedStrings.xml"))
        ? KESTRUM_UNITY_ID::readSharedStrings(readZipEntry(path, QStringLiteral("xl/sharedStrings.xml")))
        : QStringList();
    const QList<CellFormat> styles = has(QStringLiteral("xl/styles.xml"))
        ? KESTRUM_UNITY_ID::readStyles(readZipEntry(path, QStringLiteral("xl/styles.xml")))
        : QList<CellFormat>();

    WorkbookData workbook;
    QXmlStreamReader xml(readZipEntry(path, QStringLiteral("xl/workbook.xml")));
    QList<QPair<QString, QString>> sheetParts;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("workbookView")) {
            workbook.activeSheet = xml.attributes().value(QLatin1String("activeTab")).toInt();
        } else if (xml.name() == QLatin1String("sheet")) {
            // The attribute is normally written r:id. Comparing the local name makes the prefix
            // irrelevant, and sheetId does not match.
            QString id;
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            }
            sheetParts.append(
                {xml.attributes().value(QLatin1String("name")).toString(), KESTRUM_UNITY_ID::resolvePartPath(targets.value(id))});
        }
    }
    if (xml.hasError())
        throw OfficeError(QStringLiteral("%1: %2").arg(path, xml.errorString()));
    // sheets and sheetParts grow together, so one index means the same sheet in both. A sheet
    // whose part is not in the package is still added, empty, to keep the order and the index of
    // the active sheet.
    for (const auto &[name, part] : std::as_const(sheetParts)) {
        Sheet sheet;
        sheet.name = name;
        if (has(part)) {
            try {
                KESTRUM_UNITY_ID::readSheet(readZipEntry(path, part), strings, styles, sheet);
            } catch (const OfficeError &e) {
                throw OfficeError(QStringLiteral("%1: %2: %3").arg(path, part, e.message()));
            }
        }
        workbook.sheets.append(sheet);
        workbook.sheetParts.append(part);
    }
    // Brings an active tab outside the list back to the first sheet, so the index fits whenever
    // there is a sheet.
    if (workbook.activeSheet < 0 || workbook.activeSheet >= workbook.sheets.size())
        workbook.activeSheet = 0;
    return workbook;
}

// ---------------------------------------------------------------------------------------
// Saving a copy of a package with changed cells

Package readPackage(const QString &path)
{
    // Holds each entry unpacked in memory, in archive order. patchWorkbook therefore does not need
    // the source file again and can even write over it.
    Package package;
    for (const QString &name : zipEntries(path))
        package.entries.append({name, readZipEntry(path, name)});
    return package;
}

namespace { namespace KESTRUM_UNITY_ID {

// Goes character by character, so the & of an inserted entity is not escaped a second time. Quotes
// are covered because cellXml also puts the result into attribute values.
QString escapeXml(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// One <c> element for a cell; empty when the cell is empty and has no style to keep.
QString cellXml(int row, int column, const Cell &cell, const QString &style)
{
    // style is the s attribute of the element being replaced, passed on as text. cell.format plays
    // no part here, so patching changes content and not looks.
    QString head = QStringLiteral("<c r=\"%1\"").arg(cellReference(row, column));
    if (!style.isEmpty())
        head += QStringLiteral(" s=\"%1\"").arg(escapeXml(style));
    // No <v> goes with the formula, which leaves the result to the program that opens the file.
    if (!cell.formula.isEmpty())
        return head + QStringLiteral("><f>%1</f></c>").arg(escapeXml(cell.formula));
    const QVariant &v = cell.value;
    // An empty cell with style 4 becomes <c r="B2" s="4"/>. Without a style the result is empty,
    // so replacing an element with it deletes the element.
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
        return style.isEmpty() ? QString() : head + QStringLiteral("/>");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return head + QStringLiteral(" t=\"b\"><v>%1</v></c>").arg(v.toBool() ? 1 : 0);
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Seventeen significant digits bring back exactly the same double when read; 0.1 is
        // written as 0.10000000000000001.
        return head + QStringLiteral("><v>%1</v></c>").arg(QString::number(v.toDouble(), 'g', 17));
    default:
        break;
    }
    // Text is stored inside the cell, so the shared strings part can stay as it is. Spaces at
    // either end need xml:space="preserve", as they may otherwise be dropped on reading.
    const QString text = v.toString();
    const bool preserve = text.trimmed() != text;
    return head + QStringLiteral(" t=\"inlineStr\"><is><t%1>%2</t></is></c>")
                      .arg(preserve ? QStringLiteral(" xml:space=\"preserve\"") : QString(), escapeXml(text));
}

// Replaces the characters from `from` up to, but not including, `to` with text; equal offsets make
// it an insertion. Offsets refer to the original document, so earlier edits do not shift later
// ones.
struct Edit
{
    qint64 from = 0;
    qint64 to = 0;
    QString text;
};

} } // namespace KESTRUM_UNITY_ID

// Walks the sheet once and collects edits, taking cells out of pending as their places are
// reached. Both the file and the maps are in ascending order, so new rows and cells land where the
// format wants them. A replaced cell keeps its style number, a new one has none.
QByteArray patchSheetXml(const QByteArray &xmlBytes, const QMap<CellKey, Cell> &cells)
{
    using KESTRUM_UNITY_ID::Edit;
    using KESTRUM_UNITY_ID::cellXml;
    // The cells still to write, by row and column.
    QMap<int, QMap<int, Cell>> pending;
    for (auto it = cells.constBegin(); it != cells.constEnd(); ++it)
        pending[it.key().first].insert(it.key().second, it.value());
    // An empty cell has no style here and so adds nothing; newRows leaves out a row in which this
    // is true of each cell.
    auto rowCells = [&](int row, const QMap<int, Cell> &rowMap) {
        QString text;
        for (auto it = rowMap.constBegin(); it != rowMap.constEnd(); ++it)
            text += cellXml(row, it.key(), it.value(), QString());
        return text;
    };
    auto newRows = [&](int below) {
        // Rows before `below` (all when below is 0) that the sheet does not hold yet.
        QString text;
        while (!pending.isEmpty() && (below == 0 || pending.firstKey() < below)) {
            // The number is taken before the row is removed from pending; the removal is what
            // moves the loop on.
            const int row = pending.firstKey();
            const QString content = rowCells(row, pending.take(row));
            if (!content.isEmpty())
                text += QStringLiteral("<row r=\"%1\">%2</row>").arg(row).arg(content);
        }
        return text;
    };

    // Untouched parts of the file are copied character for character; edits replace or
    // insert at character offsets of the text.
    const QString doc = QString::fromUtf8(xmlBytes);
    // Reads the QString and not the bytes, so that characterOffset() counts in the same units as
    // positions in doc, even with text outside ASCII.
    QXmlStreamReader xml(doc);
    QList<Edit> edits;
    // Where the current token begins, which is where the previous one ended; the reader itself
    // reports only the end.
    qint64 tokenStart = 0;
    bool inSheetData = false;
    bool inRow = false;
    int row = 0;
    int lastColumn = 0;
    // Where the opening tags lie. For a tag that closes itself the reader reports the end element
    // without moving on, so an unchanged offset at the end shows that there is no closing tag to
    // insert before.
    qint64 rowTagStart = 0, rowTagEnd = 0, sheetDataTagStart = 0, sheetDataTagEnd = 0;
    QMap<int, Cell> rowPending;
    while (!xml.atEnd()) {
        xml.readNext();
        const qint64 tokenEnd = xml.characterOffset();
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            if (name == QLatin1String("sheetData")) {
                inSheetData = true;
                sheetDataTagStart = tokenStart;
                sheetDataTagEnd = tokenEnd;
            } else if (inSheetData && !inRow && name == QLatin1String("row")) {
                const int r = xml.attributes().value(QLatin1String("r")).toInt();
                row = r > 0 ? r : row + 1;
                // With rows 3 and 7 pending and row 5 reached, row 3 goes in before this tag, and
                // row 7 waits for a later row or the end of the data.
                const QString before = newRows(row);
                if (!before.isEmpty())
                    edits.append({tokenStart, tokenStart, before});
                rowPending = pending.take(row);
                inRow = true;
                lastColumn = 0;
                rowTagStart = tokenStart;
                rowTagEnd = tokenEnd;
            } else if (inRow && name == QLatin1String("c")) {
                int r = row;
                int c = lastColumn + 1;
                if (xml.attributes().hasAttribute(QLatin1String("r")))
                    parseCellReference(xml.attributes().value(QLatin1String("r")).toString(), r, c);
                lastColumn = c;
                QString inserted;
                // Pending cells to the left of this one go in before it. With B and D pending and
                // C reached, B is inserted here and D waits for the next cell or the end of the
                // row.
                while (!rowPending.isEmpty() && rowPending.firstKey() < c) {
                    const int column = rowPending.firstKey();
                    inserted += cellXml(row, column, rowPending.take(column), QString());
                }
                if (rowPending.contains(c)) {
                    // Must be read before skipCurrentElement(), which moves the reader on to the
                    // end of the cell and leaves these attributes behind.
                    const QString style = xml.attributes().value(QLatin1String("s")).toString();
                    const Cell cell = rowPending.take(c);
                    xml.skipCurrentElement();
                    // The whole element is replaced, old formula and value included. The cells to
                    // insert before it go into the same edit.
                    edits.append({tokenStart, xml.characterOffset(), inserted + cellXml(row, c, cell, style)});
                    // The continue skips the assignment at the end of the loop, so the start of
                    // the next token is set here.
                    tokenStart = xml.characterOffset();
                    continue;
                }
                if (!inserted.isEmpty())
                    edits.append({tokenStart, tokenStart, inserted});
            }
        } else if (xml.isEndElement()) {
            if (inRow && name == QLatin1String("row")) {
                inRow = false;
                // What is left belongs to the right of the row's last cell. rowPending is then
                // cleared so that nothing carries over into the next row.
                const QString rest = rowCells(row, rowPending);
                rowPending.clear();
                if (!rest.isEmpty()) {
                    if (tokenEnd == rowTagEnd) {
                        // <row .../>: opened and closed in one tag.
                        QString tag = doc.mid(rowTagStart, rowTagEnd - rowTagStart);
                        // Cuts off the "/>" so that the tag can be opened: <row r="3"/> becomes
                        // <row r="3">, the cells and </row>. Attributes such as the height are
                        // kept.
                        tag.chop(2);
                        edits.append({rowTagStart, rowTagEnd, tag.trimmed() + QLatin1Char('>') + rest + QStringLiteral("</row>")});
                    } else {
                        edits.append({tokenStart, tokenStart, rest});
                    }
                }
            } else if (inSheetData && name == QLatin1String("sheetData")) {
                inSheetData = false;
                // Rows below the last one in the sheet; 0 means no upper limit, so pending is
                // empty afterwards.
                const QString rest = newRows(0);
                if (!rest.isEmpty()) {
                    // An empty sheet is often written as <sheetData/>, which has to be opened up
                    // in the same way as a self-closed row.
                    if (tokenEnd == sheetDataTagEnd) {
                        QString tag = doc.mid(sheetDataTagStart, sheetDataTagEnd - sheetDataTagStart);
                        tag.chop(2);
                        edits.append({sheetDataTagStart, sheetDataTagEnd,
                                      tag.trimmed() + QLatin1Char('>') + rest + QStringLiteral("</sheetData>")});
                    } else {
                        edits.append({tokenStart, tokenStart, rest});
                    }
                }
            }
        }
        tokenStart = tokenEnd;
    }
    if (xml.hasError())
        throw OfficeError(xml.errorString());
    // Rows can remain only if no end of sheetData was met; failing here keeps the changes from
    // getting lost unnoticed.
    if (!pending.isEmpty())
        throw OfficeError(QStringLiteral("the sheet has no cell data"));
    QString out;
    out.reserve(doc.size() + 1024);
    // The end of what has been copied from doc. With edits at 40 to 40 and 60 to 75, the output is
    // 0 to 40, the first text, 40 to 60, the second text, then everything from 75. This needs the
    // edits in document order, in which the single forward pass adds them.
    qint64 at = 0;
    for (const Edit &e : std::as_const(edits)) {
        out += QStringView(doc).mid(at, e.from - at);
        out += e.text;
        at = e.to;
    }
    out += QStringView(doc).mid(at);
    return out.toUtf8();
}

// Writes each entry of the package into a new archive, in the same order, with sheets changed by
// patchSheetXml where a patch names their part. As in writeWorkbook, the target is replaced only
// after the new file is complete.
void patchWorkbook(const Package &package, const QList<SheetPatch> &patches, const QString &path)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QDir(folder).exists())
        throw OfficeError(QStringLiteral("%1: the folder does not exist").arg(path));
    const QString temporary = folder + QStringLiteral("/.~") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".xlsx");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    zipFile zip = lazyminizip::api().zipOpen64(temporaryName.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        throw OfficeError(QStringLiteral("%1: the workbook cannot be created").arg(path));
    // The calculation chain lists the cells that hold formulas, which patching can change. The
    // part is left out of the copy, and these two patterns remove its content type and its
    // relationship, as the package would otherwise refer to a part it does not hold. [^>]* keeps a
    // match within one tag.
    static const QRegularExpression calcChainOverride(QStringLiteral("<Override[^>]*calcChain[^>]*/>"));
    static const QRegularExpression calcChainRelation(QStringLiteral("<Relationship[^>]*calcChain[^>]*/>"));
    try {
        for (const auto &[name, original] : package.entries) {
            if (name.compare(QLatin1String("xl/calcChain.xml"), Qt::CaseInsensitive) == 0)
                continue;
            // Shares its data with the package until it is assigned anew, so the package itself
            // stays unchanged and can be used for another copy.
            QByteArray bytes = original;
            // Several patches may name the same part; each works on the result of the one before,
            // so the last one wins for a cell.
            for (const SheetPatch &patch : patches) {
                if (!patch.cells.isEmpty() && patch.part.compare(name, Qt::CaseInsensitive) == 0) {
                    try {
                        bytes = patchSheetXml(bytes, patch.cells);
                    } catch (const OfficeError &e) {
                        throw OfficeError(QStringLiteral("%1: %2: %3").arg(path, name, e.message()));
                    }
                }
            }
            if (name.compare(QLatin1String("[Content_Types].xml"), Qt::CaseInsensitive) == 0)
                bytes = QString::fromUtf8(bytes).remove(calcChainOverride).toUtf8();
            else if (name.compare(QLatin1String("xl/_rels/workbook.xml.rels"), Qt::CaseInsensitive) == 0)
                bytes = QString::fromUtf8(bytes).remove(calcChainRelation).toUtf8();
            zip_fileinfo info{};
            const QDateTime now = wallclock::now();
            // The year is passed in full, while months count from 0, so December is 11.
            info.tmz_date.tm_year = uInt(now.date().year());
            info.tmz_date.tm_mon = uInt(now.date().month() - 1);
            info.tmz_date.tm_mday = uInt(now.date().day());
            info.tmz_date.tm_hour = uInt(now.time().hour());
            info.tmz_date.tm_min = uInt(now.time().minute());
            info.tmz_date.tm_sec = uInt(now.time().second());
            const QByteArray entryName = name.toUtf8();
            // Open, write and close have to follow each other for each entry, and || stops at the
            // first that fails. Compressed data still buffered is written when the entry is
            // closed, so that result counts as well.
            if (lazyminizip::api().zipOpenNewFileInZip64(zip, entryName.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, 0) != ZIP_OK
                || lazyminizip::api().zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) != ZIP_OK
                || lazyminizip::api().zipCloseFileInZip(zip) != ZIP_OK)
                throw OfficeError(QStringLiteral("%1: the entry %2 cannot be written").arg(path, name));
        }
    } catch (...) {
        // The archive is closed before its file is removed, which also releases minizip's handle;
        // then the original error goes on to the caller.
        lazyminizip::api().zipClose(zip, nullptr);
        QFile::remove(temporary);
        throw;
    }
    // Closing writes the archive's directory, without which the entries cannot be found. The
    // rename must therefore wait for this result.
    if (lazyminizip::api().zipClose(zip, nullptr) != ZIP_OK) {
        QFile::remove(temporary);
        throw OfficeError(QStringLiteral("%1: the workbook cannot be written").arg(path));
    }
    if (std::rename(temporaryName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        // Read before the removal, which can change errno.
        const QString cause = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        throw OfficeError(QStringLiteral("%1: %2").arg(path, cause));
    }
}

} // namespace office
