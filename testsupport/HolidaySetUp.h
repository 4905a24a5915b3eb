#pragma once

// The holiday set-up an office enters on its company screens, added through the global data
// module's datasets those screens save through (their new-row rules, their change log): holiday
// schemes with their service bands (Holiday Schemes), paid-leave rules, public holidays and
// exceptions, and absence categories (Absence Defaults).

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "d_GblHR.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace testsupport {

namespace holidaysetup {

inline void setFields(Query &row, const QVariantMap &fields)
{
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.fieldByName(it.key()).setValue(it.value());
}

// Appends a row with the fields given, posts it and applies it in one transaction; the
// dataset is closed again, so that a screen opened later reads the rows as stored. Returns the
// value of the key field of the row (the one its new-row rule drew, or the one given).
inline QVariant appendAndApply(Query &dataSet, const QVariantMap &fields, const QString &keyField = {})
{
    if (!dataSet.active())
        dataSet.open();
    dataSet.append();
    setFields(dataSet, fields);
    dataSet.post();
    Query::applyUpdates(*dataSet.database(), {&dataSet});
    const QVariant key = keyField.isEmpty() ? QVariant() : dataSet.fieldByName(keyField).value();
    dataSet.close();
    return key;
}

// Finds the row whose key field holds the key, sets the fields given, posts it and applies it;
// the dataset is closed again.
inline void editAndApply(Query &dataSet, const QString &keyField, const QVariant &key, const QVariantMap &fields)
{
    dataSet.close();
    dataSet.open();
    if (!dataSet.locate(keyField, key))
        throw DbError(QStringLiteral("No %1 %2 in %3").arg(keyField, key.toString(), dataSet.objectName()));
    dataSet.edit();
    setFields(dataSet, fields);
    dataSet.post();
    Query::applyUpdates(*dataSet.database(), {&dataSet});
    dataSet.close();
}

} // namespace holidaysetup

// A service band of a holiday scheme: the allowance from one service year to another.
struct ServiceBand
{
    double allowance;
    int from;
    int to;
};

// A holiday scheme's settings changed on Holiday Schemes: the fields given.
inline void EditHolidayScheme(TdmGlobal &global, int schemeId, const QVariantMap &fields)
{
    holidaysetup::editAndApply(global.qryCmpHSch, QStringLiteral("ISchemeId"), schemeId, fields);
}

// A service band of a scheme as the scheme's band grid saves it.
inline void AddServiceBand(TdmGlobal &global, int schemeId, const ServiceBand &band)
{
    Query &allowances = global.qryCmpHall;
    allowances.close();
    allowances.paramByName(QStringLiteral("ISchemeID")).setValue(schemeId);
    allowances.open();
    holidaysetup::appendAndApply(allowances, {{QStringLiteral("IKey"), schemeId},
                                              {QStringLiteral("IAllowance"), band.allowance},
                                              {QStringLiteral("IServiceFrom"), band.from},
                                              {QStringLiteral("IServiceTo"), band.to}});
}

// A holiday scheme as Holiday Schemes saves it: the new row's defaults (days, no carry
// forward), then the fields given, then its service bands. The scheme takes the number the
// fields give (ISchemeId), else the next system number. Returns its number.
inline int AddHolidayScheme(TdmGlobal &global, const QString &name, const QVariantMap &fields = {},
                            const QList<ServiceBand> &bands = {})
{
    Query &schemes = global.qryCmpHSch;
    QVariantMap row{{QStringLiteral("AScheme"), name}};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    const int schemeId = holidaysetup::appendAndApply(schemes, row, QStringLiteral("ISchemeId")).toInt();
    for (const ServiceBand &band : bands)
        AddServiceBand(global, schemeId, band);
    return schemeId;
}

// A paid-leave rule of a scheme as the scheme's rule dialog saves it (permitted once, allowed
// in probation, then the fields given). Returns its number.
inline int AddPaidLeaveRule(TdmGlobal &global, int schemeId, const QString &name, const QVariantMap &fields = {})
{
    Query &rules = global.qryCmpHRu;
    rules.close();
    rules.paramByName(QStringLiteral("tiSchemeId")).setValue(schemeId);
    rules.open();
    QVariantMap row{{QStringLiteral("ISchemeId"), schemeId}, {QStringLiteral("ARulName"), name}};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    return holidaysetup::appendAndApply(rules, row, QStringLiteral("IRulId")).toInt();
}

