/*
 * Moves Hay evaluation data between an employee database and a spreadsheet, steered by settings
 * held in a text grid. HayVariantFor names the files of a variant, and HaySettingsColumns turns
 * the grid into one entry per sheet column. Going out, FillFromMaster or FillFromEvaluations
 * builds rows of text in that column order, CopyHayTemplate makes the target file and
 * WriteHayWorkbook fills it. Coming in, ReadHayWorkbook gives the texts, MarkImportRows sets a
 * mark in the first cell and drops unknown staff, and StoreHayRows writes the rest. MarkImportRows
 * has to run before StoreHayRows, which chooses between edit and insert with the help of that
 * mark.
 */
#include "uHayFiles.h"

#include "Automation.h"
#include "Csv.h"
#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Paths.h"
#include "Query.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "logfile.h"
#include "uExcelExport.h"
#include "uSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// Turns an empty automation result into an error naming the object, so callers can use the handle
// without a test of their own.
AutomationHandle object(const QVariant &value, const char *what)
{
    AutomationHandle o = automation::toObject(value);
    if (!o)
        throw AutomationError(QStringLiteral("The spreadsheet gave no %1").arg(QLatin1String(what)));
    return o;
}

// A date with a time loses the time. A null or unreadable value becomes empty text, by which the
// period lists know to drop it.
QString dayText(const QVariant &value)
{
    const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The queries compare dFrom and dTo for equality, so the bound value must carry the same time as
// the stored one; StoreHayRows writes both through this function too.
QDateTime midnight(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

// Walks the employee list from its first row with its controls disabled and its after-scroll
// handler suspended, and puts both and its position back afterwards.
void walkEmployees(Query &employees, const std::function<void()> &each)
{
    // A closed list counts as having no employees; it is not opened here.
    if (!employees.active())
        return;
    employees.disableControls();
    const DataSetNotifyEvent handler = employees.afterScroll;
    employees.afterScroll = nullptr;
    Bookmark mark = employees.bookmark();
    // The position goes back before the handler does, so the jump to the bookmark does not run it.
    // The normal and the failing way out both call this.
    const auto restore = [&] {
        if (employees.bookmarkValid(mark))
            employees.gotoBookmark(mark);
        employees.freeBookmark(mark);
        employees.afterScroll = handler;
        employees.enableControls();
    };
    try {
        for (employees.first(); !employees.eof(); employees.next())
            each();
    } catch (...) {
        // Whatever the callback throws is passed on after the restore, so a failed query does not
        // leave the list's controls disabled.
        restore();
        throw;
    }
    restore();
}

// A column that the settings name but the dataset lacks gives empty text instead of an error.
QString fieldText(const Query &q, const QString &name)
{
    const Field *f = q.findField(name);
    return f ? f->asString() : QString();
}

} } // namespace KESTRUM_UNITY_ID

// The evaluation and round table uploads share their translation and settings files with the
// matching downloads, so a change to such a file affects both directions; the pay upload and the
// employee download have files of their own. Uploads have no template. A value outside the
// enumeration gives default settings.
HayVariantSettings HayVariantFor(HayVariant variant)
{
    const auto make = [](const char *caption, bool translate, const char *translation, const char *settings, const char *tmpl,
                         const char *section, bool download) {
        return HayVariantSettings{QString::fromLatin1(caption), translate, QString::fromLatin1(translation), QString::fromLatin1(settings),
                                  QString::fromLatin1(tmpl), QString::fromLatin1(section), download};
    };
    switch (variant) {
    case HayVariant::EvaluationDownload:
        return make("Hay Evaluation Download", true, "HayTrans.csv", "GrdSet.csv", "HayempEval.xls", "eval", true);
    case HayVariant::EmployeeDownload:
        return make("Download Employee data", false, "HayEmpTrans.csv", "GrdEmp.csv", "HayEmpExport.xls", "empDown", true);
    case HayVariant::RoundTableDownload:
        return make("Hay Round Table Download", false, "HayRT.csv", "GrdRT.csv", "HayRT.xls", "RTDown", true);
    case HayVariant::EvaluationUpload:
        return make("Hay evaluation Import", true, "HayTrans.csv", "GrdSet.csv", "", "EvalUp", false);
    case HayVariant::PayUpload:
        return make("Hay Pay Upload", false, "HayPayTrans.csv", "GrdPay.csv", "", "PayUp", false);
    case HayVariant::RoundTableUpload:
        return make("Hay Round Table Upload", false, "HayRT.csv", "GrdRT.csv", "", "RTUP", false);
    }
    return {};
}

