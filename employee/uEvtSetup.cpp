#include "uEvtSetup.h"

#include "DataSetTypes.h"
#include "Database.h"
#include "Query.h"

QList<SetupTable> EmployeeSetupTables(Database &vezoza)
{
    QList<SetupTable> tables;
    const ResultSet rs = vezoza.select(QStringLiteral("SELECT TableName, TableDisplayName, DataSet FROM Tables "
                                                      "WHERE upper(AType) = 'EMPLOYEE' ORDER BY TableDisplayName"));
    for (const QVariantList &r : rs.rows)
        tables.append({r.value(0).toString().trimmed(), r.value(1).toString().trimmed(), r.value(2).toString().trimmed()});
    return tables;
}

QList<SetupField> TableDateFields(Database &vezoza, const QString &tableName)
{
    QList<SetupField> fields;
    const ResultSet rs = vezoza.select(QStringLiteral("SELECT Caption, FieldName FROM LABEL WHERE upper(AType) = 'D' "
                                                      "AND upper(TableName) = :tableName ORDER BY Caption"),
                                       {{QStringLiteral("tableName"), tableName.toUpper()}});
    for (const QVariantList &r : rs.rows)
        fields.append({r.value(0).toString().trimmed(), r.value(1).toString().trimmed()});
    return fields;
}

SetupApply ApplySetupRow(Query &dataSet)
{
    try {
        if (dataSet.state() == dsInsert || dataSet.state() == dsEdit)
            dataSet.post();
        Query::applyUpdates(*dataSet.database(), {&dataSet});
        return SetupApply::Written;
    } catch (const AbortError &) {
    } catch (const DbError &) {
    }
    if (dataSet.state() == dsInsert || dataSet.state() == dsEdit)
        dataSet.cancel();
    dataSet.cancelUpdates();
    return SetupApply::Refused;
}
