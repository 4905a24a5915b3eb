#include "uTransferObject.h"

#include "Automation.h"
#include "AutomationError.h"
#include "DialogService.h"
#include "d_DBList.h"
#include "uDBBrowser.h"
#include "uSettings.h"
#include "uShared.h"

TTransferObject::TTransferObject()
{
    auto text = [](QString &target) { return [&target](const QVariant &v) { target = automation::toString(v); }; };
    members()
        .property("Product", [this] { return m_product; }, text(m_product))
        .property("KeyField", [this] { return m_keyField; }, text(m_keyField))
        .property("DatabaseType", [this] { return m_databaseType; }, text(m_databaseType))
        .property("IniFile", [this] { return m_iniFile; }, text(m_iniFile))
        .property("RefNumber", [this] { return m_refNumber; }, text(m_refNumber))
        .method("LoadTransfer", [this] { move(m_refNumber, m_keyField, m_iniFile, m_databaseType); })
        .method("ArchiveRecord", 6,
                [this](QVariantList &args) {
                    move(args.at(0).toString(), args.at(5).toString(), args.at(3).toString(), args.at(4).toString());
                })
        .method("LoadAutoArc", [this] { loadAutoArc(); })
        .method("ItemCount", [this] { return int(m_items.size()); })
        .method("Items", 1, [this](QVariantList &args) { return m_items.value(args.at(0).toInt()); })
        .method("TransferredTo", [this] { return m_transferredTo; });
}

void TTransferObject::move(const QString &key, const QString &keyField, const QString &iniFile, const QString &databaseType)
{
    m_items.clear();
    m_transferredTo.clear();
    if (key.trimmed().isEmpty())
        throw AutomationError(QStringLiteral("There is no employee to move."));
    // The other employee databases of the list.
    const QString current = GetCurrentDatabaseName();
    QList<DatabaseListEntry> targets;
    for (const DatabaseListEntry &entry : SharedDatabaseList()) {
        const bool employee = entry.type.isEmpty() || entry.type.compare(DatabaseListEmployeeType(), Qt::CaseInsensitive) == 0;
        if (employee && entry.name.compare(current, Qt::CaseInsensitive) != 0)
            targets << entry;
    }
    if (targets.isEmpty()) {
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
    QVariantList args{QStringLiteral("Master"),
                      keyField.isEmpty() ? QStringLiteral("StaffNo") : keyField,
                      key,
                      source,
                      databaseType,
                      chosen.location,
                      GetGlobalSystemDirectory(),
                      iniFile.isEmpty() ? QStringLiteral("Reraru.Ini") : iniFile,
                      true};
    automation::createOleObject(QStringLiteral("Quenmar.DBSyncTransferObject"))->call(QStringLiteral("LoadDBSyncTransfer"), args);
    m_items << args.at(2).toString();
    m_transferredTo = chosen.name;
}

void TTransferObject::loadAutoArc()
{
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
    automation::registerFactory(QStringLiteral("Quenmar.TransferObject"), [] { return std::make_shared<TTransferObject>(); });
}
