#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

// Comma-separated text as spreadsheets read and write it: a cell holding a comma, a double
// quote or a line break is put between double quotes with its quotes doubled; a quoted cell
// may span lines. Lines end with CR LF, LF or CR.
namespace csv {

// What an empty line of the text is: a row of one empty cell, or no row at all.
enum class BlankLines { Keep, Skip };

// One line of cells, without its line end.
QString line(const QStringList &cells);
// The rows as lines, each ending with CR LF.
QString text(const QList<QStringList> &rows);
// Text that is not comma-separated text: a quoted cell that is never closed, or characters
// no text file holds (control characters other than tab and line ends, as in random bytes).
// The message says which line and what to do.
class ParseError : public std::runtime_error
{
public:
    explicit ParseError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The rows of a text; a last line without a line end is a row too. Throws ParseError.
QList<QStringList> parse(const QString &text, BlankLines blankLines = BlankLines::Keep);

} // namespace csv
