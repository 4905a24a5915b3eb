/*
 * Decides whether an employee's master row may be saved, which of its columns have changed, and
 * what a copied employee starts with. The checks and change flags read the live row of a Query and
 * compare values with old values, so the flags need those old values still in place. A copied row
 * is cleared of its scheme date and relies on the save check to fill it again. Child rows pass
 * through a dataset and the change log, while the payroll update goes straight to a Database. The
 * duplicate search only prepares SQL and values; the caller runs it.
 */
#include "uEmpSave.h"

#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "SqlDialect.h"
#include "logfile.h"
#include "uShared.h"
#include "uSysNo.h"

#include <QDateTime>
#include <cmath>

namespace { namespace KESTRUM_UNITY_ID {

// Brings dates and date-times to one type, so 5 March as a date equals 5 March 00:00 as a
// date-time. Null gives an invalid QDateTime, and two invalid ones compare equal, so a date that
// stays empty is no change.
QDateTime dateValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

// A missing column counts as empty, as does content that is not a valid date. Code that goes on to
// write to the field must therefore test the pointer first.
bool isEmptyDate(const Field *f)
{
    return !f || f->isNull() || !f->asDateTime().isValid();
}

// A comparison of a column's current and old value; an error counts as a change.
template <typename Compare>
bool differs(const Query &q, const QString &column, Compare compare)
{
    // A column the query does not have cannot have changed, so its flag stays false.
    const Field *f = q.findField(column);
    if (!f)
        return false;
    try {
        return compare(*f);
    } catch (...) {
        return true;
    }
}

bool dateDiffers(const Query &q, const QString &column)
{
    return differs(q, column, [](const Field &f) { return dateValue(f.value()) != dateValue(f.oldValue()); });
}

} } // namespace KESTRUM_UNITY_ID

using namespace KESTRUM_UNITY_ID;

// Returns at the first fault, so later steps can rely on earlier ones: once the joining date has
// passed, it can be copied and compared without another test. The row may be written to on the
// way, so it has to be open for changes.
EmployeeSaveFault CheckEmployeeForSave(Query &master, const EmployeeSaveCheckInput &input)
{
    Field &staffNo = master.fieldByName(QStringLiteral("StaffNo"));
    if (staffNo.asString().isEmpty())
        return EmployeeSaveFault::NoStaffNo;
    bool schemeKnown = false;
    try {
        const Field &scheme = master.fieldByName(QStringLiteral("ISchemeID"));
        // A null scheme, an absent callback and an exception all end as unknown: a scheme that
        // cannot be confirmed refuses the save.
        schemeKnown = !scheme.isNull() && input.schemeKnown && input.schemeKnown(scheme.asInteger());
    } catch (...) {
        schemeKnown = false;
    }
    if (!schemeKnown)
        return EmployeeSaveFault::UnknownScheme;
    Field &joined = master.fieldByName(QStringLiteral("DateofJoin"));
    if (isEmptyDate(&joined))
        return EmployeeSaveFault::NoDateOfJoin;
    // Only an empty date is filled; one already entered is kept, even when it differs from the
    // joining date.
    if (Field *schemeDate = master.findField(QStringLiteral("DSchEffDate")); schemeDate && isEmptyDate(schemeDate))
        schemeDate->setAsDateTime(joined.asDateTime());
    // When the joining date itself serves as the service date there is nothing to fill. Case is
    // ignored, so DateOfJoin and DATEOFJOIN both skip this step.
    if (input.serviceDateField.compare(QLatin1String("DATEOFJOIN"), Qt::CaseInsensitive) != 0) {
        if (Field *service = master.findField(input.serviceDateField); service && isEmptyDate(service))
            service->setAsDateTime(joined.asDateTime());
    }
    const Field *leaving = master.findField(QStringLiteral("DateofLeaving"));
    // Equal dates pass: joined 1 March and left 1 March is accepted, left 28 February is refused.
    // An empty or missing leaving date skips the test.
    if (!isEmptyDate(leaving) && joined.asDateTime() > leaving->asDateTime())
        return EmployeeSaveFault::LeavingBeforeJoining;
    // A row being added has no earlier number to compare with, so this applies to edits only. The
    // comparison is exact, including case.
    if (!input.adding && staffNo.asString() != staffNo.oldValue().toString())
        return EmployeeSaveFault::StaffNoChanged;
    if (input.deriveNameAndAge)
        input.deriveNameAndAge();
    // The number is looked up only after the row has passed everything else. Without a callback it
    // is taken as free, unlike schemeKnown, whose absence refuses the save.
    if (input.adding && input.staffNoFree && !input.staffNoFree(staffNo.asString()))
        return EmployeeSaveFault::StaffNoTaken;
    return EmployeeSaveFault::None;
}

