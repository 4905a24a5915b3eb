#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class IniFile;

// Plain rules of the employee master record: the age and display name of a master row, and
// the employee-list filter. No database and no widgets: the data module feeds them.

// --- Age ------------------------------------------------------------------------------------

// Whole years from the date of birth to `today`; one less before this year's birthday (a
// birthday falling today counts as reached). A null date of birth gives 0. A 29 February
// birthday in a year without that day counts as reached on 1 March.
int AgeInYears(const QDate &dateOfBirth, const QDate &today);

// --- Display name ---------------------------------------------------------------------------

// title + " " + first letter of the forenames + " " + (first letter of the text after the
// first blank of the forenames + " ", when there is such text) + surname: "Mr J P Smith";
// an empty title leaves the leading blank.
QString StandardPostName(const QString &title, const QString &forenames, const QString &surname);

// One part of a configured display name: section "field<n>" of inifiles/postname.ini.
struct PostNamePart
{
    QString fieldName;
    QString prefix;
    QString suffix;
    bool firstOnly = false; // First = "Y": only the first character of the column
};

// inifiles/postname.ini: [use] On, and the parts field1, field2, ... up to the first section
// without a fieldname. A missing file reads as all defaults (off, no parts).
struct PostNameRule
{
    bool on = false;
    QList<PostNamePart> parts;
};
PostNameRule ReadPostNameRule(const IniFile &ini);

// The configured display name: each part is prefix + the column's text (or its first
// character) + suffix, or empty when the master has no such column (`column` answers
// nullopt); non-blank parts are trimmed and joined by one blank.
QString ConfiguredPostName(const PostNameRule &rule, const std::function<std::optional<QString>(const QString &)> &column);

// --- Employee-list filter ---------------------------------------------------------------------

// What restricts the employee list of one user.
struct EmployeeFilterInput
{
    QString base;              // the list's statement, e.g. "select * from master order by surname"
    QStringList hiddenStaff;   // TsecRec staff numbers of the user's security code
    QString group;             // the selected employee group (CurrentGroup); empty: none
    QString viewField;         // the user's ARestrictViewField; empty: no view restriction
    QString viewValue;         // the user's ARestrictViewValue ("Sales;Admin;")
    bool viewFieldValid = true; // false: the field named no column of Master
};

// The rebuilt statement and the values of its parameters.
struct EmployeeFilter
{
    bool ok = false; // false: the base was empty and nothing was built
    QString sql;
    QVariantMap values;
};

// The cut point of the base (position of "where ", else of "order ", else its length, all
// found in the lower-cased text); the base before it, the conditions, then the base's
// "order by" tail. Every value is a bound parameter: :HiddenStaff0.., :GroupName,
// :ViewValue0..; the view field is pasted only when it passes SqlDialect::isIdentifier,
// and a view field that does not (or names no column) hides every employee instead.
EmployeeFilter ComposeEmployeeFilter(const EmployeeFilterInput &input);

// The stored view value as the list of values it restricts to: one trailing ";" removed,
// split at ";", upper-cased. "Sales;Admin;" gives SALES, ADMIN.
QStringList ViewRestrictionValues(const QString &stored);
