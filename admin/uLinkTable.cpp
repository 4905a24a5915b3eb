/*
 * Brings the link table into line with the employee databases actually listed. Rows pointing at
 * unlisted databases go first; then the databases are opened one after another, their vanished
 * employees dropped and their present ones registered. The access tables come last, because they
 * are judged by the links that remain. The table is read afresh at each stage, since earlier steps
 * change it, and the notes list collects the outcome throughout.
 */
#include "uLinkTable.h"

#include "UnityId.h"

#include "Database.h"
#include "DialogService.h"
#include "d_EmpCom.h"
#include "uConnect.h"
#include "uMessages.h"
#include "uSqlPass.h"

#include <algorithm>

namespace linktable {

namespace { namespace KESTRUM_UNITY_ID {

const QString kNoDatabase = QStringLiteral("<<NONE>>");

void noteRemoval(QStringList &notes, const QString &staffNo, const QString &forenames, const QString &surname,
                 const QString &database)
{
    // A note takes three entries: heading, detail and an empty line as separator.
    notes << QStringLiteral("Entry Deleted")
          << staffNo + QStringLiteral(" - ") + forenames + QLatin1Char(' ') + surname + QStringLiteral(" - ") + database << QString();
}

struct LinkRow
{
    QString staffNo, forenames, surname, database;
};

QList<LinkRow> linkRows(Database &setup)
{
    const ResultSet rows = setup.select(QStringLiteral("select STAFFNO, aForeNames, aSurname, aDatabase from t_HRLnk"));
    QList<LinkRow> list;
    for (const QVariantList &r : rows.rows)
        list << LinkRow{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString()};
    return list;
}

void deleteLink(Database &setup, const QString &staffNo)
{
    setup.execute(QStringLiteral("delete from t_HRLnk where STAFFNO = :s"), {{QStringLiteral("s"), staffNo}});
}

} } // namespace KESTRUM_UNITY_ID

QList<ListEntry> ReadDatabaseList(Database &list)
{
    const ResultSet rows = list.select(QStringLiteral("select Name, Location, type from DBLIST"));
    QList<ListEntry> entries;
    // Trimmed because later comparisons of name and type ignore case but not padding; a padded
    // name would make its link rows look unlisted and have them deleted.
    for (const QVariantList &r : rows.rows)
        entries << ListEntry{r.value(0).toString().trimmed(), r.value(1).toString().trimmed(), r.value(2).toString().trimmed()};
    return entries;
}

bool ConnectLinkDatabase(Database &db, const QString &location)
{
    // This entry stands for no database, so the answer is false without a message.
    if (location == KESTRUM_UNITY_ID::kNoDatabase)
        return false;
    try {
        // The connection is closed first, as driver and parameters are then set anew.
        db.close();
        const QString type = GetDatabaseDriverType();
        // User and password are handed over for this driver alone; other drivers get empty
        // strings.
        const bool mssql = type == QLatin1String("MSSQL");
        db.setDriverName(type);
        db.setLoginPrompt(false);
        db.setParams(TdmEmpCom::EmployeeConnectionParams(type, location, mssql ? GetSqlUser() : QString(),
                                                         mssql ? GetSqlPassword() : QString()));
        db.open();
        return true;
    } catch (const DbError &e) {
        const QString text = MessageHeading(644) + MessageText(644) + QLatin1Char('\r') + e.message() + QStringLiteral("\n\r\r")
                             + MessageText(645) + QLatin1Char(' ') + MessageText(646);
        DialogService::instance().messageBox(dialogs::productCaption(), text, DialogService::Information, DialogService::Ok);
        return false;
    }
}

void RegisterLinkEntry(Database &setup, const QString &staffNo, const QDate &dob, const QString &databaseName,
                       const QString &gender, const QString &surname, const QString &forenames, const QString &displayName,
                       QStringList &notes)
{
    const ResultSet found = setup.select(QStringLiteral("select STAFFNO, aDatabase from t_HRLnk where upper(STAFFNO) = upper(:s)"),
                                         {{QStringLiteral("s"), staffNo}});
    // The staff number is left out here because the two branches bind different values: the given
    // one for an insert, the stored one for an update.
    QVariantMap values{{QStringLiteral("n"), displayName}, {QStringLiteral("d"), databaseName}, {QStringLiteral("f"), forenames},
                       {QStringLiteral("l"), surname},     {QStringLiteral("g"), gender},       {QStringLiteral("b"), dob}};
    if (found.isEmpty()) {
        values.insert(QStringLiteral("s"), staffNo);
        setup.execute(QStringLiteral("insert into t_HRLnk (STAFFNO, AName, aDatabase, aForeNames, aSurname, AGender, DDOB) "
                                     "values (:s, :n, :d, :f, :l, :g, :b)"),
                      values);
        return;
    }
    const QString stored = found.rows.first().value(0).toString();
    const QString oldDatabase = found.rows.first().value(1).toString();
    // Noted before the update overwrites the old name. An employee present in two listed
    // databases, first A and then B, ends up linked to B; the next run moves the row to A and back
    // to B, with a note each time.
    if (oldDatabase.compare(databaseName, Qt::CaseInsensitive) != 0) {
        notes << staffNo + QStringLiteral(" - ") + displayName + QStringLiteral(" was moved from ") + oldDatabase + QStringLiteral(" to ")
                     + databaseName
              << QStringLiteral("This may indicate a duplicate record. Please verify that the employee is in the correct Database.");
    }
    // The update compares exactly, so it needs the stored spelling: for a given "ab1" found as
    // "AB1", binding "ab1" could match no row where the database compares with case.
    values.insert(QStringLiteral("s"), stored);
    setup.execute(QStringLiteral("update t_HRLnk set AName = :n, aDatabase = :d, aForeNames = :f, aSurname = :l, AGender = :g, "
                                 "DDOB = :b where STAFFNO = :s"),
                  values);
}

// The order of the list decides how a transfer from A to B is noted. With A first, the row is
// deleted as gone from A and inserted anew at B; with B first, registration moves the row and
// notes the move, and A then finds nothing to delete.
QStringList CleanLinkTable(Database &setup, Database &globalProd, const QList<ListEntry> &list, bool removeAccess,
                           const Progress &progress, const Connect &connect)
{
    using namespace KESTRUM_UNITY_ID;
    QStringList notes;
    const auto show = [&](int pass, const QString &text, int position, int maximum) {
        if (progress)
            progress(pass, text, position, maximum);
    };

    // Pass 1: rows whose database is not a listed employee database.
    const QList<LinkRow> links = linkRows(setup);
    for (int i = 0; i < links.size(); ++i) {
        const LinkRow &row = links.at(i);
        // The entry must also be of the employee type: a row naming a listed database of another
        // type is removed too.
        const bool listed = std::any_of(list.cbegin(), list.cend(), [&](const ListEntry &e) {
            return e.isEmployee() && e.name.compare(row.database, Qt::CaseInsensitive) == 0;
        });
        if (!listed) {
            noteRemoval(notes, row.staffNo, row.forenames, row.surname, row.database);
            deleteLink(setup, row.staffNo);
        }
        show(1, row.staffNo + QStringLiteral(" - ") + row.forenames + QLatin1Char(' ') + row.surname, i + 1, int(links.size()));
    }

    // Pass 2: each employee database in list order.
    const int employeeDatabases = int(std::count_if(list.cbegin(), list.cend(), [](const ListEntry &e) { return e.isEmployee(); }));
    int position = 0;
    for (const ListEntry &entry : list) {
        show(2, entry.name, position, employeeDatabases);
        Database db;
        if (entry.isEmployee()) {
            // If the connection fails, the rows naming this database stay untouched, since nothing
            // is known about its employees; only a note is added.
            if (connect(db, entry.location)) {
                const ResultSet employees =
                    db.select(QStringLiteral("Select staffno,forenames,surname,dob,postname,gender from master"));
                QStringList present;
                // Upper case on both sides, so a staff number that differs in case alone is not
                // taken for a missing employee.
                for (const QVariantList &e : employees.rows)
                    present << e.value(0).toString().toUpper();
                // Read again for each database, because registering the employees of an earlier
                // one may have moved rows here or away.
                for (const LinkRow &row : linkRows(setup)) {
                    if (row.database.compare(entry.name, Qt::CaseInsensitive) == 0 && !present.contains(row.staffNo.toUpper())) {
                        noteRemoval(notes, row.staffNo, row.forenames, row.surname, row.database);
                        deleteLink(setup, row.staffNo);
                    }
                }
                // Indexes follow the select above: 3 is the date of birth, 5 the gender, 2 the
                // surname, 1 the forenames, and 4 the postname, which becomes the display name
                // stored in AName.
                for (const QVariantList &e : employees.rows)
                    RegisterLinkEntry(setup, e.value(0).toString(), e.value(3).toDate(), entry.name, e.value(5).toString(),
                                      e.value(2).toString(), e.value(1).toString(), e.value(4).toString(), notes);
                db.close();
            } else {
                notes << QStringLiteral("Unable to open Database ") + entry.name + QStringLiteral(" Location:") + entry.location << QString();
            }
        }
        ++position;
        show(2, entry.name, position, employeeDatabases);
    }

    // Pass 3: clock-access and fingerprint rows of staff numbers no longer linked.
    if (removeAccess) {
        // Collected after pass 2, so employees registered in this run keep their access rows, as
        // do those of a listed database that could not be opened.
        QStringList linked;
        for (const LinkRow &row : linkRows(setup))
            linked << row.staffNo;
        // Distinct, so a staff number with several rows is deleted in one statement and noted
        // once.
        const ResultSet clock = globalProd.select(QStringLiteral("select distinct staffno from controller_emp_info"));
        for (const QVariantList &r : clock.rows) {
            const QString staffNo = r.value(0).toString();
            if (linked.contains(staffNo))
                continue;
            globalProd.execute(QStringLiteral("delete from controller_emp_info where staffno = :s"), {{QStringLiteral("s"), staffNo}});
            notes << QStringLiteral("Entry from Controller table deleted ") + staffNo;
        }
        const ResultSet prints = globalProd.select(QStringLiteral("select distinct staffno from fingerprint"));
        for (const QVariantList &r : prints.rows) {
            const QString staffNo = r.value(0).toString();
            if (linked.contains(staffNo))
                continue;
            globalProd.execute(QStringLiteral("delete from controller_emp_info where staffno = :s"), {{QStringLiteral("s"), staffNo}});
            globalProd.execute(QStringLiteral("delete from fingerprint where staffno = :s"), {{QStringLiteral("s"), staffNo}});
            notes << QStringLiteral("Entry from fingerprint table deleted ") + staffNo;
        }
    }
    return notes;
}

} // namespace linktable