QString HayFilePath(const QString &name)
{
    return paths::resolveCaseInsensitive(GetGlobalSystemDirectory() + name);
}

// --- Comma-separated files ------------------------------------------------------------------

QList<QStringList> ReadCsvFile(const QString &path)
{
    QFile file(path);
    // A missing file counts as an empty table, with which HayTranslate returns its input and
    // HaySettingsColumns gives no columns; a file that exists but cannot be opened is an error.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    return csv::parse(QString::fromUtf8(file.readAll()));
}

void WriteCsvFile(const QString &path, const QList<QStringList> &rows)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves the former file whole. The conditions run left to right and stop at the first
    // failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(csv::text(rows).toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
}

// --- Settings -------------------------------------------------------------------------------

int HaySetting::width() const
{
    // The heading is read as a whole number: "120" gives 120, while an empty heading or a word
    // gives 100.
    bool ok = false;
    const int w = heading.trimmed().toInt(&ok);
    return ok ? w : 100;
}

// Turns the grid on its side: column c of the first three rows becomes setting c. The longest row
// decides the count and short rows are filled with empty texts, so rows of 3, 5 and 2 cells give
// five settings, the last three without a third value.
QList<HaySetting> HaySettingsColumns(const QList<QStringList> &grid)
{
    qsizetype columns = 0;
    for (const QStringList &row : grid)
        columns = std::max(columns, row.size());
    QList<HaySetting> settings;
    for (qsizetype c = 0; c < columns; ++c)
        settings << HaySetting{grid.value(0).value(c), grid.value(1).value(c), grid.value(2).value(c)};
    return settings;
}

// Column 0 of the table holds the workbook's text and column 1 the database's. The comparison is
// with the original value, so a result is not translated again, and the last match wins: with the
// rows A,1 and B,1 the value 1 becomes B toward the workbook, while A and B both become 1 on the
// way back. Without a match the value stays as it is.
QString HayTranslate(const QList<QStringList> &table, const QString &value, bool toWorkbook)
{
    QString result = value;
    for (const QStringList &row : table) {
        const QString from = row.value(toWorkbook ? 1 : 0);
        if (from.compare(value, Qt::CaseInsensitive) == 0)
            result = row.value(toWorkbook ? 0 : 1);
    }
    return result;
}

HayLocation ReadHayLocation(const QString &iniPath, const QString &section, bool download)
{
    const IniFile ini(iniPath);
    HayLocation at;
    if (download) {
        // A download's start column is given in letters and looked up in the list; position 2
        // there gives column 3, and letters not found give column 1.
        const QString letters = ini.readString(section, QStringLiteral("Col"), QStringLiteral("A")).trimmed().toUpper();
        const int index = ExcelStartColumns().indexOf(letters);
        at.column = index >= 0 ? index + 1 : 1;
    } else {
        // An upload's start column is given as a number instead, raised to at least 1 because
        // sheet columns count from 1.
        at.column = std::max(ini.readInteger(section, QStringLiteral("Col"), 1), 1);
    }
    at.row = std::max(ini.readInteger(section, QStringLiteral("Row"), 5), 1);
    return at;
}

// --- Cell queries ---------------------------------------------------------------------------

QStringList HayDatePlaceholders()
{
    // HayCellSql looks up the days under exactly these spellings, so the keys of the dates passed
    // to it must match them; in the query's text their case does not matter.
    return {QStringLiteral("%LastS%"), QStringLiteral("%LastE%"), QStringLiteral("%2S%"), QStringLiteral("%2E%"),
            QStringLiteral("%3S%"),    QStringLiteral("%3E%"),    QStringLiteral("%4S%"), QStringLiteral("%4E%")};
}

QString HayCellSql(const SqlDialect &dialect, const QString &sql, const QString &staffNo, const HayDates &dates)
{
    QString text = sql;
    // The staff number goes in already quoted, so a site's query writes the placeholder without
    // quotes, as in StaffNo = %Staffno%.
    text.replace(QStringLiteral("%Staffno%"), dialect.quoteString(staffNo), Qt::CaseInsensitive);
    for (const QString &placeholder : HayDatePlaceholders()) {
        const QDate day = dates.value(placeholder);
        if (!day.isValid())
            continue; // left in the text: the query then fails and its cell stays empty
        // The day as the driver stores dates, as a quoted literal.
        text.replace(placeholder, dialect.quoteString(dialect.toDriver(day).toString()), Qt::CaseInsensitive);
    }
    return text;
}

