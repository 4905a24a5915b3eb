/*
 * Describes the tables behind the employee record screens to the data dictionary, so that the
 * TABLES and LABEL tables have a row for each of them and for their columns. A fixed list names
 * the tables; the declared schema supplies their columns and types, and the record pages and the
 * caption maps supply the words a user reads. Label numbers are worked out from positions in the
 * list and in the schema, so order matters in both. Seeding first adds or completes the TABLES
 * rows, then registers the labels whose column has no LABEL row yet, so rows already there keep
 * their numbers and captions.
 */
#include "uRecordScreenDictionary.h"

#include "Aliases.h"
#include "Database.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "uEmpDtsCalc.h"
#include "uEmpRecPages.h"

#include <QHash>
#include <QSet>

namespace { namespace KESTRUM_UNITY_ID {

// A label's number is kFirstLabel + table position * kLabelsPerTable + column position, both
// counted from 0. Bank is at position 2, so its fifth column gets 3000000 + 2000 + 4 = 3002004.
// Changing either constant gives the same columns other numbers than the ones dictionaries already
// store.
constexpr int kFirstLabel = 3000000;
constexpr int kLabelsPerTable = 1000;

// Turns the literal rows into the table list, keeping their order because a row's position is part
// of its labels' numbers.
QList<RecordScreenTable> buildTables()
{
    // Each row holds the data set, the table, the display name and the date field. An empty
    // display name is filled from the record page below; an empty date field means that none is
    // written to the dictionary. Add new tables at the end: a row put in the middle moves the
    // number block of every table after it, while existing dictionaries hold labels numbered by
    // the old positions.
    const char *const rows[][4] = {
        {"qryEmpDts", "master", "Employee Details", ""}, // the employee records themselves are never archived
        {"qryEmpDtsA", "masterA", "Employee Details (More)", ""},
        {"qryEmpBnk", "Bank", "", ""},
        {"qryEmpEct", "Emergenc", "", ""},
        {"qryEmpBnf", "Benefit", "", "DFrom"},
        {"qryEmpAcc", "Accident", "", "DateofAccident"},
        {"qryEmpEmp", "Employ", "", "DFrom"},
        {"qryEmpSkl", "Skills", "", "ExpiryDate"},
        {"qryEmpPrv", "tEmpCar", "", "DInsurRenwal"},
        {"qryEmpMed", "tEmpMed", "", "DMedical"},
        {"qryEmpUnr", "tEmpUnr", "", "DJoined"},
        {"qryEmpNot", "Notes", "", "DDate"},
        {"qryEmpCer", "Career", "", "DDate"},
        {"qryEmpInd", "tEmpInd", "", "DDate"},
        {"qryEmpCor", "CORRESP", "", "DDate"},
        {"qryEmpDaG", "disc", "", "EventDate"},
        {"qryEmpExt", "ExitInt", "", "DDate"},
        {"qryEmpPro", "ProMem", "", "DJoined"},
        {"qryEmpVac", "tEmpVac", "", "DDate"},
        {"qryEmpSub", "tEmpSub", "", ""},
        {"qryEmpCar", "Perscar", "", "DDate"},
        {"qryEmpFam", "Family", "", "DOB"},
        {"qryEmpEdu", "edestab", "Employee Education", "DFrom"},
        {"qryEmpQal", "Quals", "Employee Qualifications", ""}, // undated: taken with their establishment
        {"qryEmpApr", "Apprais", "Employee Appraisals", "AppraisalDate"},
        {"qryEmpAst", "Assess", "Appraisal Assessments", ""},
        {"qryEmpObj", "Objectiv", "Appraisal Objectives", ""},
        {"qryEmpTrg", "Trainagr", "Appraisal Training Agreed", ""},
        {"qryEmpApt", "aptdtls", "Aptitude Tests", "DateOfTest"},
        {"qryEmpInt", "intview", "Interviews", "InterviewDate"},
        {"qryEmpIAs", "intass", "Interview Assessments", ""},
        {"qryEmpPrg", "progress", "Recruitment Progress", "DDate"},
        {"qryEmpRef", "refdtls", "References", "DateContacted"},
        {"qryEmpRAs", "refass", "Reference Assessments", ""},
        {"qryEmpCVImgs", "t_CVIMg", "Scanned CVs", "DDate"},
        {"qryEmpImg", "Images", "Employee Images", ""},
        {"qryEmpAtt", "Files", "Employee Attachments", ""},
        {"qryEmpAbs", "Absence", "Employee Absences", "StartDate"},
        {"qryEmpExtra", "ExtraDays", "Employee Extra Days", "DExtra"},
        {"qryEmpLat", "tEmpLat", "Employee Lateness", "DDate"},
        {"qryEmpTme", "TIMES", "Employee Time Sheets", "WeekendDate"},
        {"qryEmpTrn", "Training", "Employee Training History", "DDate"},
        {"qryEmpTpl", "TEmpTpl", "Employee Training Plan", "dCompleteBy"},
        {"qryEmpPay", "PayHist", "Employee Pay History", "FromDate"},
        {"qryEmpSP", "tempSP", "Employee Allowances", ""},
        {"qryEmpExp", "tempExp", "Employee Expenses", ""},
        {"qryEmpHEval", "HayEval", "Hay Evaluations", ""},
    };
    QList<RecordScreenTable> tables;
    for (const auto &r : rows) {
        RecordScreenTable t{QLatin1String(r[0]), QLatin1String(r[1]), QLatin1String(r[2]), QLatin1String(r[3])};
        // The page is matched by its query name, ignoring case. With no matching page the display
        // name stays empty.
        if (t.displayName.isEmpty()) {
            // A record page is offered by its screen's caption.
            for (const RecordPage &page : EmployeeRecordPages())
                if (page.queryName.compare(t.dataSet, Qt::CaseInsensitive) == 0)
                    t.displayName = page.caption;
        }
        tables << t;
    }
    return tables;
}

// Query names the schema upgrades wrote that no screen has: the row is given the screen's own.
const QHash<QString, QString> &formerDataSets()
{
    // Keyed by the table name in upper case, as the seeding looks it up. The value is the old data
    // set name that may be overwritten.
    static const QHash<QString, QString> names = {{QStringLiteral("HAYEVAL"), QStringLiteral("qryEmpHev")}};
    return names;
}

// The dictionary's type letter of a declared column type.
QString typeLetter(const QString &type)
{
    // The single letters are compared whole and the longer names by their start. So TEXT is not
    // taken for T and goes on to M, and DECIMAL is not taken for D and goes on to N.
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("D") || t == QLatin1String("T") || t.startsWith(QLatin1String("DATE")) || t.startsWith(QLatin1String("TIMESTAMP")))
        return QStringLiteral("D");
    if (t == QLatin1String("N") || t.startsWith(QLatin1String("NUMERIC")) || t.startsWith(QLatin1String("FLOAT"))
        || t.startsWith(QLatin1String("DOUBLE")) || t.startsWith(QLatin1String("DECIMAL")))
        return QStringLiteral("N");
    if (t == QLatin1String("I") || t.startsWith(QLatin1String("INT")) || t.startsWith(QLatin1String("SMALLINT")) || t == QLatin1String("G"))
        return QStringLiteral("I");
    if (t == QLatin1String("M") || t.contains(QLatin1String("BLOB")) || t == QLatin1String("TEXT"))
        return QStringLiteral("M");
    // Every type not matched above counts as text, the one letter whose labels carry a width.
    return QStringLiteral("A");
}

// A caption made from a column name: a type prefix letter dropped ("AEmpReg"), words split at
// capitals and digits ("Emp Reg", "User Date 1").
QString captionOf(const QString &column)
{
    QString name = column;
    // A name wholly in capitals or wholly in small letters has no word boundaries to find, so it
    // is neither stripped of a prefix nor split.
    const bool mixed = name != name.toUpper() && name != name.toLower();
    // The prefix goes only when a capital and then a small letter follow it: "DFrom" becomes
    // "From", while "DateOfTest" keeps its D because a small letter comes next, and "NINumber"
    // keeps its N because its third letter is a capital. The length test also keeps the three
    // index reads within the name.
    if (mixed && name.size() > 2 && QStringLiteral("ADLMNIC").contains(name[0]) && name[1].isUpper() && name[2].isLower())
        name = name.mid(1);
    // For example "WEEKDAY" becomes "Weekday". An empty name comes out empty.
    if (!mixed)
        return name.left(1).toUpper() + name.mid(1).toLower();
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // A space goes before a capital only after a small letter, so a run of capitals stays
        // together, and before the first digit of a number only, so "Date10" becomes "Date 10" and
        // not "Date 1 0".
        if (i > 0 && ((c.isUpper() && name[i - 1].isLower()) || (c.isDigit() && !name[i - 1].isDigit())))
            out += QLatin1Char(' ');
        out += c;
    }
    return out;
}

