/*
 * Reads a haypoint row into a HayPointValues and hands the copy on, either to a record being
 * edited or, by an update keyed on the score, to the evaluation rows holding that score. For the
 * employee databases the order is HayEmployeeDatabases, then PushToEmployeeEvaluations, which
 * reuses one connection for the whole list and calls PushHayPoint on it. Two report builders turn
 * query results into cells addressed by row and column, and the remaining functions fill choice
 * lists and look texts up in them. Nothing is kept between calls, so a list or report shows the
 * tables as they were when it was built.
 */
#include "uHay.h"

#include "Database.h"
#include "Query.h"
#include "UnityId.h"
#include "uConnect.h"


namespace { namespace KESTRUM_UNITY_ID {

double number(const QVariant &v)
{
    return v.toDouble();
}

// An amount is shown with two decimals, 1234.5 as "1234.50"; a null stays blank instead of turning
// into "0.00".
QString amountText(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
}

// Takes the score from the row as well, so a later PushHayPoint matches on the stored value.
// Category and grade lose their outer blanks here, before any copy is made.
HayPointValues valuesOf(const ResultSet &rs, int row)
{
    HayPointValues v;
    v.point = rs.value(row, QStringLiteral("bHayPoint"));
    v.category = rs.value(row, QStringLiteral("aHayCat")).toString().trimmed();
    v.grade = rs.value(row, QStringLiteral("aHayGrade")).toString().trimmed();
    v.bandMin = rs.value(row, QStringLiteral("bHayMin"));
    v.bandMax = rs.value(row, QStringLiteral("bHayMax"));
    v.incomeMin = rs.value(row, QStringLiteral("bIncomeMin"));
    v.incomeMax = rs.value(row, QStringLiteral("bIncomeMax"));
    return v;
}

} } // namespace KESTRUM_UNITY_ID

QVariant HayAmount(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant(QMetaType(QMetaType::Double));
    bool ok = false;
    double value = t.toDouble(&ok);
    // A comma is tried as the decimal separator after the plain reading fails: "12,5" becomes
    // 12.5, while "1,234.5" turns into "1.234.5", fails again and gives null.
    if (!ok)
        value = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? QVariant(value) : QVariant(QMetaType(QMetaType::Double));
}

// Goes through HayAmount, so a decimal comma is accepted here too, and "0" gives a score of 0
// rather than nothing.
std::optional<double> HayScore(const QString &text)
{
    const QVariant v = HayAmount(text);
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}

bool HayPointExists(Database &vezoza, double point)
{
    return !vezoza.select(QStringLiteral("select bHayPoint from haypoint where bHayPoint = :point"),
                          {{QStringLiteral("point"), point}})
                .isEmpty();
}

std::optional<HayPointValues> FindHayPoint(Database &vezoza, double point)
{
    const ResultSet rs = vezoza.select(QStringLiteral("select * from haypoint where bHayPoint = :point"),
                                       {{QStringLiteral("point"), point}});
    if (rs.isEmpty())
        return std::nullopt;
    return KESTRUM_UNITY_ID::valuesOf(rs, 0);
}

void CopyHayPoint(Query &record, const std::optional<HayPointValues> &point)
{
    const auto set = [&record](const char *name, const QVariant &v) {
        Field &f = record.fieldByName(QString::fromLatin1(name));
        // An empty category or grade arrives as a string variant, so it is tested by its text; the
        // field is then cleared rather than set to an empty string.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            f.clear();
        else
            f.setValue(v);
    };
    set("AHAYCAT", point ? QVariant(point->category) : QVariant());
    set("AHAYGRADE", point ? QVariant(point->grade) : QVariant());
    set("BHAYMIN", point ? point->bandMin : QVariant());
    set("BHAYMAX", point ? point->bandMax : QVariant());
    set("BINCOMEMIN", point ? point->incomeMin : QVariant());
    set("BINCOMEMAX", point ? point->incomeMax : QVariant());
}

// Fifteen significant digits show 152.5 as "152.5" without binary rounding digits, and HayScore
// can turn the text back into a number. Rows without a score are left out, duplicates are not.
QStringList HayPointScores(Database &vezoza)
{
    QStringList scores;
    for (const QVariantList &row : vezoza.select(QStringLiteral("select bHayPoint from haypoint")).rows)
        if (!row.at(0).isNull())
            scores << QString::number(row.at(0).toDouble(), 'g', 15);
    return scores;
}

