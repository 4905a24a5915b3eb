#include "uTrnReports.h"

#include "Database.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QVariantMap>
#include <algorithm>

QList<QPair<QString, QString>> GeneralReportDateColumns(GeneralReportType type)
{
    if (type == GeneralReportType::Planner)
        return {{QStringLiteral("Complete By"), QStringLiteral("DCompleteBy")}, {QStringLiteral("Date Scheduled"), QStringLiteral("DScheduled")}};
    return {{QStringLiteral("Date"), QStringLiteral("DDate")}, {QStringLiteral("Expiry Date"), QStringLiteral("ExpiryDate")}};
}

QList<GeneralReportRow> GeneralReport(Database &employeeDb, const QList<TrnManEmployee> &employees,
                                      const GeneralReportOptions &options)
{
    QHash<QString, const TrnManEmployee *> listed;
    for (const TrnManEmployee &employee : employees)
        listed.insert(employee.staffNo, &employee);
    // The table and date column come from this unit's own lists, never from the user's text.
    const QList<QPair<QString, QString>> dates = GeneralReportDateColumns(options.type);
    const QString column = dates.value(std::clamp(options.dateColumn, 0, int(dates.size()) - 1)).second;
    QString sql = QStringLiteral("select StaffNo, ACourse, ASubject, IKey from ")
                  + (options.type == GeneralReportType::Planner ? QStringLiteral("TEmpTpl") : QStringLiteral("Training"));
    QStringList where;
    QVariantMap params;
    if (options.from.isValid()) {
        where << column + QStringLiteral(" >= :dfrom");
        params.insert(QStringLiteral("dfrom"), options.from);
    }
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
        const TrnManEmployee *employee = listed.value(staffNo);
        if (!employee)
            continue;
        report << GeneralReportRow{{staffNo, employee->forenames, employee->surname, employee->jobTitle, course, subject, {}},
                                   result.value(r, QStringLiteral("IKey")).toInt()};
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
    int n = 1;
    while (QFileInfo::exists(QDir(folder).filePath(QString::number(n) + QStringLiteral(".txt"))))
        ++n;
    const QString path = QDir(folder).filePath(QString::number(n) + QStringLiteral(".txt"));
    IniFile ini(path);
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
    for (const auto &[name, ticked] : d.subjects)
        ini.writeString(QStringLiteral("subjects"), name, ticked ? QStringLiteral("Y") : QStringLiteral("N"));
    for (const auto &[name, ticked] : d.courses)
        ini.writeString(QStringLiteral("Courses"), name, ticked ? QStringLiteral("Y") : QStringLiteral("N"));
    return path;
}

GeneralReportDefinition LoadReportDefinition(const QString &path)
{
    const IniFile ini(path);
    const QString settings = QStringLiteral("settings");
    GeneralReportDefinition d;
    d.name = ini.readString(settings, QStringLiteral("Name"));
    d.type = ini.readInteger(settings, QStringLiteral("cboType"));
    d.dateIndex = ini.readInteger(settings, QStringLiteral("cbodate"));
    d.filter = ini.readInteger(settings, QStringLiteral("cboFilter"));
    d.start = ini.readBool(settings, QStringLiteral("cbxStart"));
    d.end = ini.readBool(settings, QStringLiteral("cbxend"));
    d.restrictSubjects = ini.readBool(settings, QStringLiteral("cbxRepSub"));
    d.restrictCourses = ini.readBool(settings, QStringLiteral("cbxRepCourse"));
    d.from = ini.readDate(settings, QStringLiteral("dtpStart"));
    d.to = ini.readDate(settings, QStringLiteral("dtpEnd"));
    for (const QString &name : ini.readSection(QStringLiteral("subjects")))
        d.subjects << qMakePair(name, ini.readString(QStringLiteral("subjects"), name) == QLatin1String("Y"));
    for (const QString &name : ini.readSection(QStringLiteral("Courses")))
        d.courses << qMakePair(name, ini.readString(QStringLiteral("Courses"), name) == QLatin1String("Y"));
    return d;
}

QList<QPair<QString, QString>> ReportDefinitions(const QString &folder)
{
    QList<QPair<int, QString>> numbered;
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files)) {
        bool ok = false;
        const int n = file.completeBaseName().toInt(&ok);
        if (ok && n > 0)
            numbered << qMakePair(n, file.filePath());
    }
    std::sort(numbered.begin(), numbered.end());
    QList<QPair<QString, QString>> list;
    for (const auto &[n, path] : numbered)
        list << qMakePair(IniFile(path).readString(QStringLiteral("settings"), QStringLiteral("Name")), path);
    return list;
}
