#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class Database;

// Table and field rights of the employee screens (tSecTbl, tSecFld in CentralGlobal, per
// security code). Rights values are compared exactly as written ("None", "Full", "Update
// Only", "Read Only", "Data Entry"; fields "None" and "Read Only").

// The table a screen's dataset writes: "tEmpSub" for qryEmpSup, else TABLES.TableName of the
// dataset (compared in upper case) in Vezoza-VU; empty when not registered.
QString TableOfDataSet(Database &vezoza, const QString &dataSetName);
// The user's rights on a table (empty when no row).
QString ReadTableRights(Database &central, const QString &securityCode, const QString &table, bool *found);

// What table rights do to the record buttons.
struct TableButtonEffect
{
    bool closeScreen = false;      // "None": message 903, the screen closes
    bool hideDelete = false;
    bool hideGlobalUp = false;
    bool disableAdd = false;       // for good: its Tag becomes 0
    bool hideRecordButtons = false; // Add, Edit, Save, Cancel, Delete and global insert
};
TableButtonEffect TableButtonEffectOf(const QString &rights);

// The field rights of a table for a security code: field name (lower case) to rights.
QMap<QString, QString> ReadFieldRights(Database &central, const QString &securityCode, const QString &table);
// The columns of a table registered in LABEL, in the order returned; and a field's number
// (afield; 0 when not registered). Names are bound.
QStringList LabelColumns(Database &vezoza, const QString &table);
int FieldNumberOf(Database &vezoza, const QString &fieldName, const QString &table);
// The columns field rights choose from: those registered in LABEL, or for a site's own table
// (a user-defined screen's, which has no dictionary rows) the table's columns in `data`.
QStringList RightsColumns(Database &vezoza, Database *data, const QString &table);

// The statements of a screen's query and update object rebuilt so that a field the user may
// not see is neither read nor written and a read-only one is read but never written. The
// update object's key columns are always kept. ok is false (and the texts are those given)
// when the select has no " from " or the modify no "where": error names the clause.
struct RestrictedStatements
{
    bool ok = true;
    QString error;
    QString select, modify, insert;
};
RestrictedStatements RestrictStatements(const QString &table, const QStringList &labelColumns, const QMap<QString, QString> &fieldRights,
                                        const QStringList &keyColumns, const QString &selectSql, const QString &modifySql,
                                        const QString &insertSql);