// The captions the screens give fields of their own that the record pages do not describe.
const QHash<QString, QString> &screenCaptions()
{
    // Keys are column names in upper case and hold for any table. They are consulted after the
    // table's own captions and its record page, so an entry here does not override either of
    // those.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("STAFFNO"), QStringLiteral("Staff Number")},
        {QStringLiteral("IKEY"), QStringLiteral("Key")},
        {QStringLiteral("SURNAME"), QStringLiteral("Surname")},
        {QStringLiteral("FORENAMES"), QStringLiteral("Forenames")},
        {QStringLiteral("MAIDENNAME"), QStringLiteral("Maiden Name")},
        {QStringLiteral("KNOWNAS"), QStringLiteral("Known As")},
        {QStringLiteral("POSTNAME"), QStringLiteral("Post Name")},
        {QStringLiteral("HOMETEL"), QStringLiteral("Home Telephone")},
        {QStringLiteral("WORKTEL"), QStringLiteral("Work Telephone")},
        {QStringLiteral("MOBILETEL"), QStringLiteral("Mobile Telephone")},
        {QStringLiteral("FAXTEL"), QStringLiteral("Fax")},
        {QStringLiteral("PAGERNO"), QStringLiteral("Pager")},
        {QStringLiteral("EMAIL"), QStringLiteral("E-Mail")},
        {QStringLiteral("AURL"), QStringLiteral("Home Page")},
        {QStringLiteral("NINUMBER"), QStringLiteral("PPS Number")},
        {QStringLiteral("NPAY"), QStringLiteral("Pay")},
        {QStringLiteral("PAYBASIS"), QStringLiteral("Pay Basis")},
        {QStringLiteral("SAGE"), QStringLiteral("Age")},
        {QStringLiteral("ISCHEMEID"), QStringLiteral("Holiday Scheme")},
        {QStringLiteral("LEAVECF"), QStringLiteral("Leave Carried Forward")},
        {QStringLiteral("NWTE"), QStringLiteral("Whole Time Equivalent")},
        {QStringLiteral("MNOTES"), QStringLiteral("Notes")},
        // Columns whose names read as no word: the parts of a record's date kept for reports,
        // and the tax and pension flags of payments, expenses and the tax details.
        {QStringLiteral("SDAY"), QStringLiteral("Day")},
        {QStringLiteral("SMONTH"), QStringLiteral("Month")},
        {QStringLiteral("SYEAR"), QStringLiteral("Year")},
        {QStringLiteral("LPRSI"), QStringLiteral("PRSI")},
        {QStringLiteral("LSUPABLE"), QStringLiteral("Pensionable")},
        {QStringLiteral("NSRCOP"), QStringLiteral("SRCOP")},
        // Training columns named by abbreviations: the grant body's reference, the signature
        // images and the planned cost.
        {QStringLiteral("AFASGRANT"), QStringLiteral("FAS Grant")},
        {QStringLiteral("GEMP"), QStringLiteral("Employee Signature")},
        {QStringLiteral("GMAN"), QStringLiteral("Manager Signature")},
        {QStringLiteral("BCOST"), QStringLiteral("Cost")},
    };
    return captions;
}

