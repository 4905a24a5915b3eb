/*
 * Moves one employee, or the employees of a group, from the current employee database into another
 * that the user picks, and offers this to automation callers by member name. LoadTransfer and
 * ArchiveRecord both run through move(), which finds the target and then either hands one key to
 * the transfer component or lets moveGroup() transfer a set. The outcome stays in m_items and
 * m_transferredTo, which ItemCount, Items and TransferredTo read until the next call clears them.
 * The progress callback is shared by all objects, so it has to be set before the move starts.
 */
#include "uTransferObject.h"

#include "Automation.h"
#include "AutomationError.h"
#include "Common.h"
#include "DBSyncTransfer.h"
#include "Database.h"
#include "DialogService.h"
#include "d_DBList.h"
#include "uDBBrowser.h"
#include "uSettings.h"
#include "uShared.h"

TTransferObject::TTransferObject()
{
    // Builds a property setter. The inner lambda keeps a reference to the member itself, so it
    // stays valid after this constructor as long as the object lives.
    auto text = [](QString &target) { return [&target](const QVariant &v) { target = automation::toString(v); }; };
    // Items reads through value(), so an index outside the list gives an empty text instead of
    // failing.
    members()
        .property("Product", [this] { return m_product; }, text(m_product))
        .property("KeyField", [this] { return m_keyField; }, text(m_keyField))
        .property("DatabaseType", [this] { return m_databaseType; }, text(m_databaseType))
        .property("IniFile", [this] { return m_iniFile; }, text(m_iniFile))
        .property("RefNumber", [this] { return m_refNumber; }, text(m_refNumber))
        .method("LoadTransfer", [this] { move(m_refNumber, m_keyField, m_iniFile, m_databaseType, true); })
        .method("ArchiveRecord", 6,
                [this](QVariantList &args) {
                    // Arguments 1 and 2 are not read, because move() looks up the current database
                    // and the system directory itself. The final false keeps an archive call to
                    // one employee even while a group is chosen.
                    move(args.at(0).toString(), args.at(5).toString(), args.at(3).toString(), args.at(4).toString(), false);
                })
        .method("LoadAutoArc", [this] { loadAutoArc(); })
        .method("ItemCount", [this] { return int(m_items.size()); })
        .method("Items", 1, [this](QVariantList &args) { return m_items.value(args.at(0).toInt()); })
        .method("TransferredTo", [this] { return m_transferredTo; });
}

namespace {

TransferProgress &transferProgress()
{
    // A function-local static, created on first use, so the callback can be set at any point of
    // the program's start.
    static TransferProgress progress;
    return progress;
}

} // namespace

void SetTransferProgress(TransferProgress progress)
{
    transferProgress() = std::move(progress);
}

void TTransferObject::move(const QString &key, const QString &keyField, const QString &iniFile, const QString &databaseType, bool offerGroup)
{
    // The old results go first, so a call that throws or is cancelled reports no items and no
    // target rather than those of the move before.
    m_items.clear();
    m_transferredTo.clear();
    if (key.trimmed().isEmpty())
        throw AutomationError(QStringLiteral("There is no employee to move."));
    // The other employee databases of the list.
    const QString current = GetCurrentDatabaseName();
    QList<DatabaseListEntry> targets;
    for (const DatabaseListEntry &entry : SharedDatabaseList()) {
        // An entry without a type counts as an employee database.
        const bool employee = entry.type.isEmpty() || entry.type.compare(DatabaseListEmployeeType(), Qt::CaseInsensitive) == 0;
        if (employee && entry.name.compare(current, Qt::CaseInsensitive) != 0)
            targets << entry;
    }
    if (targets.isEmpty()) {
        // A missing target ends the call normally with a message, whereas an empty key or a
        // missing source location throws to the caller.
        dialogs::showMessage(QStringLiteral("The database list has no other employee database to move the employee into."));
        return;
    }
    DatabaseListEntry chosen;
    if (!ChooseDatabase(targets, false, chosen,
                        {QStringLiteral("Transfer Employee"), QStringLiteral("Choose the employee database to move the employee into:")}))
        return;
    const QString source = DatabaseLocationByName(current);
    if (source.isEmpty())
        throw AutomationError(QStringLiteral("The database list has no location for the database %1.").arg(current));
    // Callers can pass empty texts for both settings, so the defaults are applied again here and
    // not only in the member initialisers.
    const QString settings = iniFile.isEmpty() ? QStringLiteral("Reraru.Ini") : iniFile;
    const QString keyColumn = keyField.isEmpty() ? QStringLiteral("StaffNo") : keyField;
    // With a group chosen for the employee list, its employees may go together.
    if (offerGroup && !CurrentGroup.isEmpty() && moveGroup(key, keyColumn, source, chosen, settings))
        return;
    // The component reads these by position, so their order must not change. Position 2 holds the
    // key, which is read back after the call.
    QVariantList args{QStringLiteral("Master"),
                      keyColumn,
                      key,
                      source,
                      databaseType,
                      chosen.location,
                      GetGlobalSystemDirectory(),
                      settings,
                      true};
    automation::createOleObject(QStringLiteral("Quenmar.DBSyncTransferObject"))->call(QStringLiteral("LoadDBSyncTransfer"), args);
    // Reached only when the call has not thrown, so a failed transfer leaves the results empty.
    m_items << args.at(2).toString();
    m_transferredTo = chosen.name;
}

