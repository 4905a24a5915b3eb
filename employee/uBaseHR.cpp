#include "uBaseHR.h"

#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "uMessages.h"

#include <QRegularExpression>

EmployeeScreenLockIds EmployeeScreenLocks(const QString &formName)
{
    if (IsEmployeeDetailsForm(formName))
        return {QString::fromLatin1(AllScreensLockId), QString()};
    return {formName, formName};
}

bool IsEmployeeDetailsForm(const QString &formName)
{
    return formName == QLatin1String(EmployeeDetailsFormName);
}

QString SubCountText(const QString &title, int count)
{
    return MessageText(2) + QLatin1Char(' ') + title + QStringLiteral(": ") + QString::number(count);
}

QString MainCountText(int count)
{
    return MessageText(791) + QLatin1Char(' ') + QString::number(count);
}

int BrowseRightsState(bool employeesListed)
{
    return employeesListed ? 1 : 2;
}

AttachmentButtonRights AttachmentRightsFor(const QString &rights)
{
    AttachmentButtonRights shown;
    const QString r = rights.trimmed().toUpper();
    if (r == QLatin1String("READ ONLY") || r == QLatin1String("NONE")) {
        shown = {false, false, false, false, false, false};
    } else if (r == QLatin1String("DATA ENTRY")) {
        shown.remove = false;
    } else if (r == QLatin1String("UPDATE ONLY")) {
        shown.add = false;
        shown.scan = false;
        shown.remove = false;
    }
    return shown;
}

bool GlobalInsertOffered(const QString &globUpIniFile, const QString &formName, const QString &userName)
{
    if (userName.isEmpty())
        return true;
    return IniFile(globUpIniFile).readBool(formName, userName, true);
}

QString ChangeEmailKey(const QString &dataSetName, bool inserting)
{
    return dataSetName + (inserting ? QStringLiteral(".Insert") : QStringLiteral(".Edit"));
}

QString DeleteEmailKey(const QString &dataSetName)
{
    return dataSetName + QStringLiteral(".delete");
}

int CurrentRowKey(const Query &dataSet, int fallback)
{
    const Field *key = dataSet.active() ? dataSet.findField(QStringLiteral("IKey")) : nullptr;
    if (!key || (dataSet.isEmpty() && dataSet.state() == dsBrowse))
        return fallback;
    try {
        return key->asInteger();
    } catch (const std::exception &) {
        return fallback; // an unreadable key keeps the one read before
    }
}

QString CurrentRowStaffNo(const Query &dataSet)
{
    const Field *staff = dataSet.active() ? dataSet.findField(QStringLiteral("StaffNo")) : nullptr;
    if (!staff)
        return QString();
    try {
        return staff->asString();
    } catch (const std::exception &) {
        return QString();
    }
}

QString DictionaryCaptionColumn(const QString &languageCode)
{
    const QString code = languageCode.trimmed().toUpper();
    static const QRegularExpression wellFormed(QStringLiteral("^[A-Z]{2,3}$"));
    if (code.isEmpty() || code == QLatin1String("EN") || !wellFormed.match(code).hasMatch())
        return QStringLiteral("caption");
    return QStringLiteral("caption") + code;
}

namespace {

QList<DictionaryField> dictionaryFields(Database &vezoza, const QString &dataSetName, const QString &languageCode,
                                        const QString &condition)
{
    const QString sql = QStringLiteral("Select b.%1 caption, b.fieldname, b.TableName, b.AMask from tables a, label b "
                                       "where (Upper(a.TableName) = Upper(b.TableName)) and Upper(a.Dataset) = :dataset "
                                       "and %2 order by b.afield");
    const QVariantMap values{{QStringLiteral("dataset"), dataSetName.toUpper()}};
    const QString column = DictionaryCaptionColumn(languageCode);
    ResultSet rs;
    try {
        rs = vezoza.select(sql.arg(column, condition), values);
    } catch (const DbError &) {
        if (column == QLatin1String("caption"))
            throw;
        // The language has no caption column: the English captions serve.
        rs = vezoza.select(sql.arg(QStringLiteral("caption"), condition), values);
    }
    QList<DictionaryField> fields;
    for (int row = 0; row < rs.rows.size(); ++row) {
        DictionaryField f;
        f.caption = rs.value(row, QStringLiteral("caption")).toString();
        f.fieldName = rs.value(row, QStringLiteral("fieldname")).toString().trimmed();
        f.tableName = rs.value(row, QStringLiteral("TableName")).toString().trimmed();
        f.mask = rs.value(row, QStringLiteral("AMask")).toString();
        fields << f;
    }
    return fields;
}

} // namespace

QList<DictionaryField> MandatoryFields(Database &vezoza, const QString &dataSetName, const QString &languageCode)
{
    return dictionaryFields(vezoza, dataSetName, languageCode, QStringLiteral("upper(b.LMandatory) = 'TRUE'"));
}

QList<DictionaryField> MaskedFields(Database &vezoza, const QString &dataSetName, const QString &languageCode)
{
    return dictionaryFields(vezoza, dataSetName, languageCode, QStringLiteral("b.AMask is not null"));
}

int FirstEmptyField(const Query &dataSet, const QList<DictionaryField> &fields)
{
    for (int i = 0; i < fields.size(); ++i) {
        const Field *f = dataSet.findField(fields.at(i).fieldName);
        if (f && f->asString().trimmed().isEmpty())
            return i;
    }
    return -1;
}
