#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class Database;
class SqlDialect;

// User-defined employee screens as tdvscrn of Global-Prod lists them, and the statements of
// such a screen. The controls and settings stored for a screen (tdvcomp, tdvprop) are read and
// applied by the employee screens' overlay (uUserScreen.h).
namespace userscreen {

// One row of tdvscrn.
struct ScreenRow
{
    QString caption;
    QString table;
    QString orderBy;
};
// The row whose caption equals the text ignoring case; false when none.
bool FindScreen(Database &globalProd, const QString &caption, ScreenRow &row);

// The statements of a user-defined screen. The table enters only as a plain identifier and
// the order only as column names, each with an optional ASC or DESC; anything else raises
// std::invalid_argument naming the text.
QString SelectSql(const SqlDialect &dialect, const ScreenRow &row);
QString ModifySql(const QString &table, const QStringList &fields);
QString InsertSql(const QString &table, const QStringList &fields);
QString DeleteSql(const QString &table);

// The pairing of a pick-list button with its edit: "edt" + the name from its fourth
// character (at most 20 characters).
QString PairedEditName(const QString &buttonName);

// The headings of the screen's list. The designer places captions as labels of their own, so
// a field is named by the label that sits before its control on the same line (the nearest,
// with no other control between them), else by the nearest label just above it; labels and
// controls are compared only within one parent, in its coordinates. A field with no such label
// is named by ReadableColumnName, of the column's name as the table was created: a server gives
// names in capitals alone ("DDATE"), so a column whose name matches one of `spellings` (ignoring
// case) takes that spelling ("DDate": "Date"); the placed fields' names count as spellings too.
struct PlacedCaption
{
    const void *parent = nullptr;
    QRect at;
    QString text;
};
struct PlacedField
{
    const void *parent = nullptr;
    QRect at;
    QString field;
};
QHash<QString, QString> FieldHeadings(const QList<PlacedCaption> &captions, const QList<PlacedField> &fields,
                                      const QStringList &columns, const QStringList &spellings = {});

// The column names of a screen's order ("DDate desc, ANote" gives DDate and ANote); none when
// the text is not a list of columns.
QStringList OrderColumns(const QString &orderBy);

// A column name as a heading: words split at underscores and at capitals ("DateOfJoin" ->
// "Date Of Join", "next_review" -> "Next Review"), and the one-letter type prefix the
// tables' columns carry dropped ("ANote" -> "Note", "DStart" -> "Start"). A name in capitals
// alone is split only at underscores ("NEXT_REVIEW" -> "Next Review").
QString ReadableColumnName(const QString &column);

} // namespace userscreen