// A pay band of a paid-leave rule as the rule's band dialog saves it, with the fields given.
inline void AddPaidLeaveBand(TdmGlobal &global, int ruleId, const QVariantMap &fields)
{
    Query &bands = global.qryCmpHRes;
    bands.close();
    bands.paramByName(QStringLiteral("tiRulId")).setValue(ruleId);
    bands.open();
    QVariantMap row{{QStringLiteral("IRulId"), ruleId}};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    holidaysetup::appendAndApply(bands, row);
}

// Deletes a holiday scheme's row as Holiday Schemes deletes it (its rules and bands are the
// page's to remove afterwards).
inline void DeleteHolidayScheme(TdmGlobal &global, int schemeId)
{
    Query &schemes = global.qryCmpHSch;
    schemes.close();
    schemes.open();
    if (!schemes.locate(QStringLiteral("ISchemeId"), schemeId))
        throw DbError(QStringLiteral("No ISchemeId %1 in %2").arg(schemeId).arg(schemes.objectName()));
    schemes.deleteRecord();
    Query::applyUpdates(*schemes.database(), {&schemes});
    schemes.close();
}

// A pay scale grade as Pay Scales saves it, with the fields given.
inline void AddPayScale(TdmGlobal &global, const QString &grade, const QVariantMap &fields = {})
{
    QVariantMap row{{QStringLiteral("GRADE"), grade}};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    holidaysetup::appendAndApply(global.qryPayScales, row);
}

// An absence scheme as Absence Schemes saves it: the new row's defaults, the fields given (its
// number too, when they give one), then its service bands. Returns its number.
inline int AddAbsenceScheme(TdmGlobal &global, const QString &name, const QVariantMap &fields = {},
                            const QList<ServiceBand> &bands = {})
{
    QVariantMap row{{QStringLiteral("AScheme"), name}};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    const int schemeId = holidaysetup::appendAndApply(global.qryCmpASch, row, QStringLiteral("ISchemeId")).toInt();
    Query &allowances = global.qryCmpAAll;
    for (const ServiceBand &band : bands) {
        allowances.close();
        allowances.paramByName(QStringLiteral("ischemeid")).setValue(schemeId);
        allowances.open();
        holidaysetup::appendAndApply(allowances, {{QStringLiteral("ISchemeId"), schemeId},
                                                  {QStringLiteral("IAllowance"), band.allowance},
                                                  {QStringLiteral("IServiceFrom"), band.from},
                                                  {QStringLiteral("IServiceTo"), band.to}});
    }
    return schemeId;
}

// An absence scheme's settings changed on Absence Schemes: the fields given.
inline void EditAbsenceScheme(TdmGlobal &global, int schemeId, const QVariantMap &fields)
{
    holidaysetup::editAndApply(global.qryCmpASch, QStringLiteral("ISchemeId"), schemeId, fields);
}

// A value of an absence scheme's criteria field, ticked or not, as the scheme's criteria list
// saves it.
inline void AddAbsenceSchemeCriterion(TdmGlobal &global, int schemeId, const QString &value, bool allowed)
{
    Query &criteria = global.qryCmpAVal;
    criteria.close();
    criteria.paramByName(QStringLiteral("ischemeid")).setValue(schemeId);
    criteria.open();
    holidaysetup::appendAndApply(criteria, {{QStringLiteral("ISchemeId"), schemeId},
                                            {QStringLiteral("AValue"), value},
                                            {QStringLiteral("AAllow"), allowed ? QStringLiteral("True") : QStringLiteral("False")}});
}

// A public holiday or exception as Holiday Exceptions saves it, with the fields given. Returns
// its number.
inline int AddHolidayException(TdmGlobal &global, const QVariantMap &fields)
{
    return holidaysetup::appendAndApply(global.qryCmpHExp, fields, QStringLiteral("IExceptionID")).toInt();
}

// A public holiday or exception changed on Holiday Exceptions: the fields given.
inline void EditHolidayException(TdmGlobal &global, int exceptionId, const QVariantMap &fields)
{
    holidaysetup::editAndApply(global.qryCmpHExp, QStringLiteral("IExceptionID"), exceptionId, fields);
}

// An absence category as Absence Defaults saves it, with the fields given.
inline void AddAbsenceCategory(TdmGlobal &global, const QString &category, const QVariantMap &fields = {})
{
    QVariantMap row{{QStringLiteral("ACategory"), category}};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        row.insert(it.key(), it.value());
    holidaysetup::appendAndApply(global.qryAbsSet, row);
}

} // namespace testsupport