QString RunCellQuery(Database &employee, const QString &sql, const QString &staffNo, const HayDates &dates)
{
    try {
        const ResultSet result = employee.select(HayCellSql(employee.dialect(), sql, staffNo, dates));
        // The first column of the first row is the cell's content; further rows and columns are
        // ignored, and a result without rows gives empty text.
        if (result.rows.isEmpty() || result.rows.first().isEmpty())
            return {};
        const QVariant v = result.rows.first().first();
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
            return KESTRUM_UNITY_ID::dayText(v);
        return v.toString();
    } catch (const std::exception &) {
        // A site's query that fails leaves its cell empty, without a message.
        return {};
    }
}

// --- Download -------------------------------------------------------------------------------

QStringList HayPeriodStarts(Database &employee)
{
    QStringList days;
    for (const QVariantList &row : employee.select(QStringLiteral("select distinct dFrom from HayEval")).rows) {
        const QString day = KESTRUM_UNITY_ID::dayText(row.value(0));
        // A row without a date would otherwise show up as an empty choice.
        if (!day.isEmpty())
            days << day;
    }
    return days;
}

QStringList HayPeriodEnds(Database &employee, const QDate &start)
{
    QStringList days;
    // Without a valid start there is no period to match, so no query is run.
    if (!start.isValid())
        return days;
    for (const QVariantList &row : employee.select(QStringLiteral("select distinct dTo from HayEval where dFrom = :d"),
                                                   {{QStringLiteral("d"), KESTRUM_UNITY_ID::midnight(start)}})
                                       .rows) {
        const QString day = KESTRUM_UNITY_ID::dayText(row.value(0));
        if (!day.isEmpty())
            days << day;
    }
    return days;
}

// The counterpart of dayText: "05/04/2024" is 5 April. Text that is no such date gives an invalid
// day, for which HayPeriodEnds and FillFromEvaluations return empty lists.
QDate HayDateFromText(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// Both group names go through the database's upper, so they are folded by the same rules. The
// staff number is compared as it is.
bool IsGroupMember(Database &employee, const QString &staffNo, const QString &group)
{
    return employee
               .scalar(QStringLiteral("select count(*) from Groups where StaffNo = :s and upper(GroupName) = upper(:g)"),
                       {{QStringLiteral("s"), staffNo}, {QStringLiteral("g"), group}})
               .toInt()
        > 0;
}

// A setting that is not a master column still gets an empty cell, so position k of a row stays the
// column of setting k.
QList<QStringList> FillFromMaster(Query &employees, const QList<HaySetting> &settings)
{
    QList<QStringList> rows;
    KESTRUM_UNITY_ID::walkEmployees(employees, [&] {
        QStringList row;
        for (const HaySetting &s : settings)
            row << (s.isMaster() ? KESTRUM_UNITY_ID::fieldText(employees, s.name) : QString());
        rows << row;
    });
    return rows;
}

// The period's evaluations are opened once and searched for the employees in turn, so the rows
// follow the order of the employee list. An employee without an evaluation in the period gives no
// row, and an invalid day gives no rows at all.
QList<QStringList> FillFromEvaluations(Query &employees, Database &employee, const QList<HaySetting> &settings, const QDate &from,
                                       const QDate &to, const HayFillOptions &options)
{
    QList<QStringList> rows;
    if (!from.isValid() || !to.isValid())
        return rows;
    Query evaluations(&employee);
    evaluations.setSql(QStringLiteral("select * from HayEval where dFrom = :dfrom and dTo = :dto"));
    evaluations.paramByName(QStringLiteral("dfrom")).setValue(KESTRUM_UNITY_ID::midnight(from));
    evaluations.paramByName(QStringLiteral("dto")).setValue(KESTRUM_UNITY_ID::midnight(to));
    evaluations.open();
    const auto translated = [&options](const QString &text) {
        return options.translate ? HayTranslate(options.translation, text, true) : text;
    };
    KESTRUM_UNITY_ID::walkEmployees(employees, [&] {
        const QString staffNo = KESTRUM_UNITY_ID::fieldText(employees, QStringLiteral("StaffNo"));
        // The walk moves the list away from the row it stood on, so the current employee is
        // recognised by the staff number in the options.
        if (options.employees == HayEmployees::Current && staffNo.compare(options.startStaffNo, Qt::CaseInsensitive) != 0)
            return;
        if (options.employees == HayEmployees::Group && !IsGroupMember(employee, staffNo, options.group))
            return;
        // A successful locate also moves evaluations to the employee's record, from which the
        // column loop below takes its field values.
        if (!evaluations.locate(QStringLiteral("STAFFNO"), staffNo))
            return;
        QStringList row;
        // Employee list columns go out untranslated, while query results and evaluation fields
        // pass through the translation. An unknown name still adds an empty cell, or the later
        // columns would move left.
        for (const HaySetting &s : settings) {
            if (s.isMaster())
                row << KESTRUM_UNITY_ID::fieldText(employees, s.name);
            else if (s.isSql())
                row << translated(RunCellQuery(employee, s.name, staffNo, options.dates));
            else if (const Field *f = evaluations.findField(s.name.trimmed()))
                row << translated(f->dataType() == ftDateTime || f->dataType() == ftDate ? KESTRUM_UNITY_ID::dayText(f->value()) : f->asString());
            else
                row << QString();
        }
        rows << row;
    });
    return rows;
}

void CopyHayTemplate(const QString &templatePath, const QString &fileName)
{
    // QFile::copy does not overwrite, so an old file has to go first; if it cannot be removed, the
    // function stops before copying.
    if (QFileInfo::exists(fileName) && !QFile::remove(fileName))
        throw std::runtime_error(QStringLiteral("%1 cannot be replaced.").arg(fileName).toStdString());
    QFile source(templatePath);
    if (!source.copy(fileName))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(templatePath, source.errorString()).toStdString());
    // A copy of a read-only template must still take the data.
    QFile::setPermissions(fileName, QFile::permissions(fileName) | QFileDevice::WriteOwner);
}

