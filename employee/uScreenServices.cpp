/*
 * Serves the record screens with reports, grid layouts and list names. Layout files lie under the
 * global folder, whose path is joined directly to the subfolder names and so has to end with a
 * separator. ReadGridLayout and WriteGridLayout share one entry format and must change together.
 */
#include "uScreenServices.h"

#include "Automation.h"
#include "AutomationObject.h"
#include "IniFile.h"
#include "uSettings.h"

#include <QDir>
#include <QFileInfo>

QString ScreenReportFile(const QString &formName)
{
    return QStringLiteral("r") + formName.mid(3) + QStringLiteral(".srw");
}

void PrintScreenReport(const QString &formName, const QString &staffNo)
{
    AutomationHandle reporter = automation::createOrGetActiveObject(QStringLiteral("Tessorin.TReporter"));
    // The properties are set before the call, so that the component has its folder and ini file
    // when it opens the report.
    reporter->setProperty(QStringLiteral("reportdirectory"), GetGlobalSystemDirectory() + QStringLiteral("reports/"));
    reporter->setProperty(QStringLiteral("IniFile"), QStringLiteral("Reraru.Ini"));
    reporter->setProperty(QStringLiteral("AppTitle"), QStringLiteral("Kestrum"));
    reporter->call(QStringLiteral("wpDisplayReport"),
                   QVariantList{ScreenReportFile(formName), QStringLiteral("EMPLOYEE_NUMBER"), staffNo, staffNo, 0});
}

QString GridLayoutFile(const QString &formName)
{
    return GetGlobalSystemDirectory() + QStringLiteral("columns/") + formName + QStringLiteral(".ini");
}

QList<GridColumnLayout> ReadGridLayout(const QString &fileName, const QString &gridName)
{
    QList<GridColumnLayout> columns;
    if (!QFileInfo::exists(fileName))
        return columns;
    const IniFile ini(fileName);
    for (const QString &key : ini.readSection(gridName)) {
        const QStringList parts = ini.readString(gridName, key).split(QStringLiteral(";;"));
        // An entry without ";;" or with an empty field is skipped. A missing title is allowed, and
        // a width that is no number becomes 0.
        if (parts.size() < 2 || parts.at(0).isEmpty())
            continue;
        GridColumnLayout column;
        column.field = parts.at(0);
        column.width = parts.at(1).toInt();
        column.title = parts.size() > 2 ? parts.at(2) : QString();
        columns << column;
    }
    return columns;
}

void WriteGridLayout(const QString &fileName, const QString &gridName, const QList<GridColumnLayout> &columns)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    IniFile ini(fileName);
    // Without erasing first, saving three columns over five would leave the old Column004 and
    // Column005 in the file.
    ini.eraseSection(gridName);
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumnLayout &c = columns.at(i);
        // Numbers are padded to three digits, so the first key is Column001.
        ini.writeString(gridName, QStringLiteral("Column%1").arg(i + 1, 3, 10, QLatin1Char('0')),
                        c.field + QStringLiteral(";;") + QString::number(c.width) + QStringLiteral(";;") + c.title);
    }
}

bool TakeGridLayoutRequest(const QString &formName)
{
    const QString file = GetGlobalSystemDirectory() + QStringLiteral("columns/create.ini");
    if (!QFileInfo::exists(file))
        return false;
    IniFile ini(file);
    if (!ini.readBool(QStringLiteral("create"), formName, false))
        return false;
    // Clearing the flag makes the request count once: the next call for this form returns false
    // until it is set again.
    ini.writeBool(QStringLiteral("create"), formName, false);
    return true;
}

QString DependentListName(const QString &buttonName, const QString &masterValue)
{
    return buttonName + QLatin1Char('_') + masterValue;
}