// Rows are matched by score, so a point whose score is null changes none, as an SQL comparison
// with null is never true. A null amount overwrites the old one with null. A table name other than
// HayEval, compared without case, leads to hayJobEval.
int PushHayPoint(Database &db, const QString &table, const HayPointValues &values)
{
    // Only the two fixed table names reach the statement's text; every value is bound.
    const QString name = table.compare(QStringLiteral("HayEval"), Qt::CaseInsensitive) == 0 ? QStringLiteral("HayEval")
                                                                                           : QStringLiteral("hayJobEval");
    // Empty text is stored as null, in line with CopyHayPoint, which clears the field for it.
    const auto text = [](const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); };
    return db.execute(QStringLiteral("update %1 set aHayCat = :cat, aHayGrade = :grade, bHayMin = :bmin, bHayMax = :bmax, "
                                     "bIncomeMin = :imin, bIncomeMax = :imax where bHayPoint = :point")
                          .arg(name),
                      {{QStringLiteral("cat"), text(values.category)},
                       {QStringLiteral("grade"), text(values.grade)},
                       {QStringLiteral("bmin"), values.bandMin},
                       {QStringLiteral("bmax"), values.bandMax},
                       {QStringLiteral("imin"), values.incomeMin},
                       {QStringLiteral("imax"), values.incomeMax},
                       {QStringLiteral("point"), values.point}});
}

