/*
 * Works out the figures of a quarterly staff return from a payroll database and writes them into a
 * copy of a spreadsheet template. Setup lists give job titles, contract values, absence categories
 * and pay elements a setting, and those settings decide the grid row and column in which a person
 * or an amount is counted. RunReturn checks the setup, builds one payroll condition and passes a
 * single Figures object through the head counts, the hours and the pay totals, which fill named
 * text grids. ExportCells maps the grids to sheet cells and ExportWorkbook writes them out.
 */
#include "uCSO.h"

#include "Automation.h"
#include "AutomationObject.h"
#include "Database.h"
#include "IniFile.h"
#include "Paths.h"
#include "SqlDialect.h"
#include "UnityId.h"
#include "uSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace cso {

// The message is kept in two forms: what() carries it as UTF-8 bytes for code that catches
// std::runtime_error, while m_message keeps the QString, so that showing it needs no conversion
// back.
CsoError::CsoError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

// The order matters, because positions 0 to 2 are used as numbers: group g is written to grid
// column g + 1. The blank entry stays last: an empty setting looked up with indexOf lands on 3,
// which AverageEmployed and CountOnMinimumWage leave out as being above 2.
const QStringList &JobTitleItems()
{
    static const QStringList items{QStringLiteral("Type 1"), QStringLiteral("Type 2"), QStringLiteral("Type 3"), QString()};
    return items;
}

// Other functions index this list by number: 0 full-time, 1 part-time, 2 apprentices, 3 other.
// HoursReport sums 0 to 2 and leaves 3 out, so a new entry has to come after these four.
const QStringList &ContractItems()
{
    static const QStringList items{QStringLiteral("Full-Time"), QStringLiteral("Part-Time"), QStringLiteral("Apprentice"),
                                   QStringLiteral("Other"), QString(), QString()};
    return items;
}

// Entries 0 to 3 line up with the data rows of the leave grids: ComputeHours puts entry k in row k
// + 2 of grdFtHolHrs and row k + 1 of grdPtHolHrs. Reordering them without the captions in
// layouts() would put hours beside the wrong caption.
const QStringList &AbsenceItems()
{
    static const QStringList items{QStringLiteral("Annual Leave"), QStringLiteral("Maternity Leave"), QStringLiteral("Sick Leave"),
                                   QStringLiteral("Other Leave"), QString()};
    return items;
}

// Entries 0 to 2 are the data rows of the two wage grids in ComputePayTotals. ComputeHours also
// compares settings with the literal text "Overtime", so a change of wording here must be made
// there too, and settings already stored in CSO.ini would no longer match.
const QStringList &PayElementItems()
{
    static const QStringList items{QStringLiteral("Regular Wages & Salaries"), QStringLiteral("Overtime"),
                                   QStringLiteral("Bonuses & Allowances"), QString(), QString()};
    return items;
}

// Walks the whole list without stopping at the first hit, so when two rows hold the same value in
// different case the later row's setting wins. A value that is not in the list gives an empty
// setting, which the counts treat as "not assigned".
QString SettingOf(const SettingRows &rows, const QString &value)
{
    QString setting;
    for (const SettingRow &row : rows) {
        if (row.value.compare(value, Qt::CaseInsensitive) == 0)
            setting = row.setting;
    }
    return setting;
}

// The reverse of SettingOf: it collects the database values that were given one setting. Rows
// without a setting are skipped first, so asking for a blank setting returns nothing instead of
// all unassigned values.
QStringList ValuesWithSetting(const SettingRows &rows, const QString &setting)
{
    QStringList values;
    for (const SettingRow &row : rows) {
        if (!row.setting.isEmpty() && row.setting.compare(setting, Qt::CaseInsensitive) == 0)
            values << row.value;
    }
    return values;
}