int EmployeeSaveFaultMessage(EmployeeSaveFault fault)
{
    // There is no default label, so a compiler can warn when a new fault has no number here. 0
    // means there is no message to show.
    switch (fault) {
    case EmployeeSaveFault::None: return 0;
    case EmployeeSaveFault::NoStaffNo: return 528;
    case EmployeeSaveFault::UnknownScheme: return 185;
    case EmployeeSaveFault::NoDateOfJoin: return 531;
    case EmployeeSaveFault::LeavingBeforeJoining: return 532;
    case EmployeeSaveFault::StaffNoChanged: return 533;
    case EmployeeSaveFault::StaffNoTaken: return 534;
    }
    return 0;
}

bool HolidaySchemeExists(Database &global, int schemeId)
{
    // Errors are not caught here. When this runs inside the schemeKnown callback,
    // CheckEmployeeForSave turns them into an unknown scheme.
    return global.scalar(QStringLiteral("select count(*) from tCmpHSch where ISchemeId = :Id"), {{QStringLiteral("Id"), schemeId}})
               .toLongLong()
        > 0;
}

bool SiteHasHolidaySchemes(Database &global)
{
    try {
        return global.scalar(QStringLiteral("select count(*) from tCmpHSch")).toLongLong() > 0;
    } catch (const DbError &) {
        // Answering true keeps UnknownSchemeText from claiming that no scheme has been set up when
        // the count could not be read.
        return true;
    }
}

QString UnknownSchemeText(const QString &heading185, const QString &text185, const QString &text530, bool anySchemes)
{
    const QString start = heading185 + text185 + QStringLiteral("\r\n");
    if (anySchemes)
        return start + text530;
    return start
        + QStringLiteral("No holiday scheme has been set up yet. Set one up under Settings > Holiday/ Absence Settings > "
                         "Holiday Schemes... (ticking Default Scheme gives it to every new employee), then choose it on "
                         "the Leave page and save again.");
}

bool EmployeeChangeFlags::any() const
{
    // A flag added to the struct must be added here as well, or a change in it alone would go
    // unnoticed by callers of any().
    return jobTitle || joining || scheme || schemeDate || wholeTimeEquivalent || contractEnd || leaving || manualAllowance || carriedForward
        || leaveDate || serviceDate;
}

bool CarriedForwardChanged(const QVariant &oldValue, double current)
{
    // Widening back does not restore the digits lost in the float: 2.1 returns as about 2.0999999,
    // while 0.25 fits exactly. Going from null to 0 is no change.
    const float old = (!oldValue.isValid() || oldValue.isNull()) ? 0.0f : static_cast<float>(oldValue.toDouble());
    return static_cast<double>(old) != current;
}

EmployeeChangeFlags WorkOutChangeFlags(const Query &master, bool adding, const QString &leaveDateField,
                                       const QString &serviceDateField)
{
    EmployeeChangeFlags flags;
    // The two date flags are set without looking at the row, so any() is true for every new
    // employee. Flags not named here stay false.
    if (adding) {
        const Field *job = master.findField(QStringLiteral("JobTitle"));
        flags.jobTitle = job && !job->asString().isEmpty();
        flags.leaveDate = true;
        flags.serviceDate = true;
        return flags;
    }
    flags.jobTitle = differs(master, QStringLiteral("JobTitle"), [](const Field &f) { return f.asString() != f.oldValue().toString(); });
    flags.joining = dateDiffers(master, QStringLiteral("DateofJoin"));
    // Null is compared separately because a null old value reads as 0 through toInt: going from no
    // scheme to scheme 0 is a change, null to null is not.
    flags.scheme = differs(master, QStringLiteral("ISchemeID"), [](const Field &f) {
        return f.isNull() != f.oldValue().isNull() || (!f.isNull() && f.asInteger() != f.oldValue().toInt());
    });
    flags.schemeDate = dateDiffers(master, QStringLiteral("DSchEffDate"));
    flags.wholeTimeEquivalent = differs(master, QStringLiteral("NWTE"), [](const Field &f) {
        return f.isNull() != f.oldValue().isNull() || (!f.isNull() && f.asFloat() != f.oldValue().toDouble());
    });
    flags.contractEnd = dateDiffers(master, QStringLiteral("ContractEndDate"));
    flags.leaving = dateDiffers(master, QStringLiteral("DateofLeaving"));
    // The old value is judged by the first letter of its text, so True, t and Yes read as set,
    // while False and an empty value read as not set.
    flags.manualAllowance = differs(master, QStringLiteral("LManHol"), [](const Field &f) {
        const QString old = f.oldValue().toString();
        const bool oldFlag = old.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) || old.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
        return f.asBoolean() != oldFlag;
    });
    flags.carriedForward = differs(master, QStringLiteral("LeaveCF"), [](const Field &f) { return CarriedForwardChanged(f.oldValue(), f.asFloat()); });
    // The caller names these two columns. If the service date is kept in DateofJoin, one edit of
    // it raises both joining and serviceDate.
    flags.leaveDate = dateDiffers(master, leaveDateField);
    flags.serviceDate = dateDiffers(master, serviceDateField);
    return flags;
}

