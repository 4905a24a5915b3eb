/*
 * Converts Irish sort codes and account numbers to IBAN and BIC, checks stored ones and writes the
 * results back to the Bank table. ConvertToIban and VerifyBankRow do the work for a single
 * account, using a SortCodeDirectory to find the BIC. The sepa functions apply them to grids of
 * strings whose row 0 holds the captions, so data starts at row 1. convertRows builds the result
 * grid that commitRows stores; readVerifyRows builds the one that verifyRows checks. The remaining
 * functions serve the editing of single bank rows through an open Query.
 */
#include "uSepa.h"

#include "Clock.h"
#include "Database.h"
#include "DataSetTypes.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "logfile.h"
#include "IniFile.h"
#include "Paths.h"
#include "UnityId.h"
#include "Workbook.h"
#include "uSettings.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// A character's position is its value in the checksum: 0 to 9 for digits, 10 to 35 for A to Z.
const QString kAlphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// The pairs compiled into the program, in their order. The banks' full published directory
// is site data: it follows from the global folder's SortCodes.txt.
const char *const kCompiledPairs[][2] = {
    {"991036", "BLRNIE21XXX"},
    {"900017", "BOFIIE2DXXX"},
    {"931152", "AIBKIE2DXXX"},
    {"990062", "BOFAIE3XXX"},
};

// The explicit range keeps to ASCII digits, where QChar::isDigit would also accept digits of other
// scripts.
QString digitsOnly(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

QString noSpacesUpper(const QString &text)
{
    QString out = text.toUpper();
    out.remove(QLatin1Char(' '));
    return out;
}

// value() gives an empty string for a column the row lacks, so short rows do no harm here.
QString who(const QStringList &row, int number, int forenames, int surname)
{
    return row.value(number) + QLatin1Char(' ') + row.value(forenames) + QLatin1Char(' ') + row.value(surname);
}

// Pads a short row with empty strings. Callers need this before they write with row[column],
// which, unlike value(), requires the column to exist.
void fit(QStringList &row, int count)
{
    while (row.size() < count)
        row.append(QString());
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

// Takes the remainder character by character, so a number far too long for an integer never has to
// be held whole. Lower-case letters, blanks and signs are not in the alphabet and raise
// std::invalid_argument.
int Modulo97(const QString &digits)
{
    int v = 0;
    for (const QChar c : digits) {
        const int p = kAlphabet.indexOf(c);
        if (p < 0)
            throw std::invalid_argument(QStringLiteral("Modulo97PruefZiffer(%1): invalid data").arg(digits).toStdString());
        // A letter counts as two decimal digits, so both are shifted in. For "1A" v is 1, then A
        // (10) gives (10 * 1 + 1) * 10 + 0 = 110, and 110 % 97 = 13.
        if (p < 10)
            v = (10 * v + p) % 97;
        else
            v = ((10 * v + p / 10) * 10 + p % 10) % 97;
    }
    return v;
}

// Expects the text already rearranged, with the country code and "00" at the end. Characters other
// than letters and digits are dropped, so a grouped IBAN gives the same result as an ungrouped one
// and Modulo97 receives digits only.
int IbanCheckDigits(const QString &text)
{
    QString numeric;
    for (const QChar c : text.toUpper()) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            numeric += c;
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            numeric += QString::number(c.unicode() - 'A' + 10);
    }
    // The remainder lies between 0 and 96, so the result lies between 2 and 98. Callers pad it to
    // two places, 5 becoming "05".
    return 98 - Modulo97(numeric);
}

bool IsValidIban(const QString &iban)
{
    // The country code and the check digits take the first four characters; anything shorter
    // cannot be split.
    if (iban.size() < 4)
        return false;
    const QString check = iban.mid(2, 2);
    // The check digits are replaced by "00" and moved to the end with the country code, the same
    // arrangement ConvertToIban uses. The result is then compared as text, including a leading
    // zero.
    const QString rearranged = iban.mid(4) + iban.left(2) + QStringLiteral("00");
    return check == QStringLiteral("%1").arg(IbanCheckDigits(rearranged), 2, 10, QLatin1Char('0'));
}

QString GroupIban(const QString &iban)
{
    QString grouped = iban;
    // Working from the back keeps the positions still to come unshifted. With 22 characters the
    // blanks go in before positions 20, 16, 12, 8 and 4; position 0 is left out so that no blank
    // leads.
    for (int position = grouped.size() - 1; position >= 1; --position)
        if (position % 4 == 0)
            grouped.insert(position, QLatin1Char(' '));
    return grouped;
}

// --- Sort-code directory -----------------------------------------------------------------------

SortCodeDirectory::SortCodeDirectory()
{
    // The compiled pairs go in first. As bic() returns the first match, they take precedence over
    // pairs added later for the same sort code.
    for (const auto &pair : kCompiledPairs)
        m_pairs.append({QLatin1String(pair[0]), QLatin1String(pair[1])});
}

SortCodeDirectory SortCodeDirectory::withSiteFile(const QString &fileName)
{
    SortCodeDirectory directory;
    QFile file(paths::resolveCaseInsensitive(fileName));
    // A file that cannot be opened is no error: the directory then holds the compiled pairs alone.
    if (file.open(QIODevice::ReadOnly))
        directory.addPairs(QString::fromUtf8(file.readAll()));
    return directory;
}

QString SortCodeDirectory::siteFileName()
{
    return GetGlobalSystemDirectory() + QStringLiteral("SortCodes.txt");
}

SortCodeDirectory SortCodeDirectory::site()
{
    return withSiteFile(siteFileName());
}

// Each line holds a sort code and a BIC, separated by commas, semicolons, tabs or blanks; further
// parts are ignored. Empty lines, lines starting with "#" and lines that do not fit are passed
// over without a message.
void SortCodeDirectory::addPairs(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\t ]+"));
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(separators, Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        const QString code = digitsOnly(parts.at(0));
        // Comparing both lengths demands exactly six plain digits: "931152" is taken, while
        // "93-11-52" has six digits in eight characters and is skipped.
        if (code.size() != 6 || code.size() != parts.at(0).size())
            continue;
        m_pairs.append({code, parts.at(1).toUpper()});
    }
}

