#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Database;

// The changes report: snapshots of the employee master kept in <global folder>Changes/, the
// comparison of the current master with an earlier snapshot, and the payroll change file
// built through the site's translation table trans.csv.
namespace changes {

// One snapshot row: the 20 cells of SnapshotHeaders, each the display text of its field.
using Grid = QList<QStringList>;

// The column headers of the snapshot grids and files ("Emp No" ... "Date Of Leaving").
const QStringList &SnapshotHeaders();
// The Master fields behind the 20 columns, in column order.
const QStringList &SnapshotFields();

// A stored value as a snapshot cell: dates "dd/mm/yyyy" (followed by " hh:nn:ss" when the
// value has a time), numbers in plain decimal form without thousands separators or exponent,
// an empty text for a null.
QString CellText(const QVariant &value);

// "Select * from master order by forenames,surname" as snapshot rows.
Grid ReadCurrent(Database &employee);

// Comma-separated files (csv::line, csv::parse): header line first, then the rows; lines end
// with CR LF; UTF-8. Raises std::runtime_error naming the file when it cannot be written.
void WriteCsv(const QString &fileName, const QStringList &header, const Grid &rows);
// The rows after the header line, empty lines left out; empty for a missing file.
Grid ReadCsvRows(const QString &fileName);

// <global folder>Changes/ and the run list in it.
QString ChangesFolder();
QString ChangesIniName();
// The run keys of Changes.ini [list], oldest first.
QStringList RunList();
// The snapshot an entry of Changes.ini names (section "last" key "Filename", or "list" and a
// run key); empty when the entry or its file is missing.
Grid LoadPastRun(const QString &section, const QString &key);
// Writes the rows to the first free <N>.csv from 0 and records it in Changes.ini under the
// run's minute ([list] "dd/mm/yyyy hh:nn", [last] Filename). Returns the file's full path.
QString SaveSnapshot(const Grid &current, const QDateTime &now);

struct Change
{
    QString staffNo, forename, surname, field, oldValue, newValue, comments;
    QStringList cells() const { return {staffNo, forename, surname, field, oldValue, newValue, comments}; }
};
// The headers of the changes grid.
const QStringList &ChangeHeaders();
// The first row whose staff number equals staffNo ignoring case; -1 when none.
int FindStaffRow(const Grid &rows, const QString &staffNo);
// New employees (with one "Field Updated" row per column), changed and cleared fields, and
// past employees that are gone ("Record Removed").
QList<Change> ListChanges(const Grid &current, const Grid &past);

// trans.csv: rows of Type, Field, Code.
QString TranslationsFileName();
Grid LoadTranslations();
// The code of the first row whose Type and Field equal the change's kind and field (ignoring
// case); empty when none.
QString TranslationCode(const Grid &translations, const QString &type, const QString &field);
// One line per change that has a code: "296", the staff number, a tab, the code, then the new
// value for "Field Updated" or "DELE" for "Field Deleted".
QStringList PayrollLines(const QList<Change> &list, const Grid &translations);
// Writes the lines, each ending CR LF, replacing the file. Raises std::runtime_error.
void WritePayrollFile(const QString &fileName, const QStringList &lines);

} // namespace changes