// With STANDARD, in whatever case, the location goes into PATH as it is; for other drivers
// ServerConnectionParams builds the list from it and one entry is added.
QStringList HayConnectionParams(const QString &driverType, const QString &location)
{
    if (driverType.toUpper() == QLatin1String("STANDARD"))
        return {QStringLiteral("PATH=") + location, QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")};
    return ServerConnectionParams(location) << QStringLiteral("ENABLE BCD=True");
}

QList<HayDatabase> HayEmployeeDatabases(Database &dbList)
{
    QList<HayDatabase> result;
    const ResultSet rs = dbList.select(QStringLiteral("select Name, Location, type from DBLIST"));
    for (int i = 0; i < rs.rows.size(); ++i) {
        const QString type = rs.value(i, QStringLiteral("type")).toString().trimmed();
        if (!type.isEmpty() && type.compare(QStringLiteral("employee"), Qt::CaseInsensitive) != 0)
            continue;
        const QString location = rs.value(i, QStringLiteral("Location")).toString().trimmed();
        // An entry without a location, or with the marker text, gives nothing to connect to, so it
        // never reaches the push and is not reported as missed either.
        if (location.isEmpty() || location == QLatin1String("<<NONE>>"))
            continue;
        result.append({rs.value(i, QStringLiteral("Name")).toString(), location});
    }
    return result;
}

// A failure stays with its own database: the name is noted and the loop goes on. Updating no row
// is no failure, since the count from PushHayPoint is not looked at. After a non-empty list the
// connection no longer has the driver and parameters it came with.
QStringList PushToEmployeeEvaluations(Database &connection, const QList<HayDatabase> &databases,
                                      const QString &driverType, const HayPointValues &values)
{
    QStringList missed;
    for (const HayDatabase &db : databases) {
        try {
            // The connection may still be open on another database, so it is closed first; driver
            // and parameters are set before open so that they apply to this one.
            connection.close();
            connection.setDriverName(driverType.isEmpty() ? QStringLiteral("STANDARD") : driverType.toUpper());
            connection.setParams(HayConnectionParams(driverType.isEmpty() ? QStringLiteral("STANDARD") : driverType, db.location));
            connection.open();
            PushHayPoint(connection, QStringLiteral("HayEval"), values);
        } catch (const std::exception &) {
            missed << db.name;
        }
        // Closing has its own handler so that an error here neither ends the loop nor adds a
        // database whose update succeeded to the missed ones.
        try {
            connection.close();
        } catch (const std::exception &) {
        }
    }
    return missed;
}

// Finds a cell by where it starts: in GradeRangesReport cell(0, 0) is the title, but cell(0, 3),
// covered by its span of 5, gives null. The pointer leads into the cells list and must not be kept
// across a change to it.
const HayReportCell *HayReport::cell(int row, int column) const
{
    for (const HayReportCell &c : cells)
        if (c.row == row && c.column == column)
            return &c;
    return nullptr;
}

HayReport GradeRangesReport(Database &vezoza, const QString &companyName)
{
    using namespace KESTRUM_UNITY_ID;
    HayReport r;
    r.widths = {80, 80, 80, 100, 100};
    // Rows 0 to 4 are the heading, with row 2 left empty, so the first point lands in row 5.
    r.rows = 5;
    r.cells = {{0, 0, companyName, false, 5},
               {1, 0, QStringLiteral("Hay Grade Ranges"), false, 5},
               {3, 0, QStringLiteral("Grade")},
               {3, 1, QStringLiteral("Hay Points"), false, 2},
               {3, 3, QStringLiteral("Income Range"), false, 2},
               {4, 1, QStringLiteral("Min")},
               {4, 2, QStringLiteral("Max")},
               {4, 3, QStringLiteral("Min")},
               {4, 4, QStringLiteral("Max")}};
    const ResultSet rs = vezoza.select(QStringLiteral("select * from haypoint"));
    for (int i = 0; i < rs.rows.size(); ++i) {
        const HayPointValues v = valuesOf(rs, i);
        const int row = r.rows++;
        r.cells.append({row, 0, v.grade});
        r.cells.append({row, 1, amountText(v.bandMin)});
        r.cells.append({row, 2, amountText(v.bandMax)});
        r.cells.append({row, 3, amountText(v.incomeMin)});
        r.cells.append({row, 4, amountText(v.incomeMax)});
    }
    return r;
}

// Relies on the query's order by division: a heading is written when the division differs from
// that of the row before, so unsorted rows would repeat headings.
HayReport RelativityReport(Database &vezoza, const QString &companyName)
{
    using namespace KESTRUM_UNITY_ID;
    HayReport r;
    r.widths = {200, 120, 120};
    r.rows = 3;
    // The title rows are merged over the grid's three columns.
    r.cells = {{0, 0, companyName + QStringLiteral("- Relativity Grid"), true, 3},
               {1, 0, QStringLiteral("Job Evaluations"), true, 3}};
    const ResultSet rs =
        vezoza.select(QStringLiteral("select AHAYDIVISION, AHAYROLE, BHAYPOINT, AHAYCAT from hayJobEval order by 1"));
    // The start value differs from an empty text, so rows without a division also get a heading
    // when they come first.
    QString previous = QStringLiteral("%none%");
    for (const QVariantList &row : rs.rows) {
        const QString division = row.at(0).toString().trimmed();
        if (division.compare(previous, Qt::CaseInsensitive) != 0) {
            // Adding two rows leaves a blank one before the heading. From the initial 3 rows the
            // first division goes to row 4, the column titles to row 6 and the first role to row
            // 7; if it has two roles, the next division stands in row 10.
            r.rows += 2;
            r.cells.append({r.rows - 1, 0, QStringLiteral("Division:"), true});
            r.cells.append({r.rows - 1, 1, division, true});
            r.rows += 2;
            r.cells.append({r.rows - 1, 0, QStringLiteral("Hay Role"), true});
            r.cells.append({r.rows - 1, 1, QStringLiteral("Hay Point"), true});
            r.cells.append({r.rows - 1, 2, QStringLiteral("Hay Category"), true});
            previous = division;
        }
        const int line = r.rows++;
        r.cells.append({line, 0, row.at(1).toString().trimmed()});
        r.cells.append({line, 1, row.at(2).isNull() ? QString() : QString::number(number(row.at(2)), 'g', 15)});
        r.cells.append({line, 2, row.at(3).toString().trimmed()});
    }
    return r;
}

QStringList HayRoles(Database &vezoza)
{
    QStringList roles;
    for (const QVariantList &row : vezoza.select(QStringLiteral("select aHayRole from hayJobEval")).rows) {
        const QString role = row.at(0).toString().trimmed();
        // The list built so far is searched, so the first spelling met is the one kept.
        if (!role.isEmpty() && HayListIndex(roles, role) < 0)
            roles << role;
    }
    return roles;
}

QStringList HayDivisions(Database &vezoza, const QString &role)
{
    QStringList divisions;
    for (const QVariantList &row : vezoza.select(QStringLiteral("select aHayDivision from hayJobEval where upper(aHayRole) = :role"),
                                                 {{QStringLiteral("role"), role.trimmed().toUpper()}})
                                       .rows)
        divisions << row.at(0).toString().trimmed();
    return divisions;
}

// Rows without a score are skipped, so the list can be shorter than the number of matching
// evaluations. The text format is that of HayPointScores, so equal scores read the same in both
// lists.
QStringList HayRolePoints(Database &vezoza, const QString &role, const QString &division)
{
    QStringList points;
    for (const QVariantList &row :
         vezoza.select(QStringLiteral("select bHayPoint from hayJobEval where upper(aHayRole) = :role and upper(aHayDivision) = :division"),
                       {{QStringLiteral("role"), role.trimmed().toUpper()}, {QStringLiteral("division"), division.trimmed().toUpper()}})
             .rows)
        if (!row.at(0).isNull())
            points << QString::number(row.at(0).toDouble(), 'g', 15);
    return points;
}

// The value is trimmed but the entries are compared as they stand; with duplicates the first
// position is returned.
int HayListIndex(const QStringList &list, const QString &value)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).compare(value.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