QString SortCodeDirectory::bic(const QString &sortCode) const
{
    for (const auto &pair : m_pairs)
        if (pair.first == sortCode)
            return pair.second;
    return QString();
}

// --- Conversion and checks ------------------------------------------------------------------------

IbanConversion ConvertToIban(const QString &sortCode, const QString &accountNumber, const SortCodeDirectory &directory)
{
    IbanConversion result;
    // Separators in the sort code are dropped here, but the account number is measured as it
    // stands, so a blank in it counts as a character.
    const QString digits = digitsOnly(sortCode);
    if (digits.size() != 6) {
        result.message = QStringLiteral("Sort Code: ") + digits + QStringLiteral(" is not six characters");
        return result;
    }
    if (accountNumber.size() != 8) {
        result.message = QStringLiteral("Account number: ") + accountNumber + QStringLiteral(" is not eight characters");
        return result;
    }
    const QString bic = directory.bic(digits);
    if (bic.isEmpty()) {
        result.message = QStringLiteral("Bank sort code not found.");
        return result;
    }
    const QString bank = bic.left(4);
    // "IE00" stands at the end for the check digits not yet known. In the example above the
    // remainder is 69, and 98 - 69 = 29.
    const int check = IbanCheckDigits(bank + digits + accountNumber + QStringLiteral("IE00"));
    result.ok = true;
    result.bic = bic;
    result.iban = GroupIban(QStringLiteral("IE%1").arg(check, 2, 10, QLatin1Char('0')) + bank + digits + accountNumber);
    return result;
}

// Returns the messages joined together, empty when nothing was found. A wrong BIC length does not
// stop the checks, but a failed checksum does, since comparing with an expected IBAN would add
// nothing.
QString VerifyBankRow(const QString &bic, const QString &iban, const QString &sortCode, const QString &accountNumber,
                      const SortCodeDirectory &directory)
{
    QString error;
    if (bic.size() != 8 && bic.size() != 11)
        error += QStringLiteral("Incorrect BIC Code, length is wrong. ");
    if (!IsValidIban(iban)) {
        error += QStringLiteral(" Checksum failed, Invalid IBAN. ");
        return error;
    }
    if (!sortCode.isEmpty() && !accountNumber.isEmpty()) {
        const IbanConversion expected = ConvertToIban(sortCode, accountNumber, directory);
        // Blanks and case are ignored, because the expected IBAN is grouped in fours and the
        // stored one may not be. The BIC is compared only once the IBANs agree.
        if (noSpacesUpper(iban) != noSpacesUpper(expected.iban))
            error += QStringLiteral("IBAN does not match expected (") + expected.iban + QStringLiteral("). ");
        else if (bic.toUpper() != expected.bic)
            error += QStringLiteral("BIC does not match expected (") + expected.bic + QStringLiteral("). ");
    }
    return error;
}

