#pragma once

#include <QString>
#include <QStringList>

// Reading and rewriting the text of SQL statements written in this system: parameters,
// the tables of the FROM clause, the WHERE clause. Literals, quoted identifiers and
// comments are skipped everywhere.
namespace sqltext {

struct ParsedSql
{
    QString sql;       // the statement with every ":name" replaced by "?"
    QStringList names; // the parameter name of each "?", in order (a name may repeat)
};

// Finds the ":name" parameters (a name starts with a letter or "_"; "::" is left alone).
ParsedSql parseParameters(const QString &sql);

// The distinct parameter names in their first order, compared without case.
QStringList parameterNames(const QString &sql);

// The tables named in the top-level FROM clause of a SELECT ("a, b", "a join b on ...",
// aliases dropped), in order; empty when there is none.
QStringList fromTables(const QString &select);

// The SELECT with `condition` joined to its top-level WHERE clause by AND, or given a WHERE
// clause before GROUP BY / HAVING / ORDER BY / UNION / PLAN / ROWS when it has none.
QString addCondition(const QString &select, const QString &condition);

// The SELECT without its top-level ORDER BY when that is its last clause (nothing such as
// LIMIT, ROWS, FETCH or OFFSET follows it); otherwise unchanged. For counting the rows, which
// the order does not change but a sort of every row makes slow.
QString withoutTrailingOrderBy(const QString &select);

// A name as a key that two spellings of it without regard to case share (the same as
// QString::toCaseFolded(), quicker for the plain ASCII names of tables and columns).
QString foldedName(QStringView name);

// Whether a "*" of the statement may stand for a table's columns, so that a change of the
// schema changes what the statement reads; a count(*) does not. A "*" anywhere else counts.
bool mayListColumns(const QString &sql);

} // namespace sqltext
