/*
 * Works on the code lists and the log-in row through datasets or databases the caller owns.
 * CodeExists and MarkDefaultPayCode walk a dataset with its controls disabled and put the cursor
 * back. MarkDefaultPayCode leaves its changes for the caller to save, whereas SaveNetworkLogin
 * opens, applies and closes within one call.
 */
#include "uCodes.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "SqlDialect.h"
#include "uTimeSheets.h"

namespace attendance {

bool CodeExists(Query &codes, const QString &field, const QString &code)
{
    if (!codes.active())
        codes.open();
    // Record numbers count from 1, so 0 marks an empty dataset that has no position to restore.
    const int pos = codes.isEmpty() ? 0 : codes.recNo();
    bool found = false;
    codes.disableControls();
    try {
        // The step to the next row runs before `found` is tested, so after a hit the cursor stands
        // one past the match until it is set back.
        for (codes.first(); !codes.eof() && !found; codes.next())
            found = codes.fieldByName(field).asString().trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0;
        if (pos > 0)
            codes.setRecNo(pos);
    } catch (...) {
        codes.enableControls();
        throw;
    }
    codes.enableControls();
    return found;
}

QStringList PayCodeDescriptionChoices(Database &employee, Database &hr, const QString &field)
{
    // A column name cannot be bound as a parameter, so it is checked here before it becomes part
    // of the SQL text.
    const QString column = CheckedColumn(employee, QStringLiteral("Master"), field, QStringLiteral("[Dravolt] paycode"));
    if (column.isEmpty())
        return {};
    QStringList taken;
    for (const QVariantList &row : hr.select(QStringLiteral("select ADESC from tpaycode")).rows)
        taken << row.value(0).toString().trimmed();
    QStringList choices;
    const QString sql = QStringLiteral("select distinct ") + employee.dialect().quoteIdentifier(column) + QStringLiteral(" from Master");
    for (const QVariantList &row : employee.select(sql).rows) {
        const QString value = row.value(0).toString();
        // Trimming serves the comparison; the choice itself is offered as stored.
        if (value.trimmed().isEmpty() || taken.contains(value.trimmed(), Qt::CaseInsensitive))
            continue;
        if (!choices.contains(value))
            choices << value;
    }
    return choices;
}

void MarkDefaultPayCode(Query &payCodes)
{
    if (payCodes.state() == dsEdit || payCodes.state() == dsInsert)
        payCodes.post();
    const int current = payCodes.recNo();
    payCodes.disableControls();
    try {
        for (payCodes.first(); !payCodes.eof(); payCodes.next()) {
            const QString value = payCodes.recNo() == current ? QStringLiteral("True") : QStringLiteral("False");
            Field &field = payCodes.fieldByName(QStringLiteral("LDEFAULT"));
            const bool isDefault = field.asString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
            // Rows already right are not edited and so add no change to save. With A the old
            // default and C the current row, A turns "False", C turns "True" and B is left alone.
            if (isDefault == (payCodes.recNo() == current))
                continue;
            payCodes.edit();
            field.setAsString(value);
            payCodes.post();
        }
        payCodes.setRecNo(current);
    } catch (...) {
        payCodes.enableControls();
        throw;
    }
    payCodes.enableControls();
}

void SaveNetworkLogin(Query &logins, const QString &staffNo, const QString &login)
{
    logins.close();
    logins.paramByName(QStringLiteral("empno")).setValue(staffNo);
    logins.open();
    // Its destructor closes the dataset on return and on a throw alike, dropping changes that were
    // not applied. It swallows errors because an exception leaving a destructor would end the
    // program.
    struct Closer
    {
        Query &q;
        ~Closer()
        {
            try {
                if (q.updatesPending())
                    q.cancelUpdates();
                q.close();
            } catch (const std::exception &) {
                // closing a broken dataset: nothing more to undo
            }
        }
    } closer{logins};
    if (logins.isEmpty()) {
        logins.append();
        logins.fieldByName(QStringLiteral("STAFFNO")).setAsString(staffNo);
    } else {
        logins.edit();
    }
    logins.fieldByName(QStringLiteral("ALOGIN")).setAsString(login);
    logins.post();
    RequireChangeLog(logins.objectName()).ApplyAndLog(*logins.database(), {&logins});
}

} // namespace attendance
