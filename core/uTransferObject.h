#pragma once

#include "AutomationObject.h"

#include <QStringList>
#include <functional>

struct DatabaseListEntry;

// The program's own transfer and archive tool "Quenmar.TransferObject": it moves an employee
// with every row that carries the employee's key from the current employee database into
// another database of the database list, which the user chooses, through the database
// transfer component ("Quenmar.DBSyncTransferObject").
//   LoadTransfer              moves the employee RefNumber into the chosen database; with a
//                             group chosen for the employee list (CurrentGroup) that holds
//                             the employee and others, it offers to move the whole group at
//                             once (employees the target already has, or that another user
//                             has locked, are skipped and listed), with progress and Cancel
//                             until the target's commit;
//   ArchiveRecord(staff no, current database name, global folder, settings file, database
//                 kind, key field)
//                             moves that employee into the chosen (archive) database;
//   LoadAutoArc               the automatic archive of leavers is the maker's own tool: a box
//                             tells the user so and nothing moves;
//   ItemCount, Items(i), TransferredTo
//                             the employees moved by the last call and where they went.
// Properties: Product, KeyField, DatabaseType, IniFile, RefNumber. A cancelled choice moves
// nothing; a failed move raises its error and moves nothing.
class TTransferObject : public AutomationObject
{
public:
    TTransferObject();

private:
    void move(const QString &key, const QString &keyField, const QString &iniFile, const QString &databaseType, bool offerGroup);
    void loadAutoArc();
    // Moves the group's employees when the user asks; false when only `key` is to move.
    bool moveGroup(const QString &key, const QString &keyField, const QString &sourceLocation, const DatabaseListEntry &chosen,
                   const QString &iniFile);

    QString m_product;
    QString m_keyField = QStringLiteral("StaffNo");
    QString m_databaseType = QStringLiteral("Employee");
    QString m_iniFile = QStringLiteral("Reraru.Ini");
    QString m_refNumber;
    QStringList m_items;
    QString m_transferredTo;
};

// The progress of a group's move (employees done, count); false cancels it before anything
// is written. The program installs its progress box around the transfer command.
using TransferProgress = std::function<bool(int done, int count)>;
void SetTransferProgress(TransferProgress progress);

// Registers the tool under "Quenmar.TransferObject".
void RegisterTransferObject();
