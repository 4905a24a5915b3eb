/*
 * Compares the employee master with an earlier snapshot and turns the differences into payroll
 * lines. ReadCurrent makes a grid of texts from the master, SaveSnapshot stores such a grid as a
 * CSV file listed in Changes.ini, and LoadPastRun brings one back. ListChanges matches two grids
 * by staff number, and PayrollLines keeps the changes for which the translations hold a code.
 * Columns are known by position alone, so captions, database fields and stored files must all keep
 * the same order.
 */
#include "uChanges.h"

#include "Csv.h"
#include "UnityId.h"

#include "Database.h"
#include "IniFile.h"
#include "Paths.h"
#include "Query.h"
#include "uSettings.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace changes {

// Entry n labels the column that SnapshotFields names at n, so the two lists of 20 must be changed
// together. The captions also become the field names of changes, which the translation file is
// matched against; a renamed caption no longer finds its code.
const QStringList &SnapshotHeaders()
{
    static const QStringList headers{
        QStringLiteral("Emp No"),        QStringLiteral("Forename"),      QStringLiteral("Surname"),
        QStringLiteral("Address 1"),     QStringLiteral("Address 2"),     QStringLiteral("Address 3"),
        QStringLiteral("Address 4"),     QStringLiteral("Country"),       QStringLiteral("Services"),
        QStringLiteral("Job Title"),     QStringLiteral("Location"),      QStringLiteral("Full/Part Time"),
        QStringLiteral("Contract Type"), QStringLiteral("Contract end Date"), QStringLiteral("Notice Period"),
        QStringLiteral("Pay"),           QStringLiteral("Hours"),         QStringLiteral("Cost Code"),
        QStringLiteral("Date of Join"),  QStringLiteral("Date Of Leaving")};
    return headers;
}

// Staff number, forenames and surname must stay in the first three places, because ListChanges
// takes a person's identity from columns 0 to 2.
const QStringList &SnapshotFields()
{
    static const QStringList fields{
        QStringLiteral("staffno"),      QStringLiteral("forenames"),    QStringLiteral("surname"),
        QStringLiteral("address1"),     QStringLiteral("address2"),     QStringLiteral("address3"),
        QStringLiteral("address4"),     QStringLiteral("division"),     QStringLiteral("Department"),
        QStringLiteral("jobtitle"),     QStringLiteral("aLocation"),    QStringLiteral("fpTime"),
        QStringLiteral("Contracttype"), QStringLiteral("ContractEndDate"), QStringLiteral("NoticePeriod"),
        QStringLiteral("NPay"),         QStringLiteral("ContractualHours"), QStringLiteral("Costcode"),
        QStringLiteral("DateofJoin"),   QStringLiteral("DateofLeaving")};
    return fields;
}

const QStringList &ChangeHeaders()
{
    static const QStringList headers{QStringLiteral("Emp No"),    QStringLiteral("Forename"),  QStringLiteral("Surname"),
                                     QStringLiteral("Field"),     QStringLiteral("Old Value"), QStringLiteral("New Value"),
                                     QStringLiteral("Comments")};
    return headers;
}

// Snapshots are compared as text, so this format is part of the stored data: another date pattern
// would report every filled date as changed against older files.
QString CellText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // A moment at midnight is taken as a plain date and shown without a time.
        if (moment.time() == QTime(0, 0))
            return moment.date().toString(QStringLiteral("dd/MM/yyyy"));
        return moment.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Double:
    case QMetaType::Float: {
        // Shortest text that reads back as the same number, never in exponent form.
        const double number = value.toDouble();
        QString text = QString::number(number, 'g', 15);
        if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
            // 1e15 first comes out as "1e+15", then as "1000000000000000.000000". The loop stops
            // once the point is gone, so the zeros of the whole number remain.
            text = QString::number(number, 'f', 6);
            while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
                text.chop(1);
        }
        return text;
    }
    default:
        return value.toString();
    }
}