// Columns of one table that would read like another column of it: named as their screens
// name them (the absence's unit of days or hours, the allowance's frequency) or by their role
// (the manager a subordinate row belongs to).
const QHash<QString, QString> &tableCaptions()
{
    // Keys are the table and column in upper case, joined by a dot. This map is asked first, so
    // TEMPSUB.STAFFNO reads "Manager's Number" although STAFFNO elsewhere can fall back to "Staff
    // Number".
    static const QHash<QString, QString> captions = {
        {QStringLiteral("ABSENCE.ATYPE"), QStringLiteral("Unit")},
        // The absence's cost and pay columns, as the absence screen heads them.
        {QStringLiteral("ABSENCE.XONCOST"), QStringLiteral("% On Cost")},
        {QStringLiteral("ABSENCE.NODAYSPAY"), QStringLiteral("Days Payable")},
        {QStringLiteral("ABSENCE.NPAYDED"), QStringLiteral("Pay Deducted")},
        {QStringLiteral("TEMPSP.ARATE"), QStringLiteral("Frequency")},
        {QStringLiteral("TEMPSUB.STAFFNO"), QStringLiteral("Manager's Number")},
    };
    return captions;
}

} } // namespace KESTRUM_UNITY_ID

// The list is built at the first call and kept for the life of the process, so the record pages'
// captions are read once.
const QList<RecordScreenTable> &RecordScreenTables()
{
    static const QList<RecordScreenTable> tables = KESTRUM_UNITY_ID::buildTables();
    return tables;
}