void CheckPpsNumber(Database &listDb, const QString &staffNo, const QString &ppsNumber)
{
    // There is no return after the message, so an invalid number is still written below. The
    // update changes existing tempmstp rows only and adds none.
    if (PpsNumberInvalid(ppsNumber)) {
        dialogs::showMessage(QStringLiteral("Invalid PPS No : ") + ppsNumber + QStringLiteral(" for Employee : ") + staffNo
                             + QStringLiteral(" and should be corrected"));
    }
    try {
        listDb.execute(QStringLiteral("update tempmstp set APPSNUMBER = :Pps where staffno = :StaffNo"),
                       {{QStringLiteral("Pps"), ppsNumber}, {QStringLiteral("StaffNo"), staffNo}});
    } catch (...) {
        // The payroll table exists only where that product shares the database.
    }
}

bool CopyEmployeeFields(Query &master, Database &db, const QString &sourceStaffNo)
{
    const ResultSet source =
        db.select(QStringLiteral("select * from master where staffno = :StaffNo"), {{QStringLiteral("StaffNo"), sourceStaffNo}});
    if (source.isEmpty())
        return false;
    // The target's columns lead: those found only in the source are ignored, those found only in
    // the target keep what they hold. The try sits inside the loop so that one refused value does
    // not stop the rest.
    for (Field *f : master.fields()) {
        const int column = source.columnIndex(f->fieldName());
        if (column < 0)
            continue;
        try {
            // A null in the source clears the field, so a default on the new row does not survive
            // it. Dates are passed as date-times, which avoids reading them back from text.
            const QVariant v = source.rows.first().at(column);
            if (v.isNull() || !v.isValid())
                f->clear();
            else if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
                f->setAsDateTime(dateValue(v));
            else
                f->setAsString(v.toString());
        } catch (...) {
            // A column that cannot take the source's value keeps its default.
        }
    }
    // The leave figures follow from the copy's own joining date, not the source's: the save
    // takes the scheme's effective date from the joining date and works the allowance out;
    // nothing is taken or carried forward yet. A typed allowance is kept.
    auto reset = [&master](const char *name, const QVariant &value) {
        // An invalid QVariant, passed as {}, means clear the field; a valid one such as 0 is
        // stored. A column the master lacks is passed over.
        if (Field *f = master.findField(QLatin1String(name))) {
            if (value.isValid())
                f->setValue(value);
            else
                f->clear();
        }
    };
    // The loop above has already copied LManHol, so this normally reads the source employee's
    // setting.
    const Field *manual = master.findField(QStringLiteral("LManHol"));
    if (!manual || manual->asString().compare(QLatin1String("True"), Qt::CaseInsensitive) != 0)
        reset("LeaveAllowance", {});
    // This has to be empty, because CheckEmployeeForSave fills the scheme date only when it finds
    // none; a copied date would be kept.
    reset("DSchEffDate", {});
    for (const char *name : {"LeaveTaken", "LeaveCF", "NServiceDays", "NServDaysToDeduct"})
        reset(name, 0);
    reset("LeaveRemaining", {});
    return true;
}

QStringList EmployeeClassifications(Database &db)
{
    // A null class turns into an empty string, so the list can hold an empty entry. The order is
    // whatever the database returns.
    QStringList result;
    const ResultSet rows = db.select(QStringLiteral("select distinct aBSClass from master"));
    for (const QVariantList &row : rows.rows) {
        if (!row.isEmpty())
            result << row.first().toString();
    }
    return result;
}

