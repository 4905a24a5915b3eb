/*
 * Turns rows of cells into comma-separated text and back. Writing quotes just the cells that need
 * it. Reading is a single pass over the characters that fills a cell and a row until a comma or
 * line end closes them, with a flag for being inside quotes. A ParseError leaves the caller with
 * no rows at all, not with the ones read so far.
 */
#include "Csv.h"

namespace csv {

ParseError::ParseError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

QString line(const QStringList &cells)
{
    QStringList out;
    out.reserve(cells.size());
    for (const QString &cell : cells) {
        // A cell a"b is written as "a""b"; the copy is needed because replace() changes the string
        // it is called on.
        if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r'))
            out << QLatin1Char('"') + QString(cell).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
        else
            out << cell;
    }
    return out.join(QLatin1Char(','));
}

QString text(const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &row : rows)
        out += line(row) + QLatin1String("\r\n");
    return out;
}

QList<QStringList> parse(const QString &text, BlankLines blankLines)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    // Whether the line so far holds anything, even an empty quoted cell or a comma.
    bool any = false;
    int lineNumber = 1;
    int quoteLine = 0; // where the open quoted cell started
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A line ends at CR, LF or CR LF (counted at the CR, since a CR LF outside quotes is
        // passed over as one).
        if (c == u'\r' || c == u'\n') {
            // This check stands before the quote handling so that line breaks inside quoted cells
            // are counted too, and control characters are refused there as well.
            if (c == u'\r' || !(i > 0 && text.at(i - 1) == u'\r'))
                ++lineNumber;
        } else if (c.unicode() < 0x20 && c != u'\t' && c != u'\r') {
            throw ParseError(QStringLiteral("Line %1 holds characters that no text holds: this is not comma-separated "
                                            "text. Choose the file saved as CSV (comma delimited).")
                                 .arg(lineNumber));
        }
        if (quoted) {
            if (c == u'"') {
                // Two quotes in a row inside a quoted cell stand for one; the second is skipped so
                // that it does not close the cell.
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    cell += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            quoteLine = lineNumber;
            any = true;
        } else if (c == u',') {
            row << cell;
            cell.clear();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            // Skips the LF of a CR LF, which would otherwise end a second, blank line.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            if (any || blankLines == BlankLines::Keep) {
                row << cell;
                rows << row;
            }
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    if (quoted)
        throw ParseError(QStringLiteral("The quoted cell that starts on line %1 is never closed: the file is cut short or "
                                        "is not comma-separated text. Nothing of it was read; save it again from the "
                                        "program that made it.")
                             .arg(quoteLine));
    // After a closing line end this is false, so such a text gets no extra row.
    if (any) {
        row << cell;
        rows << row;
    }
    return rows;
}

} // namespace csv
