/*
 * Reads the training history and plan tables into report rows, and keeps report definitions and
 * field ticks in ini files. The dictionary fields from ReportExtraFields() feed two paths:
 * ReportDateChoices() offers the date ones for restricting, and GeneralReport() selects the chosen
 * ones and turns each into text through ExtraFieldText(). SubjectStatusReport() instead starts
 * from the employee list, so people without any training row can still appear. Both reports join
 * database rows to employees in memory by staff number. Saving or loading a definition only moves
 * settings and does not run a report.
 */
#include "uTrnReports.h"

#include "Database.h"
#include "IniFile.h"
#include "SqlDialect.h"
#include "UnityId.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QVariantMap>
#include <algorithm>

QList<QPair<QString, QString>> GeneralReportDateColumns(GeneralReportType type)
{
    // Any type but Planner, SubjectStatus included, gets the history columns. GeneralReportTable()
    // splits the types the same way, so a column from here belongs to the table from there.
    if (type == GeneralReportType::Planner)
        return {{QStringLiteral("Complete By"), QStringLiteral("DCompleteBy")}, {QStringLiteral("Date Scheduled"), QStringLiteral("DScheduled")}};
    return {{QStringLiteral("Date"), QStringLiteral("DDate")}, {QStringLiteral("Expiry Date"), QStringLiteral("ExpiryDate")}};
}

QString GeneralReportTable(GeneralReportType type)
{
    return type == GeneralReportType::Planner ? QStringLiteral("TEmpTpl") : QStringLiteral("Training");
}

QList<TrnExtraField> ReportExtraFields(Database &vezoza, Database &employeeDb, const QString &table)
{
    // Trimmed and upper-cased, so that a dictionary field name matches whatever case the database
    // reports its columns in.
    QSet<QString> columns;
    for (const QString &c : employeeDb.columnNames(table))
        columns.insert(c.trimmed().toUpper());
    const ResultSet rs = vezoza.select(QStringLiteral("select Caption, FieldName, AType, TableName from LABEL "
                                                      "where (upper(TableName) = :t or upper(TableName) = 'MASTER') "
                                                      "and upper(AllowQuery) = 'TRUE' order by Caption"),
                                       {{QStringLiteral("t"), table.toUpper()}});
    QList<TrnExtraField> fields;
    for (int r = 0; r < rs.rows.size(); ++r) {
        TrnExtraField f;
        f.caption = rs.value(r, QStringLiteral("Caption")).toString().trimmed();
        f.fieldName = rs.value(r, QStringLiteral("FieldName")).toString().trimmed();
        f.table = rs.value(r, QStringLiteral("TableName")).toString().trimmed();
        // A D field of MASTER, or one that the table lacks, is still listed but with date false,
        // so ReportDateChoices() does not offer it as a restriction.
        f.date = rs.value(r, QStringLiteral("AType")).toString().trimmed().toUpper() == QLatin1String("D")
                 && f.table.toUpper() != QLatin1String("MASTER") && columns.contains(f.fieldName.toUpper());
        fields << f;
    }
    return fields;
}

QList<QPair<QString, QString>> ReportDateChoices(const QList<TrnExtraField> &fields, GeneralReportType type)
{
    QList<QPair<QString, QString>> choices;
    for (const TrnExtraField &f : fields)
        if (f.date)
            choices << qMakePair(f.caption, f.fieldName);
    return choices.isEmpty() ? GeneralReportDateColumns(type) : choices;
}