int CopyChildRows(Query &dataSet, const QString &table, const QString &sourceStaffNo, const QString &newStaffNo,
                  Database &employeeDb, TLogFile &log)
{
    Database *db = dataSet.database();
    // A table name cannot be bound as a parameter and becomes part of the SQL text, so it must
    // pass as an identifier here and is quoted below.
    if (!db || !SqlDialect::isIdentifier(table))
        throw DbError(QStringLiteral("Not a table name: ") + table);
    if (!dataSet.active())
        dataSet.open();
    // The source rows are read before the first append, so new copies cannot feed back into the
    // loop even when both come from the same table.
    const ResultSet source = db->select(QStringLiteral("select * from ") + db->dialect().quoteIdentifier(table)
                                            + QStringLiteral(" where staffno = :StaffNo"),
                                        {{QStringLiteral("StaffNo"), sourceStaffNo}});
    for (int row = 0; row < source.rows.size(); ++row) {
        dataSet.append();
        for (Field *f : dataSet.fields()) {
            const QString name = f->fieldName();
            // Both columns get their own values below; copying them would repeat the source's key
            // and employee number.
            if (name.compare(QLatin1String("IKey"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("StaffNo"), Qt::CaseInsensitive) == 0)
                continue;
            if (source.columnIndex(name) >= 0)
                f->setValue(source.value(row, name));
        }
        // Keys are unique site-wide: a copied row gets its own.
        if (Field *key = dataSet.findField(QStringLiteral("IKey")))
            key->setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
        dataSet.fieldByName(QStringLiteral("StaffNo")).setAsString(newStaffNo);
        dataSet.post();
    }
    // One call covers all the posted rows: three source rows draw three keys but are applied
    // together. Without rows there is nothing to apply.
    if (!source.rows.isEmpty())
        log.ApplyAndLog(employeeDb, {&dataSet});
    // The dataset is closed even if the caller passed it open, so it must be opened again before
    // the copies can be read from it.
    dataSet.close();
    return static_cast<int>(source.rows.size());
}

// Blanks alone count as empty. This belongs before BuildDuplicateSearch, which does not test its
// input and would bind an unset date as it is.
QString DuplicateSearchInputFault(const DuplicateSearchParams &p)
{
    if (p.byDateOfBirth && !p.dateOfBirth.isValid())
        return QStringLiteral("Date must be entered if Date of Birth is a search parameter");
    if (p.bySurname && p.surname.trimmed().isEmpty())
        return QStringLiteral("Surname must be entered if Surname is a search parameter");
    if (p.byForename && p.forename.trimmed().isEmpty())
        return QStringLiteral("Fornames must be entered if Forenames is a search parameter");
    if (p.byGender && p.gender.trimmed().isEmpty())
        return QStringLiteral("Gender must be entered if Gender is a search parameter");
    return QString();
}

// Each condition is added together with its values, so placeholders and bound names stay in step.
// Born 17 May 1980 with surname Byrne gives DobFrom 17 May 00:00, DobTo 18 May 00:00 and Surname
// %BYRNE%, joined by "and".
DuplicateSearchSql BuildDuplicateSearch(const DuplicateSearchParams &p)
{
    DuplicateSearchSql result;
    QStringList conditions;
    if (p.byDateOfBirth) {
        // The whole day, whatever time part a driver stores with the date.
        conditions << QStringLiteral("(DDOB >= :DobFrom and DDOB < :DobTo)");
        result.values.insert(QStringLiteral("DobFrom"), p.dateOfBirth.startOfDay());
        result.values.insert(QStringLiteral("DobTo"), p.dateOfBirth.addDays(1).startOfDay());
    }
    if (p.bySurname) {
        conditions << QStringLiteral("(upper(ASurname) like :Surname)");
        result.values.insert(QStringLiteral("Surname"), QLatin1Char('%') + p.surname.toUpper() + QLatin1Char('%'));
    }
    if (p.byForename) {
        conditions << QStringLiteral("(upper(AForeNames) like :Forename)");
        result.values.insert(QStringLiteral("Forename"), QLatin1Char('%') + p.forename.toUpper() + QLatin1Char('%'));
    }
    if (p.byGender) {
        conditions << QStringLiteral("(AGender = :Gender)");
        result.values.insert(QStringLiteral("Gender"), p.gender);
    }
    result.sql = QStringLiteral("select StaffNo, AName, DDOB, ADatabase, AGender from t_HRLnk");
    // With nothing ticked there is no where clause and every t_HRLnk row is selected; any() tells
    // a caller so beforehand.
    if (!conditions.isEmpty())
        result.sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    result.sql += QStringLiteral(" order by AName");
    return result;
}
