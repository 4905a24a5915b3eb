#pragma once

#include "AutomationObject.h"

#include <QStringList>

// The program's own transfer and archive tool "Quenmar.TransferObject": it moves an employee
// with every row that carries the employee's key from the current employee database into
// another database of the database list, which the user chooses, through the database
// transfer component ("Quenmar.DBSyncTransferObject").
//   LoadTransfer              moves the employee RefNumber into the chosen database;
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
    void move(const QString &key, const QString &keyField, const QString &iniFile, const QString &databaseType);
    void loadAutoArc();

    QString m_product;
    QString m_keyField = QStringLiteral("StaffNo");
    QString m_databaseType = QStringLiteral("Employee");
    QString m_iniFile = QStringLiteral("Reraru.Ini");
    QString m_refNumber;
    QStringList m_items;
    QString m_transferredTo;
};

// Registers the tool under "Quenmar.TransferObject".
void RegisterTransferObject();
