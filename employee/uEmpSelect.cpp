/*
 * Lists the employees of the HR link table and opens the master row of a chosen one in its own
 * database. OpenEmployee looks up the location, connects dbLookup and runs qryEmp on it;
 * FieldValue then reads from that row until Close. There is one connection and one query, so
 * opening another employee replaces the one before.
 */
#include "uEmpSelect.h"

#include "Aliases.h"
#include "DialogService.h"
#include "IniFile.h"
#include "uConnect.h"
#include "uConnections.h"
#include "uMessages.h"

QList<HrLinkRow> ReadHrLinkRows()
{
    const ResultSet rows = RequireSystemDatabase(aliases::VezozaVU()).select(QStringLiteral("SELECT * FROM T_HRLnk"));
    QList<HrLinkRow> list;
    for (int i = 0; i < rows.rows.size(); ++i) {
        // The values fill HrLinkRow by position, so their order here must follow the order of its
        // members.
        list.append({rows.value(i, QStringLiteral("StaffNo")).toString(), rows.value(i, QStringLiteral("aForenames")).toString(),
                     rows.value(i, QStringLiteral("aSurname")).toString(), rows.value(i, QStringLiteral("aDatabase")).toString()});
    }
    return list;
}

TEmpLookup::TEmpLookup(QObject *parent)
    : QObject(parent)
{
    dbLookup.setObjectName(QStringLiteral("dbLookup"));
    dbLookup.setDatabaseName(aliases::TavrenLookup());
    // This driver is only a starting value; ConnectLookupDatabase sets the configured one before
    // it opens.
    dbLookup.setDriverName(QStringLiteral("INTRBASE"));
    dbLookup.setLoginPrompt(false);
    qryEmp.setObjectName(QStringLiteral("qryEmp"));
    qryEmp.setDatabase(&dbLookup);
}

bool TEmpLookup::ConnectLookupDatabase(const QString &location)
{
    if (location == QLatin1String("<<NONE>>"))
        return false;
    try {
        // Any earlier connection is closed before the driver and parameters change.
        dbLookup.close();
        const QString type =
            IniFile(QStringLiteral("Reraru.Ini")).readString(QStringLiteral("Database"), QStringLiteral("Type"), QStringLiteral("STANDARD")).toUpper();
        dbLookup.setDriverName(type);
        // The type was put in capitals above, so "standard" in the ini file also takes the path
        // branch. Other types build their parameters from the location as a server address.
        if (type != QLatin1String("STANDARD"))
            dbLookup.setParams(ServerConnectionParams(location) << QStringLiteral("ENABLE BCD=True"));
        else
            dbLookup.setParams({QStringLiteral("PATH=") + location, QStringLiteral("DEFAULT DRIVER=PARADOX"),
                                QStringLiteral("ENABLE BCD=FALSE")});
        dbLookup.open();
        return true;
    } catch (const DbError &e) {
        DialogService::instance().messageBox(
            dialogs::productCaption(),
            MessageHeading(644) + MessageText(644) + QLatin1Char('\r') + e.message() + QStringLiteral("\n\r\r") + MessageText(645)
                + QLatin1Char(' ') + MessageText(646),
            DialogService::Information, DialogService::Ok);
        return false;
    }
}

bool TEmpLookup::OpenEmployee(Database &databaseList, const QString &databaseName, const QString &staffNo)
{
    const ResultSet found = databaseList.select(
        QStringLiteral("SELECT Location FROM DBLIST WHERE upper(type) = 'EMPLOYEE' AND upper(Name) = :name"),
        {{QStringLiteral("name"), databaseName.toUpper()}});
    if (found.isEmpty()) {
        dialogs::showInformation(QStringLiteral("Unable to locate database."));
        return false;
    }
    // A failed connection has already shown its own message, so the user sees two; for "<<NONE>>"
    // this is the only one.
    if (!ConnectLookupDatabase(found.value(0, QStringLiteral("Location")).toString())) {
        dialogs::showInformation(QStringLiteral("Unable to open database."));
        return false;
    }
    qryEmp.close();
    qryEmp.setSql(QStringLiteral("Select * from master where staffno = :staffno"));
    qryEmp.paramByName(QStringLiteral("staffno")).setAsString(staffNo);
    qryEmp.open();
    // True means the query opened, not that the employee was found; with no row, FieldValue gives
    // empty text.
    return true;
}

QString TEmpLookup::FieldValue(const QString &fieldName) const
{
    if (!qryEmp.active() || qryEmp.isEmpty())
        return {};
    const Field *field = qryEmp.findField(fieldName);
    return field ? field->asString() : QString();
}

void TEmpLookup::Close()
{
    // The query goes first because it runs on this connection.
    qryEmp.close();
    dbLookup.close();
}