Grid ReadCurrent(Database &employee)
{
    Query master(&employee);
    master.setSql(QStringLiteral("Select * from master order by forenames,surname"));
    master.open();
    // The fields are looked up once, before the loop; each then gives the value of the row the
    // query stands on.
    QList<Field *> fields;
    for (const QString &name : SnapshotFields())
        fields << &master.fieldByName(name);
    Grid rows;
    for (master.first(); !master.eof(); master.next()) {
        QStringList row;
        for (Field *field : fields)
            row << CellText(field->isNull() ? QVariant() : field->value());
        rows << row;
    }
    return rows;
}

// The file is built in memory and written through QSaveFile, which replaces the target only at
// commit. A failure on the way throws and leaves an earlier file of that name as it was.
void WriteCsv(const QString &fileName, const QStringList &header, const Grid &rows)
{
    QByteArray bytes = csv::line(header).toUtf8() + "\r\n";
    for (const QStringList &row : rows)
        bytes += csv::line(row).toUtf8() + "\r\n";
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
}

// A file that does not exist gives an empty grid, but one that exists and can't be opened throws.
// The first row is taken as the header and dropped without a look at its captions.
Grid ReadCsvRows(const QString &fileName)
{
    QFile file(paths::resolveCaseInsensitive(fileName));
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()).toStdString());
    Grid rows = csv::parse(QString::fromUtf8(file.readAll()), csv::BlankLines::Skip);
    if (!rows.isEmpty())
        rows.removeFirst();
    return rows;
}

QString ChangesFolder()
{
    return paths::withTrailingSeparator(paths::join(GetGlobalSystemDirectory(), QStringLiteral("Changes")));
}

QString ChangesIniName()
{
    return ChangesFolder() + QStringLiteral("Changes.ini");
}

QStringList RunList()
{
    return IniFile(ChangesIniName()).readSection(QStringLiteral("list"));
}

// The ini value is the path of the snapshot, not its content. With no key or no value the result
// is an empty grid, against which ListChanges reports everybody as a new employee.
Grid LoadPastRun(const QString &section, const QString &key)
{
    if (key.isEmpty())
        return {};
    const QString file = IniFile(ChangesIniName()).readString(section, key);
    if (file.isEmpty())
        return {};
    return ReadCsvRows(paths::normalise(file));
}

// The order matters: WriteCsv throws on failure, so Changes.ini is touched only when the file it
// will name has been written.
QString SaveSnapshot(const Grid &current, const QDateTime &now)
{
    const QString folder = ChangesFolder();
    QString error;
    if (!QDir(folder).exists() && !paths::createFolders(folder, paths::SiteFolderMode, &error))
        throw std::runtime_error(QStringLiteral("Cannot create %1: %2").arg(folder, error).toStdString());
    // Takes the lowest free number: with 0.csv and 1.csv present the new file is 2.csv.
    int n = 0;
    while (QFile::exists(folder + QString::number(n) + QStringLiteral(".csv")))
        ++n;
    const QString file = folder + QString::number(n) + QStringLiteral(".csv");
    WriteCsv(file, SnapshotHeaders(), current);
    IniFile ini(ChangesIniName());
    // The time is the key and the path the value, so the texts RunList returns are the keys to
    // pass to LoadPastRun with the section "list".
    ini.writeString(QStringLiteral("list"), now.toString(QStringLiteral("dd/MM/yyyy hh:mm")), file);
    ini.writeString(QStringLiteral("last"), QStringLiteral("Filename"), file);
    return file;
}

