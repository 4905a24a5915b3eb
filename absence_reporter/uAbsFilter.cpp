/*
 * Keeps named filters as small CSV tables in one shared folder and turns their value lists to and
 * from quoted text. The text that formatting writes is what the parser takes apart, so the blank
 * after each closing quote and the joining comma are one format held in two places and must change
 * together. The save check only returns a message; writing does not repeat it, so a caller has to
 * ask first.
 */
#include "uAbsFilter.h"

#include "Paths.h"
#include "uRepFiles.h"
#include "uReporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace absrep {

QString FormatValueList(const QStringList &values)
{
    // The values A and B give 'A' , 'B' with one blank at the end; no values give an empty text.
    QStringList entries;
    for (const QString &v : values)
        entries << QLatin1Char('\'') + v + QStringLiteral("' ");
    return entries.join(QStringLiteral(", "));
}

QStringList ParseValueList(const QString &list)
{
    // Entries are "'<value>' " joined by ", ", so the separator between two values is
    // "' , '"; a quote inside a value is followed by a letter, never by " , '".
    QString text = list;
    // Formatted text ends with the blank of its last entry. If it stayed, the closing quote would
    // not be the last character below and would remain in the last value.
    if (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    if (text.trimmed().isEmpty())
        return {};
    if (text.startsWith(QLatin1Char('\'')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('\'')))
        text.chop(1);
    return text.split(QStringLiteral("' , '"));
}

QString FilterFolder()
{
    return paths::join(GetIniSystemDirectory(EffectiveHrSettingsFile(Globals().hrSettingsFile)),
                       QStringLiteral("filters/absences"))
           + QLatin1Char('/');
}

QString FilterFile(const QString &folder, const QString &name)
{
    return paths::join(folder, name + QStringLiteral(".dat"));
}

QStringList ListFilters(const QString &folder)
{
    QStringList names;
    for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name))
        names << f.completeBaseName();
    return names;
}

QList<FilterCondition> ReadFilter(const QString &fileName)
{
    QList<FilterCondition> conditions;
    const QList<QStringList> rows = ReadCsvFile(fileName);
    // Row 0 is the header. value() gives an empty text for a missing cell, so a short row does not
    // fail.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const FilterCondition c{rows[r].value(0), rows[r].value(1), rows[r].value(2)};
        if (!c.caption.isEmpty() || !c.column.isEmpty() || !c.valueList.isEmpty())
            conditions << c;
    }
    return conditions;
}

void WriteFilter(const QString &fileName, const QList<FilterCondition> &conditions)
{
    QList<QStringList> rows{{QStringLiteral("Field"), QStringLiteral("Fieldname"), QStringLiteral("Filter")}};
    for (const FilterCondition &c : conditions)
        rows << QStringList{c.caption, c.column, c.valueList};
    WriteCsvFile(fileName, rows);
}

void DeleteFilter(const QString &fileName)
{
    QFile::remove(fileName);
}

QString CheckFilterSave(const QString &folder, const QString &name, bool isNew, const QList<FilterCondition> &conditions)
{
    // Only a new filter is stopped by an existing file; saving a filter that was opened may
    // replace its own.
    if (isNew && !name.trimmed().isEmpty() && QFileInfo::exists(FilterFile(folder, name)))
        return QStringLiteral("Filter already exists.");
    if (conditions.isEmpty() || conditions.first().caption.isEmpty())
        return QStringLiteral("You must select at least one filter.");
    if (name.trimmed().isEmpty())
        return QStringLiteral("Please enter a filter name");
    // The name is the file's name in the shared folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.')))
        return QStringLiteral("A filter name cannot hold \"/\" or \"\\\" or start with \".\".");
    return {};
}

} // namespace absrep
