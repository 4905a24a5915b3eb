/*
 * Keeps the company record and copies it to the related products found here. SaveCompanyDetails
 * makes sure a row exists, edits the first one, has the log apply it, and then passes the whole
 * row on. For each related product the folder is looked up, a connection is built from its ini
 * file, and its own CompInfo table takes the values. A copy that fails with a DbError is reported
 * and the next product follows, while a failed open ends the run.
 */
#include "uCmpInf.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "RowWriter.h"
#include "logfile.h"
#include "uConnect.h"
#include "uSettings.h"
#include "uSqlPass.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>

// Each column has its own try, so a DbError on one does not stop the widening of the rest.
void WidenCompInfoColumns(Database &db)
{
    static const char *const columns[] = {"AName",    "Address1",   "Address2", "Address3", "Address4",
                                          "Address5", "ATelephone", "AFax",     "AEmail",   "BBS"};
    for (const char *column : columns) {
        try {
            db.widenColumn(QStringLiteral("CompInfo"), QString::fromLatin1(column), QStringLiteral("VarChar(100)"));
        } catch (const DbError &) {
            // A column that is already wide, or cannot be altered, stays as it is.
        }
    }
}

const QList<SiblingProduct> &SiblingProducts()
{
    static const QList<SiblingProduct> products{{QStringLiteral("Dravolt"), QStringLiteral("Dravolt.ini")},
                                                {QStringLiteral("Brannic"), QStringLiteral("Brannic.ini")}};
    return products;
}

// Returns empty both when no folder is set and when the one set is not an existing directory; the
// copying loop takes that as not installed.
QString SiblingGlobalFolder(const QString &iniFile)
{
    const QString folder = GetIniGlobalSystemDirectory(iniFile).trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    return folder;
}

SiblingConnection SiblingConnectionParams(const QString &iniFile, const QString &siblingFolder)
{
    const IniFile ini(iniFile);
    SiblingConnection c;
    c.driver = ini.readString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("STANDARD")).trimmed().toUpper();
    if (c.driver.isEmpty())
        c.driver = QStringLiteral("STANDARD");
    if (c.driver == QLatin1String("STANDARD")) {
        // The sibling's own folder: its tables are the ones to update.
        c.params = {QStringLiteral("PATH=") + siblingFolder, QStringLiteral("DEFAULT DRIVER=PARADOX"),
                    QStringLiteral("ENABLE BCD=FALSE")};
        return c;
    }
    // The sibling's own system file comes first; if it is unset or not on disk,
    // GetGlobalSystemFile gives the location instead.
    const QString own = GetIniGlobalSystemFile(iniFile);
    const QString location = !own.isEmpty() && QFileInfo::exists(own) ? own : GetGlobalSystemFile();
    if (c.driver == QLatin1String("MSSQL")) {
        QString server, database;
        // "SRV1 - Staff" splits at index 4 into server SRV1 and database Staff; mid skips the
        // three separator characters. Without a separator the whole text is the server and the
        // database stays empty.
        const int split = location.indexOf(QStringLiteral(" - "));
        server = split < 0 ? location : location.left(split);
        database = split < 0 ? QString() : location.mid(split + 3);
        c.params = {QStringLiteral("Server Name=") + server, QStringLiteral("Database Name=") + database,
                    QStringLiteral("User Name=") + GetSqlUser(), QStringLiteral("PASSWORD=") + GetSqlPassword(),
                    QStringLiteral("ENABLE BCD=FALSE")};
        return c;
    }
    c.params = ServerConnectionParams(location) << QStringLiteral("ENABLE BCD=TRUE");
    return c;
}

void CopyCompanyRowToSibling(Database &sibling, const QVariantMap &companyRow)
{
    // Widened before any value is written, so that longer texts have room in the sibling's
    // columns.
    WidenCompInfoColumns(sibling);
    const QStringList columns = sibling.columnNames(QStringLiteral("CompInfo"));
    if (columns.isEmpty())
        throw DbError(QStringLiteral("Table CompInfo does not exist"));
    // Values by the sibling's own column names, as text.
    QVariantMap values;
    for (auto it = companyRow.constBegin(); it != companyRow.constEnd(); ++it) {
        const auto found = std::find_if(columns.cbegin(), columns.cend(),
                                        [&](const QString &c) { return c.compare(it.key(), Qt::CaseInsensitive) == 0; });
        // An unknown field throws before the transaction starts, so no company values have been
        // written by then.
        if (found == columns.cend())
            throw DbError(QStringLiteral("Field '%1' not found in CompInfo").arg(it.key()));
        values.insert(*found, it.value().isNull() ? QVariant() : QVariant(it.value().toString()));
    }
    TransactionGuard guard(sibling);
    // The old name is read from the sibling and used as the key, so the row is found even when the
    // company has been renamed.
    const ResultSet first = sibling.select(QStringLiteral("SELECT AName FROM CompInfo"));
    if (first.isEmpty()) {
        rows::insertRow(sibling, QStringLiteral("CompInfo"), values);
    } else {
        // The sibling keeps one company row: the first one takes the values.
        rows::updateRow(sibling, QStringLiteral("CompInfo"), {{QStringLiteral("AName"), first.value(0, QStringLiteral("AName"))}},
                        values);
    }
    guard.commit();
}

QString SiblingFailureText(const QString &iniFile)
{
    return QStringLiteral("Failed to update Company Information Table in related Product ref : ") + iniFile;
}

QStringList CopyCompanyRowToSiblings(const QVariantMap &companyRow)
{
    QStringList updated;
    for (const SiblingProduct &product : SiblingProducts()) {
        const QString folder = SiblingGlobalFolder(product.iniFile);
        if (folder.isEmpty())
            continue; // not installed here
        const SiblingConnection c = SiblingConnectionParams(product.iniFile, folder);
        Database other;
        other.setDatabaseName(aliases::DbsOtherProd());
        other.setDriverName(c.driver);
        other.setLoginPrompt(false);
        other.setParams(c.params);
        other.open(); // a sibling that cannot be reached ends the copying (the caller reports it)
        try {
            CopyCompanyRowToSibling(other, companyRow);
            updated << product.iniFile;
        } catch (const DbError &) {
            dialogs::showInformation(SiblingFailureText(product.iniFile));
        }
        // Reached after success and after a reported DbError, so the connection is closed before
        // the next product is opened.
        other.close();
    }
    return updated;
}

// Reads the row the data set stands on, so the caller must have positioned it; field names become
// the keys.
QVariantMap CurrentRowValues(const Query &dataSet)
{
    QVariantMap row;
    for (const Field *field : dataSet.fields())
        row.insert(field->fieldName(), field->value());
    return row;
}

bool EnsureCompanyRow(Query &companies, Database &db, TLogFile &log)
{
    if (!companies.isEmpty())
        return false;
    companies.append();
    companies.fieldByName(QStringLiteral("AName")).setAsString(DefaultCompanyName());
    companies.post();
    log.ApplyAndLog(db, {&companies});
    return true;
}

QStringList SaveCompanyDetails(Query &companies, Database &db, TLogFile &log, const QVariantMap &values)
{
    if (!companies.active())
        companies.open();
    EnsureCompanyRow(companies, db, log);
    // The edit works on the current row, so the move to the first one has to come before it.
    companies.first();
    companies.edit();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        companies.fieldByName(it.key()).setValue(it.value());
    companies.post();
    log.ApplyAndLog(db, {&companies});
    // Read after the post and apply, so siblings get the whole row, not just the fields passed in
    // values.
    return CopyCompanyRowToSiblings(CurrentRowValues(companies));
}
