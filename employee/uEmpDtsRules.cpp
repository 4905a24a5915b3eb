/*
 * Works out an employee's age and display name, and rewrites the employee list's SQL so that it
 * returns the rows a user may see. The functions keep no state and work from their arguments. A
 * configured name takes two steps: the rule is read from the ini file, then applied to one row
 * through a callback that supplies the column texts. The list filter gathers conditions and their
 * bound values side by side, then puts the conditions between the base statement and its sort
 * order.
 */
#include "uEmpDtsRules.h"

#include "IniFile.h"
#include "SqlDialect.h"

// --- Age ------------------------------------------------------------------------------------

int AgeInYears(const QDate &dateOfBirth, const QDate &today)
{
    if (dateOfBirth.isNull() || !dateOfBirth.isValid())
        return 0;
    int years = today.year() - dateOfBirth.year();
    // This year's birthday; 29 February falls on 1 March in a year without it.
    QDate birthday(today.year(), dateOfBirth.month(), dateOfBirth.day());
    // Born 29 February 2000 and asked on 28 February 2023: the birthday becomes 1 March 2023,
    // still ahead, so 23 drops to 22.
    if (!birthday.isValid())
        birthday = QDate(today.year(), 3, 1);
    if (today < birthday)
        --years;
    return years;
}

// --- Display name ---------------------------------------------------------------------------

QString StandardPostName(const QString &title, const QString &forenames, const QString &surname)
{
    QString name = title + QLatin1Char(' ') + forenames.left(1) + QLatin1Char(' ');
    const qsizetype blank = forenames.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        const QString rest = forenames.mid(blank + 1);
        // Forenames ending in a blank leave nothing here; adding the initial anyway would put a
        // second blank before the surname.
        if (!rest.isEmpty())
            name += rest.left(1) + QLatin1Char(' ');
    }
    return name + surname;
}

// The parts are read even when the rule is off, and ConfiguredPostName does not look at the flag,
// so the caller has to test it.
PostNameRule ReadPostNameRule(const IniFile &ini)
{
    PostNameRule rule;
    rule.on = ini.readBool(QStringLiteral("use"), QStringLiteral("On"), false);
    for (int n = 1;; ++n) {
        const QString section = QStringLiteral("field") + QString::number(n);
        PostNamePart part;
        part.fieldName = ini.readString(section, QStringLiteral("fieldname"));
        // The loop ends only here, so the sections must be numbered without a gap: with field1 and
        // field3 present, field3 is not read.
        if (part.fieldName.isEmpty())
            break;
        part.prefix = ini.readString(section, QStringLiteral("prefix"));
        part.suffix = ini.readString(section, QStringLiteral("suffix"));
        part.firstOnly = ini.readString(section, QStringLiteral("First")) == QLatin1String("Y");
        rule.parts.append(part);
    }
    return rule;
}

QString ConfiguredPostName(const PostNameRule &rule, const std::function<std::optional<QString>(const QString &)> &column)
{
    QString name;
    for (const PostNamePart &p : rule.parts) {
        QString part;
        // A column that exists but is empty still gets its prefix and suffix, so "(" and ")" yield
        // "()"; an unknown column yields nothing.
        if (const std::optional<QString> text = column(p.fieldName))
            part = p.prefix + (p.firstOnly ? text->left(1) : *text) + p.suffix;
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        name = name.trimmed().isEmpty() ? trimmed : name + QLatin1Char(' ') + trimmed;
    }
    return name;
}

// --- Employee-list filter ---------------------------------------------------------------------

QStringList ViewRestrictionValues(const QString &stored)
{
    QString value = stored;
    if (value.endsWith(QLatin1Char(';')))
        value.chop(1);
    // Splitting an empty text gives one empty value, so the "in (...)" built from this list always
    // holds at least one parameter.
    QStringList values = value.toUpper().split(QLatin1Char(';'));
    return values;
}

EmployeeFilter ComposeEmployeeFilter(const EmployeeFilterInput &input)
{
    EmployeeFilter result;
    const QString lower = input.base.toLower();
    // A where clause in the base is not carried over: the text from it up to "order by" is
    // dropped.
    qsizetype cut = lower.indexOf(QLatin1String("where "));
    if (cut < 0)
        cut = lower.indexOf(QLatin1String("order "));
    if (cut < 0)
        cut = input.base.size();
    // An empty base, or one beginning with the keyword, leaves no select to extend; ok stays
    // false, so callers must test it before using sql.
    if (cut < 1)
        return result;

    QString sql = input.base.left(cut).trimmed();
    QStringList conditions;

    // Employees hidden from the user's security code.
    if (!input.hiddenStaff.isEmpty()) {
        QStringList names;
        for (int i = 0; i < input.hiddenStaff.size(); ++i) {
            const QString name = QStringLiteral("HiddenStaff") + QString::number(i);
            names << QLatin1Char(':') + name;
            result.values.insert(name, input.hiddenStaff.at(i));
        }
        conditions << QStringLiteral("StaffNo not in (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // The selected employee group.
    if (!input.group.isEmpty()) {
        conditions << QStringLiteral("staffno in (select staffno from groups where groups.GroupName = :GroupName)");
        result.values.insert(QStringLiteral("GroupName"), input.group);
    }
    // The user's view restriction: the field is a checked identifier, the values are bound.
    if (!input.viewField.trimmed().isEmpty()) {
        const QString field = input.viewField.trimmed();
        if (!input.viewFieldValid || !SqlDialect::isIdentifier(field)) {
            // Leaving the condition out would lift the restriction, so an unusable field matches
            // no row.
            conditions << QStringLiteral("1 = 0");
        } else {
            const QStringList values = ViewRestrictionValues(input.viewValue);
            QStringList names;
            for (int i = 0; i < values.size(); ++i) {
                const QString name = QStringLiteral("ViewValue") + QString::number(i);
                names << QLatin1Char(':') + name;
                result.values.insert(name, values.at(i));
            }
            // The values are upper-cased, so the column must be too: "Sales;Admin;" on a field
            // Dept gives "Upper(Dept) in (:ViewValue0, :ViewValue1)".
            conditions << QStringLiteral("Upper(") + field + QStringLiteral(") in (") + names.join(QStringLiteral(", "))
                              + QLatin1Char(')');
        }
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));

    const qsizetype order = lower.indexOf(QLatin1String("order by"));
    if (order >= 0)
        sql += QLatin1Char(' ') + input.base.mid(order).trimmed();
    result.sql = sql;
    result.ok = true;
    return result;
}
