/*
 * Carries company allowance and expense codes into employee rows and checks the figures typed
 * there. For an edited code, AllowanceCodeOf() takes a snapshot of the current row,
 * PropagateAllowanceCode() opens the listed databases one after another and runs
 * ApplyAllowanceCode() in them, and AllowancePropagationSummary() words the outcome. For a single
 * employee row, CopyAllowanceCode() and CopyExpenseCode() look a code up by its description and
 * copy its fields. The checks and sums share the number parsing and rounding helpers at the top.
 */
#include "uAllowance.h"

#include "Database.h"
#include "Field.h"
#include "Paths.h"
#include "Query.h"
#include "UnityId.h"
#include "d_DBList.h"
#include "d_EmpCom.h"
#include "logfile.h"
#include "uMessages.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

double toCents(double value)
{
    // Halves round away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13.
    return std::round(value * 100.0) / 100.0;
}

QString text(const Query &q, const char *field)
{
    // A column the dataset lacks gives an empty text instead of an error, so callers cannot tell
    // it from an empty field.
    const Field *f = q.findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

// A value box's number: C-locale digits, or the user's own decimal separator.
bool parseNumber(const QString &text, double &value)
{
    bool ok = false;
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = QLocale().toDouble(text.trimmed(), &ok);
    return ok;
}

// "0", "0.00", blanks and null all count. A text that is not a number gives false, since it is
// neither empty nor zero.
bool isZeroOrEmpty(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    const QString shown = value.toString().trimmed();
    if (shown.isEmpty())
        return true;
    double number = 0;
    return parseNumber(shown, number) && number == 0;
}

// Copies the named fields of the current row of `from` into `to` (a name missing on either
// side is left out).
void copyFields(const Query &from, Query &to, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const Field *source = from.findField(QLatin1String(name));
        Field *target = to.findField(QLatin1String(name));
        if (source && target)
            target->setValue(source->value());
    }
}

} } // namespace KESTRUM_UNITY_ID

QStringList AllowanceFrequencies()
{
    QStringList words;
    for (const char *word : {"Daily", "Weekly", "Monthly", "Yearly"})
        words << TranslateMessage(QLatin1String(word));
    return words;
}

AllowanceCodeValues AllowanceCodeOf(const Query &codes)
{
    using KESTRUM_UNITY_ID::text;
    AllowanceCodeValues values;
    values.code = text(codes, "ASPCode");
    values.description = text(codes, "ASPDesc");
    const Field *rate = codes.findField(QStringLiteral("NRate"));
    // A code without a rate keeps an invalid QVariant rather than a number, and
    // ApplyAllowanceCode() depends on that to tell "no rate" from a rate of 0.
    values.rate = rate && !rate->isNull() ? QVariant(rate->asFloat()) : QVariant();
    values.taxable = text(codes, "LTaxable");
    values.supable = text(codes, "LSupable");
    values.prsi = text(codes, "LPRSI");
    values.frequency = text(codes, "Arate");
    values.currency = text(codes, "ACurrency");
    return values;
}