void WriteHayWorkbook(const QString &fileName, const QList<QStringList> &rows, const HayLocation &at)
{
    ExcelExportGrid grid;
    grid.rowCount = int(rows.size());
    for (const QStringList &row : rows)
        grid.columnCount = std::max(grid.columnCount, int(row.size()));
    // The callback holds a reference to rows, which stays valid because the export runs before
    // this function returns. Where a row is shorter than the widest one, value gives empty text.
    grid.cell = [&rows](int row, int column) {
        ExcelExportGrid::Cell cell;
        cell.text = rows.at(row).value(column);
        return cell;
    };
    ExcelExportOptions options;
    options.header = false;
    options.firstRow = 0; // the grid has no title row: its row 0 is the first employee
    options.startRow = at.row;
    options.startColumn = at.column;
    const ExcelExportTarget target = OpenExcelExportTarget(fileName);
    ExportGridToSheet(target.sheet, grid, options);
    FinishExcelExport(target);
}

// --- Upload ---------------------------------------------------------------------------------

QList<QStringList> ReadHayWorkbook(const QString &fileName, const HayLocation &at, int columns,
                                   const std::function<QString(const QString &)> &translate)
{
    // Attaches to (or starts) the spreadsheet, closes its workbooks and opens this one on its
    // active sheet, found by its name.
    const ExcelExportTarget target = OpenExcelExportTarget(fileName);
    // FormulaR1C1 gives the content of a cell holding a constant, and for a formula cell the
    // formula itself rather than its result.
    const auto content = [&target](int row, int column) {
        const AutomationHandle cell = KESTRUM_UNITY_ID::object(target.sheet->call(QStringLiteral("Cells"), {row, column}), "cell");
        return cell->property(QStringLiteral("FormulaR1C1")).toString();
    };
    QList<QStringList> rows;
    try {
        // Reading ends at the first row whose first cell is empty, tested before translation.
        // Starting at row 5, column 2 with three columns, it reads B5 to D5, then B6 to D6. The
        // row bound ends the loop even if no empty cell comes.
        for (int n = 0; at.row + n <= 1048576 && !content(at.row + n, at.column).isEmpty(); ++n) {
            QStringList row;
            for (int k = 0; k < columns; ++k) {
                const QString text = content(at.row + n, at.column + k);
                row << (translate ? translate(text) : text);
            }
            rows << row;
        }
    } catch (...) {
        // The workbooks are closed on the failing way out too, so that a read error does not leave
        // the file open in the spreadsheet.
        KESTRUM_UNITY_ID::object(target.application->property(QStringLiteral("Workbooks")), "workbooks")->call(QStringLiteral("Close"));
        throw;
    }
    KESTRUM_UNITY_ID::object(target.application->property(QStringLiteral("Workbooks")), "workbooks")->call(QStringLiteral("Close"));
    return rows;
}