namespace { namespace KESTRUM_UNITY_ID {

QString cellText(const QVariant &value, bool date)
{
    if (value.isNull())
        return QString();
    // A value typed as a date gets the date format even without the flag, which matters for MASTER
    // fields, as ExtraFieldText() passes false for them.
    const bool isDate = value.metaType().id() == QMetaType::QDate || value.metaType().id() == QMetaType::QDateTime;
    if (date || isDate) {
        // With the flag set, a text value is converted to a date too. A value that gives no valid
        // date prints as nothing, and a time of day is dropped.
        const QDate d = value.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    return value.toString();
}

} } // namespace KESTRUM_UNITY_ID

QString ExtraFieldText(const TrnExtraField &field, const TrnManEmployee &employee, const QVariantMap &row)
{
    // Both maps are keyed by upper-case column name. A missing key gives a null value, which
    // cellText() turns into empty text.
    const QString key = field.fieldName.toUpper();
    if (field.table.toUpper() == QLatin1String("MASTER"))
        return KESTRUM_UNITY_ID::cellText(employee.fields.value(key), false);
    return KESTRUM_UNITY_ID::cellText(row.value(key), field.date);
}

void SaveMandatoryExtraFields(const QString &folder, const QList<QPair<QString, bool>> &ticks)
{
    QDir().mkpath(folder);
    IniFile ini(QDir(folder).filePath(QStringLiteral("MandExtraFields.ini")));
    for (const auto &[caption, ticked] : ticks)
        ini.writeString(QStringLiteral("MandFields"), caption, ticked ? QStringLiteral("Y") : QStringLiteral("N"));
}

bool MandatoryExtraFieldTicked(const QString &folder, const QString &caption)
{
    const IniFile ini(QDir(folder).filePath(QStringLiteral("MandExtraFields.ini")));
    return ini.readString(QStringLiteral("MandFields"), caption) == QLatin1String("Y");
}

QList<GeneralReportRow> GeneralReport(Database &employeeDb, const QList<TrnManEmployee> &employees,
                                      const GeneralReportOptions &options)
{
    // The pointers lead into the caller's list, which must stay unchanged while the report is
    // built.
    QHash<QString, const TrnManEmployee *> listed;
    for (const TrnManEmployee &employee : employees)
        listed.insert(employee.staffNo, &employee);
    // The table comes from this unit; a date field from the dictionary must be a column of it.
    const QString table = GeneralReportTable(options.type);
    const SqlDialect &dialect = employeeDb.dialect();
    QStringList tableColumns;
    for (const QString &c : employeeDb.columnNames(table))
        tableColumns << c.trimmed().toUpper();
    // A column name cannot be bound as a parameter, so it is checked before it is joined into the
    // SQL: it must be an identifier and a column of the table, else the DbError ends the report
    // before any row is read.
    const auto checkedColumn = [&](const QString &name) {
        if (!SqlDialect::isIdentifier(name) || !tableColumns.contains(name.toUpper()))
            throw DbError(QStringLiteral("\"%1\" is not a column of %2.").arg(name, table));
        return dialect.quoteIdentifier(name);
    };
    QString column;
    if (!options.dateField.isEmpty()) {
        column = checkedColumn(options.dateField);
    } else {
        const QList<QPair<QString, QString>> dates = GeneralReportDateColumns(options.type);
        // An index out of range takes the nearest choice: with two date columns, -1 gives the
        // first and 5 the second. These names are constants of this unit, so they skip
        // checkedColumn().
        column = dates.value(std::clamp(options.dateColumn, 0, int(dates.size()) - 1)).second;
    }
    // Takes each table column once, even when two fields name it in different case. A field that
    // the table lacks is dropped without an error, unlike the date field, and its text comes out
    // empty. MASTER fields need no column here, as their values come from the employee list.
    QStringList extraColumns;
    for (const TrnExtraField &f : options.fields)
        if (f.table.toUpper() != QLatin1String("MASTER") && tableColumns.contains(f.fieldName.toUpper())
            && !extraColumns.contains(f.fieldName.toUpper()))
            extraColumns << f.fieldName.toUpper();
    QString sql = QStringLiteral("select StaffNo, ACourse, ASubject, IKey");
    for (const QString &c : extraColumns)
        sql += QStringLiteral(", ") + checkedColumn(c);
    sql += QStringLiteral(" from ") + table;
    QStringList where;
    QVariantMap params;
    if (options.from.isValid()) {
        where << column + QStringLiteral(" >= :dfrom");
        params.insert(QStringLiteral("dfrom"), options.from);
    }
    // The upper limit is exclusive: with 31/03 a row dated 30/03 passes and one dated 31/03 does
    // not. Rows with a null date fail either comparison, so setting any limit leaves them out.
    if (options.to.isValid()) {
        where << column + QStringLiteral(" < :dto");
        params.insert(QStringLiteral("dto"), options.to);
    }
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by StaffNo, ACourse, ASubject, IKey");
    const ResultSet result = employeeDb.select(sql, params);
    QList<GeneralReportRow> report;
    for (int r = 0; r < result.rows.size(); ++r) {
        const QString staffNo = result.value(r, QStringLiteral("StaffNo")).toString().trimmed();
        const QString course = result.value(r, QStringLiteral("ACourse")).toString();
        const QString subject = result.value(r, QStringLiteral("ASubject")).toString();
        // Names compare as the stored text, quotes and all.
        if ((options.subjects && !options.subjects->contains(subject)) || (options.courses && !options.courses->contains(course)))
            continue;
        // The lookup gives null for a staff number outside the list, which drops the row. The
        // number from the table was trimmed above, while the list's own numbers are used as they
        // stand.
        const TrnManEmployee *employee = listed.value(staffNo);
        if (!employee)
            continue;
        QVariantMap values;
        for (const QString &c : extraColumns)
            values.insert(c, result.value(r, c));
        // Adds one text per requested field, even when two fields share a column or a field has
        // none, so that extra stays parallel to options.fields.
        QStringList extra;
        for (const TrnExtraField &f : options.fields)
            extra << ExtraFieldText(f, *employee, values);
        report << GeneralReportRow{{staffNo, employee->forenames, employee->surname, employee->jobTitle, course, subject, {}},
                                   result.value(r, QStringLiteral("IKey")).toInt(), extra};
    }
    return report;
}

QStringList SubjectStatusFilters()
{
    // The order follows the values 0 to 2 of SubjectStatusFilter, so a position in this list is
    // also the enum's value.
    return {QStringLiteral("No Filter"), QStringLiteral("Complete Only"), QStringLiteral("Incomplete Only")};
}

QList<SubjectStatusRow> SubjectStatusReport(Database &employeeDb, const QList<TrnManEmployee> &employees,
                                            const SubjectStatusOptions &options)
{
    QList<SubjectStatusRow> report;
    // Without subjects there is nothing to list, and the IN list built below would be empty, which
    // standard SQL does not allow.
    if (options.subjects.isEmpty())
        return report;
    // The latest dated plan and history row of each staff number and subject, read once.
    struct Latest
    {
        bool found = false;
        QDate date;
        QDate expiry;
    };
    // Runs one query on a table and reduces its rows to one Latest per staff number and subject.
    // The table and column names are joined into the SQL as text, so they must be constants as in
    // the two calls below; subjects, courses and dates are bound.
    const auto latest = [&](const QString &table, const QString &dateColumn, bool withExpiry) {
        QVariantMap params;
        QStringList marks;
        for (int i = 0; i < options.subjects.size(); ++i) {
            marks << QStringLiteral(":s%1").arg(i);
            params.insert(QStringLiteral("s%1").arg(i), options.subjects.at(i));
        }
        QString sql = QStringLiteral("select StaffNo, ASubject, ") + dateColumn
                      + (withExpiry ? QStringLiteral(", ExpiryDate") : QString()) + QStringLiteral(" from ") + table
                      + QStringLiteral(" where ASubject in (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (options.from.isValid()) {
            sql += QStringLiteral(" and ") + dateColumn + QStringLiteral(" >= :dfrom");
            params.insert(QStringLiteral("dfrom"), options.from);
        }
        if (options.to.isValid()) {
            // On or before the last day, whatever time of day a value carries.
            sql += QStringLiteral(" and ") + dateColumn + QStringLiteral(" < :dto");
            // For a last day of 31/03 the bound value is 01/04, so a row of 31/03 14:30 still
            // passes.
            params.insert(QStringLiteral("dto"), options.to.addDays(1));
        }
        if (options.courses) {
            QStringList courseMarks;
            for (int i = 0; i < options.courses->size(); ++i) {
                courseMarks << QStringLiteral(":c%1").arg(i);
                params.insert(QStringLiteral("c%1").arg(i), options.courses->at(i));
            }
            // A null list means no restriction, but an empty one is a restriction that no row
            // meets. The false condition expresses that without an empty IN list.
            sql += courseMarks.isEmpty() ? QStringLiteral(" and 1 = 0")
                                         : QStringLiteral(" and ACourse in (") + courseMarks.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        const ResultSet rs = employeeDb.select(sql, params);
        QHash<QString, Latest> found;
        for (int r = 0; r < rs.rows.size(); ++r) {
            // The zero character keeps the two parts apart: without it, staff number 1 with
            // subject "2A" and staff number 12 with subject "A" would share the key "12A". The
            // lookups below must build their key in the same way.
            const QString key = rs.value(r, QStringLiteral("StaffNo")).toString().trimmed().toUpper() + QChar(0)
                                + rs.value(r, QStringLiteral("ASubject")).toString().toUpper();
            const QDate date = rs.value(r, dateColumn).toDate();
            // A new key gets an entry with found false, so its first row is taken whatever its
            // date. For rows dated none, 05/01, 10/03 and 10/03, in that order, the entry ends on
            // the first 10/03, because an equal date does not replace it.
            Latest &l = found[key];
            // The first row in descending date order: a dated row beats an undated one.
            if (!l.found || (date.isValid() && (!l.date.isValid() || date > l.date))) {
                l.found = true;
                l.date = date;
                // Date and expiry come from the same row, so a later completion without an expiry
                // replaces an earlier one that had expired.
                l.expiry = withExpiry ? rs.value(r, QStringLiteral("ExpiryDate")).toDate() : QDate();
            }
        }
        return found;
    };
    // The date limits and courses apply to both queries. A completion outside them is not seen, so
    // its subject can read as Planned or No Record.
    const QHash<QString, Latest> plans = latest(QStringLiteral("TEmpTpl"), QStringLiteral("DScheduled"), false);
    const QHash<QString, Latest> history = latest(QStringLiteral("Training"), QStringLiteral("DDate"), true);
    for (const QString &subject : options.subjects)
        for (const TrnManEmployee &e : employees) {
            SubjectStatusRow row;
            row.row = {e.staffNo, e.forenames, e.surname, e.jobTitle, QString(), subject, {}};
            // Each step below may override the one before: a dated plan, then a dated completion,
            // then a passed expiry. A completed subject that is planned again therefore still
            // reads as Complete, with its scheduled date filled in as well.
            row.status = QStringLiteral("No Record");
            const QString key = e.staffNo.toUpper() + QChar(0) + subject.toUpper();
            const Latest plan = plans.value(key);
            if (plan.found && plan.date.isValid()) {
                row.scheduled = plan.date;
                row.status = QStringLiteral("Planned");
            }
            const Latest done = history.value(key);
            if (done.found) {
                if (done.date.isValid()) {
                    row.completed = done.date;
                    row.status = QStringLiteral("Complete");
                }
                if (done.expiry.isValid()) {
                    row.expires = done.expiry;
                    // The expiry day itself already counts as passed once it has begun: with an
                    // expiry of 10/03, a reference of 10/03 09:00 gives Expired, while 10/03 00:00
                    // does not. This also holds for a history row that has an expiry but no
                    // completion date.
                    if (options.reference > done.expiry.startOfDay())
                        row.status = QStringLiteral("Expired");
                }
            }
            // Expired counts as incomplete, so IncompleteOnly keeps it together with No Record and
            // Planned.
            const bool complete = row.status == QLatin1String("Complete");
            if ((options.filter == SubjectStatusFilter::CompleteOnly && !complete)
                || (options.filter == SubjectStatusFilter::IncompleteOnly && complete))
                continue;
            report << row;
        }
    return report;
}

QString ReportDefinitionFolder(const QString &globalFolder)
{
    const QString folder = QDir(globalFolder).filePath(QStringLiteral("reports/training"));
    QDir().mkpath(folder);
    return folder;
}

QString SaveReportDefinition(const QString &folder, const GeneralReportDefinition &d)
{
    // Gaps are filled: with 1.txt, 2.txt and 4.txt present the new file is 3.txt. The number is
    // therefore no sign of which definition is the newest.
    int n = 1;
    while (QFileInfo::exists(QDir(folder).filePath(QString::number(n) + QStringLiteral(".txt"))))
        ++n;
    const QString path = QDir(folder).filePath(QString::number(n) + QStringLiteral(".txt"));
    IniFile ini(path);
    // The section and key names are the file format shared with LoadReportDefinition(). Changing
    // one here without the other loses the setting, and files already saved keep the old name.
    const QString settings = QStringLiteral("settings");
    ini.writeString(settings, QStringLiteral("Name"), d.name);
    ini.writeInteger(settings, QStringLiteral("cboType"), d.type);
    ini.writeInteger(settings, QStringLiteral("cbodate"), d.dateIndex);
    ini.writeInteger(settings, QStringLiteral("cboFilter"), d.filter);
    ini.writeBool(settings, QStringLiteral("cbxStart"), d.start);
    ini.writeBool(settings, QStringLiteral("cbxend"), d.end);
    ini.writeBool(settings, QStringLiteral("cbxRepSub"), d.restrictSubjects);
    ini.writeBool(settings, QStringLiteral("cbxRepCourse"), d.restrictCourses);
    ini.writeDate(settings, QStringLiteral("dtpStart"), d.from);
    ini.writeDate(settings, QStringLiteral("dtpEnd"), d.to);
    // The listed name is itself the key, and unticked names are written too, as "N", so that
    // loading gives back the whole list and not just the ticks.
    for (const auto &[name, ticked] : d.subjects)
        ini.writeString(QStringLiteral("subjects"), name, ticked ? QStringLiteral("Y") : QStringLiteral("N"));
    for (const auto &[name, ticked] : d.courses)
        ini.writeString(QStringLiteral("Courses"), name, ticked ? QStringLiteral("Y") : QStringLiteral("N"));
    for (const auto &[name, ticked] : d.fields)
        ini.writeString(QStringLiteral("Fields"), name, ticked ? QStringLiteral("Y") : QStringLiteral("N"));
    return path;
}

GeneralReportDefinition LoadReportDefinition(const QString &path)
{
    const IniFile ini(path);
    const QString settings = QStringLiteral("settings");
    GeneralReportDefinition d;
    d.name = ini.readString(settings, QStringLiteral("Name"));
    // The numbers are handed back as stored, with no range check here against the enum or the list
    // they index.
    d.type = ini.readInteger(settings, QStringLiteral("cboType"));
    d.dateIndex = ini.readInteger(settings, QStringLiteral("cbodate"));
    d.filter = ini.readInteger(settings, QStringLiteral("cboFilter"));
    d.start = ini.readBool(settings, QStringLiteral("cbxStart"));
    d.end = ini.readBool(settings, QStringLiteral("cbxend"));
    d.restrictSubjects = ini.readBool(settings, QStringLiteral("cbxRepSub"));
    d.restrictCourses = ini.readBool(settings, QStringLiteral("cbxRepCourse"));
    d.from = ini.readDate(settings, QStringLiteral("dtpStart"));
    d.to = ini.readDate(settings, QStringLiteral("dtpEnd"));
    // The names come from the section's keys, so this is the list as it was when saved, not the
    // subjects that the history holds now. Any value other than "Y" loads as unticked.
    for (const QString &name : ini.readSection(QStringLiteral("subjects")))
        d.subjects << qMakePair(name, ini.readString(QStringLiteral("subjects"), name) == QLatin1String("Y"));
    for (const QString &name : ini.readSection(QStringLiteral("Courses")))
        d.courses << qMakePair(name, ini.readString(QStringLiteral("Courses"), name) == QLatin1String("Y"));
    for (const QString &name : ini.readSection(QStringLiteral("Fields")))
        d.fields << qMakePair(name, ini.readString(QStringLiteral("Fields"), name) == QLatin1String("Y"));
    return d;
}

QList<QPair<QString, QString>> ReportDefinitions(const QString &folder)
{
    QList<QPair<int, QString>> numbered;
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files)) {
        bool ok = false;
        // completeBaseName() cuts only the last suffix, so "3.txt" gives 3, while "3.old.txt"
        // gives "3.old", which is no number and is skipped, as is "0.txt".
        const int n = file.completeBaseName().toInt(&ok);
        if (ok && n > 0)
            numbered << qMakePair(n, file.filePath());
    }
    // Pairs compare by number first, so 2.txt comes before 10.txt; ordering the file names as text
    // would put 10.txt first.
    std::sort(numbered.begin(), numbered.end());
    QList<QPair<QString, QString>> list;
    for (const auto &[n, path] : numbered)
        list << qMakePair(IniFile(path).readString(QStringLiteral("settings"), QStringLiteral("Name")), path);
    return list;
}