namespace { namespace KESTRUM_UNITY_ID {

const QString kCso = QStringLiteral("CSO");
const QString kContact = QStringLiteral("CONTACT");
const QString kJobTitle = QStringLiteral("JobTitle");
const QString kContractType = QStringLiteral("ContractType");
const QString kACategory = QStringLiteral("ACategory");
const QString kAPayElement = QStringLiteral("APayElement");
const QString kPeriodFrom = QStringLiteral("PeriodFrom");
const QString kPeriodTo = QStringLiteral("PeriodTo");

// Each caller gets its own object for the file and no settings are held in memory between calls.
// LoadDefinedElements, for instance, reads the ticks again for each calculation.
IniFile csoIni()
{
    return IniFile(CsoIniFileName());
}

// Reads with the C locale, so "7.5" has the same meaning whatever the system's decimal sign is. On
// failure the function returns false and value has been set to 0, so callers must test the result
// before they use the number.
bool readNumber(const QString &text, double &value)
{
    bool ok = false;
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

// Surrounding spaces are accepted, but "3.0" and an empty text are refused. As in readNumber, a
// failure leaves 0 in value.
bool readWhole(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// A column named in Global.ini, checked and quoted by the dialect.
QString column(Database &db, const QString &name)
{
    // A column name cannot be bound as a query parameter and has to be placed in the SQL text, so
    // it must pass the identifier check before it is quoted. The exception names the INI section,
    // since that is where the user can correct the name.
    if (!SqlDialect::isIdentifier(name))
        throw CsoError(QStringLiteral("\"%1\" in Global.ini [CSO] is not a column name").arg(name));
    return db.dialect().quoteIdentifier(name);
}

QString money(double value)
{
    return QString::asprintf("%.2f", value);
}

// Null and empty text become the same thing here, so an employee with a null job title is handled
// like one whose title is "".
QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// An SQL sum over nothing but nulls is itself null; it counts as 0 here, so the totals can be
// added without further tests.
double number(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

// Accepts a plain date as well as a date with time, since the column type can differ between
// databases. Null or unreadable input gives an invalid QDate, which callers test with isValid().
QDate dateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return v.toDateTime().date();
}

// An invalid date gives an empty text, so a missing joining or leaving date shows as a blank cell
// in the listings.
QString dateText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A leaving date of the year 1899 or earlier is the "zero" date: still employed.
QDate leavingOf(const QVariant &v)
{
    const QDate d = dateOf(v);
    return d.isValid() && d.year() > 1899 ? d : QDate();
}

// The group must be 0 to 2. The result holds the titles as they are spelled in the setup list, and
// sumOf later looks for exactly that spelling.
QStringList groupTitles(const Setup &setup, int group)
{
    return ValuesWithSetting(setup.jobTitles, JobTitleItems().at(group));
}

// The basis is a position in ContractItems. Several contract values may share one setting, for
// example "FT" and "Full Time" both set to "Full-Time", and then both are returned.
QStringList basisValues(const Setup &setup, int basis)
{
    return ValuesWithSetting(setup.contracts, ContractItems().at(basis));
}

// The index of a setting in its drop-down list, without regard to case; -1 when it is none.
int itemIndex(const QStringList &items, const QString &setting)
{
    for (int i = 0; i < items.size(); ++i) {
        if (!items.at(i).isEmpty() && items.at(i).compare(setting, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Cuts a positive amount to whole cents (8.659 -> 8.65); the small nudge keeps 8.65 itself
// from falling to 8.64 through its binary form.
double cutToCents(double value)
{
    return std::trunc(value * 100.0 + (value >= 0 ? 1e-7 : -1e-7)) / 100.0;
}

} } // namespace KESTRUM_UNITY_ID

// The column names start with the defaults held in Columns, and each default is passed to the INI
// read as the value to fall back on. The names are not checked here; that happens in column() when
// a query is built.
Columns ReadColumns()
{
    const IniFile ini(GlobalIniFileName());
    Columns c;
    c.jobTitle = ini.readString(KESTRUM_UNITY_ID::kCso, QStringLiteral("JOBTITLEFIELD"), c.jobTitle);
    c.contract = ini.readString(KESTRUM_UNITY_ID::kCso, QStringLiteral("FPTIMEFIELD"), c.contract);
    c.category = ini.readString(KESTRUM_UNITY_ID::kCso, QStringLiteral("CATEGORYFIELD"), c.category);
    c.payroll = ini.readString(KESTRUM_UNITY_ID::kCso, QStringLiteral("PAYROLLFIELD"), c.payroll);
    c.daysHours = ini.readString(KESTRUM_UNITY_ID::kCso, QStringLiteral("dayshours"), c.daysHours);
    return c;
}

QString CsoIniFileName()
{
    return paths::join(GetGlobalSystemDirectory(), QStringLiteral("CSO.ini"));
}

// The template name is resolved without regard to case, so that a file stored as "CSO.XLS" is also
// found on a file system that distinguishes case.
QString TemplateFileName()
{
    return paths::resolveCaseInsensitive(paths::join(GetGlobalSystemDirectory(), QStringLiteral("cso.xls")));
}

// Proposes the latest quarter that is over, or is in its last month. September to December give
// July to September, June to August give April to June, March to May give January to March, and
// January and February give October to December of the year before.
ProposedPeriod ProposePeriod(const QDate &today)
{
    const int y = today.year();
    const int m = today.month();
    ProposedPeriod p;
    if (m >= 9)
        p.start = QDate(y, 7, 1);
    else if (m >= 6)
        p.start = QDate(y, 4, 1);
    else if (m >= 3)
        p.start = QDate(y, 1, 1);
    else
        p.start = QDate(y - 1, 10, 1);
    // Stepping three months on and one day back finds the last day without a table of month
    // lengths: 1 April goes to 1 July and then to 30 June.
    p.end = p.start.addMonths(3).addDays(-1);
    // In January and February the proposed quarter lies in the previous year, so the tax year goes
    // back by one along with it.
    p.taxYear = m <= 2 ? y - 1 : y;
    return p;
}

// Eleven years, newest first, with the current year in the middle at index 5.
QStringList TaxYearItems(const QDate &today)
{
    QStringList years;
    for (int y = today.year() + 5; y >= today.year() - 5; --y)
        years << QString::number(y);
    return years;
}

// The proposed tax year is used when none has been stored yet; after SaveRunSettings has run, the
// stored one takes its place. The hours per day and the tax year stay as text here, and are
// checked as numbers in ValidateSetup and TaxYearOf.
StoredOptions ReadStoredOptions(const QString &proposedTaxYear)
{
    const IniFile ini = KESTRUM_UNITY_ID::csoIni();
    StoredOptions o;
    o.useWte = ini.readBool(KESTRUM_UNITY_ID::kCso, QStringLiteral("UseWTE"), false);
    o.taxYear = ini.readString(KESTRUM_UNITY_ID::kCso, QStringLiteral("Taxyear"), proposedTaxYear);
    o.amalgamate = ini.readBool(KESTRUM_UNITY_ID::kCso, QStringLiteral("ChkSettings"), true);
    o.hoursPerDay = ini.readString(KESTRUM_UNITY_ID::kCso, QStringLiteral("HOURS"), QStringLiteral("7.5"));
    o.showDefineButtons = ini.readBool(KESTRUM_UNITY_ID::kCso, QStringLiteral("ShowDefineButtons"), true);
    return o;
}

// Stores the key that ReadStoredOptions reads as "amalgamate". SaveRunSettings does not write it,
// so a change of this option has to be stored through this function.
void WriteAmalgamate(bool on)
{
    IniFile ini = KESTRUM_UNITY_ID::csoIni();
    ini.writeBool(KESTRUM_UNITY_ID::kCso, QStringLiteral("ChkSettings"), on);
}

// The section and key names must match those in WriteContact, because the two functions form a
// round trip: a key renamed in one of them alone would lose the stored entry.
Contact ReadContact()
{
    const IniFile ini = KESTRUM_UNITY_ID::csoIni();
    const QString &s = KESTRUM_UNITY_ID::kContact;
    Contact c;
    c.name = ini.readString(s, QStringLiteral("NAME"));
    c.phone = ini.readString(s, QStringLiteral("PHONE"));
    c.email = ini.readString(s, QStringLiteral("EMAIL"));
    c.date = ini.readString(s, QStringLiteral("DATE"));
    c.position = ini.readString(s, QStringLiteral("POSITION"));
    c.differ = ini.readString(s, QStringLiteral("DIFFER"));
    c.enterpriseNo = ini.readString(s, QStringLiteral("ENTERPRISENO"));
    return c;
}

// Writes empty fields too, so an entry that the user has cleared does not come back at the next
// ReadContact.
void WriteContact(const Contact &c)
{
    IniFile ini = KESTRUM_UNITY_ID::csoIni();
    const QString &s = KESTRUM_UNITY_ID::kContact;
    ini.writeString(s, QStringLiteral("NAME"), c.name);
    ini.writeString(s, QStringLiteral("PHONE"), c.phone);
    ini.writeString(s, QStringLiteral("EMAIL"), c.email);
    ini.writeString(s, QStringLiteral("DATE"), c.date);
    ini.writeString(s, QStringLiteral("POSITION"), c.position);
    ini.writeString(s, QStringLiteral("DIFFER"), c.differ);
    ini.writeString(s, QStringLiteral("ENTERPRISENO"), c.enterpriseNo);
}

// Can be called repeatedly: it does nothing when the table is absent or the index is already
// there. The table is the one searched by the payroll condition and by the payment counts in
// HoursReport.
void EnsureStaffNoIndex(Database &db)
{
    try {
        if (db.tableExists(QStringLiteral("TEMPPDTSH")) && !db.indexExists(QStringLiteral("IDX_STAFFNO")))
            db.execute(QStringLiteral("CREATE INDEX IDX_STAFFNO ON TEMPPDTSH (STAFFNO)"));
    } catch (const DbError &) {
        // The index is only for speed: a table the payroll product keeps differently stays as it is.
    }
}

// Pairs each distinct database value with its stored setting. Failures on master or Absence go up
// to the caller, while failures on the payroll tables leave that list empty and are counted in
// payrollFailures, so the rest of the setup can still be shown.
SetupLists LoadSetupLists(Database &db, const Columns &columns)
{
    const IniFile ini = KESTRUM_UNITY_ID::csoIni();
    SetupLists lists;
    // With trimmed set, values made only of spaces are dropped as well; without it only empty and
    // null ones are. The value itself is kept untrimmed, because it must later match the database
    // text.
    auto distinct = [&](const QString &sql, bool trimmed) {
        QStringList values;
        const ResultSet rs = db.select(sql);
        for (const QVariantList &row : rs.rows) {
            const QString v = KESTRUM_UNITY_ID::text(row.value(0));
            if (trimmed ? !v.trimmed().isEmpty() : !v.isEmpty())
                values << v;
        }
        return values;
    };
    // The database value serves as the INI key, and a value seen for the first time gets an empty
    // setting. SaveRunSettings writes the same pairs back under the same sections.
    auto settings = [&](const QStringList &values, const QString &section) {
        SettingRows rows;
        for (const QString &v : values)
            rows.append({v, ini.readString(section, v)});
        return rows;
    };
    // All four names are checked before the first query runs, outside the try blocks below, so a
    // wrong column name raises an error and is not counted as a payroll failure.
    const QString job = KESTRUM_UNITY_ID::column(db, columns.jobTitle);
    const QString fp = KESTRUM_UNITY_ID::column(db, columns.contract);
    const QString cat = KESTRUM_UNITY_ID::column(db, columns.category);
    const QString pay = KESTRUM_UNITY_ID::column(db, columns.payroll);
    lists.jobTitles = settings(distinct(QStringLiteral("select distinct %1 from master order by 1").arg(job), false),
                               KESTRUM_UNITY_ID::kJobTitle);
    lists.contracts = settings(distinct(QStringLiteral("select distinct %1 from master order by 1").arg(fp), false),
                               KESTRUM_UNITY_ID::kContractType);
    try {
        lists.payElements = settings(distinct(QStringLiteral("select distinct APayElement from TEMPPELMH order by 1"), false),
                                     KESTRUM_UNITY_ID::kAPayElement);
    } catch (const DbError &) {
        ++lists.payrollFailures;
    }
    // Blank categories must be left out here: the notWorked helper in ComputeHours takes a blank
    // category to mean every category, so a blank row with a setting would add up all absences.
    lists.absences = settings(distinct(QStringLiteral("select distinct %1 from Absence order by 1").arg(cat), true),
                              KESTRUM_UNITY_ID::kACategory);
    // Payrolls start out ticked, with periods 1 to 1 unless others were stored. The tick itself is
    // not stored by SaveRunSettings. If the query fails, this list stays empty and the failure is
    // counted.
    try {
        const QStringList codes = distinct(QStringLiteral("select distinct %1 from TEMPPELMH order by 1").arg(pay), true);
        for (const QString &code : codes)
            lists.payrolls.append({code, ini.readString(KESTRUM_UNITY_ID::kPeriodFrom, code, QStringLiteral("1")),
                                   ini.readString(KESTRUM_UNITY_ID::kPeriodTo, code, QStringLiteral("1")), true});
    } catch (const DbError &) {
        ++lists.payrollFailures;
    }
    return lists;
}

// Each name is an INI section holding the ticks of one kind. The order is tied to grdSocial:
// ComputeHours writes kind 0, 1 and 2 to rows 3, 4 and 5, and ExportCells uses the same positions
// in defineShown.
const QStringList &DefineKinds()
{
    static const QStringList kinds{QStringLiteral("IncCont"), QStringLiteral("Redundancy"), QStringLiteral("OtherPayments")};
    return kinds;
}

// Goes by the current pay elements and not by the INI section, so ticks stored for elements that
// no longer occur are ignored. An element without a stored tick counts as unticked.
QList<QPair<QString, bool>> LoadDefinedElements(const QString &kind, const SettingRows &payElements)
{
    const IniFile ini = KESTRUM_UNITY_ID::csoIni();
    QList<QPair<QString, bool>> ticks;
    for (const SettingRow &row : payElements)
        ticks.append({row.value, ini.readBool(kind, row.value, false)});
    return ticks;
}

// Ticked codes A1 and B2 give ("A1", "B2"). With nothing ticked the result is an empty text and
// not an empty pair of brackets.
QString DefinedElementList(const QList<QPair<QString, bool>> &ticks)
{
    QStringList quoted;
    for (const auto &[code, ticked] : ticks) {
        if (ticked)
            quoted << QLatin1Char('"') + code + QLatin1Char('"');
    }
    return quoted.isEmpty() ? QString() : QLatin1Char('(') + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Unticked elements are written too; otherwise an earlier tick would remain in the file. An empty
// code is skipped because it cannot serve as a key.
void SaveDefinedElements(const QString &kind, const QList<QPair<QString, bool>> &ticks)
{
    IniFile ini = KESTRUM_UNITY_ID::csoIni();
    for (const auto &[code, ticked] : ticks) {
        if (!code.isEmpty())
            ini.writeBool(kind, code, ticked);
    }
}

// Throws on text that is not a whole number, and therefore callers ask for it only when at least
// one payroll is included. Without payrolls the year appears in no query and may be blank.
int TaxYearOf(const Setup &setup)
{
    int year = 0;
    if (!KESTRUM_UNITY_ID::readWhole(setup.taxYear, year))
        throw CsoError(QStringLiteral("The tax year \"%1\" is not a whole number").arg(setup.taxYear));
    return year;
}

// Turns the ticked payroll rows into numbers and throws at the first bad one, naming its payroll.
// Unticked rows are passed over before any check, so unusable periods in them do not stop the run.
QList<IncludedPayroll> IncludedPayrolls(const Setup &setup)
{
    QList<IncludedPayroll> included;
    for (const PayrollRow &row : setup.payrolls) {
        if (!row.ticked)
            continue;
        IncludedPayroll p;
        p.code = row.code;
        if (!KESTRUM_UNITY_ID::readWhole(row.from, p.from))
            throw CsoError(QStringLiteral("Payroll %1: \"From\" (%2) is not a whole number").arg(row.code, row.from));
        if (!KESTRUM_UNITY_ID::readWhole(row.to, p.to))
            throw CsoError(QStringLiteral("Payroll %1: \"To\" (%2) is not a whole number").arg(row.code, row.to));
        // The year is parsed only to check it; the value is dropped, and callers get it from
        // TaxYearOf. Checking it here lets the message name the payroll.
        int year = 0;
        if (!KESTRUM_UNITY_ID::readWhole(setup.taxYear, year))
            throw CsoError(QStringLiteral("Payroll %1: the tax year \"%2\" is not a whole number").arg(row.code, setup.taxYear));
        included.append(p);
    }
    return included;
}

// Restricts a query to staff with a record in at least one included payroll and period. With no
// payrolls the text is empty, so the queries cover all employees. The text starts with " and", so
// it must follow an existing where condition, and staffNoColumn must be unambiguous in queries
// that join master with another table.
PayrollCondition BuildPayrollCondition(const QList<IncludedPayroll> &payrolls, int taxYear, const QString &staffNoColumn)
{
    PayrollCondition c;
    if (payrolls.isEmpty())
        return c;
    QStringList clauses;
    for (int i = 0; i < payrolls.size(); ++i) {
        const QString n = QString::number(i);
        // Each payroll gets its own numbered parameters, while the year is shared. Two payrolls
        // give pc_code0, pc_from0, pc_to0 and pc_code1, pc_from1, pc_to1 plus one pc_year, joined
        // with "or" so that each keeps its own period range.
        clauses << QStringLiteral("(apayroll = :pc_code%1 and itaxyear = :pc_year and iperiod between :pc_from%1 and :pc_to%1)").arg(n);
        c.params.insert(QStringLiteral("pc_code") + n, payrolls.at(i).code);
        c.params.insert(QStringLiteral("pc_from") + n, payrolls.at(i).from);
        c.params.insert(QStringLiteral("pc_to") + n, payrolls.at(i).to);
    }
    c.params.insert(QStringLiteral("pc_year"), taxYear);
    // The clauses need the brackets of the subquery: an "or" left bare in the outer query would
    // bypass the conditions in front of it.
    c.sql = QStringLiteral(" and %1 in ( select staffno from temppdtsh where %2 )").arg(staffNoColumn, clauses.join(QStringLiteral(" or ")));
    return c;
}

// Stores the setup as the starting point for the next ReadStoredOptions and LoadSetupLists. It
// checks nothing, and RunReturn does not call it, so storing the settings is up to the caller.
void SaveRunSettings(const Setup &setup)
{
    IniFile ini = KESTRUM_UNITY_ID::csoIni();
    ini.writeString(KESTRUM_UNITY_ID::kCso, QStringLiteral("HOURS"), setup.hoursPerDay);
    ini.writeString(KESTRUM_UNITY_ID::kCso, QStringLiteral("Taxyear"), setup.taxYear);
    ini.writeBool(KESTRUM_UNITY_ID::kCso, QStringLiteral("UseWTE"), setup.useWte);
    // Empty settings are written as well, which is how removing a setting from a value is
    // remembered. Only rows whose value is empty are passed over, as they have no key.
    auto save = [&](const SettingRows &rows, const QString &section) {
        for (const SettingRow &row : rows) {
            if (!row.value.isEmpty())
                ini.writeString(section, row.value, row.setting);
        }
    };
    save(setup.jobTitles, KESTRUM_UNITY_ID::kJobTitle);
    save(setup.contracts, KESTRUM_UNITY_ID::kContractType);
    save(setup.absences, KESTRUM_UNITY_ID::kACategory);
    save(setup.payElements, KESTRUM_UNITY_ID::kAPayElement);
    for (const PayrollRow &row : setup.payrolls) {
        if (row.code.isEmpty())
            continue;
        ini.writeString(KESTRUM_UNITY_ID::kPeriodFrom, row.code, row.from);
        ini.writeString(KESTRUM_UNITY_ID::kPeriodTo, row.code, row.to);
    }
}

// Throws at the first problem, before any query runs. A period of a single day is accepted, since
// the end may equal the start. The two numbers are parsed again where they are used; here only
// their readability counts.
void ValidateSetup(const Setup &setup)
{
    double value = 0;
    if (!KESTRUM_UNITY_ID::readNumber(setup.hoursPerDay, value))
        throw CsoError(QStringLiteral("\"Hours Per Day\" must be a number: \"%1\"").arg(setup.hoursPerDay));
    if (!KESTRUM_UNITY_ID::readNumber(setup.minimumWage, value))
        throw CsoError(QStringLiteral("\"Minimum Wage\" must be a number: \"%1\"").arg(setup.minimumWage));
    if (!setup.start.isValid() || !setup.end.isValid() || setup.end < setup.start)
        throw CsoError(QStringLiteral("\"End Date\" must not be before \"Start Date\""));
    // Called for its exceptions alone, and the returned list is dropped: the periods and the tax
    // year of the ticked payrolls are checked this way.
    IncludedPayrolls(setup);
}

// Integer division does the grouping: March gives (3 - 1) / 3 + 1 = 1 and October gives (10 - 1) /
// 3 + 1 = 4.
int QuarterOf(const QDate &start)
{
    return (start.month() - 1) / 3 + 1;
}

// Takes the first row of CompInfo and ignores further ones. An empty table is no error and gives
// an empty name.
Company ReadCompany(Database &vezoza)
{
    Company c;
    const ResultSet rs = vezoza.select(
        QStringLiteral("select AName, Address1, Address2, Address3, Address4, Address5 from CompInfo"));
    if (!rs.rows.isEmpty()) {
        const QVariantList &row = rs.rows.first();
        c.name = KESTRUM_UNITY_ID::text(row.value(0));
        for (int i = 1; i <= 5; ++i)
            c.address << KESTRUM_UNITY_ID::text(row.value(i));
    }
    // Fills up to five address lines, so callers can rely on that number even when no company row
    // was found.
    while (c.address.size() < 5)
        c.address << QString();
    return c;
}

// ---------------------------------------------------------------------------------------
// Result grids

namespace { namespace KESTRUM_UNITY_ID {

// The number of header rows, one or two, decides where the data rows begin. Code that writes to a
// grid by row number depends on it, so adding or removing a header row shifts each of those
// numbers.
struct GridLayout
{
    QList<QStringList> headers; // each 4 texts
    QStringList captions;       // data rows, in order
};

// Row numbers used elsewhere follow from this map. grdFullTime has two header rows, so its data
// rows are 2 to 5; grdPartTime has one, so its data rows are 1 to 4. In grdSocial row 6 is a
// caption without figures, which is why the apprentices' amount goes to row 7.
const QMap<QString, GridLayout> &layouts()
{
    static const QStringList groupsFull{
        QStringLiteral("Full-Time Employees"), QStringLiteral("Professionals & Assoc. Professionals"),
        QStringLiteral("Service Workers"), QStringLiteral("Craft & Tradespersons, Other Manual Workers")};
    static const QStringList hoursGroups{QStringLiteral("Managers, Administrators"), QStringLiteral("Clerical, Sales &"),
                                         QStringLiteral("Production, Transport Workers,")};
    auto one = [](const QString &caption) { return QList<QStringList>{{caption, QString(), QString(), QString()}}; };
    static const QMap<QString, GridLayout> map{
        {QStringLiteral("grdFullTime"),
         {{{QStringLiteral("Persons Employed"), QStringLiteral("Managers, Administrators, Professionals & Assoicate Professionals"),
            QStringLiteral("Clerical,  Sales &"),
            QStringLiteral("Production, Transport Workers, Craft & Tradespersons, Other Manual Workers")},
           groupsFull},
          {QStringLiteral("--as at first day of quarter"), QStringLiteral("--as at last day of quarter"),
           QStringLiteral("--hired during the quarter"),
           QStringLiteral("--on payroll at end of quarter who were also on payrolll at start of quarter")}}},
        {QStringLiteral("grdPartTime"),
         {one(QStringLiteral("Part-Time Employees")),
          {QStringLiteral("--as at first day of quarter"), QStringLiteral("--as at last day of quarter"),
           QStringLiteral("--hired during the quarter"),
           QStringLiteral("--on payroll at end of quarter who were also on payroll at start of quarter")}}},
        {QStringLiteral("grdAvgApprentices"),
         {one(QStringLiteral("Average No. of Apprentices")), {QStringLiteral("engaged on the business during the quarter")}}},
        {QStringLiteral("grdAvgOtherEmployees"),
         {one(QStringLiteral("Average No. of Persons Engaged")),
          {QStringLiteral("who are not paid a regular wage/salary during the quarter")}}},
        {QStringLiteral("grdMinWage"),
         {one(QStringLiteral("National Minimum Wage")),
          {QStringLiteral("Number of employees on the National Minimum Wage or allowed sub-minimum rates at end of quarter")}}},
        {QStringLiteral("grdFullWages"),
         {{{QStringLiteral("Wages and Salaries"), QStringLiteral("Managers, Administrators, Professionals & Assoc. Professionals"),
            QStringLiteral("Clerical, Sales "),
            QStringLiteral("Production, Transport Workers, Craft & Tradepersons, Other Manual Workers")},
           {QStringLiteral("Full-Time Employees"), QStringLiteral("Professionals & Assoc. Professionals"),
            QStringLiteral("and Service Workers"), QStringLiteral("Craft & Tradespersons, Other Manual Workers")}},
          {QStringLiteral("Regular wages & Salaries"), QStringLiteral("Overtime"), QStringLiteral("Bonuses & Allowances")}}},
        {QStringLiteral("grdPartWages"),
         {one(QStringLiteral("Part-Time Employees")),
          {QStringLiteral("Regular Wages & Salaries"), QStringLiteral("Overtime"), QStringLiteral("Bonuses & Allowances")}}},
        {QStringLiteral("grdAppWages"), {one(QStringLiteral("Apprentices")), {QStringLiteral("Total Wages & Salaries")}}},
        {QStringLiteral("grdPaidConHrs"),
         {{QStringList{QStringLiteral("Hours Paid in Quarter")} + hoursGroups,
           {QStringLiteral("Paid Contracted Hours"), QStringLiteral("Professionals & Assoc. Professionals"),
            QStringLiteral("Service Workers"), QStringLiteral("Other Manual Workers")}},
          {QStringLiteral("Full-Time Employees"), QStringLiteral("Part-Time Employees"), QStringLiteral("Apprentices")}}},
        {QStringLiteral("grdPaidOTHrs"),
         {one(QStringLiteral("Paid Overtime Hours")),
          {QStringLiteral("Full-Time Employees"), QStringLiteral("Part-Time Employees"), QStringLiteral("Apprentices")}}},
        {QStringLiteral("grdFtHolHrs"),
         {{QStringList{QStringLiteral("Paid Hours Not Worked")} + hoursGroups,
           {QStringLiteral("Full-Time Employees"), QStringLiteral("Professionals & Assoc. Professionals"),
            QStringLiteral("Service Workers"), QStringLiteral("Other Manual Workers")}},
          {QStringLiteral("Annual Leave & Bank Holidays"), QStringLiteral("Maternity Leave"), QStringLiteral("Sick Leave"),
           QStringLiteral("Other Leave")}}},
        {QStringLiteral("grdPtHolHrs"),
         {one(QStringLiteral("Part-Time Employees")),
          {QStringLiteral("Annual Leave & Bank Holidays"), QStringLiteral("Maternity Leave"), QStringLiteral("Sick Leave"),
           QStringLiteral("Other Leave")}}},
        {QStringLiteral("grdAppHolHrs"), {one(QStringLiteral("Apprentices")), {QStringLiteral("All Paid Leave")}}},
        {QStringLiteral("grdPension"),
         {one(QStringLiteral("Employer's Contribution to Pension")),
          {QStringLiteral("All Employees (incl Apprentices / Trainees)")}}},
        {QStringLiteral("grdSocial"),
         {{{QStringLiteral("Total Other Contributions"), QString(), QString(), QString()},
           {QStringLiteral("Full Time and Part Time Employees"), QString(), QString(), QString()}},
          {QStringLiteral("Employer's Statutory PRSI"), QStringLiteral("Income Cont Ins (cost to employer)"),
           QStringLiteral("Redundancy Payments"), QStringLiteral("Other employee-related payments (study grants, etc.)"),
           QStringLiteral("Apprentices / Trainees"), QStringLiteral("Total Social Security Contribs for apprentices/trainees")}}},
    };
    return map;
}

// Fills columns 1 to 3 and leaves the caption in column 0 alone. If fewer than three values are
// passed, the remaining cells become empty.
void setRow(Grid &grid, int row, const QStringList &values)
{
    for (int g = 0; g < 3; ++g)
        grid[row][g + 1] = values.value(g);
}

} } // namespace KESTRUM_UNITY_ID

// Each name must also be a key in layouts(), or NewResultGrid throws for it.
const QStringList &ResultGridNames()
{
    static const QStringList names{
        QStringLiteral("grdFullTime"),  QStringLiteral("grdPartTime"),   QStringLiteral("grdAvgApprentices"),
        QStringLiteral("grdAvgOtherEmployees"), QStringLiteral("grdMinWage"), QStringLiteral("grdFullWages"),
        QStringLiteral("grdPartWages"), QStringLiteral("grdAppWages"),   QStringLiteral("grdPaidConHrs"),
        QStringLiteral("grdPaidOTHrs"), QStringLiteral("grdFtHolHrs"),   QStringLiteral("grdPtHolHrs"),
        QStringLiteral("grdAppHolHrs"), QStringLiteral("grdPension"),    QStringLiteral("grdSocial")};
    return names;
}

// Gives a fresh copy with the headers first, then one row per caption with three empty cells. The
// shared layout is not touched when the caller fills the grid.
Grid NewResultGrid(const QString &name)
{
    const auto &map = KESTRUM_UNITY_ID::layouts();
    const auto it = map.constFind(name);
    if (it == map.constEnd())
        throw CsoError(QStringLiteral("There is no grid %1").arg(name));
    Grid grid = it->headers;
    for (const QString &caption : it->captions)
        grid.append({caption, QString(), QString(), QString()});
    return grid;
}

// Gives at most six decimals without trailing zeros: 3.5 becomes "3.5" and 12 becomes "12". Tiny
// remainders from adding fractions, below 5e-10, are shown as "0".
QString PlainNumber(double value)
{
    if (std::fabs(value) < 5e-10)
        return QStringLiteral("0");
    // The fixed format always contains a decimal point, and the loop that cuts zeros stops there.
    // So "100.000000" shrinks to "100." and then "100", and the zeros before the point survive.
    QString s = QString::number(value, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// An empty cell or a lone dash counts as 0. Other text that is not a number throws, and where
// tells the user which cell to correct, since the grids may have been typed over.
double CellNumber(const QString &cell, const QString &where)
{
    const QString t = cell.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return 0;
    double value = 0;
    if (!KESTRUM_UNITY_ID::readNumber(t, value))
        throw CsoError(QStringLiteral("\"%1\" is not a valid number (%2)").arg(cell, where));
    return value;
}

// ---------------------------------------------------------------------------------------
// Head counts

QString CountJobListing(const Grid &jobs, const QString &group, const QString &basis, int column)
{
    // Row 0 of the listing is its header, so counting starts at 1. Columns 7 and 8 hold the type
    // and basis set by JobTitleReport, and column is one of the flag columns 9 to 12.
    int n = 0;
    for (int r = 1; r < jobs.size(); ++r) {
        const QStringList &row = jobs.at(r);
        if (row.value(7).compare(group, Qt::CaseInsensitive) == 0 && row.value(8).compare(basis, Qt::CaseInsensitive) == 0
            && row.value(column).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
            ++n;
    }
    return QString::number(n);
}

// Explains to the user why employees are missing from the counts, and returns an empty text when
// nobody is. An employee is listed when some flag is set but the type or the basis is empty, as
// CountJobListing can then match no group.
QString LeftOutOfCounts(const Grid &jobs, const QString &contractField)
{
    constexpr int kShown = 15; // a box of names, not a listing: the Job Titles page has them all
    QStringList lines;
    int leftOut = 0;
    bool emptyContract = false;
    for (int r = 1; r < jobs.size(); ++r) {
        const QStringList &row = jobs.at(r);
        // The flags start at column 9. The lower bound is limited to the row's length, so a
        // shorter row gives an empty range and not an iterator past its end.
        const bool employed = std::any_of(row.begin() + std::min<qsizetype>(9, row.size()), row.end(),
                                          [](const QString &flag) { return flag.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0; });
        const bool typed = !row.value(7).isEmpty();
        const bool based = !row.value(8).isEmpty();
        if (!employed || (typed && based))
            continue;
        // Counting goes on after the limit so that the total is right while the listing stays
        // short: 18 employees give 15 lines and "and 3 more".
        if (++leftOut > kShown)
            continue;
        QStringList why;
        if (!typed)
            why << (row.value(3).isEmpty() ? QStringLiteral("no job title")
                                           : QStringLiteral("job title \"%1\" has no Type").arg(row.value(3)));
        if (!based && row.value(4).isEmpty())
            emptyContract = true;
        if (!based)
            why << (row.value(4).isEmpty() ? QStringLiteral("\"%1\" is empty").arg(contractField)
                                           : QStringLiteral("contract type \"%1\" has no setting").arg(row.value(4)));
        lines << QStringLiteral("%1 %2 %3: %4").arg(row.value(0), row.value(1), row.value(2), why.join(QStringLiteral(", ")));
    }
    if (leftOut == 0)
        return QString();
    if (leftOut > kShown)
        lines << QStringLiteral("and %1 more (the Job Titles page lists them)").arg(leftOut - kShown);
    // The return reads the contract type from the employee's own field, not from the field
    // Employee Details calls "Contract Type": an empty one is filled in there.
    const QString emptyAdvice = emptyContract
                                    ? QStringLiteral("\n\nThe return reads the contract type from the field \"%1\" on the Terms "
                                                     "page of Employee Details. Where it is empty, choose the employee, Edit, "
                                                     "fill in \"%1\" (for example Full Time or Part Time), Save, and give that "
                                                     "value a setting in the \"Contract Type\" grid.")
                                          .arg(contractField)
                                    : QString();
    return QStringLiteral("%1 employed in the quarter %2 in none of the counts:\n\n%3\n\n"
                          "To count them, give the job title a Type (Type 1, Type 2 or Type 3) in the \"Job Title\" grid "
                          "and the contract type a setting (Full-Time, Part-Time, Apprentice or Other) in the "
                          "\"Contract Type\" grid of the \"Quarter Dates\" page, then run the report again.%4")
        .arg(leftOut == 1 ? QStringLiteral("1 employee") : QStringLiteral("%1 employees").arg(leftOut),
             leftOut == 1 ? QStringLiteral("is") : QStringLiteral("are"), lines.join(QLatin1Char('\n')), emptyAdvice);
}

// Builds a listing with one row per employee and derives the counts from that listing, so the
// figures in the two grids can be checked against the rows shown.
HeadCounts JobTitleReport(Database &db, const Setup &setup)
{
    const QList<IncludedPayroll> payrolls = IncludedPayrolls(setup);
    // Builds its own condition with the plain column name, as this query reads master alone. The
    // year is parsed only when there are payrolls; otherwise 0 is passed and goes unused.
    const PayrollCondition cond = BuildPayrollCondition(payrolls, payrolls.isEmpty() ? 0 : TaxYearOf(setup), QStringLiteral("staffno"));
    const QString job = KESTRUM_UNITY_ID::column(db, setup.columns.jobTitle);
    const QString fp = KESTRUM_UNITY_ID::column(db, setup.columns.contract);
    const ResultSet rs = db.select(QStringLiteral("select staffno, forenames, surname, %1 tjob, %2 tfp, dateofjoin, dateofleaving "
                                                  "from master where 1 = 1%3 order by staffno")
                                       .arg(job, fp, cond.sql),
                                   cond.params);
    HeadCounts h;
    // The column order is relied on by number: 3 and 4 are title and contract, 7 and 8 their
    // settings, 9 to 12 the flags. CountJobListing and LeftOutOfCounts read the rows by these
    // positions.
    h.jobs.append({QStringLiteral("Emp No"), QStringLiteral("Forenames"), QStringLiteral("Surname"), QStringLiteral("Jobtitle"),
                   QStringLiteral("Contact Type"), QStringLiteral("DOJ"), QStringLiteral("DOL"), QStringLiteral("Type"),
                   QStringLiteral("Basis"), QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("Hired"),
                   QStringLiteral("Both")});
    const QDate s = setup.start;
    const QDate e = setup.end;
    const QDate zero(1899, 12, 30); // an empty joining date counts as the zero date
    for (const QVariantList &row : rs.rows) {
        const QDate dojRaw = KESTRUM_UNITY_ID::dateOf(row.value(5));
        const QDate doj = dojRaw.isValid() ? dojRaw : zero;
        const QDate dol = KESTRUM_UNITY_ID::leavingOf(row.value(6));
        const QString title = KESTRUM_UNITY_ID::text(row.value(3));
        const QString contract = KESTRUM_UNITY_ID::text(row.value(4));
        auto yes = [](bool b) { return b ? QStringLiteral("Y") : QString(); };
        // Start and Hired exclude each other: someone who joins on the first day of the quarter is
        // Hired and not at Start. The leaving day still counts as employed, so a leaver on the
        // last day has End set. Someone who joins and leaves within the quarter has only Hired
        // set. The listing shows the raw joining date, so a missing one stays blank.
        h.jobs.append({KESTRUM_UNITY_ID::text(row.value(0)), KESTRUM_UNITY_ID::text(row.value(1)),
                       KESTRUM_UNITY_ID::text(row.value(2)), title, contract, KESTRUM_UNITY_ID::dateText(dojRaw),
                       KESTRUM_UNITY_ID::dateText(dol), SettingOf(setup.jobTitles, title), SettingOf(setup.contracts, contract),
                       yes(doj < s && (!dol.isValid() || dol >= s)), yes(doj <= e && (!dol.isValid() || dol >= e)),
                       yes(doj >= s && doj <= e), yes(doj < s && (!dol.isValid() || dol >= e))});
    }
    h.fullTime = NewResultGrid(QStringLiteral("grdFullTime"));
    h.partTime = NewResultGrid(QStringLiteral("grdPartTime"));
    // Flag columns 9 to 12 follow the order of the captions: first day, last day, hired, both. The
    // offset is i + 2 for full-time because of its second header row, and i + 1 for part-time.
    for (int g = 0; g < 3; ++g) {
        const QString group = JobTitleItems().at(g);
        for (int i = 0; i < 4; ++i) {
            h.fullTime[i + 2][g + 1] = CountJobListing(h.jobs, group, ContractItems().at(0), 9 + i);
            h.partTime[i + 1][g + 1] = CountJobListing(h.jobs, group, ContractItems().at(1), 9 + i);
        }
    }
    return h;
}

namespace { namespace KESTRUM_UNITY_ID {

// One group from employedAt: the raw job title and contract value with the number of staff.
// Settings are applied later, in countFor, so one query serves all titles and bases.
struct Counted
{
    QString job;
    QString contract;
    int count = 0;
};

// Employees employed at a date, counted by job title and contract value.
QList<Counted> employedAt(Database &db, const Setup &setup, const PayrollCondition &cond, const QDate &date)
{
    const QString job = column(db, setup.columns.jobTitle);
    const QString fp = column(db, setup.columns.contract);
    // A copy, so that the date stays out of the condition shared with other queries. The same name
    // is bound at three places in the SQL.
    QVariantMap params = cond.params;
    params.insert(QStringLiteral("d"), QDateTime(date, QTime(0, 0)));
    const ResultSet rs = db.select(
        QStringLiteral("select master.%1 tjob, master.%2 tfp, count(master.staffno) n from master "
                       "where ((master.dateofjoin <= :d and master.dateofleaving is null) "
                       "or (master.dateofjoin <= :d and master.dateofleaving >= :d))%3 "
                       "group by master.%1, master.%2")
            .arg(job, fp, cond.sql),
        params);
    QList<Counted> result;
    for (const QVariantList &row : rs.rows)
        result.append({text(row.value(0)), text(row.value(1)), row.value(2).toInt()});
    return result;
}

// CountEmployedAt over counts already read: for every contract row of the basis, the
// employees whose job title and contract value equal T and the row's value without case.
int countFor(const QList<Counted> &counts, const Setup &setup, const QString &title, const QString &basis)
{
    int n = 0;
    for (const SettingRow &contract : setup.contracts) {
        if (contract.setting.compare(basis, Qt::CaseInsensitive) != 0)
            continue;
        // Two rows that differ only in case, such as "clerk" and "Clerk", come as separate groups
        // from a database that distinguishes case, and both are added here.
        for (const Counted &c : counts) {
            if (c.job.compare(title, Qt::CaseInsensitive) == 0 && c.contract.compare(contract.value, Qt::CaseInsensitive) == 0)
                n += c.count;
        }
    }
    return n;
}

} } // namespace KESTRUM_UNITY_ID

// Runs the whole grouped query for one title and basis. For many titles at one date it is cheaper
// to read employedAt once and call countFor, as AverageEmployed does.
int CountEmployedAt(Database &db, const Setup &setup, const PayrollCondition &condition, const QString &jobTitle,
                    const QString &basis, const QDate &date)
{
    return KESTRUM_UNITY_ID::countFor(KESTRUM_UNITY_ID::employedAt(db, setup, condition, date), setup, jobTitle, basis);
}

// The average of two days, the first and the last of the quarter, and not of the days between.
// Three staff at the start and four at the end give (3 + 4) / 2 = 3.5.
QStringList AverageEmployed(Database &db, const Setup &setup, const PayrollCondition &condition, const QString &basis)
{
    const auto atStart = KESTRUM_UNITY_ID::employedAt(db, setup, condition, setup.start);
    const auto atEnd = KESTRUM_UNITY_ID::employedAt(db, setup, condition, setup.end);
    double sums[3] = {0, 0, 0};
    for (const SettingRow &row : setup.jobTitles) {
        const int g = int(JobTitleItems().indexOf(row.setting)); // exact setting, as the groups are named
        if (g < 0 || g > 2)
            continue;
        // Both days are added into one sum per group and halved once at the end, so a group spread
        // over several job titles needs no separate averages.
        sums[g] += KESTRUM_UNITY_ID::countFor(atStart, setup, row.value, basis) + KESTRUM_UNITY_ID::countFor(atEnd, setup, row.value, basis);
    }
    return {PlainNumber(sums[0] / 2), PlainNumber(sums[1] / 2), PlainNumber(sums[2] / 2)};
}

// Lists staff employed on the last day with their latest pay record before it, and counts those at
// or below the minimum. Staff whose title has no group still appear in the listing but are not
// counted.
MinimumWage CountOnMinimumWage(Database &db, const Setup &setup, const PayrollCondition &condition)
{
    double minimum = 0;
    if (!KESTRUM_UNITY_ID::readNumber(setup.minimumWage, minimum))
        throw CsoError(QStringLiteral("\"Minimum Wage\" must be a number: \"%1\"").arg(setup.minimumWage));
    // The minimum and the pay are cut in the same way, so they compare at whole cents: with a
    // minimum of 12.70 a pay of 12.709 becomes 12.70 and is on the minimum, while 12.71 is not.
    minimum = KESTRUM_UNITY_ID::cutToCents(minimum);
    const QString job = KESTRUM_UNITY_ID::column(db, setup.columns.jobTitle);
    QVariantMap params = condition.params;
    params.insert(QStringLiteral("e"), QDateTime(setup.end, QTime(0, 0)));
    // The order is needed by the loop below: with each employee's records together and the newest
    // first, the first record met is the one in force.
    const ResultSet rs = db.select(
        QStringLiteral("select payhist.staffno, payhist.fromdate, payhist.npay, master.forenames, master.surname, "
                       "master.dateofjoin, master.dateofleaving, master.%1 tjob from payhist, master "
                       "where payhist.fromdate < :e and payhist.staffno = master.staffno "
                       "and ((master.dateofjoin <= :e and master.dateofleaving is null) "
                       "or (master.dateofjoin <= :e and master.dateofleaving >= :e))%2 "
                       "order by payhist.staffno, payhist.fromdate desc")
            .arg(job, condition.sql),
        params);
    MinimumWage result;
    result.listing.append({QStringLiteral("Emp No"), QStringLiteral("Forenames"), QStringLiteral("Surname"),
                           QStringLiteral("DOJ"), QStringLiteral("DOL"), QStringLiteral("Min"), QStringLiteral("Pay")});
    int counts[3] = {0, 0, 0};
    // The result set is walked once per job title. A title belongs to the employee and not to the
    // pay record, so the filter keeps or drops all records of one person together and they stay
    // adjacent.
    for (const SettingRow &title : setup.jobTitles) {
        const int g = int(JobTitleItems().indexOf(title.setting));
        QString last;
        bool first = true;
        for (const QVariantList &row : rs.rows) {
            if (KESTRUM_UNITY_ID::text(row.value(7)).compare(title.value, Qt::CaseInsensitive) != 0)
                continue;
            const QString staffNo = KESTRUM_UNITY_ID::text(row.value(0));
            // The flag first is needed because last starts out empty and would otherwise equal an
            // empty staff number in the very first row.
            if (!first && staffNo == last)
                continue; // only the latest pay record before the end counts
            first = false;
            last = staffNo;
            const double pay = KESTRUM_UNITY_ID::cutToCents(KESTRUM_UNITY_ID::number(row.value(2)));
            // A pay of 0 is treated as no rate recorded and not as a rate below the minimum.
            const bool onMinimum = !(pay > minimum) && pay != 0;
            result.listing.append({staffNo, KESTRUM_UNITY_ID::text(row.value(3)), KESTRUM_UNITY_ID::text(row.value(4)),
                                   KESTRUM_UNITY_ID::dateText(KESTRUM_UNITY_ID::dateOf(row.value(5))),
                                   KESTRUM_UNITY_ID::dateText(KESTRUM_UNITY_ID::leavingOf(row.value(6))),
                                   onMinimum ? QStringLiteral("Yes") : QStringLiteral("No"), QString()});
            // g is -1 for an unknown setting and 3 for a blank one, so this test also guards the
            // array bounds.
            if (onMinimum && g >= 0 && g <= 2)
                ++counts[g];
        }
    }
    // "Yes" rows first; rows of equal "Min" keep their order.
    std::stable_sort(result.listing.begin() + 1, result.listing.end(),
                     [](const QStringList &a, const QStringList &b) { return a.at(5) > b.at(5); });
    result.counts = {QString::number(counts[0]), QString::number(counts[1]), QString::number(counts[2])};
    return result;
}

// Fills the five head count grids and keeps the two listings beside them in figures. The grids
// with a single data row are written at row 1, right below their one header.
void ComputeHeadCounts(Database &db, const Setup &setup, const PayrollCondition &condition, Figures &figures)
{
    figures.heads = JobTitleReport(db, setup);
    figures.grids.insert(QStringLiteral("grdFullTime"), figures.heads.fullTime);
    figures.grids.insert(QStringLiteral("grdPartTime"), figures.heads.partTime);
    Grid apprentices = NewResultGrid(QStringLiteral("grdAvgApprentices"));
    KESTRUM_UNITY_ID::setRow(apprentices, 1, AverageEmployed(db, setup, condition, ContractItems().at(2)));
    figures.grids.insert(QStringLiteral("grdAvgApprentices"), apprentices);
    Grid others = NewResultGrid(QStringLiteral("grdAvgOtherEmployees"));
    KESTRUM_UNITY_ID::setRow(others, 1, AverageEmployed(db, setup, condition, ContractItems().at(3)));
    figures.grids.insert(QStringLiteral("grdAvgOtherEmployees"), others);
    const MinimumWage minimum = CountOnMinimumWage(db, setup, condition);
    figures.minimumListing = minimum.listing;
    Grid minWage = NewResultGrid(QStringLiteral("grdMinWage"));
    KESTRUM_UNITY_ID::setRow(minWage, 1, minimum.counts);
    figures.grids.insert(QStringLiteral("grdMinWage"), minWage);
}

// ---------------------------------------------------------------------------------------
// Hours and money

HoursListing HoursReport(Database &db, const Setup &setup, const PayrollCondition &condition)
{
    // The payrolls are read from the setup again for the payment counts below. The condition
    // passed in should come from the same setup, or the listed staff and the counted payments
    // would not belong together.
    const QList<IncludedPayroll> payrolls = IncludedPayrolls(setup);
    const QString job = KESTRUM_UNITY_ID::column(db, setup.columns.jobTitle);
    const QString fp = KESTRUM_UNITY_ID::column(db, setup.columns.contract);
    const ResultSet rs = db.select(QStringLiteral("select staffno, forenames, surname, %1 tjob, %2 tfp, contractualhours, "
                                                  "payperiod, nwte from master where 1 = 1%3 order by staffno")
                                       .arg(job, fp, condition.sql),
                                   condition.params);
    HoursListing h;
    h.listing.append({QStringLiteral("Emp No"), QStringLiteral("Forenames"), QStringLiteral("Surname"), QStringLiteral("Jobtitle"),
                      QStringLiteral("Contact Type"), QStringLiteral("Hours"), QStringLiteral("PayPeriod"),
                      QStringLiteral("Payments#"), QStringLiteral("Total"), QStringLiteral("Worked"), QStringLiteral("Expected"),
                      QStringLiteral("col"), QStringLiteral("Row")});
    // Maps a staff number to its rows in the listing, so payment counts can be entered without
    // searching. The row numbers stay valid because nothing is inserted or sorted afterwards.
    QHash<QString, QList<int>> rowsOf;
    for (const QVariantList &row : rs.rows) {
        double hours = KESTRUM_UNITY_ID::number(row.value(5));
        // Scales the contracted hours by the recorded equivalent: 39 hours at 0.5 become 19.5. The
        // null test keeps a missing value from being read as 0 and wiping out the hours.
        if (setup.useWte)
            hours *= row.value(7).isNull() ? 1.0 : row.value(7).toDouble(); // no equivalent recorded: full time
        const QString staffNo = KESTRUM_UNITY_ID::text(row.value(0));
        rowsOf[staffNo].append(int(h.listing.size()));
        h.listing.append({staffNo, KESTRUM_UNITY_ID::text(row.value(1)), KESTRUM_UNITY_ID::text(row.value(2)),
                          KESTRUM_UNITY_ID::text(row.value(3)), KESTRUM_UNITY_ID::text(row.value(4)),
                          KESTRUM_UNITY_ID::money(hours), KESTRUM_UNITY_ID::text(row.value(6)), QStringLiteral("0"), QString(),
                          QString(), QString(), QStringLiteral("-1"), QStringLiteral("-1")});
    }
    // Without payrolls the count stays at the "0" entered above, so the totals of staff who are
    // not paid monthly come to 0.
    if (!payrolls.isEmpty()) {
        const int year = TaxYearOf(setup);
        for (const IncludedPayroll &p : payrolls) {
            // Counts the payments with gross pay above 0 in the period range. The result is not
            // limited to the staff in the listing; numbers that rowsOf does not know give an empty
            // list and are skipped.
            const ResultSet counts = db.select(
                QStringLiteral("select staffno, count(staffno) cpayments from TEMPPDTSH where ngrspay > 0 and itaxyear = :y "
                               "and iperiod >= :f and iperiod <= :t and upper(APAYROLL) = upper(:p) group by staffno"),
                {{QStringLiteral("y"), year}, {QStringLiteral("f"), p.from}, {QStringLiteral("t"), p.to}, {QStringLiteral("p"), p.code}});
            // A later payroll replaces an earlier one's count.
            for (const QVariantList &c : counts.rows) {
                for (int r : rowsOf.value(KESTRUM_UNITY_ID::text(c.value(0))))
                    h.listing[r][7] = QString::number(c.value(1).toInt());
            }
        }
    }
    // Needs the payment counts from the step above. The hours are read back from the listing text,
    // so the total follows from the two decimals shown there.
    for (int r = 1; r < h.listing.size(); ++r) {
        QStringList &row = h.listing[r];
        const double hours = row.at(5).toDouble();
        const double payments = row.at(7).toDouble();
        const QString period = row.at(6).toUpper();
        double total = 0;
        // Monthly staff get a fixed factor and their payment count plays no part: 39 hours give
        // 507.00. For "2 WEEKLY" six payments of 39 hours give 6 * 39 * 2 = 468.00. For any other
        // pay period each payment counts once, so 13 payments give 507.00.
        if (period == QLatin1String("MONTHLY"))
            total = hours * 13;
        else if (period == QLatin1String("2 WEEKLY"))
            total = payments * hours * 2;
        else
            total = payments * hours;
        row[8] = KESTRUM_UNITY_ID::money(total);
    }
    // Replaces the marker "-1" with the group number for titles that have a setting. If two setup
    // rows match the same title, the later one stands.
    for (const SettingRow &title : setup.jobTitles) {
        const int g = KESTRUM_UNITY_ID::itemIndex(JobTitleItems(), title.setting);
        if (title.setting.isEmpty() || g < 0)
            continue;
        for (int r = 1; r < h.listing.size(); ++r) {
            if (h.listing.at(r).at(3).compare(title.value, Qt::CaseInsensitive) == 0)
                h.listing[r][11] = QString::number(g);
        }
    }
    // Does the same for the contract value, using positions in ContractItems. "Other" gives 3,
    // which stays visible in the listing although it is not summed.
    for (const SettingRow &contract : setup.contracts) {
        const int b = KESTRUM_UNITY_ID::itemIndex(ContractItems(), contract.setting);
        if (contract.setting.isEmpty() || b < 0)
            continue;
        for (int r = 1; r < h.listing.size(); ++r) {
            if (h.listing.at(r).at(4).compare(contract.value, Qt::CaseInsensitive) == 0)
                h.listing[r][12] = QString::number(b);
        }
    }
    h.paidConHrs = NewResultGrid(QStringLiteral("grdPaidConHrs"));
    // Indexed by basis and then group, which matches the grid: bases are rows, groups are columns.
    double sums[3][3] = {};
    for (int r = 1; r < h.listing.size(); ++r) {
        QStringList &row = h.listing[r];
        const int b = row.at(12).toInt();
        const int g = row.at(11).toInt();
        if (b < 0) {
            row[12].clear();
            continue;
        }
        if (g < 0) {
            row[11].clear();
            continue;
        }
        // Keeps "Other", at 3, out of the sums and the index inside the array.
        if (b <= 2)
            sums[b][g] += row.at(8).toDouble();
    }
    // The first data row is 2, below the two header rows, so full-time, part-time and apprentices
    // land in rows 2, 3 and 4.
    for (int b = 0; b < 3; ++b)
        KESTRUM_UNITY_ID::setRow(h.paidConHrs, b + 2,
                                 {KESTRUM_UNITY_ID::money(sums[b][0]), KESTRUM_UNITY_ID::money(sums[b][1]), KESTRUM_UNITY_ID::money(sums[b][2])});
    return h;
}

namespace { namespace KESTRUM_UNITY_ID {

// Payroll sums of one payroll by job title, contract value and pay element.
struct ElementSum
{
    // The names are raw database values; the settings are applied when sumOf picks rows. The
    // default of 0 matters for the numbers, as they are added without further checks.
    QString job, contract, element;
    double total = 0, units = 0, prsi = 0;
};
// Kept apart from ElementSum because these sums come from another table that is grouped without a
// pay element.
struct PensionSum
{
    QString job, contract;
    double pension = 0;
};

struct PayrollSums
{
    QList<ElementSum> elements;
    QList<PensionSum> pensions;
};

// Reads one payroll in two grouped queries, so the sums for the groups, bases and elements can
// then be taken in memory. The employees are restricted by payroll, year and period here and not
// by the shared payroll condition.
PayrollSums readPayroll(Database &db, const Setup &setup, const IncludedPayroll &p, int year)
{
    const QString job = column(db, setup.columns.jobTitle);
    const QString fp = column(db, setup.columns.contract);
    const QVariantMap params{{QStringLiteral("f"), p.from}, {QStringLiteral("t"), p.to}, {QStringLiteral("y"), year},
                             {QStringLiteral("p"), p.code}};
    PayrollSums sums;
    const ResultSet elements = db.select(
        QStringLiteral("select master.%1 tjob, master.%2 tfp, TEMPPELMH.APayElement elem, sum(TEMPPELMH.NTotal) stotal, "
                       "sum(TEMPPELMH.NUnits) sunits, sum(TEMPPELMH.NERPRSIPORT) sprsi from master, TEMPPELMH "
                       "where master.staffno = TEMPPELMH.staffno and TEMPPELMH.IPeriod between :f and :t "
                       "and TEMPPELMH.ITaxYear = :y and TEMPPELMH.APayroll = :p "
                       "group by master.%1, master.%2, TEMPPELMH.APayElement")
            .arg(job, fp),
        params);
    for (const QVariantList &row : elements.rows)
        sums.elements.append({text(row.value(0)), text(row.value(1)), text(row.value(2)), number(row.value(3)),
                              number(row.value(4)), number(row.value(5))});
    const ResultSet pensions = db.select(
        QStringLiteral("select master.%1 tjob, master.%2 tfp, sum(TEMPDEDH.NPENERPORT) spension from master, TEMPDEDH "
                       "where master.staffno = TEMPDEDH.staffno and TEMPDEDH.IPeriod between :f and :t "
                       "and TEMPDEDH.ITaxYear = :y and TEMPDEDH.APayroll = :p group by master.%1, master.%2")
            .arg(job, fp),
        params);
    for (const QVariantList &row : pensions.rows)
        sums.pensions.append({text(row.value(0)), text(row.value(1)), number(row.value(2))});
    return sums;
}

// A payroll sum of one group and basis: the rows whose job title and contract value are in
// the lists (as the database compares them) and that the filter takes.
template <typename Row, typename Value, typename Filter>
double sumOf(const QList<Row> &rows, const QStringList &titles, const QStringList &contracts, Value value, Filter filter)
{
    double sum = 0;
    // A group without titles or a basis without contract values can match nothing, so the walk
    // over the rows is skipped.
    if (titles.isEmpty() || contracts.isEmpty())
        return 0;
    for (const Row &row : rows) {
        if (titles.contains(row.job) && contracts.contains(row.contract) && filter(row))
            sum += value(row);
    }
    return sum;
}

// Compares pay element codes without case, while sumOf itself looks for titles and contract values
// in their exact spelling.
bool sameElement(const ElementSum &row, const QString &code)
{
    return row.element.compare(code, Qt::CaseInsensitive) == 0;
}

} } // namespace KESTRUM_UNITY_ID

// Fills the hours, leave, pension and social insurance grids. The payrolls and the condition must
// come from the same setup, since some figures use the one and some the other.
void ComputeHours(Database &db, const Setup &setup, const QList<IncludedPayroll> &payrolls, const PayrollCondition &condition,
                  Figures &figures)
{
    using namespace KESTRUM_UNITY_ID;
    // 1. Hours listing and paid contracted hours.
    const HoursListing hours = HoursReport(db, setup, condition);
    figures.hoursListing = hours.listing;
    figures.grids.insert(QStringLiteral("grdPaidConHrs"), hours.paidConHrs);

    // The title and contract lists are worked out once here, because the sums below need them for
    // each group and basis.
    QStringList titles[3];
    for (int g = 0; g < 3; ++g)
        titles[g] = groupTitles(setup, g);
    QStringList bases[3];
    for (int b = 0; b < 3; ++b)
        bases[b] = basisValues(setup, b);

    // One entry per payroll, read once and used for overtime, pension, social insurance and the
    // defined payments. Without payrolls the list is empty and these amounts come to 0.
    QList<PayrollSums> sums;
    const int year = payrolls.isEmpty() ? 0 : TaxYearOf(setup);
    for (const IncludedPayroll &p : payrolls)
        sums.append(readPayroll(db, setup, p, year));

    // 2. Paid overtime hours.
    Grid overtime = NewResultGrid(QStringLiteral("grdPaidOTHrs"));
    // Adds units, not money, over the elements set to "Overtime". The grid has one header row, so
    // basis b goes to row b + 1.
    for (int b = 0; b < 3; ++b) {
        QStringList cells;
        for (int g = 0; g < 3; ++g) {
            double total = 0;
            for (const PayrollSums &s : sums) {
                for (const SettingRow &element : setup.payElements) {
                    if (element.setting != QLatin1String("Overtime"))
                        continue;
                    total += sumOf(s.elements, titles[g], bases[b], [](const ElementSum &r) { return r.units; },
                                   [&](const ElementSum &r) { return sameElement(r, element.value); });
                }
            }
            cells << money(total);
        }
        setRow(overtime, b + 1, cells);
    }
    figures.grids.insert(QStringLiteral("grdPaidOTHrs"), overtime);

    // 3. Paid hours not worked: absences starting in the quarter, in hours and in days.
    double perDay = 0;
    if (!readNumber(setup.hoursPerDay, perDay))
        throw CsoError(QStringLiteral("\"Hours Per Day\" must be a number: \"%1\"").arg(setup.hoursPerDay));
    const QString job = column(db, setup.columns.jobTitle);
    const QString fp = column(db, setup.columns.contract);
    const QString cat = column(db, setup.columns.category);
    // Decides how absences without a type are read: as days when the setting is "DAYS" in any
    // case, and as hours for anything else.
    const bool untypedAsDays = setup.columns.daysHours.toUpper() == QLatin1String("DAYS");
    struct AbsenceSum
    {
        QString job, contract, category;
        double hours = 0;
    };
    QList<AbsenceSum> absences;
    // Two passes, because a sum can be turned into hours only when its records share one unit. The
    // first takes absences recorded in hours, the second those in days.
    for (const bool days : {false, true}) {
        QVariantMap params = condition.params;
        params.insert(QStringLiteral("s"), QDateTime(setup.start, QTime(0, 0)));
        // The limit is midnight after the last day and is itself excluded, so an absence that
        // starts during the last day is still included. An absence belongs wholly to the period in
        // which it starts.
        params.insert(QStringLiteral("e1"), QDateTime(setup.end.addDays(1), QTime(0, 0)));
        params.insert(QStringLiteral("kind"), days ? QStringLiteral("DAYS") : QStringLiteral("HOURS"));
        // True in exactly one of the two passes, so an absence without a type is counted once and
        // not twice.
        const bool withUntyped = days == untypedAsDays;
        const QString typeLine = withUntyped ? QStringLiteral(" and (upper(absence.atype) = :kind or absence.atype is null)")
                                             : QStringLiteral(" and upper(absence.atype) = :kind");
        const ResultSet rs = db.select(
            QStringLiteral("select master.%1 tjob, master.%2 tfp, absence.%3 tcat, sum(absence.dayslost) s from master, absence "
                           "where master.staffno = absence.staffno and absence.startdate >= :s and absence.startdate < :e1%4%5 "
                           "group by master.%1, master.%2, absence.%3")
                .arg(job, fp, cat, condition.sql, typeLine),
            params);
        // Days are multiplied by the hours per day, so 3 days at 7.5 become 22.5 hours. From here
        // on both kinds are hours and can be added together.
        for (const QVariantList &row : rs.rows)
            absences.append({text(row.value(0)), text(row.value(1)), text(row.value(2)), number(row.value(3)) * (days ? perDay : 1.0)});
    }
    // A blank category switches the category test off and takes all absences. The apprentices' row
    // depends on this.
    auto notWorked = [&](const QString &category, const QStringList &j, const QStringList &c) {
        return sumOf(absences, j, c, [](const AbsenceSum &r) { return r.hours; }, [&](const AbsenceSum &r) {
            return category.trimmed().isEmpty() || r.category.compare(category, Qt::CaseInsensitive) == 0;
        });
    };
    Grid ftHol = NewResultGrid(QStringLiteral("grdFtHolHrs"));
    Grid ptHol = NewResultGrid(QStringLiteral("grdPtHolHrs"));
    Grid appHol = NewResultGrid(QStringLiteral("grdAppHolHrs"));
    // Several categories can share one setting, so their hours are added before the cell is
    // written. Categories without a setting are in none of these rows.
    for (int k = 0; k < 4; ++k) {
        for (int g = 0; g < 3; ++g) {
            double ft = 0;
            double pt = 0;
            for (const SettingRow &row : setup.absences) {
                if (row.setting.isEmpty() || row.setting.compare(AbsenceItems().at(k), Qt::CaseInsensitive) != 0)
                    continue;
                ft += notWorked(row.value, titles[g], bases[0]);
                pt += notWorked(row.value, titles[g], bases[1]);
            }
            ftHol[k + 2][g + 1] = PlainNumber(ft);
            ptHol[k + 1][g + 1] = PlainNumber(pt);
        }
    }
    // Apprentices have a single row for all paid leave, so each category counts here, including
    // those without a setting.
    for (int g = 0; g < 3; ++g)
        appHol[1][g + 1] = PlainNumber(notWorked(QString(), titles[g], bases[2]));
    figures.grids.insert(QStringLiteral("grdFtHolHrs"), ftHol);
    figures.grids.insert(QStringLiteral("grdPtHolHrs"), ptHol);
    figures.grids.insert(QStringLiteral("grdAppHolHrs"), appHol);

    // 4. Pension; 5. statutory social insurance; 6. defined payments.
    auto all = [](const auto &) { return true; };
    Grid pension = NewResultGrid(QStringLiteral("grdPension"));
    Grid social = NewResultGrid(QStringLiteral("grdSocial"));
    // Pension takes all three bases together, while social insurance is split: full-time and
    // part-time staff go to row 2 and apprentices to row 7. Contract values set to "Other" are in
    // neither.
    for (int g = 0; g < 3; ++g) {
        double pen = 0, prsi = 0, prsiApp = 0;
        for (const PayrollSums &s : sums) {
            for (int b = 0; b < 3; ++b)
                pen += sumOf(s.pensions, titles[g], bases[b], [](const PensionSum &r) { return r.pension; }, all);
            for (int b = 0; b < 2; ++b)
                prsi += sumOf(s.elements, titles[g], bases[b], [](const ElementSum &r) { return r.prsi; }, all);
            prsiApp += sumOf(s.elements, titles[g], bases[2], [](const ElementSum &r) { return r.prsi; }, all);
        }
        pension[1][g + 1] = money(pen);
        social[2][g + 1] = money(prsi);
        social[7][g + 1] = money(prsiApp);
    }
    // The ticks come from CSO.ini and not from the setup, so changes to them must be saved with
    // SaveDefinedElements before the calculation. An element ticked under two kinds is counted in
    // both.
    for (int kind = 0; kind < 3; ++kind) {
        const QList<QPair<QString, bool>> ticks = LoadDefinedElements(DefineKinds().at(kind), setup.payElements);
        // Codes are stored and looked up in upper case, which makes the match independent of case.
        QSet<QString> codes;
        for (const auto &[code, ticked] : ticks) {
            if (ticked)
                codes.insert(code.toUpper());
        }
        for (int g = 0; g < 3; ++g) {
            double total = 0;
            if (!codes.isEmpty()) {
                for (const PayrollSums &s : sums) {
                    for (int b = 0; b < 3; ++b)
                        total += sumOf(s.elements, titles[g], bases[b], [](const ElementSum &r) { return r.total; },
                                       [&](const ElementSum &r) { return codes.contains(r.element.toUpper()); });
                }
            }
            // The text takes the place of an amount when the define buttons are switched off. It
            // is not a number, so code that reads these rows must not pass them to CellNumber.
            social[3 + kind][g + 1] = setup.showDefineButtons ? money(total) : QStringLiteral("Not calculated");
        }
    }
    figures.grids.insert(QStringLiteral("grdPension"), pension);
    figures.grids.insert(QStringLiteral("grdSocial"), social);
}

// Fills the three wage grids. It reads the payroll sums itself and takes nothing from
// ComputeHours, so neither has to run before the other.
void ComputePayTotals(Database &db, const Setup &setup, const QList<IncludedPayroll> &payrolls, Figures &figures)
{
    using namespace KESTRUM_UNITY_ID;
    QStringList titles[3];
    for (int g = 0; g < 3; ++g)
        titles[g] = groupTitles(setup, g);
    QList<PayrollSums> sums;
    const int year = payrolls.isEmpty() ? 0 : TaxYearOf(setup);
    for (const IncludedPayroll &p : payrolls)
        sums.append(readPayroll(db, setup, p, year));
    Grid full = NewResultGrid(QStringLiteral("grdFullWages"));
    Grid part = NewResultGrid(QStringLiteral("grdPartWages"));
    Grid app = NewResultGrid(QStringLiteral("grdAppWages"));
    auto total = [](const ElementSum &r) { return r.total; };
    // Full-time and part-time pay is split by the setting of the pay element, and an element
    // without a setting is in none of their rows. The row offsets differ because grdFullWages has
    // two header rows and grdPartWages one.
    for (int g = 0; g < 3; ++g) {
        for (int j = 0; j < 3; ++j) {
            double ft = 0, pt = 0;
            for (const SettingRow &element : setup.payElements) {
                if (element.setting.isEmpty() || element.setting.compare(PayElementItems().at(j), Qt::CaseInsensitive) != 0)
                    continue;
                for (const PayrollSums &s : sums) {
                    auto same = [&](const ElementSum &r) { return sameElement(r, element.value); };
                    ft += sumOf(s.elements, titles[g], basisValues(setup, 0), total, same);
                    pt += sumOf(s.elements, titles[g], basisValues(setup, 1), total, same);
                }
            }
            full[j + 2][g + 1] = money(ft);
            part[j + 1][g + 1] = money(pt);
        }
        // Apprentices have one total over all pay elements, so elements without a setting do count
        // here.
        double ap = 0;
        for (const PayrollSums &s : sums)
            ap += sumOf(s.elements, titles[g], basisValues(setup, 2), total, [](const ElementSum &) { return true; });
        app[1][g + 1] = money(ap);
    }
    figures.grids.insert(QStringLiteral("grdFullWages"), full);
    figures.grids.insert(QStringLiteral("grdPartWages"), part);
    figures.grids.insert(QStringLiteral("grdAppWages"), app);
}

// Checks everything first, so a bad entry stops the run before the first query. The three steps
// add their grids to the same object, and none of them reads what another has put there.
Figures RunReturn(Database &db, const Setup &setup)
{
    ValidateSetup(setup);
    const QList<IncludedPayroll> payrolls = IncludedPayrolls(setup);
    // One condition is built for all three steps, so that they cover the same staff. It uses the
    // default column from the declaration, as most of its queries join master with other tables.
    const PayrollCondition condition = BuildPayrollCondition(payrolls, payrolls.isEmpty() ? 0 : TaxYearOf(setup));
    Figures figures;
    ComputeHeadCounts(db, setup, condition, figures);
    ComputeHours(db, setup, payrolls, condition, figures);
    ComputePayTotals(db, setup, payrolls, figures);
    return figures;
}

// ---------------------------------------------------------------------------------------
// The workbook

QList<CellWrite> ExportCells(const ExportFields &fields, const QMap<QString, Grid> &grids, bool amalgamate,
                             const std::array<bool, 3> &defineShown)
{
    // Only a list of writes is built and no spreadsheet is touched, so a cell that cannot be read
    // throws before anything has been changed.
    QList<CellWrite> writes;
    const QString page1 = QStringLiteral("PAGE1");
    // Marks text entered by the user. ExportWorkbook treats such text differently when it begins
    // with a sign that would start a formula.
    const auto typed = [&](int row, int column, const QString &text) { return CellWrite{page1, row, column, text, true}; };
    writes << CellWrite{page1, 7, 5, fields.year} << CellWrite{page1, 7, 10, fields.quarter} << CellWrite{page1, 11, 4, QStringLiteral("O")}
           << typed(14, 6, fields.name);
    for (int i = 0; i < 5; ++i)
        writes << typed(15 + i, 6, fields.address.value(i));
    writes << typed(22, 8, fields.contact.differ) << typed(25, 7, fields.contact.enterpriseNo) << typed(61, 3, fields.contact.name)
           << typed(61, 12, fields.contact.phone) << typed(63, 3, fields.contact.email) << typed(63, 12, fields.contact.date)
           << typed(65, 5, fields.contact.position);

    // A grid, row or column that does not exist gives an empty text here and no error, so a wrong
    // row number shows up as a blank cell.
    auto cell = [&](const QString &grid, int row, int group) { return grids.value(grid).value(row).value(group); };
    const QString part12 = QStringLiteral("Part1,2");
    const int columns12[3] = {7, 10, 13};
    // Pairs a sheet row with a grid and its row. The grid rows start after the headers, so
    // grdFullTime begins at 2 and grdPartTime at 1; a change in layouts() has to be followed here.
    const QList<QPair<int, QPair<QString, int>>> rows12{
        {9, {QStringLiteral("grdFullTime"), 2}},   {11, {QStringLiteral("grdFullTime"), 3}},
        {13, {QStringLiteral("grdFullTime"), 4}},  {20, {QStringLiteral("grdPartTime"), 1}},
        {22, {QStringLiteral("grdPartTime"), 2}},  {24, {QStringLiteral("grdPartTime"), 3}},
        {32, {QStringLiteral("grdAvgApprentices"), 1}}, {36, {QStringLiteral("grdAvgOtherEmployees"), 1}},
        {45, {QStringLiteral("grdMinWage"), 1}},   {56, {QStringLiteral("grdFullWages"), 2}},
        {58, {QStringLiteral("grdFullWages"), 3}}, {60, {QStringLiteral("grdFullWages"), 4}},
        {63, {QStringLiteral("grdPartWages"), 1}}, {66, {QStringLiteral("grdPartWages"), 2}},
        {68, {QStringLiteral("grdPartWages"), 3}}, {72, {QStringLiteral("grdAppWages"), 1}}};
    for (const auto &[sheetRow, source] : rows12) {
        for (int g = 0; g < 3; ++g)
            writes << CellWrite{part12, sheetRow, columns12[g], cell(source.first, source.second, g + 1)};
    }

    const QString part35 = QStringLiteral("Part 3 to 5");
    const int columns35[3] = {7, 11, 14};
    // Paid hours, with the hours not worked added when amalgamating; read and written as numbers.
    auto paidHours = [&](int sheetRow, int conRow, const QString &holGrid, QList<int> holRows) {
        // The grid text is turned into numbers even without amalgamation, so unreadable text in a
        // paid hours cell stops the export. With 507.00 paid and leave of 15 and 7.5 the cell
        // becomes 529.5.
        for (int g = 0; g < 3; ++g) {
            const QString where = QStringLiteral("grdPaidConHrs row %1, column %2").arg(conRow).arg(g + 1);
            double value = CellNumber(cell(QStringLiteral("grdPaidConHrs"), conRow, g + 1), where);
            if (amalgamate) {
                for (int r : holRows)
                    value += CellNumber(cell(holGrid, r, g + 1), QStringLiteral("%1 row %2, column %3").arg(holGrid).arg(r).arg(g + 1));
            }
            writes << CellWrite{part35, sheetRow, columns35[g], PlainNumber(value)};
        }
    };
    auto plain = [&](int sheetRow, const QString &grid, int row) {
        for (int g = 0; g < 3; ++g)
            writes << CellWrite{part35, sheetRow, columns35[g], cell(grid, row, g + 1)};
    };
    // Each basis takes the leave rows of its own grid: rows 2 to 5 for full-time, 1 to 4 for
    // part-time and the single row 1 for apprentices.
    paidHours(10, 2, QStringLiteral("grdFtHolHrs"), {2, 3, 4, 5});
    plain(12, QStringLiteral("grdPaidOTHrs"), 1);
    paidHours(18, 3, QStringLiteral("grdPtHolHrs"), {1, 2, 3, 4});
    plain(20, QStringLiteral("grdPaidOTHrs"), 2);
    paidHours(25, 4, QStringLiteral("grdAppHolHrs"), {1});
    plain(27, QStringLiteral("grdPaidOTHrs"), 3);
    plain(36, QStringLiteral("grdPension"), 1);
    plain(46, QStringLiteral("grdSocial"), 2);
    // Defined payments that are not shown write nothing, so whatever the template holds in those
    // cells stays. The three positions follow DefineKinds.
    if (defineShown[0])
        plain(48, QStringLiteral("grdSocial"), 3);
    if (defineShown[1])
        plain(52, QStringLiteral("grdSocial"), 4);
    if (defineShown[2])
        plain(55, QStringLiteral("grdSocial"), 5);
    plain(60, QStringLiteral("grdSocial"), 7);
    return writes;
}

// Tests the first character only, so a phone number such as "+353" counts, and so does a lone
// dash.
bool ReadAsFormula(const QString &text)
{
    return !text.isEmpty() && QStringLiteral("=+-@").contains(text.at(0));
}

// Has three outcomes: an empty text means the workbook was written, a message means the export was
// declined for a reason the user can change, and an exception means a step failed.
QString ExportWorkbook(const QString &fileName, const ExportFields &fields, const QMap<QString, Grid> &grids,
                       bool amalgamate, const std::array<bool, 3> &defineShown)
{
    if (fileName.trimmed().isEmpty())
        return QStringLiteral("Please enter a filename");
    // The contact details are stored before the cells are worked out, so they are kept even when
    // the export stops later.
    WriteContact(fields.contact);
    // The cells are worked out first, so that a figure typed over by the user stops the
    // export before any file is made.
    const QList<CellWrite> writes = ExportCells(fields, grids, amalgamate, defineShown);
    const AutomationHandle excel = automation::createOrGetActiveObject(QStringLiteral("Excel.Application"));
    automation::toObject(excel->property(QStringLiteral("Workbooks")))->call(QStringLiteral("Close"));
    // The full path is needed because the spreadsheet application may have a different current
    // directory from this program.
    const QString target = QFileInfo(fileName).absoluteFilePath();
    if (QFileInfo::exists(target))
        return QStringLiteral("File Already exists, unable to overwrite");
    // The template itself is never opened for writing: the cells go into the copy, so the next
    // export starts from the same blank form.
    if (!QFile::copy(TemplateFileName(), target))
        throw CsoError(QStringLiteral("The template %1 cannot be copied to %2").arg(TemplateFileName(), target));
    automation::toObject(excel->property(QStringLiteral("Workbooks")))->call(QStringLiteral("Open"), {target});
    const AutomationHandle book = automation::toObject(excel->property(QStringLiteral("ActiveWorkbook")));
    automation::toObject(book->call(QStringLiteral("Worksheets"), {QStringLiteral("PAGE1")}))->call(QStringLiteral("Select"));
    for (const CellWrite &w : writes) {
        // The sheet is looked up by name for each write, so the order of the writes and the sheet
        // selected above do not matter.
        const AutomationHandle sheet = automation::toObject(book->call(QStringLiteral("Worksheets"), {w.sheet}));
        const AutomationHandle range = automation::toObject(sheet->call(QStringLiteral("Cells"), {w.row, w.column}));
        // The rule is limited to text typed by the user. A negative figure from a grid also starts
        // with "-", but it must go in as a number and so takes the other branch.
        if (w.typed && ReadAsFormula(w.text)) {
            // Entered as typed it would become a formula: a text cell takes it as it is.
            range->setProperty(QStringLiteral("NumberFormat"), QStringLiteral("@"));
            range->setProperty(QStringLiteral("Value"), w.text);
        } else {
            // Typed in, so that numbers become numbers.
            range->setProperty(QStringLiteral("FormulaR1C1"), w.text);
        }
    }
    // There is no spreadsheet window to leave the copy in: it is saved, then shown with the
    // desktop's program.
    book->call(QStringLiteral("Save"));
    // Comes after the save, so that what is shown already contains all the cells.
    excel->setProperty(QStringLiteral("Visible"), true);
    return QString();
}

} // namespace cso