// Walks the tables in list order and their declared columns in schema order, giving each column a
// number, a caption and a type letter. It only builds the list; nothing is written to a database
// here.
QList<LabelRegistration> RecordScreenLabels()
{
    // Comes before the look-ups below, which need the declared tables to be in the schema.
    RegisterSiteSchemas();
    QList<LabelRegistration> labels;
    const QList<RecordScreenTable> &tables = RecordScreenTables();
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const RecordScreenTable &table = tables[t];
        // A table with no declaration gives no labels, but its block of numbers stays unused,
        // because the numbers follow the position in the list and not a running count.
        const TableDef *def = Schema::instance().find(aliases::Employee(), table.table);
        if (!def)
            continue;
        // The captions of the table's record page, fields first, then list columns.
        QHash<QString, QString> pageCaptions;
        for (const RecordPage &page : EmployeeRecordPages()) {
            if (page.queryName.compare(table.dataSet, Qt::CaseInsensitive) != 0)
                continue;
            // The columns go in before the fields because insert replaces an earlier value: where
            // a page has both for one name, the field's caption wins.
            for (const RecordColumn &c : page.columns)
                if (!c.title.isEmpty())
                    pageCaptions.insert(c.field.toUpper(), c.title);
            for (const RecordField &f : page.fields)
                pageCaptions.insert(f.field.toUpper(), f.caption);
        }
        // Stops at the size of a block, so that a very wide table cannot run into the next table's
        // numbers.
        for (qsizetype c = 0; c < def->columns.size() && c < KESTRUM_UNITY_ID::kLabelsPerTable; ++c) {
            const ColumnDef &column = def->columns[c];
            const QString key = column.name.toUpper();
            // The captions are tried from the most specific source to the most general: this
            // table's own, the record page, the Employee Details names for master, the shared map,
            // and last a caption made from the column name. Each step runs only while the caption
            // is still empty.
            QString caption = KESTRUM_UNITY_ID::tableCaptions().value(table.table.toUpper() + QLatin1Char('.') + key);
            if (caption.isEmpty())
                caption = pageCaptions.value(key);
            // The employee record's fields read as the Employee Details screen names them.
            if (caption.isEmpty() && table.table.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
                caption = MasterColumnCaption(column.name);
            if (caption.isEmpty())
                caption = KESTRUM_UNITY_ID::screenCaptions().value(key);
            if (caption.isEmpty())
                caption = KESTRUM_UNITY_ID::captionOf(column.name);
            const QString type = KESTRUM_UNITY_ID::typeLetter(column.type);
            labels.append({KESTRUM_UNITY_ID::kFirstLabel + int(t) * KESTRUM_UNITY_ID::kLabelsPerTable + int(c),
                           type == QLatin1String("A") ? column.width : 0, caption, table.table, column.name, type});
        }
    }
    return labels;
}