// Expects room for the mark in cell 0 and the staff number in cell 1, so the sheet's columns stand
// one place further right than ReadHayWorkbook returns them. Staff numbers from the database are
// trimmed, and the match is exact, case included.
void MarkImportRows(Database &employee, QList<QStringList> &rows, const QDate &from, const QDate &to)
{
    QSet<QString> evaluated;
    for (const QVariantList &r : employee
                                     .select(QStringLiteral("select StaffNo from HayEval where dFrom = :f and dTo = :t"),
                                             {{QStringLiteral("f"), KESTRUM_UNITY_ID::midnight(from)}, {QStringLiteral("t"), KESTRUM_UNITY_ID::midnight(to)}})
                                     .rows)
        evaluated.insert(r.value(0).toString().trimmed());
    QSet<QString> staff;
    for (const QVariantList &r : employee.select(QStringLiteral("select StaffNo from Master")).rows)
        staff.insert(r.value(0).toString().trimmed());
    for (QStringList &row : rows) {
        // Cells 0 and 1 are accessed by index below, so a short row is padded first.
        while (row.size() < 2)
            row << QString();
        row[0] = evaluated.contains(row.at(1)) ? QStringLiteral("Update") : QStringLiteral("New");
    }
    // Going from the end keeps the remaining indexes valid: with A, X, B and X not in Master, row
    // 1 is removed and row 0 is still A. Going upward, B would slip into row 1 and be passed over.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        if (!staff.contains(rows.at(i).at(1)))
            rows.removeAt(i);
    }
}

HayColumnUse HayPreviewUse(const HaySetting &setting, const QStringList &hayEvalColumns)
{
    // The master test comes first, so such a column counts as Master even if HayEval has one of
    // the same name.
    if (setting.isMaster())
        return HayColumnUse::Master;
    if (hayEvalColumns.contains(setting.name.trimmed(), Qt::CaseInsensitive))
        return HayColumnUse::Stored;
    return HayColumnUse::Ignored;
}

// Rows are stored one at a time and passed to the log before the next begins, so an error in the
// third row ends the run after the first two have gone through. The query in evaluations needs an
// EmpNo parameter, and its records must include the period sought for an update to find its match.
void StoreHayRows(Query &evaluations, TLogFile &log, Database &employee, const QList<HaySetting> &settings,
                  const QList<QStringList> &rows, const QDate &from, const QDate &to, const std::function<void(int row)> &afterRow)
{
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList &row = rows.at(i);
        const QString staffNo = row.value(1);
        // The parameter changes with the row, so the query is closed and opened again to fetch
        // this employee's records.
        evaluations.close();
        evaluations.paramByName(QStringLiteral("EmpNo")).setAsString(staffNo);
        evaluations.open();
        bool found = false;
        // The mark alone does not lead to an edit: an Update row whose period is not among the
        // fetched records is inserted. A row with another mark is inserted without a search.
        if (row.value(0).compare(QLatin1String("Update"), Qt::CaseInsensitive) == 0) {
            for (evaluations.first(); !evaluations.eof(); evaluations.next()) {
                // Days are compared without their time. Leaving the loop here keeps the dataset on
                // the match, which edit then changes.
                if (evaluations.fieldByName(QStringLiteral("dFrom")).asDateTime().date() == from
                    && evaluations.fieldByName(QStringLiteral("dTo")).asDateTime().date() == to) {
                    found = true;
                    break;
                }
            }
        }
        try {
            if (found)
                evaluations.edit();
            else
                evaluations.insert(); // its IKey from the dataset's new-record rule
            // Employee and period come from the row's staff number and the arguments, so a new
            // record has them even when no setting imports them.
            evaluations.fieldByName(QStringLiteral("StaffNo")).setAsString(staffNo);
            evaluations.fieldByName(QStringLiteral("dFrom")).setAsDateTime(KESTRUM_UNITY_ID::midnight(from));
            evaluations.fieldByName(QStringLiteral("dTo")).setAsDateTime(KESTRUM_UNITY_ID::midnight(to));
            for (int k = 0; k < settings.size(); ++k) {
                if (!settings.at(k).isImport())
                    continue;
                // Setting k stands in cell k + 1 because cell 0 holds the mark, so setting 0 reads
                // cell 1. A name the dataset lacks is skipped, and a missing cell is stored as
                // empty text.
                if (Field *f = evaluations.findField(settings.at(k).name.trimmed()))
                    f->setAsString(row.value(k + 1));
            }
            evaluations.post();
        } catch (...) {
            // Cancelling gives up the unfinished edit or insert, so a value the field refuses does
            // not leave a half-filled record behind. An error from ApplyAndLog comes after post
            // and is outside this handler.
            evaluations.cancel();
            throw;
        }
        log.ApplyAndLog(employee, {&evaluations});
        if (afterRow)
            afterRow(i);
    }
}
