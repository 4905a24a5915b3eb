#pragma once

#include <QString>
#include <QStringList>

class Database;
class Query;

// The rules behind the company's pay code, cost code and cost centre lists and the network
// log-in row of an employee, below the screens so that they run without a window.
namespace attendance {

// Whether a row of `codes` has `code` in `field`, letter case ignored. The position is kept.
bool CodeExists(Query &codes, const QString &field, const QString &code);

// The employee values that may describe a new pay code: the distinct values of the Master
// column named by [Dravolt] paycode (`field`), without those that some pay code (tpaycode of
// `hr`) already has as its description, letter case ignored, in the order read. A field that
// is not a column of Master raises DbError before anything is read.
QStringList PayCodeDescriptionChoices(Database &employee, Database &hr, const QString &field);

// Makes the current row of the pay codes the only default: its LDEFAULT "True", every other
// row's "False", all in the dataset's cache, so that one save writes them together. A row
// being edited is posted first; the position is kept.
void MarkDefaultPayCode(Query &payCodes);

// Writes the employee's network log-in name into `logins` (the tlogins row selected by the
// parameter empno): edits the row, or inserts one when the employee has none, and applies it
// at once on the dataset's database. The dataset is closed afterwards.
void SaveNetworkLogin(Query &logins, const QString &staffNo, const QString &login);

} // namespace attendance