// Ignores letter case and returns the first match if a number occurs twice; -1 means none. Rows
// without cells are passed over.
int FindStaffRow(const Grid &rows, const QString &staffNo)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isEmpty() && rows.at(i).first().compare(staffNo, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace { namespace KESTRUM_UNITY_ID {
QString cellAt(const QStringList &row, int column)
{
    // A row shorter than the header reads as empty in its missing columns, so a file with fewer
    // columns can still be compared.
    return column < row.size() ? row.at(column) : QString();
}
} } // namespace KESTRUM_UNITY_ID
using KESTRUM_UNITY_ID::cellAt;

// Goes through the current rows first, for new and changed employees, and then through the past
// rows for those who are gone. Changes therefore follow the order of the current grid, with
// removals at the end.
QList<Change> ListChanges(const Grid &current, const Grid &past)
{
    const QStringList &headers = SnapshotHeaders();
    QList<Change> list;
    for (const QStringList &row : current) {
        const Change who{cellAt(row, 0), cellAt(row, 1), cellAt(row, 2), {}, {}, {}, {}};
        const int pastRow = FindStaffRow(past, who.staffNo);
        if (pastRow < 0) {
            // A new employee yields 20 entries: one without a field name, then one for each of the
            // columns 1 to 19, empty values included.
            Change added = who;
            added.comments = QStringLiteral("New Employee");
            list << added;
            for (int c = 1; c < headers.size(); ++c) {
                Change field = who;
                field.field = headers.at(c);
                field.newValue = cellAt(row, c);
                field.comments = QStringLiteral("Field Updated");
                list << field;
            }
            continue;
        }
        const QStringList &old = past.at(pastRow);
        // Column 0 is the key the rows were matched by, so the comparison starts after it. It is
        // exact: "Smith" against "SMITH" counts as a change.
        for (int c = 1; c < headers.size(); ++c) {
            const QString now = cellAt(row, c);
            const QString before = cellAt(old, c);
            if (now == before)
                continue;
            Change field = who;
            field.field = headers.at(c);
            field.oldValue = before;
            field.newValue = now;
            field.comments = now.isEmpty() ? QStringLiteral("Field Deleted") : QStringLiteral("Field Updated");
            list << field;
        }
    }
    for (const QStringList &old : past) {
        if (FindStaffRow(current, cellAt(old, 0)) >= 0)
            continue;
        // The name comes from the past row, as the current grid has none for this number.
        list << Change{cellAt(old, 0), cellAt(old, 1), cellAt(old, 2), {}, {}, {}, QStringLiteral("Record Removed")};
    }
    return list;
}

QString TranslationsFileName()
{
    return ChangesFolder() + QStringLiteral("trans.csv");
}

Grid LoadTranslations()
{
    return ReadCsvRows(TranslationsFileName());
}

// The first column is compared with a change's comment, such as "Field Updated", and the second
// with its field caption. The first matching row decides, and no match gives an empty code.
QString TranslationCode(const Grid &translations, const QString &type, const QString &field)
{
    for (const QStringList &row : translations) {
        if (cellAt(row, 0).compare(type, Qt::CaseInsensitive) == 0 && cellAt(row, 1).compare(field, Qt::CaseInsensitive) == 0)
            return cellAt(row, 2);
    }
    return {};
}

// Staff number 12, code "A1" and new value "500" give "29612", a tab and "A1500". A change without
// a code is left out, so the translation file decides what reaches payroll.
QStringList PayrollLines(const QList<Change> &list, const Grid &translations)
{
    QStringList lines;
    for (const Change &change : list) {
        const QString code = TranslationCode(translations, change.comments, change.field);
        if (code.isEmpty())
            continue;
        QString line = QStringLiteral("296") + change.staffNo + QLatin1Char('\t') + code;
        // New and removed employees match neither branch, so their line ends with the code.
        if (change.comments == QLatin1String("Field Updated"))
            line += change.newValue;
        else if (change.comments == QLatin1String("Field Deleted"))
            line += QStringLiteral("DELE");
        lines << line;
    }
    return lines;
}

// Writes no header row, and an empty list still produces a file, of zero bytes. As with the
// snapshots, the target is replaced only when everything has been written.
void WritePayrollFile(const QString &fileName, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
}

} // namespace changes
