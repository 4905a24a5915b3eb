/*
 * Supplies the data behind a holiday entry view: its remembered filter and period, the statements
 * that select employees and absences, and the texts, headings and colours shown with them. Filter
 * and period live in one section of the global ini file, and the period can be saved on its own.
 * Date queries share one overlap rule, with midnight of the first day as the inclusive bound and
 * midnight after the last day as the exclusive one. The statement builders return SQL with bound
 * values for the caller to run, while the summary and category functions query the database they
 * are given.
 */
#include "uHolEntry.h"

#include "Database.h"
#include "UnityId.h"
#include "IniFile.h"
#include "SqlDialect.h"
#include "uSettings.h"

#include <QDateTime>
#include <QLocale>

namespace holentry {

namespace { namespace KESTRUM_UNITY_ID {

const QString kSection = QStringLiteral("HolEntryFilter");

QDateTime startOf(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

} } // namespace KESTRUM_UNITY_ID

QDate DefaultStart(const QDate &leaveYearStart, const QDate &today)
{
    // The later of the two dates wins. On 10 June, 30 days back is 11 May, so a leave year begun
    // on 1 April gives 11 May and one begun on 1 June gives 1 June.
    const QDate back = today.addDays(-30);
    return !leaveYearStart.isValid() || back > leaveYearStart ? back : leaveYearStart;
}

Settings ReadSettings(const QDate &leaveYearStart, const QDate &today)
{
    const IniFile ini(GlobalIniFileName());
    Settings s;
    s.field = ini.readString(KESTRUM_UNITY_ID::kSection, QStringLiteral("Field"));
    s.value = ini.readString(KESTRUM_UNITY_ID::kSection, QStringLiteral("Value"));
    s.caption = ini.readString(KESTRUM_UNITY_ID::kSection, QStringLiteral("Caption"));
    s.partial = ini.readBool(KESTRUM_UNITY_ID::kSection, QStringLiteral("Partial"), false);
    const QDate def = DefaultStart(leaveYearStart, today);
    s.start = ini.readDate(KESTRUM_UNITY_ID::kSection, QStringLiteral("StartDate"), def);
    // The default end counts from the default start and not from a stored one, so a stored start
    // far ahead can lie after it. The check below then makes the period a single day.
    s.end = ini.readDate(KESTRUM_UNITY_ID::kSection, QStringLiteral("EndDate"), def.addDays(60));
    if (s.end < s.start)
        s.end = s.start;
    return s;
}

void WriteSettings(const Settings &s)
{
    IniFile ini(GlobalIniFileName());
    ini.writeString(KESTRUM_UNITY_ID::kSection, QStringLiteral("Field"), s.field);
    ini.writeString(KESTRUM_UNITY_ID::kSection, QStringLiteral("Value"), s.value);
    ini.writeString(KESTRUM_UNITY_ID::kSection, QStringLiteral("Caption"), s.caption);
    ini.writeBool(KESTRUM_UNITY_ID::kSection, QStringLiteral("Partial"), s.partial);
    // Saving the dates through WritePeriod keeps their keys in one place for both ways of saving.
    WritePeriod(s.start, s.end);
}

void WritePeriod(const QDate &start, const QDate &end)
{
    IniFile ini(GlobalIniFileName());
    ini.writeDate(KESTRUM_UNITY_ID::kSection, QStringLiteral("StartDate"), start);
    ini.writeDate(KESTRUM_UNITY_ID::kSection, QStringLiteral("EndDate"), end);
}

// The start is taken as right and only the end moves. The return value tells the caller whether
// its dates were changed.
bool CorrectPeriod(QDate &start, QDate &end)
{
    bool changed = false;
    if (start > end) {
        end = start;
        changed = true;
    }
    // The limit is on the difference, so the longest period covers 366 dates. From 1 January 2023
    // to 1 June 2024, the end moves back to 1 January 2024.
    if (start.daysTo(end) > 365) {
        end = start.addDays(365);
        changed = true;
    }
    return changed;
}

QStringList AbsenceCategories(Database &vezoza)
{
    // The pick list and the categories set up on the absence default settings, each once
    // (without regard to case), in name order.
    QStringList categories;
    // The first spelling met is kept. Lookup is read before tabsSet, so "Sick" in the pick list
    // wins over "SICK" in the settings.
    const auto add = [&](const ResultSet &rows) {
        for (const QVariantList &r : rows.rows) {
            const QString category = r.value(0).toString().trimmed();
            if (!category.isEmpty() && !categories.contains(category, Qt::CaseInsensitive))
                categories << category;
        }
    };
    add(vezoza.select(QStringLiteral("select AEntry from Lookup where upper(AType) = :t"), {{QStringLiteral("t"), QStringLiteral("ABSENCE CATEGORY")}}));
    add(vezoza.select(QStringLiteral("select ACategory from tabsSet")));
    categories.sort(Qt::CaseInsensitive);
    return categories;
}

QList<MonthHeading> MonthHeadings(const QDate &start, const QDate &end)
{
    QList<MonthHeading> out;
    // Both end dates count. An end before the start gives 0 or less, and the list stays empty.
    const int days = int(start.daysTo(end)) + 1;
    const QLocale locale(QLocale::English);
    for (int k = 0; k < days;) {
        const QDate d = start.addDays(k);
        // Each heading runs to its month's end or the period's, whichever comes first. For 20
        // January to 10 February (22 days), January gets offset 0 and span 31 - 20 + 1 = 12, then
        // February gets offset 12 and span 10.
        const int span = std::min(d.daysInMonth() - d.day() + 1, days - k);
        out.append({k, span, locale.monthName(d.month())});
        k += span;
    }
    return out;
}

QList<QPair<QString, QString>> DefaultFilterFields()
{
    QList<QPair<QString, QString>> fields;
    // Each name serves as both caption and column, in the same pair order that FilterFields uses.
    for (const char *f : {"Division", "Department", "JobTitle", "Location", "Surname"})
        fields.append({QLatin1String(f), QLatin1String(f)});
    return fields;
}

QList<QPair<QString, QString>> FilterFields(Database &vezoza)
{
    QList<QPair<QString, QString>> fields;
    const ResultSet rs = vezoza.select(QStringLiteral("select CAPTION, FIELDNAME from LABEL where upper(TABLENAME) = :t and "
                                                      "upper(ATYPE) = :a order by CAPTION"),
                                       {{QStringLiteral("t"), QStringLiteral("MASTER")}, {QStringLiteral("a"), QStringLiteral("A")}});
    // A row lacking either its caption or its field name is skipped; if no row is left, the
    // default fields are returned.
    for (const QVariantList &r : rs.rows)
        if (!r.value(0).toString().trimmed().isEmpty() && !r.value(1).toString().trimmed().isEmpty())
            fields.append({r.value(0).toString().trimmed(), r.value(1).toString().trimmed()});
    return fields.isEmpty() ? DefaultFilterFields() : fields;
}

// The filter and the sort are appended to the end of the base statement, so the base must not
// already end in a group by or order by clause. Its own bound values are kept, and the name
// FilterValue must be free.
Statement EmployeesStatement(Database &employee, const QString &field, const QString &value, bool *accepted, const Statement &base)
{
    Statement s = base.sql.trimmed().isEmpty() ? Statement{QStringLiteral("select * from Master"), {}} : base;
    // Decides whether the filter opens a where clause or extends one. The word is looked for with
    // a space on each side, so a base statement has to write it that way.
    const bool conditioned = s.sql.contains(QStringLiteral(" where "), Qt::CaseInsensitive);
    bool ok = false;
    if (!field.isEmpty() && !value.isEmpty()) {
        // Only a checked name of a column of Master goes into the statement.
        int column = -1;
        // A column name can't be passed as a bound value, so it must first have the form of an
        // identifier and then appear among the columns of a query that returns no rows.
        if (SqlDialect::isIdentifier(field))
            column = employee.select(QStringLiteral("select * from Master where 1 = 0")).columnIndex(field);
        ok = column >= 0;
        if (ok) {
            // Both sides are put in upper case, so the match ignores case; the value itself is
            // bound and never becomes part of the SQL text.
            s.sql += (conditioned ? QStringLiteral(" and upper(") : QStringLiteral(" where upper(")) + field + QStringLiteral(") = :FilterValue");
            s.values.insert(QStringLiteral("FilterValue"), value.toUpper());
        }
    }
    // False only when a filter was asked for and its field was refused. The statement then lists
    // the employees without that filter, so the caller needs this flag to notice.
    if (accepted)
        *accepted = ok || field.isEmpty() || value.isEmpty();
    s.sql += QStringLiteral(" order by StaffNo");
    return s;
}

QString FilterTitle(const QString &caption, const QString &value, bool filtered)
{
    if (!filtered)
        return QStringLiteral("Holiday Entry");
    // The value appears in upper case, as EmployeesStatement compares it.
    return QStringLiteral("Holiday Entry - Filter set to : where ") + caption + QStringLiteral(" = \"") + value.toUpper()
        + QLatin1Char('"');
}

Statement PaintStatement(const QDate &start, const QDate &end)
{
    // An end stored with a time still counts on its day.
    return {QStringLiteral("select * from Absence where EndDate >= :PeriodStart and StartDate < :PeriodAfter "
                           "order by StaffNo, StartDate, IKey"),
            {{QStringLiteral("PeriodStart"), KESTRUM_UNITY_ID::startOf(start)}, {QStringLiteral("PeriodAfter"), KESTRUM_UNITY_ID::startOf(end.addDays(1))}}};
}

QString ColourToName(const QColor &colour)
{
    static const QList<QPair<QRgb, QString>> named{
        {0x000000, QStringLiteral("clBlack")},  {0x800000, QStringLiteral("clMaroon")}, {0x008000, QStringLiteral("clGreen")},
        {0x808000, QStringLiteral("clOlive")},  {0x000080, QStringLiteral("clNavy")},   {0x800080, QStringLiteral("clPurple")},
        {0x008080, QStringLiteral("clTeal")},   {0x808080, QStringLiteral("clGray")},   {0xC0C0C0, QStringLiteral("clSilver")},
        {0xFF0000, QStringLiteral("clRed")},    {0x00FF00, QStringLiteral("clLime")},   {0xFFFF00, QStringLiteral("clYellow")},
        {0x0000FF, QStringLiteral("clBlue")},   {0xFF00FF, QStringLiteral("clFuchsia")}, {0x00FFFF, QStringLiteral("clAqua")},
        {0xFFFFFF, QStringLiteral("clWhite")},
    };
    // QColor::rgb sets the alpha byte to opaque, so without the mask no entry of the table would
    // match.
    const QRgb rgb = colour.rgb() & 0xFFFFFF;
    for (const auto &[value, name] : named)
        if (value == rgb)
            return name;
    // Colours without a name are written blue first and red last, the reverse of the table's
    // order. Red FF, green 80, blue 40 becomes "$004080FF"; the padding to two digits keeps each
    // part in its place.
    return QStringLiteral("$00%1%2%3")
        .arg(colour.blue(), 2, 16, QLatin1Char('0'))
        .arg(colour.green(), 2, 16, QLatin1Char('0'))
        .arg(colour.red(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

void WriteCategoryColour(const QString &category, const QColor &colour)
{
    // A blank category still needs a key to be stored under. Any other category is used exactly as
    // given, including spaces around it.
    const QString key = category.trimmed().isEmpty() ? QStringLiteral("%BLANK%") : category;
    IniFile(GetGlobalSystemDirectory() + QStringLiteral("holcolor.ini")).writeString(QStringLiteral("Category"), key, ColourToName(colour));
}

namespace { namespace KESTRUM_UNITY_ID {
// The select part comes without its from clause, and the tail must begin with a space because it
// follows the last condition directly. Both popup queries go through here, so they cover the same
// absences.
Statement popupStatement(const QString &select, const QString &staffNo, const QDate &start, const QDate &end, const QString &tail)
{
    // Overlap: starts on or before the period's last day and ends on or after its first.
    return {select + QStringLiteral(" from Absence where StaffNo = :StaffNo and StartDate < :PeriodAfter and EndDate >= :PeriodStart")
                + tail,
            {{QStringLiteral("StaffNo"), staffNo}, {QStringLiteral("PeriodStart"), startOf(start)},
             {QStringLiteral("PeriodAfter"), startOf(end.addDays(1))}}};
}
} } // namespace KESTRUM_UNITY_ID

QList<CategorySummary> SummaryForPeriod(Database &employee, const QString &staffNo, const QDate &start, const QDate &end)
{
    // DaysLost is summed for whole absences, not for the share inside the period: one from 28 May
    // to 3 June adds its full figure to a summary of June.
    const Statement s = KESTRUM_UNITY_ID::popupStatement(QStringLiteral("select ACategory, count(StaffNo), sum(DaysLost)"), staffNo, start, end,
                                       QStringLiteral(" group by ACategory order by ACategory"));
    QList<CategorySummary> out;
    for (const QVariantList &r : employee.select(s.sql, s.values).rows)
        out.append({r.value(0).toString(), r.value(1).toInt(), r.value(2).toDouble()});
    return out;
}

QList<AbsenceLine> BreakdownForPeriod(Database &employee, const QString &staffNo, const QDate &start, const QDate &end)
{
    const Statement s = KESTRUM_UNITY_ID::popupStatement(QStringLiteral("select ACategory, AReason, StartDate, EndDate, DaysLost"), staffNo, start, end,
                                       QStringLiteral(" order by StartDate, IKey"));
    QList<AbsenceLine> out;
    // Values are taken by position, so the order here must follow the column list in the select
    // above.
    for (const QVariantList &r : employee.select(s.sql, s.values).rows)
        out.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toDateTime().date(), r.value(3).toDateTime().date(),
                    r.value(4).toDouble()});
    return out;
}

QList<QPair<QString, int>> DayBreakdown(const QStringList &categories)
{
    QList<QPair<QString, int>> out;
    for (const QString &c : categories) {
        if (c.isEmpty())
            continue;
        // Names are compared with regard to case, and the result keeps the order of first
        // appearance. "Sick", "", "Holiday", "Sick" gives Sick 2 and Holiday 1.
        auto it = std::find_if(out.begin(), out.end(), [&c](const QPair<QString, int> &p) { return p.first == c; });
        if (it == out.end())
            out.append({c, 1});
        else
            ++it->second;
    }
    return out;
}

} // namespace holentry
