/*
 * Keeps what the absence reporter stores on disk and turns it back into the structs the program
 * works with. A report definition becomes a numbered .rep ini file that can be listed and loaded
 * again, while the additional fields go through a CSV file. Absence rows are turned into a text
 * table and back without any file access. The period of a report is worked out from its year,
 * month, quarter or fixed dates. Readers and writers come in pairs that agree on key names, column
 * positions and "Y"/"N" ticks, so a change to one side needs the same change in the other.
 */
#include "uRepFiles.h"

#include "Clock.h"
#include "Csv.h"
#include "IniFile.h"
#include "Paths.h"
#include "UnityId.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace absrep {

namespace { namespace KESTRUM_UNITY_ID {

// Holds a definition's single values; the tick lists get sections of their own, where item names
// serve as keys.
const QString kSettings = QStringLiteral("Settings");
// Entry m is the key of months[m]. The names are fixed English rather than taken from the locale,
// so a file reads the same on any machine.
const char *const kMonthKeys[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString yn(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

// An item without a name is skipped, as it would have no key to be found under.
void writeTicks(IniFile &ini, const QString &section, const TickList &items)
{
    for (const auto &item : items)
        if (!item.first.isEmpty())
            ini.writeString(section, item.first, yn(item.second));
}

// A name missing from the section takes the section's "*" key, "N" without it: the starter
// definitions of a new site say "*=Y" to take every database, value or category there is.
void readTicks(const IniFile &ini, const QString &section, TickList &items)
{
    // The fallback passes through the same test as a named key, so "*=y" ticks the unnamed items
    // too.
    const QString others = ini.readString(section, QStringLiteral("*"), QStringLiteral("N"));
    // Only "Y", in either case and with blanks around it, ticks an item; "Yes" or "1" clears it.
    // Items with an empty name keep the tick they came with.
    for (auto &item : items)
        if (!item.first.isEmpty())
            item.second = ini.readString(section, item.first, others).trimmed().toUpper() == QLatin1String("Y");
}

// NaN stands for "no value" and becomes an empty cell. Other values are rounded to two decimals,
// so 7.456 is stored as "7.46" and the rest of the precision is gone.
QString number(double v)
{
    return std::isnan(v) ? QString() : QString::number(v, 'f', 2);
}

// Empty or unreadable text counts as 0, so a NaN that number() wrote as an empty cell comes back
// as 0. Text with a thousands separator, such as "1,234.50", also gives 0.
double toNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// Gives an invalid date for empty or differently formatted text, with no error raised; callers
// have to check isValid() where it matters.
QDate toDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

} } // namespace KESTRUM_UNITY_ID

// A file that cannot be opened gives the same empty list as an empty one, so callers need no
// separate check for a missing file.
QList<QStringList> ReadCsvFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return csv::parse(QString::fromUtf8(file.readAll()));
}

// Makes the folder first, because QSaveFile does not create one. The rows go to a temporary file
// that replaces the target on commit, so a failed write leaves the previous file as it was.
void WriteCsvFile(const QString &fileName, const QList<QStringList> &rows)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    // The order matters: each step runs only when the one before succeeded, and commit() comes
    // last because it swaps the new content in.
    if (!file.open(QIODevice::WriteOnly) || file.write(csv::text(rows).toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
}

// Ends in a slash, so a file name can be appended directly.
QString ReportsFolder()
{
    return paths::besideProgram(QStringLiteral("reports")) + QLatin1Char('/');
}

// Takes the lowest free number, so gaps are filled: with 0.rep and 2.rep present the result is
// 1.rep. The name is not reserved; a second call before the file exists returns the same one.
QString NextReportFile(const QString &folder)
{
    for (int n = 0;; ++n) {
        const QString name = paths::join(folder, QString::number(n) + QStringLiteral(".rep"));
        if (!QFileInfo::exists(name))
            return name;
    }
}

// Every save goes to a new file, even when a report of the same name is already stored; the path
// returned tells the caller which one.
QString SaveReportDefinition(const QString &folder, const ReportDefinition &d)
{
    using namespace KESTRUM_UNITY_ID;
    QDir().mkpath(folder);
    const QString fileName = NextReportFile(folder);
    IniFile ini(fileName);
    ini.writeString(kSettings, QStringLiteral("Name"), d.name);
    writeTicks(ini, QStringLiteral("Database"), d.databases);
    writeTicks(ini, QStringLiteral("abstypes"), d.categories);
    writeTicks(ini, QStringLiteral("Reason"), d.reasons);
    writeTicks(ini, QStringLiteral("Field"), d.fieldValues);
    for (int m = 0; m < 12; ++m)
        ini.writeInteger(kSettings, QString::fromLatin1(kMonthKeys[m]), d.months[size_t(m)]);
    ini.writeBool(kSettings, QStringLiteral("PIT"), d.pit);
    ini.writeDate(kSettings, QStringLiteral("PITdate"), d.pitDate);
    ini.writeString(kSettings, QStringLiteral("PITFIELD1"), d.pitField1);
    ini.writeString(kSettings, QStringLiteral("PITFIELD2"), d.pitField2);
    ini.writeDate(kSettings, QStringLiteral("Start"), d.start);
    ini.writeDate(kSettings, QStringLiteral("End"), d.end);
    ini.writeString(kSettings, QStringLiteral("Field1"), d.field1);
    ini.writeString(kSettings, QStringLiteral("Field2"), d.field2);
    ini.writeInteger(kSettings, QStringLiteral("spWork"), d.work);
    ini.writeInteger(kSettings, QStringLiteral("spThres"), d.thres);
    ini.writeString(kSettings, QStringLiteral("Groups"), d.group);
    ini.writeBool(kSettings, QStringLiteral("CalcWD"), d.calcWD);
    ini.writeBool(kSettings, QStringLiteral("wte"), d.wte);
    ini.writeBool(kSettings, QStringLiteral("All"), d.all);
    ini.writeBool(kSettings, QStringLiteral("convert"), d.convert);
    ini.writeBool(kSettings, QStringLiteral("con7to5"), d.con7to5);
    ini.writeBool(kSettings, QStringLiteral("ExecOnReport"), d.execOnReport);
    ini.writeBool(kSettings, QStringLiteral("reason"), d.reason);
    ini.writeBool(kSettings, QStringLiteral("Hours"), d.hours);
    ini.writeString(kSettings, QStringLiteral("Filter"), d.filter);
    ini.writeBool(kSettings, QStringLiteral("cbxConHours"), d.conHours);
    ini.writeBool(kSettings, QStringLiteral("cbxUsedWTECON"), d.usedWTECON);
    ini.writeBool(kSettings, QStringLiteral("cbxRepHours"), d.repHours);
    ini.writeBool(kSettings, QStringLiteral("cbxPay"), d.pay);
    ini.writeString(kSettings, QStringLiteral("edtDefaultHours"), d.defaultHours);
    ini.writeString(kSettings, QStringLiteral("edtCost"), d.cost);
    return fileName;
}

// Most keys missing from the file leave the value of `current` in place, so files lacking some
// settings still load.
ReportDefinition LoadReportDefinition(const QString &fileName, const ReportDefinition &current)
{
    using namespace KESTRUM_UNITY_ID;
    const IniFile ini(fileName);
    // The copy also supplies the item names of the tick lists. readTicks only sets ticks on those
    // names, so an item found in the file but not in `current` is ignored.
    ReportDefinition d = current;
    d.name = ini.readString(kSettings, QStringLiteral("Name"), current.name);
    readTicks(ini, QStringLiteral("Database"), d.databases);
    readTicks(ini, QStringLiteral("abstypes"), d.categories);
    readTicks(ini, QStringLiteral("Reason"), d.reasons);
    readTicks(ini, QStringLiteral("Field"), d.fieldValues);
    d.conHours = ini.readBool(kSettings, QStringLiteral("cbxConHours"), current.conHours);
    d.repHours = ini.readBool(kSettings, QStringLiteral("cbxRepHours"), current.repHours);
    d.pay = ini.readBool(kSettings, QStringLiteral("cbxPay"), current.pay);
    d.usedWTECON = ini.readBool(kSettings, QStringLiteral("cbxUsedWTECON"), current.usedWTECON);
    d.defaultHours = ini.readString(kSettings, QStringLiteral("edtDefaultHours"), current.defaultHours);
    d.cost = ini.readString(kSettings, QStringLiteral("edtCost"), current.cost);
    for (int m = 0; m < 12; ++m)
        d.months[size_t(m)] = ini.readInteger(kSettings, QString::fromLatin1(kMonthKeys[m]), current.months[size_t(m)]);
    // The PIT settings and Field1 do not fall back to `current`: without a PIT key the option is
    // off, and without a PITdate key the date is today's.
    d.pit = ini.readBool(kSettings, QStringLiteral("PIT"), false);
    d.pitDate = ini.readDate(kSettings, QStringLiteral("PITdate"), wallclock::today());
    d.pitField1 = ini.readString(kSettings, QStringLiteral("PITFIELD1"));
    d.pitField2 = ini.readString(kSettings, QStringLiteral("PITFIELD2"));
    d.field1 = ini.readString(kSettings, QStringLiteral("Field1"));
    d.field2 = ini.readString(kSettings, QStringLiteral("Field2"), current.field2);
    d.work = ini.readInteger(kSettings, QStringLiteral("spWork"), current.work);
    d.thres = ini.readInteger(kSettings, QStringLiteral("spThres"), current.thres);
    d.group = ini.readString(kSettings, QStringLiteral("Groups"), current.group);
    d.wte = ini.readBool(kSettings, QStringLiteral("wte"), current.wte);
    d.all = ini.readBool(kSettings, QStringLiteral("All"), current.all);
    d.convert = ini.readBool(kSettings, QStringLiteral("convert"), current.convert);
    d.con7to5 = ini.readBool(kSettings, QStringLiteral("con7to5"), current.con7to5);
    d.execOnReport = ini.readBool(kSettings, QStringLiteral("ExecOnReport"), current.execOnReport);
    d.reason = ini.readBool(kSettings, QStringLiteral("reason"), current.reason);
    d.hours = ini.readBool(kSettings, QStringLiteral("Hours"), current.hours);
    d.filter = ini.readString(kSettings, QStringLiteral("Filter"), current.filter);
    d.calcWD = ini.readBool(kSettings, QStringLiteral("CalcWD"), current.calcWD);
    return d;
}

// Each file is opened to fetch its stored name; a folder that does not exist gives an empty list.
QList<SavedReport> ListSavedReports(const QString &folder)
{
    QList<SavedReport> reports;
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.rep")}, QDir::Files, QDir::Name);
    for (const QFileInfo &f : files)
        reports << SavedReport{IniFile(f.absoluteFilePath()).readString(QStringLiteral("settings"), QStringLiteral("Name")),
                               f.absoluteFilePath()};
    // Sorting by name puts "10" before "2", so numeric base names are compared as numbers: 10.rep,
    // 2.rep and old.rep become 2.rep, 10.rep, old.rep.
    std::stable_sort(reports.begin(), reports.end(), [](const SavedReport &a, const SavedReport &b) {
        const QString na = QFileInfo(a.path).completeBaseName(), nb = QFileInfo(b.path).completeBaseName();
        bool oa = false, ob = false;
        const int ia = na.toInt(&oa), ib = nb.toInt(&ob);
        if (oa && ob)
            return ia < ib;
        // Numbered files come before the others. Two unnumbered ones compare as equal, and the
        // stable sort then keeps the name order of the folder listing.
        return oa && !ob;
    });
    return reports;
}

// Both dates returned belong to the period. The fixed dates are passed through without checking
// their order.
QPair<QDate, QDate> ReportPeriod(PeriodChoice choice, const QDate &fixedStart, const QDate &fixedEnd, int year,
                                 int month, int quarter)
{
    switch (choice) {
    case PeriodChoice::Year:
        return {QDate(year, 1, 1), QDate(year, 12, 31)};
    case PeriodChoice::Month: {
        const QDate first(year, month, 1);
        // Stepping back one day from the first of the next month finds the month's length, leap
        // years included: February 2009 goes to 1 March, then to 28 February.
        return {first, first.addMonths(1).addDays(-1)};
    }
    case PeriodChoice::Quarter: {
        // Quarters 1 to 4 start in months 1, 4, 7 and 10. For quarter 4 the end is 1 October plus
        // three months, 1 January, less a day: 31 December.
        const QDate first(year, 3 * quarter - 2, 1);
        return {first, first.addMonths(3).addDays(-1)};
    }
    case PeriodChoice::FixedDates:
        break;
    }
    return {fixedStart, fixedEnd};
}

QString AdditionalFieldsFile()
{
    return paths::besideProgram(QStringLiteral("absAddfie.csv"));
}

// Row 0 is the header and is skipped. Missing cells in a short row read as empty, and a row with
// neither caption nor column is dropped.
QList<AdditionalField> ReadAdditionalFields(const QString &fileName)
{
    QList<AdditionalField> fields;
    const QList<QStringList> rows = ReadCsvFile(fileName);
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        AdditionalField f{row.value(0).trimmed().toUpper() == QLatin1String("Y"), row.value(1), row.value(2)};
        if (!f.caption.isEmpty() || !f.column.isEmpty())
            fields << f;
    }
    return fields;
}

// The header is written even for an empty list, since the reader discards the first row whatever
// it holds.
void WriteAdditionalFields(const QString &fileName, const QList<AdditionalField> &fields)
{
    QList<QStringList> rows{{QStringLiteral("Select"), QStringLiteral("FieldName"), QStringLiteral("Field")}};
    for (const AdditionalField &f : fields)
        rows << QStringList{KESTRUM_UNITY_ID::yn(f.ticked), f.caption, f.column};
    WriteCsvFile(fileName, rows);
}

// Fields already listed keep their tick, column and position; new ones are appended unticked. A
// caption for which the dictionary has no usable column is left out.
void MergeAdditionalFields(QList<AdditionalField> &fields, const QStringList &captions,
                           const QList<QPair<QString, QString>> &dictionary)
{
    for (const QString &caption : captions) {
        // The search covers fields added earlier in this same call, so a caption given twice, even
        // in different case, is added once.
        const bool listed = std::any_of(fields.cbegin(), fields.cend(), [&](const AdditionalField &f) {
            return f.caption.compare(caption, Qt::CaseInsensitive) == 0;
        });
        if (listed)
            continue;
        // The first matching entry with a non-blank column wins. The field takes its caption as
        // spelt in `captions`, not as in the dictionary.
        for (const auto &entry : dictionary)
            if (entry.first.compare(caption, Qt::CaseInsensitive) == 0 && !entry.second.trimmed().isEmpty()) {
                fields << AdditionalField{false, caption, entry.second.trimmed()};
                break;
            }
    }
}

// A ticked field without a column is left out, because there is nothing to read for it; the order
// of the list is kept.
QList<AdditionalField> TickedAdditionalFields(const QList<AdditionalField> &fields)
{
    QList<AdditionalField> ticked;
    for (const AdditionalField &f : fields)
        if (f.ticked && !f.column.isEmpty())
            ticked << f;
    return ticked;
}

// The 17 fixed columns, 0 to 16, stand in the order AbsenceRowsFromTable reads by position;
// inserting or moving one shifts the meaning of those after it. The caller's headers must follow
// the same order, including titles for the extra values.
QList<QStringList> AbsenceRowsTable(const QList<AbsenceRow> &rows, const QStringList &headers)
{
    using namespace KESTRUM_UNITY_ID;
    QList<QStringList> table{headers};
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    for (const AbsenceRow &r : rows) {
        QStringList line{r.staffNo,           r.forenames,     r.surname,         r.field1,
                         r.start.toString(dateFormat), r.end.toString(dateFormat), number(r.amount), number(r.days),
                         r.type,              r.month,         r.category,        number(r.wte),
                         r.field2,            r.reason,        number(r.hoursPerDay), number(r.payPerHour),
                         number(r.cost)};
        // Extra values start at column 17, and their number may differ from row to row.
        line << r.extra;
        table << line;
    }
    return table;
}

// Reads cells by position and ignores the header texts. Amounts return with the two decimals they
// were written with, not their full precision.
QList<AbsenceRow> AbsenceRowsFromTable(const QList<QStringList> &table)
{
    using namespace KESTRUM_UNITY_ID;
    QList<AbsenceRow> rows;
    for (qsizetype i = 1; i < table.size(); ++i) {
        const QStringList &c = table.at(i);
        // A line whose cells are all blank would otherwise become a row without staff number or
        // dates.
        if (c.join(QString()).trimmed().isEmpty())
            continue;
        AbsenceRow r;
        r.staffNo = c.value(0);
        r.forenames = c.value(1);
        r.surname = c.value(2);
        r.field1 = c.value(3);
        r.start = toDate(c.value(4));
        r.end = toDate(c.value(5));
        r.amount = toNumber(c.value(6));
        r.days = toNumber(c.value(7));
        r.type = c.value(8);
        r.month = c.value(9);
        r.category = c.value(10);
        r.wte = toNumber(c.value(11));
        r.field2 = c.value(12);
        r.reason = c.value(13);
        r.hoursPerDay = toNumber(c.value(14));
        r.payPerHour = toNumber(c.value(15));
        r.cost = toNumber(c.value(16));
        // Whatever follows the fixed columns is kept as it stands; a row of 17 cells or fewer gets
        // an empty list.
        r.extra = c.mid(17);
        rows << r;
    }
    return rows;
}

} // namespace absrep
