#pragma once

#include <QList>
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

} // namespace userscreen
