#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
class Query;
class TLogFile;

// SEPA bank details: the ISO 13616 check digits of an IBAN, the Irish IBAN and BIC derived
// from a sort code and an account number, the sort-code directory behind it, and the rules of
// the SEPA tool's three lists (conversion, result and verification), all below the widgets.

// The mod-97 value (0 to 96) of a text of the alphabet "0".."9", "A".."Z"; a character
// outside it raises std::invalid_argument "Modulo97PruefZiffer(<text>): invalid data".
int Modulo97(const QString &digits);
// 98 minus the mod-97 value of the text's numeric form (letters A..Z as 10..35, spaces and
// other characters dropped, upper-cased first): 2 to 98.
int IbanCheckDigits(const QString &text);
// Whether characters 3 and 4 of the text are its check digits; an empty text is invalid.
bool IsValidIban(const QString &iban);
// The IBAN in its printed form: groups of four separated by single spaces.
QString GroupIban(const QString &iban);

// The sort-code directory: pairs (six-digit sort code, BIC) searched from the first; the
// first pair whose sort code equals the searched digits wins. It holds the pairs compiled
// into the program and then those of the site's file SortCodes.txt in the global folder,
// one pair a line ("931152,AIBKIE2DXXX"; a comma, semicolon, tab or blanks between them;
// lines starting with "#" and lines without a six-digit code are skipped).
class SortCodeDirectory
{
public:
    // The compiled pairs only.
    SortCodeDirectory();
    // The compiled pairs and then the file's pairs (a missing file adds none).
    static SortCodeDirectory withSiteFile(const QString &fileName);
    // The site's directory: the compiled pairs and <global folder>SortCodes.txt.
    static SortCodeDirectory site();
    static QString siteFileName();

    void addPairs(const QString &text);
    // The BIC of the first pair with the sort code; empty when none matches.
    QString bic(const QString &sortCode) const;
    const QList<QPair<QString, QString>> &pairs() const { return m_pairs; }

private:
    QList<QPair<QString, QString>> m_pairs;
};

struct IbanConversion
{
    bool ok = false;
    QString message;
    QString bic;
    QString iban; // printed form
};
// The Irish IBAN and BIC of a sort code (its digits) and an eight-character account number.
IbanConversion ConvertToIban(const QString &sortCode, const QString &accountNumber, const SortCodeDirectory &directory);

// The error text of one stored bank row: the BIC's length, then the IBAN's check digits
// (which end the checks when wrong), then the IBAN and BIC expected from the sort code and
// account number when both are given. IBANs are compared without spaces and case, so an IBAN
// stored without its spaces matches.
QString VerifyBankRow(const QString &bic, const QString &iban, const QString &sortCode, const QString &accountNumber,
                      const SortCodeDirectory &directory);

// --- The tool's lists ------------------------------------------------------------------------
// Each list is a list of rows of texts, row 0 being the heading row, as the main window's
// readers give them.

namespace sepa {
// Conversion list columns.
enum ConvertColumn { cvSelect, cvEmpNum, cvForenames, cvSurname, cvSortCode, cvAccount, cvKey, cvCount };
// Result list columns.
enum ResultColumn { rsSelect, rsEmpNum, rsForenames, rsSurname, rsBic, rsIban, rsKey, rsError, rsSortCode, rsAccount, rsCount };
// Verification list columns.
enum VerifyColumn { vrEmpNum, vrForenames, vrSurname, vrBic, vrIban, vrSortCode, vrAccount, vrError, vrKey, vrCount };

QStringList convertCaptions();
QStringList resultCaptions();
QStringList verifyCaptions();

// Called once a row with the row's "number forenames surname".
using RowProgress = std::function<void(const QString &who)>;

// The result list of the conversion list's selected rows, heading row first.
QList<QStringList> convertRows(const QList<QStringList> &convert, const SortCodeDirectory &directory,
                               const RowProgress &progress = {});
// "Select All": "Y" on each result row without an error; "Deselect All": "N" on each.
void selectAll(QList<QStringList> &result);
void deselectAll(QList<QStringList> &result);
// Verifies every row from the last up; with errorsOnly, rows without an error are removed;
// then the rows are sorted by "Error", descending (rows with errors first).
void verifyRows(QList<QStringList> &verify, bool errorsOnly, const SortCodeDirectory &directory,
                const RowProgress &progress = {});
// The verification list of the employee database: bank rows with an IBAN, by surname, the
// bank row's key in the hidden column. Raises DbError.
QList<QStringList> readVerifyRows(Database &employee);
// Stores IBAN and BIC of every selected result row in its bank row (by staff number and key),
// in one transaction, values bound, each row leaving its "RM" line in `log` (committed with
// the rows). Answers the rows written. Raises DbError.
int commitRows(Database &employee, TLogFile &log, const QList<QStringList> &result, const RowProgress &progress = {});
// The verification list as a workbook of one sheet (heading row, then the rows; the hidden
// key column left out). Raises std::runtime_error.
void saveVerifyWorkbook(const QList<QStringList> &verify, const QString &fileName);

// --- Bank rows (the employee data module's bank query) ------------------------------------------

// Opens the bank rows of the staff number and puts the row of the key into edit; false (the
// query left open on the employee's rows) when the key is not there.
bool startBankEdit(Query &bank, const QString &staffNo, int key);
// Posts the edited row and applies it through the change log; then copies abic, aIBAN,
// SORTCODE and ACCOUNTNUMBER into the verification row and empties its error.
void finishBankEdit(Query &bank, TLogFile &log, Database &employee, QStringList &verifyRow);
// "Create IBAN" on the bank row in edit, from the given sort code and account number texts:
// on success AIBAN and ABIC are set and the answer is empty; otherwise the message.
QString createIban(Query &bank, const QString &sortCode, const QString &accountNumber, const SortCodeDirectory &directory);
// The bank page's check before a save: true when AIBAN is empty or valid, or the user
// answers Yes to "Invalid IBAN, do you wish to continue saving?".
bool confirmIbanBeforeSave(const QString &iban);
// After a saved row that is the pay path (LEMTS true): every other row of the bank query whose
// LEMTS is true gets "False" and is stored through the change log, and the query returns to
// the saved row. Answers the rows changed.
int keepOnePayPath(Query &bank, TLogFile &log, Database &employee, int savedKey);
// The same without writing: the other rows' flags are cleared in the dataset's cached changes,
// to be written with the saved row in its transaction; the cursor back on the saved row.
int clearOtherPayPaths(Query &bank, int savedKey);
} // namespace sepa