// --- The tool's lists ------------------------------------------------------------------------------

namespace sepa {

QStringList convertCaptions()
{
    return {QStringLiteral("Select"), QStringLiteral("Emp Num"), QStringLiteral("Forenames"), QStringLiteral("Surname"),
            QStringLiteral("Sort Code"), QStringLiteral("Account Number"), QStringLiteral("Key")};
}

QStringList resultCaptions()
{
    return {QStringLiteral("Select"), QStringLiteral("Emp Num"), QStringLiteral("Forenames"), QStringLiteral("Surname"),
            QStringLiteral("BIC"),    QStringLiteral("IBAN"),    QStringLiteral("Key"),       QStringLiteral("Error"),
            QStringLiteral("Sort Code"), QStringLiteral("Account No")};
}

QStringList verifyCaptions()
{
    return {QStringLiteral("Emp Num"), QStringLiteral("Forenames"), QStringLiteral("Surname"),
            QStringLiteral("BIC"),     QStringLiteral("IBAN"),      QStringLiteral("Sort Code"),
            QStringLiteral("Account No"), QStringLiteral("Error"),  QStringLiteral("Key")};
}

// Leaves the source grid alone and copies the rows marked "Y". A row that cannot be converted is
// still returned, with its message, so that the user sees why.
QList<QStringList> convertRows(const QList<QStringList> &convert, const SortCodeDirectory &directory, const RowProgress &progress)
{
    QList<QStringList> result{resultCaptions()};
    for (int i = 1; i < convert.size(); ++i) {
        const QStringList &from = convert.at(i);
        if (from.value(cvSelect) != QLatin1String("Y"))
            continue;
        if (progress)
            progress(who(from, cvEmpNum, cvForenames, cvSurname));
        QStringList row(rsCount);
        // The row starts as "N" and turns to "Y" only when conversion gives no message, which
        // keeps failed rows out of commitRows.
        row[rsSelect] = QStringLiteral("N");
        row[rsEmpNum] = from.value(cvEmpNum);
        row[rsForenames] = from.value(cvForenames);
        row[rsSurname] = from.value(cvSurname);
        row[rsKey] = from.value(cvKey);
        row[rsSortCode] = from.value(cvSortCode);
        row[rsAccount] = from.value(cvAccount);
        const IbanConversion converted = ConvertToIban(row[rsSortCode], row[rsAccount], directory);
        row[rsIban] = converted.iban;
        row[rsBic] = converted.bic;
        if (!converted.message.isEmpty())
            row[rsError] = converted.message;
        else
            row[rsSelect] = QStringLiteral("Y");
        result.append(row);
    }
    return result;
}

void selectAll(QList<QStringList> &result)
{
    for (int i = 1; i < result.size(); ++i) {
        fit(result[i], rsCount);
        // Rows with an error keep their mark, so selecting all does not offer a failed conversion
        // for storing.
        if (result[i][rsError].trimmed().isEmpty())
            result[i][rsSelect] = QStringLiteral("Y");
    }
}

void deselectAll(QList<QStringList> &result)
{
    for (int i = 1; i < result.size(); ++i) {
        fit(result[i], rsCount);
        result[i][rsSelect] = QStringLiteral("N");
    }
}

void verifyRows(QList<QStringList> &verify, bool errorsOnly, const SortCodeDirectory &directory, const RowProgress &progress)
{
    // Runs from the last row to the first, because removeAt shifts the rows behind it; progress
    // therefore reports the rows in reverse order.
    for (int i = verify.size() - 1; i >= 1; --i) {
        QStringList &row = verify[i];
        fit(row, vrCount);
        if (progress)
            progress(who(row, vrEmpNum, vrForenames, vrSurname));
        // New messages are added to the text already in the error column, so that column should be
        // empty before a row is checked.
        row[vrError] += VerifyBankRow(row[vrBic], row[vrIban], row[vrSortCode], row[vrAccount], directory);
        if (errorsOnly && row[vrError].trimmed().isEmpty())
            verify.removeAt(i);
    }
    // Descending order by error text puts rows with errors above those without. The sort is
    // stable, so rows with the same text keep their surname order, and the captions in row 0 stay
    // out of it.
    if (verify.size() > 2)
        std::stable_sort(verify.begin() + 1, verify.end(),
                         [](const QStringList &a, const QStringList &b) { return a.value(vrError) > b.value(vrError); });
}

QList<QStringList> readVerifyRows(Database &employee)
{
    const ResultSet rows = employee.select(
        QStringLiteral("select bank.staffno, master.forenames, master.surname, bank.abic, bank.aiban, bank.sortcode, "
                       "bank.accountnumber, bank.ikey from master, bank "
                       "where master.staffno = bank.staffno and (bank.aiban <> '' and bank.aiban is not null) "
                       "order by master.surname, bank.staffno, bank.ikey"));
    QList<QStringList> grid{verifyCaptions()};
    for (const QVariantList &row : rows.rows) {
        QStringList line(vrCount);
        // The same number serves as grid column and as query column, so the select list must keep
        // the order of these seven columns. The key is set separately: it is number 7 in the
        // query, but the grid has the error column before it.
        for (int column : {vrEmpNum, vrForenames, vrSurname, vrBic, vrIban, vrSortCode, vrAccount})
            line[column] = row.value(column).toString().trimmed();
        line[vrKey] = row.value(7).toString().trimmed();
        grid.append(line);
    }
    return grid;
}

// Stores the rows marked "Y" and returns how many updates were executed, including those that
// matched no bank row.
int commitRows(Database &employee, TLogFile &log, const QList<QStringList> &result, const RowProgress &progress)
{
    int written = 0;
    log.WriteLogged(employee, [&] {
        // The stored IBAN and BIC of every bank row, read once, for the audit lines.
        QHash<QString, QVariantList> stored;
        const ResultSet bank = employee.select(QStringLiteral("select StaffNo, IKey, AIBAN, ABIC from Bank"));
        // Staff number and key are joined by a line feed, which keeps the two parts apart: 1 with
        // 23 and 12 with 3 give different entries.
        for (const QVariantList &row : bank.rows)
            stored.insert(row.value(0).toString().trimmed() + QLatin1Char('\n') + row.value(1).toString(), row);
        const QString user = CurrentUserName();
        const QString database = GetCurrentDatabaseName();
        // Taken once, so that the audit lines of one run carry the same time.
        const QDateTime moment = wallclock::now();
        // One prepared statement for every row.
        QSqlQuery update = employee.newQuery();
        const QStringList names =
            employee.prepare(update, QStringLiteral("update Bank set AIBAN = :iban, ABIC = :bic where StaffNo = :staff and IKey = :key"));
        for (int i = 1; i < result.size(); ++i) {
            const QStringList &row = result.at(i);
            if (row.value(rsSelect) != QLatin1String("Y"))
                continue;
            if (progress)
                progress(who(row, rsEmpNum, rsForenames, rsSurname));
            const int key = row.value(rsKey).toInt();
            employee.bindValues(update, names,
                                {{QStringLiteral("iban"), row.value(rsIban)},
                                 {QStringLiteral("bic"), row.value(rsBic)},
                                 {QStringLiteral("staff"), row.value(rsEmpNum)},
                                 {QStringLiteral("key"), key}});
            // A failed update throws out of the block, so the rows after it are not attempted.
            if (!update.exec())
                throw employee.errorFrom(update.lastError());
            ++written;
            // No bank row was changed, so there is nothing to audit.
            if (update.numRowsAffected() == 0)
                continue;
            // The old values come from the rows read before the first update. The staff number is
            // trimmed here as it was when stored; otherwise the entry would not be found.
            const QVariantList old = stored.value(row.value(rsEmpNum).trimmed() + QLatin1Char('\n') + QString::number(key));
            log.LogRow(ltModified, user, database, QStringLiteral("frmConvert"), QStringLiteral("Bank"),
                       {{QStringLiteral("StaffNo"), row.value(rsEmpNum), row.value(rsEmpNum)},
                        {QStringLiteral("IKey"), key, key},
                        {QStringLiteral("AIBAN"), old.value(2), row.value(rsIban)},
                        {QStringLiteral("ABIC"), old.value(3), row.value(rsBic)}},
                       moment);
        }
    });
    return written;
}

void saveVerifyWorkbook(const QList<QStringList> &verify, const QString &fileName)
{
    office::WorkbookData book;
    office::Sheet sheet;
    sheet.name = QStringLiteral("Verify");
    const QStringList captions = verifyCaptions();
    // Stopping before vrKey leaves the key, the last column, out of the workbook.
    for (int column = 0; column < vrKey; ++column) {
        office::Cell &heading = sheet.at(1, column + 1);
        heading.value = captions.at(column);
        heading.format.bold = true;
    }
    for (int i = 1; i < verify.size(); ++i)
        for (int column = 0; column < vrKey; ++column)
            if (const QString text = verify.at(i).value(column); !text.isEmpty())
                sheet.at(i + 1, column + 1).value = text;
    book.sheets.append(sheet);
    office::writeWorkbook(book, fileName);
}


bool startBankEdit(Query &bank, const QString &staffNo, int key)
{
    // The query is closed and opened again so that it runs with the new staff number. On false it
    // stays open but not in edit mode.
    bank.close();
    bank.paramByName(QStringLiteral("EmpNo")).setValue(staffNo);
    bank.open();
    if (!bank.locate(QStringLiteral("IKey"), key))
        return false;
    bank.edit();
    return true;
}

// Completes an edit begun with startBankEdit: the record is posted and applied with its audit
// lines before the grid row takes over the values.
void finishBankEdit(Query &bank, TLogFile &log, Database &employee, QStringList &verifyRow)
{
    bank.post();
    log.ApplyAndLog(employee, {&bank});
    fit(verifyRow, vrCount);
    verifyRow[vrBic] = bank.fieldByName(QStringLiteral("abic")).asString();
    verifyRow[vrIban] = bank.fieldByName(QStringLiteral("aIBAN")).asString();
    verifyRow[vrSortCode] = bank.fieldByName(QStringLiteral("SORTCODE")).asString();
    verifyRow[vrAccount] = bank.fieldByName(QStringLiteral("ACCOUNTNUMBER")).asString();
    // The old messages described the values before the edit; the row has not been checked again at
    // this point.
    verifyRow[vrError].clear();
}

// Fills the two fields of the current record and leaves posting to the caller. An empty result
// means success; otherwise it is the message, and the fields are unchanged.
QString createIban(Query &bank, const QString &sortCode, const QString &accountNumber, const SortCodeDirectory &directory)
{
    const IbanConversion converted = ConvertToIban(sortCode, accountNumber, directory);
    if (!converted.ok)
        return converted.message;
    bank.fieldByName(QStringLiteral("AIBAN")).setAsString(converted.iban);
    bank.fieldByName(QStringLiteral("ABIC")).setAsString(converted.bic);
    return QString();
}

bool confirmIbanBeforeSave(const QString &iban)
{
    // An empty IBAN passes without a question, as does a valid one; the user is asked only when
    // the checksum fails.
    if (iban.isEmpty() || IsValidIban(iban))
        return true;
    return dialogs::askYesNo(QStringLiteral("Invalid IBAN, do you wish to continue saving?"));
}

int keepOnePayPath(Query &bank, TLogFile &log, Database &employee, int savedKey)
{
    // clearOtherPayPaths only posts to the query; the changes are applied and logged here, and
    // only if there were some.
    const int changed = clearOtherPayPaths(bank, savedKey);
    if (changed > 0)
        log.ApplyAndLog(employee, {&bank});
    bank.locate(QStringLiteral("IKey"), savedKey);
    return changed;
}

int clearOtherPayPaths(Query &bank, int savedKey)
{
    // The other rows are cleared only if the saved row itself carries the flag. Otherwise, or when
    // the key is not found, they keep theirs.
    if (!bank.locate(QStringLiteral("IKey"), savedKey)
        || bank.fieldByName(QStringLiteral("LEMTS")).asString().trimmed().toUpper() != QLatin1String("TRUE"))
        return 0;
    int changed = 0;
    bank.first();
    while (!bank.eof()) {
        // Rows without the flag are not edited, so they neither count as changed nor need
        // applying.
        if (bank.fieldByName(QStringLiteral("IKey")).asInteger() != savedKey
            && bank.fieldByName(QStringLiteral("LEMTS")).asString().trimmed().toUpper() == QLatin1String("TRUE")) {
            bank.edit();
            bank.fieldByName(QStringLiteral("LEMTS")).setAsString(QStringLiteral("False"));
            bank.post();
            ++changed;
        }
        bank.next();
    }
    // The loop ends behind the last row, so the cursor is put back on the saved one for the
    // caller.
    bank.locate(QStringLiteral("IKey"), savedKey);
    return changed;
}

} // namespace sepa
