/*
 * Small look-ups for the set-up screens: one takes a text from the dataset's current record, the
 * others run a SELECT with bound values on the caller's database and read the first row returned.
 * Nothing is kept between calls.
 */
#include "uBaseCmp.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"

QString RecordLockTextOf(const Query &dataSet)
{
    if (!dataSet.active() || dataSet.fieldCount() == 0)
        return QString();
    // An ikey value is returned whole; the 20-character cut applies only to the first-field
    // fallback.
    if (const Field *key = dataSet.findField(QStringLiteral("ikey")))
        return key->asString();
    const QString text = dataSet.field(0).asString();
    return text.size() > 20 ? text.left(20) : text;
}

bool DependentPickListMaster(Database &globalHR, const QString &formCaption, const QString &buttonName, QString &master)
{
    const ResultSet rs = globalHR.select(QStringLiteral("SELECT AMASTER FROM TCmpPick WHERE upper(AFORMNAME) = :form AND upper(ASLAVE) = :button"),
                                         {{QStringLiteral("form"), formCaption.toUpper()}, {QStringLiteral("button"), buttonName.toUpper()}});
    // master is left untouched when no row matches, so test the result before using it.
    if (rs.isEmpty())
        return false;
    master = rs.value(0, QStringLiteral("AMASTER")).toString().trimmed();
    return true;
}

QString DictionaryFieldName(Database &vezoza, const QVariant &fieldKey)
{
    const ResultSet rs = vezoza.select(QStringLiteral("SELECT FIELDNAME FROM LABEL WHERE AFIELD = :afield"),
                                       {{QStringLiteral("afield"), fieldKey}});
    return rs.isEmpty() ? QString() : rs.value(0, QStringLiteral("FIELDNAME")).toString().trimmed();
}