// True means the request is dealt with, which includes a cancelled question or transfer; move()
// then stops. False sends it on to the transfer of the single key.
bool TTransferObject::moveGroup(const QString &key, const QString &keyField, const QString &sourceLocation, const DatabaseListEntry &chosen,
                                const QString &iniFile)
{
    Database source;
    TDBSyncTransfer::Connect(source, sourceLocation, iniFile);
    QStringList members;
    for (const QVariantList &row : source.select(QStringLiteral("select staffno from master where staffno in "
                                                                "(select staffno from groups where groups.GroupName = :GroupName) "
                                                                "order by staffno"),
                                                 {{QStringLiteral("GroupName"), CurrentGroup}})
                                       .rows)
        members << row.value(0).toString();
    // A group of one needs no question, and a group without the current employee has nothing to do
    // with this request. The key must equal the stored staffno exactly.
    if (members.size() < 2 || !members.contains(key))
        return false;
    // The count is filled in first, then both names in one call, so a percent sign with a digit in
    // the group's name is not taken for a placeholder.
    const int answer = DialogService::instance().messageBox(
        QStringLiteral("Transfer Employees"),
        QStringLiteral("Move all %1 employees of the group %2 into %3?\n\nYes moves the whole group, No only the current employee.")
            .arg(members.size())
            .arg(CurrentGroup, chosen.name),
        DialogService::Question, DialogService::Yes | DialogService::No | DialogService::Cancel, DialogService::Yes);
    if (answer == DialogService::No)
        return false;
    if (answer != DialogService::Yes)
        return true; // cancelled: nothing moves
    // The target is connected only after Yes, so the other answers never open it.
    Database target;
    TDBSyncTransfer::Connect(target, chosen.location, iniFile);
    TDBSyncTransfer::SetOptions options;
    options.user = CurrentUserName();
    options.progress = transferProgress();
    const TDBSyncTransfer::SetResult result = TDBSyncTransfer::TransferSet(source, target, QStringLiteral("Master"), keyField, members, options);
    // move() has already cleared the results, so a cancelled transfer reports nothing moved.
    if (result.cancelled)
        return true;
    // Only the employees really moved are listed; the skipped ones appear just in the message
    // below.
    m_items = result.moved;
    m_transferredTo = chosen.name;
    if (!result.skipped.isEmpty()) {
        QStringList lines;
        for (const auto &[staffNo, reason] : result.skipped)
            lines << reason;
        // Keeps the box to a readable height: with 25 skipped employees it shows 20 reasons and
        // then "... and 5 more."
        if (lines.size() > 20) {
            // Counted before the list is cut, since afterwards the difference would be 0.
            const qsizetype more = lines.size() - 20;
            lines = lines.mid(0, 20);
            lines << QStringLiteral("... and %1 more.").arg(more);
        }
        // The reasons are appended after the numbers are filled in, so a percent sign in them
        // stays as it is.
        dialogs::showMessage(QStringLiteral("%1 of %2 employees were not moved:\n").arg(result.skipped.size()).arg(members.size())
                             + lines.join(QLatin1Char('\n')));
    }
    return true;
}

void TTransferObject::loadAutoArc()
{
    // Cleared here too, so that ItemCount gives 0 and not the count of an earlier move.
    m_items.clear();
    m_transferredTo.clear();
    DialogService::instance().messageBox(
        QStringLiteral("Automatic archive"),
        QStringLiteral("The automatic archive is a separate component that is not installed on this computer.\n\n"
                       "It would have listed the employees who have left, so that you could move them with all of "
                       "their records into an archive database. Archive them one at a time with Archive Employee.\n\n"
                       "Nothing has been changed."),
        DialogService::Information, DialogService::Ok);
}

void RegisterTransferObject()
{
    // Each creation makes a new object, so properties and results are not shared between callers.
    automation::registerFactory(QStringLiteral("Quenmar.TransferObject"), [] { return std::make_shared<TTransferObject>(); });
}
