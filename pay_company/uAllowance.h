#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Database;
class TLogFile;
class Query;

// Rules of the allowance and expense screens that need no window: the frequency words, the
// checks and sums of an employee's allowance and expense claim, copying a company code into
// an employee row, the columns the allowance page adds, and the propagation of an edited
// company allowance code into the employee databases of the database list.

// --- Company allowance codes (tcmpSP) -------------------------------------------------------

// "Daily", "Weekly", "Monthly", "Yearly", each in the user's language (TranslateMessage).
QStringList AllowanceFrequencies();

// The values of a company allowance code that its employees' rows take.
struct AllowanceCodeValues
{
    QString code;
    QString description;
    QVariant rate; // null when the code has none
    QString taxable;
    QString supable;
    QString prsi;
    QString frequency;
    QString currency;
};
// The current row of a tcmpSP dataset.
AllowanceCodeValues AllowanceCodeOf(const Query &codes);

// Gives every tempSP row of the code (compared in upper case) the code's description, rate,
// flags, frequency and currency in one statement with bound values; dates, occurrences and
// amounts stay. Each changed row leaves its "RM" line in `log` under `databaseName` (the
// database's name in the list), committed with the rows (TLogFile::WriteLogged). Returns the
// rows changed. Throws DbError.
int ApplyAllowanceCode(Database &employee, TLogFile &log, const QString &databaseName, const AllowanceCodeValues &values);

// A row of the database list: the database's name and its location.
struct DatabaseListLocation
{
    QString name;
    QString location;
};
// Every row of DBLIST, by name. Throws DbError.
QList<DatabaseListLocation> DatabaseListLocations(Database &dbList);
// The same from the shared database list: the local data module's connection when it is
// open, else the list's folder. Throws DbError.
QList<DatabaseListLocation> SharedDatabaseListLocations();

// What a propagation did: the databases written, those that failed, and those passed over
// because their location is not a folder (server databases).
struct AllowancePropagation
{
    QStringList updated;
    QStringList failed;
    QStringList passedOver;
};

// Runs ApplyAllowanceCode, in a transaction of its own, on every listed database whose
// location is an existing folder, opened as a STANDARD database there; the others are passed
// over. A database that cannot be opened or written is reported to onFailure (its name and
// the error's text) and the next one follows.
AllowancePropagation PropagateAllowanceCode(const AllowanceCodeValues &values, const QList<DatabaseListLocation> &databases, TLogFile &log,
                                            const std::function<void(const QString &database, const QString &error)> &onFailure);

// The closing box of a propagation: the databases updated and those passed over.
QString AllowancePropagationSummary(const AllowancePropagation &result);

// --- Employee allowances (tempSP) -----------------------------------------------------------

// Adds iarea, icode (varchar(100)), namount and nOccurance (numeric(15,2)) to tempSP, each
// only when the catalogue lacks it. Throws DbError when the catalogue cannot be read.
void EnsureAllowanceColumns(Database &employee);

// Which check a save of an employee allowance fails first.
enum class AllowanceSaveCheck { Ok, RateBlank, OccurrencesBlank, EndBeforeStart };
// Rate and occurrences must be set and not 0; an end that is set must not be before the
// start (the same day is accepted).
AllowanceSaveCheck CheckAllowanceSave(const QVariant &rate, const QVariant &occurrences, const QDateTime &start,
                                      const QDateTime &end);
// The information text of a failed check (empty for Ok).
QString AllowanceSaveCheckText(AllowanceSaveCheck check);
// NRate x NOccurance, to the cent.
double AllowanceAmount(double rate, double occurrences);

// Copies NRate, ASPCode, LTaxable, LSupable, LPRSI, Arate and ACurrency of the code whose
// description is exactly `description` into the employee row being edited; false (nothing
// copied) when no code has it.
bool CopyAllowanceCode(Query &codes, Query &row, const QString &description);

// --- Expenses (tcmpExp, tempExp) ------------------------------------------------------------

// Copies Nrate, ASPCode, LApproved, LWaiting, LTaxable, LSupable, LPRSI, ACurrency and
// AApprovedBy of the code whose description matches (without case) into the claim being
// edited; false (nothing copied) when no code has it.
bool CopyExpenseCode(Query &codes, Query &row, const QString &description);

// The total cost of a claim from the texts of its rate and amount boxes: true with their
// product (to the cent) when both hold numbers; false when either is empty (the total stays).
// A text that is not a number raises DbError, as the field would.
bool ExpenseTotal(const QString &rateText, const QString &amountText, double &total);

// Every description of a code table (tcmpSP or tcmpExp) in table order.
QStringList CodeDescriptions(const Query &codes);
