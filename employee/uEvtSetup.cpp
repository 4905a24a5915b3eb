/*
 * Reads the tables, fields and stored prompts that the event set-up offers, and writes the set-up
 * rows back. Both apply functions follow the same path: post the row being edited, hand the
 * dataset to its change log, and on a refusal drop the edit and the cached changes.
 * ApplyCareerSetup adds a replacement of stored per-field rows, kept in one unit with the new
 * ones. The dataset's object name selects its change log, so it must be set before either is
 * called.
 */
#include "uEvtSetup.h"

#include "DataSetTypes.h"
#include "Database.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "logfile.h"

QList<SetupTable> EmployeeSetupTables(Database &vezoza)
{
    QList<SetupTable> tables;
    const ResultSet rs = vezoza.select(QStringLiteral("SELECT TableName, TableDisplayName, DataSet FROM Tables "
                                                      "WHERE upper(AType) = 'EMPLOYEE' ORDER BY TableDisplayName"));
    for (const QVariantList &r : rs.rows) {
        // A table without a screen's dataset (the employee schemes, an archive) is saved by no
        // employee screen, so an event on it would never be raised.
        const QString dataSet = r.value(2).toString().trimmed();
        // The text is trimmed before the test, so a dataset name of blanks only also leaves the
        // table out.
        if (!dataSet.isEmpty())
            tables.append({r.value(0).toString().trimmed(), r.value(1).toString().trimmed(), dataSet});
    }
    return tables;
}

QList<SetupField> TableDateFields(Database &vezoza, const QString &tableName)
{
    QList<SetupField> fields;
    // The table name is compared in capitals on both sides, so the caller's spelling need not
    // match the stored case.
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
        // A row still being edited is posted first so that its values are among the changes
        // applied.
        if (dataSet.state() == dsInsert || dataSet.state() == dsEdit)
            dataSet.post();
        RequireChangeLog(dataSet.objectName()).ApplyAndLog(*dataSet.database(), {&dataSet});
        // Only the two exceptions caught below become Refused; any other passes to the caller
        // without the clean-up.
        return SetupApply::Written;
    } catch (const AbortError &) {
    } catch (const DbError &) {
    }
    // The open edit is cancelled before the cached updates, which also removes rows posted earlier
    // but not written.
    if (dataSet.state() == dsInsert || dataSet.state() == dsEdit)
        dataSet.cancel();
    dataSet.cancelUpdates();
    return SetupApply::Refused;
}

QList<SetupField> TableQueryFields(Database &vezoza, const QString &tableName)
{
    QList<SetupField> fields;
    // Unlike TableDateFields, this takes fields of every type, as long as AllowQuery is true.
    const ResultSet rs = vezoza.select(QStringLiteral("SELECT Caption, FieldName FROM LABEL WHERE upper(TableName) = :tableName "
                                                      "AND upper(AllowQuery) = 'TRUE' ORDER BY Caption"),
                                       {{QStringLiteral("tableName"), tableName.toUpper()}});
    for (const QVariantList &r : rs.rows)
        fields.append({r.value(0).toString().trimmed(), r.value(1).toString().trimmed()});
    return fields;
}

QList<QPair<QString, QString>> StoredDefinedFields(Database &vezoza, const QString &dataSet)
{
    QList<QPair<QString, QString>> rows;
    const ResultSet rs = vezoza.select(QStringLiteral("SELECT AEventFieldName, AEventFieldDesc, ADescription FROM t_EvtCar "
                                                      "WHERE upper(LTrigger) = 'TRUE' AND ADataset = :dataSet"),
                                       {{QStringLiteral("dataSet"), dataSet}});
    // AEventFieldDesc holds the event mark and AEventFieldName the field. A row for Salary marked
    // "<<On New Record>>" is kept; one named "<<NA>>" is the record-level event and is left out.
    for (const QVariantList &r : rs.rows)
        if (r.value(1).toString() == kOnNewRecord && r.value(0).toString() != kNoField)
            rows.append({r.value(0).toString().trimmed(), r.value(2).toString()});
    return rows;
}

void DeleteDefinedFields(Database &vezoza, const QString &dataSet)
{
    // This runs on the database at once and opens no transaction of its own, so a caller that
    // needs to undo it must provide one, as ApplyCareerSetup does.
    vezoza.execute(QStringLiteral("DELETE FROM t_EvtCar WHERE upper(ADataset) = :dataSet AND upper(AEventFieldDesc) = :event "
                                  "AND upper(AEventFieldName) <> :noField"),
                   {{QStringLiteral("dataSet"), dataSet.toUpper()},
                    {QStringLiteral("event"), kOnNewRecord.toUpper()},
                    {QStringLiteral("noField"), kNoField.toUpper()}});
}

bool HasNewRecordEvent(Query &events, const QString &dataSet)
{
    // The answer comes from the rows stored in t_EvtCar, not from changes still cached in the
    // dataset.
    const ResultSet rs = events.database()->select(
        QStringLiteral("SELECT AEventFieldDesc FROM t_EvtCar WHERE ADataset = :dataSet AND AEventFieldName = :noField"),
        {{QStringLiteral("dataSet"), dataSet}, {QStringLiteral("noField"), kNoField}});
    for (const QVariantList &r : rs.rows)
        if (r.value(0).toString() == kOnNewRecord)
            return true;
    return false;
}

SetupApply ApplyCareerSetup(Query &events, const QString &replaceDefinedOf, QString *error)
{
    Database &db = *events.database();
    // The database's own error text is wanted here, not the data module's silent abort.
    const auto handler = events.onUpdateError;
    events.onUpdateError = nullptr;
    // The destructor puts the handler back on every way out, including an exception that is not
    // caught here. It needs the copy taken before the handler was cleared.
    struct Restore
    {
        Query &q;
        UpdateErrorEvent handler;
        ~Restore() { q.onUpdateError = handler; }
    } restore{events, handler};
    try {
        if (events.state() == dsInsert || events.state() == dsEdit)
            events.post();
        TLogFile &log = RequireChangeLog(events.objectName());
        ChangeLogUnit unit(log, db);
        // The stored rows must go before the cached ones are applied; the other way round, the
        // delete would also remove the per-field prompts just written. An empty name skips the
        // delete.
        if (!replaceDefinedOf.isEmpty())
            DeleteDefinedFields(db, replaceDefinedOf);
        log.ApplyAndLog(db, {&events});
        // Reached only when both the delete and the apply succeeded.
        unit.commit();
        return SetupApply::Written;
    } catch (const DbError &e) {
        // The caller may pass null when it does not want the text. An AbortError carries none
        // over, so *error then keeps its earlier content.
        if (error)
            *error = e.message();
    } catch (const AbortError &) {
    }
    if (events.state() == dsInsert || events.state() == dsEdit)
        events.cancel();
    events.cancelUpdates();
    return SetupApply::Refused;
}