int ApplyAllowanceCode(Database &employee, TLogFile &log, const QString &databaseName, const AllowanceCodeValues &values)
{
    // An invalid rate becomes a null that still has the type double, so the parameter is bound
    // with a type and the employees' rate is cleared. The keys of this map serve both as column
    // names and as parameter names.
    const QVariantMap set{{QStringLiteral("nrate"), values.rate.isValid() ? values.rate : QVariant(QMetaType(QMetaType::Double))},
                          {QStringLiteral("ASPdesc"), values.description},
                          {QStringLiteral("lTaxable"), values.taxable},
                          {QStringLiteral("lSupable"), values.supable},
                          {QStringLiteral("lPRSI"), values.prsi},
                          {QStringLiteral("Arate"), values.frequency},
                          {QStringLiteral("ACurrency"), values.currency}};
    const QString where = QStringLiteral("upper(aSpcode) = :code");
    const QVariantMap key{{QStringLiteral("code"), values.code.toUpper()}};
    QStringList assignments;
    // Builds "ACurrency = :ACurrency, ASPdesc = :ASPdesc, ..." in the map's key order; the order
    // does not matter because values are bound by name.
    for (auto it = set.cbegin(); it != set.cend(); ++it)
        assignments << it.key() + QStringLiteral(" = :") + it.key();
    QVariantMap params = set;
    // Both maps end up in one, where an equal key would replace the column's value, so no column
    // in the set may be called "code".
    params.insert(key);
    int changed = 0;
    // Logging comes before the update, while the rows still hold their old values. Both steps get
    // the same condition and values, so the log covers the rows that are changed.
    log.WriteLogged(employee, [&] {
        log.LogRowsUpdate(employee, QStringLiteral("frmCmpAllow"), QStringLiteral("tEmpSp"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")},
                          set, where, key, databaseName);
        changed = employee.execute(QStringLiteral("update tEmpSp set ") + assignments.join(QStringLiteral(", ")) + QStringLiteral(" where ")
                                       + where,
                                   params);
    });
    return changed;
}

QList<DatabaseListLocation> DatabaseListLocations(Database &dbList)
{
    QList<DatabaseListLocation> list;
    const ResultSet rows = dbList.select(QStringLiteral("select Name, Location from DBLIST order by Name"));
    for (const QVariantList &row : rows.rows)
        list.append({row.value(0).toString().trimmed(), row.value(1).toString().trimmed()});
    return list;
}

QList<DatabaseListLocation> SharedDatabaseListLocations()
{
    // The pointers are tested from left to right because the data module or its connection may not
    // exist yet. The fallback connection is local to this function; the returned list holds its
    // own strings and outlives it.
    if (dmLocalDat && dmLocalDat->dbsDbList && dmLocalDat->dbsDbList->connected())
        return DatabaseListLocations(*dmLocalDat->dbsDbList);
    Database list;
    list.setDriverName(QStringLiteral("STANDARD"));
    list.setParams({QStringLiteral("PATH=") + TdmLocalDat::DbListFolder()});
    list.open();
    return DatabaseListLocations(list);
}

AllowancePropagation PropagateAllowanceCode(const AllowanceCodeValues &values, const QList<DatabaseListLocation> &databases, TLogFile &log,
                                            const std::function<void(const QString &database, const QString &error)> &onFailure)
{
    AllowancePropagation result;
    for (const DatabaseListLocation &entry : databases) {
        // An empty location is kept away from normalise() and stays empty, so the test below
        // passes it over.
        const QString folder = entry.location.isEmpty() ? QString() : paths::normalise(entry.location);
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            result.passedOver << entry.name;
            continue;
        }
        // The try block sits inside the loop so that a DbError ends the work on one database only;
        // any other exception leaves the function. A name joins `updated` only after
        // ApplyAllowanceCode() has returned, so an entry lands in one list, and it counts as
        // updated even when no row had the code.
        try {
            Database employee;
            employee.setDriverName(QStringLiteral("STANDARD"));
            employee.setParams(TdmEmpCom::EmployeeConnectionParams(QStringLiteral("STANDARD"), folder, QString(), QString()));
            employee.open();
            ApplyAllowanceCode(employee, log, entry.name, values);
            result.updated << entry.name;
        } catch (const DbError &error) {
            result.failed << entry.name;
            if (onFailure)
                onFailure(entry.name, error.message());
        }
    }
    return result;
}

QString AllowancePropagationSummary(const AllowancePropagation &result)
{
    // Only the first line can show "none", because the other two are left out when their lists are
    // empty.
    const auto names = [](const QStringList &list) {
        return list.isEmpty() ? TranslateMessage(QStringLiteral("none")) : list.join(QStringLiteral(", "));
    };
    QString summary = TranslateMessage(QStringLiteral("Employee allowances updated in:")) + QLatin1Char(' ') + names(result.updated) + QLatin1Char('.');
    if (!result.failed.isEmpty())
        summary += QLatin1Char('\n') + TranslateMessage(QStringLiteral("Not updated because of an error:")) + QLatin1Char(' ')
            + names(result.failed) + QLatin1Char('.');
    if (!result.passedOver.isEmpty())
        summary += QLatin1Char('\n') + TranslateMessage(QStringLiteral("Passed over (not a database folder):"))
            + QLatin1Char(' ') + names(result.passedOver) + QLatin1Char('.');
    return summary;
}

void EnsureAllowanceColumns(Database &employee)
{
    const struct
    {
        const char *name;
        const char *type;
    } columns[] = {{"iarea", "varchar(100)"}, {"icode", "varchar(100)"}, {"namount", "numeric(15,2)"}, {"nOccurance", "numeric(15,2)"}};
    // Each column is tested on its own, so a table that already has some of them gets just the
    // rest, and a repeated call changes nothing.
    for (const auto &column : columns) {
        const QString name = QLatin1String(column.name);
        if (!employee.fieldExists(QStringLiteral("tempSP"), name))
            employee.addField(QStringLiteral("tempSP"), name, QLatin1String(column.type));
    }
}

