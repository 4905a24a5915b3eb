#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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
// The rows of a text; a last line without a line end is a row too.
QList<QStringList> parse(const QString &text, BlankLines blankLines = BlankLines::Keep);

} // namespace csv