// Can run again on a filled dictionary: a TABLES row is inserted only when the table has none,
// existing rows are only completed, and labels are filtered by what LABEL already holds.
void SeedRecordScreenDictionary(Database &dictionary)
{
    for (const RecordScreenTable &t : RecordScreenTables()) {
        const QVariantMap key{{QStringLiteral("t"), t.table.toUpper()}};
        // Both sides are compared in upper case, so a row written with other capitals still counts
        // as the table's row and no second one is added.
        if (dictionary.scalar(QStringLiteral("SELECT count(*) FROM TABLES WHERE upper(TABLENAME) = :t"), key).toInt() == 0) {
            // A missing date field is written as a null string and not as empty text. The table
            // name keeps its spelling from the list.
            dictionary.execute(QStringLiteral("INSERT INTO TABLES (ATYPE, TABLENAME, TABLEDISPLAYNAME, ALLOWQUERY, DATEFIELD, DATASET) "
                                              "VALUES ('Employee', :t, :d, 'True', :f, :s)"),
                               {{QStringLiteral("t"), t.table},
                                {QStringLiteral("d"), t.displayName},
                                {QStringLiteral("f"), t.dateField.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t.dateField)},
                                {QStringLiteral("s"), t.dataSet}});
            // The new row already has its data set and date field, so the two updates below are
            // for older rows only.
            continue;
        }
        // A row made before (the employee record's own) gets what it lacks.
        dictionary.execute(QStringLiteral("UPDATE TABLES SET DATASET = :s WHERE upper(TABLENAME) = :t "
                                          "AND (DATASET IS NULL OR DATASET = '' OR DATASET = :former)"),
                           {{QStringLiteral("t"), t.table.toUpper()}, {QStringLiteral("s"), t.dataSet},
                            {QStringLiteral("former"), KESTRUM_UNITY_ID::formerDataSets().value(t.table.toUpper(), QStringLiteral("-"))}});
        // Fills an empty date field only; one that is already set stays, even when it differs from
        // the list.
        if (!t.dateField.isEmpty())
            dictionary.execute(QStringLiteral("UPDATE TABLES SET DATEFIELD = :f WHERE upper(TABLENAME) = :t AND (DATEFIELD IS NULL OR DATEFIELD = '')"),
                               {{QStringLiteral("t"), t.table.toUpper()}, {QStringLiteral("f"), t.dateField}});
    }
    // A field that has a row already (its number given by an upgrade or the screens) keeps it.
    QSet<QString> present;
    // Reads the whole of LABEL once instead of asking for each column. Names are trimmed and put
    // in upper case, so padding or other capitals do not make a known field look new.
    for (const QVariantList &row : dictionary.select(QStringLiteral("SELECT TABLENAME, FIELDNAME FROM LABEL")).rows)
        present.insert(row.value(0).toString().trimmed().toUpper() + QLatin1Char('.') + row.value(1).toString().trimmed().toUpper());
    QList<LabelRegistration> missing;
    for (const LabelRegistration &l : RecordScreenLabels()) {
        // The test is by table and field, not by number: a column already registered under a
        // number outside these blocks does not get a second label.
        if (!present.contains(l.tableName.toUpper() + QLatin1Char('.') + l.fieldName.toUpper()))
            missing << l;
    }
    RegisterLabels(dictionary, missing);
}