AllowanceSaveCheck CheckAllowanceSave(const QVariant &rate, const QVariant &occurrences, const QDateTime &start, const QDateTime &end)
{
    // The order decides which failure is reported: with a blank rate and a wrong end date the user
    // hears about the rate first. Negative figures pass both tests.
    if (KESTRUM_UNITY_ID::isZeroOrEmpty(rate))
        return AllowanceSaveCheck::RateBlank;
    if (KESTRUM_UNITY_ID::isZeroOrEmpty(occurrences))
        return AllowanceSaveCheck::OccurrencesBlank;
    // Whole days count: an allowance may end on the day it starts.
    if (end.isValid() && start.isValid() && end.date() < start.date())
        return AllowanceSaveCheck::EndBeforeStart;
    return AllowanceSaveCheck::Ok;
}

QString AllowanceSaveCheckText(AllowanceSaveCheck check)
{
    switch (check) {
    case AllowanceSaveCheck::RateBlank:
        return QStringLiteral("Rate cannot be blank or zero");
    case AllowanceSaveCheck::OccurrencesBlank:
        return QStringLiteral("NOccurance cannot be blank or zero");
    case AllowanceSaveCheck::EndBeforeStart:
        return QStringLiteral("End Date must be greater than start date.");
    case AllowanceSaveCheck::Ok:
        break;
    }
    return QString();
}

double AllowanceAmount(double rate, double occurrences)
{
    // The product is rounded, not the factors: 10.333 x 3 = 30.999 gives 31.00, where rounding the
    // rate first would give 30.99.
    return KESTRUM_UNITY_ID::toCents(rate * occurrences);
}

bool CopyAllowanceCode(Query &codes, Query &row, const QString &description)
{
    // locate() moves `codes` to the matching row, and copyFields() then reads that current row, so
    // the lookup has to come first. The caller's position in `codes` changes.
    if (!codes.active() || !codes.locate(QStringLiteral("ASPDesc"), description))
        return false;
    KESTRUM_UNITY_ID::copyFields(codes, row, {"NRate", "ASPCode", "LTaxable", "LSupable", "LPRSI", "Arate", "ACurrency"});
    return true;
}

bool CopyExpenseCode(Query &codes, Query &row, const QString &description)
{
    // Unlike the allowance lookup this one ignores case, so "mileage" finds "Mileage".
    if (!codes.active() || !codes.locate(QStringLiteral("ASPDesc"), description, loCaseInsensitive))
        return false;
    KESTRUM_UNITY_ID::copyFields(codes, row,
                                 {"Nrate", "ASPCode", "LApproved", "LWaiting", "LTaxable", "LSupable", "LPRSI", "ACurrency", "AApprovedBy"});
    return true;
}

bool ExpenseTotal(const QString &rateText, const QString &amountText, double &total)
{
    // Both texts are tested for emptiness before either is parsed, so an empty rate beside an
    // unreadable amount returns false instead of throwing. `total` is written only on success.
    if (rateText.trimmed().isEmpty() || amountText.trimmed().isEmpty())
        return false;
    double rate = 0, amount = 0;
    // Pairs each text with its target so one loop parses both, the rate first; if both are
    // unreadable, the error quotes the rate. "12.5" and "3" go on to give 37.50.
    for (const auto &[text, value] : {std::pair{&rateText, &rate}, std::pair{&amountText, &amount}}) {
        if (!KESTRUM_UNITY_ID::parseNumber(*text, *value))
            throw DbError(QStringLiteral("'%1' is not a valid number.").arg(text->trimmed()));
    }
    total = KESTRUM_UNITY_ID::toCents(rate * amount);
    return true;
}

QStringList CodeDescriptions(const Query &codes)
{
    QStringList list;
    const Field *description = codes.active() ? codes.findField(QStringLiteral("ASPDesc")) : nullptr;
    if (!description)
        return list;
    // Rows are read by number, so the dataset's current row does not move while the list is built.
    for (int row = 0; row < codes.recordCount(); ++row)
        list << codes.valueAt(row, description->index()).toString();
    return list;
}
