/*
 * Answers the questions an employee record screen asks around its commands: what to lock, which
 * buttons to show, which texts and keys to use, and whether the current row can be saved. The
 * functions keep no state and work from their arguments, the message texts, the ini file and the
 * data dictionary. For a save, the field list from MandatoryFields is meant to be passed to
 * FirstEmptyField, whose index points back into that list.
 */
#include "uBaseHR.h"

#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Query.h"
#include "uMessages.h"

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
    // An open database without employees: the state the main window gives an empty site, in
    // which the set-up items and the first employee's Add stay usable.
    return employeesListed ? 1 : 4;
}

AttachmentButtonRights AttachmentRightsFor(const QString &rights)
{
    // Starts with every button shown, so each branch below only takes buttons away and an unknown
    // text takes none.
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
    // The user name is the ini key, so without one there is nothing to look up.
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
    // An empty dataset that is inserting does have a current row, the one being added, so its key
    // is still read. Only an empty dataset in browse state has none.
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

QList<DictionaryField> MandatoryFields(Database &vezoza, const QString &dataSetName, const QString &languageCode)
{
    // BlankCaption::Blank keeps a missing translation visible as a blank instead of replacing it.
    return DictionaryCaptions(vezoza, DictionaryRows::mandatoryOf(dataSetName), languageCode, BlankCaption::Blank);
}

QList<DictionaryField> MaskedFields(Database &vezoza, const QString &dataSetName, const QString &languageCode)
{
    return DictionaryCaptions(vezoza, DictionaryRows::maskedOf(dataSetName), languageCode, BlankCaption::Blank);
}

int FirstEmptyField(const Query &dataSet, const QList<DictionaryField> &fields)
{
    for (int i = 0; i < fields.size(); ++i) {
        const Field *f = dataSet.findField(fields.at(i).fieldName);
        // Text of spaces only counts as empty. With the first field filled and the second holding
        // "  ", the result is 1.
        if (f && f->asString().trimmed().isEmpty())
            return i;
    }
    return -1;
}
