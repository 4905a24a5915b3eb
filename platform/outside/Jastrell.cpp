/*
 * Stores diary reminders as numbered sections of an INI file and reads them back, optionally for
 * one user. The object collects property values in a map until LoadReminder writes them out as a
 * new section. One key list drives the properties, the writing and the reading, and one function
 * finds the file for both sides, so the two stay in step. The date has to be set before
 * LoadReminder.
 */
#include "Jastrell.h"

#include "Automation.h"
#include "Clock.h"
#include "IniFile.h"
#include "Paths.h"
#include "UnityId.h"

#include <QDateTime>
#include <memory>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// The properties a reminder keeps, in the order they are written.
const QStringList &reminderKeys()
{
    // A key added here becomes a property and is written and read back with the rest.
    static const QStringList keys{QStringLiteral("ReminderDate"), QStringLiteral("ReminderType"), QStringLiteral("Description"),
                                  QStringLiteral("Contact"),      QStringLiteral("CurrentUser"),  QStringLiteral("ReminderKey"),
                                  QStringLiteral("KeyField"),     QStringLiteral("DatabaseType"), QStringLiteral("ContactsSQL")};
    return keys;
}

const QString kSectionPrefix = QStringLiteral("Reminder");

} } // namespace KESTRUM_UNITY_ID

TJastrellObject::TJastrellObject()
{
    members().property("IniFile", [this] { return m_iniFile; }, [this](const QVariant &v) { m_iniFile = automation::toString(v); });
    for (const QString &key : KESTRUM_UNITY_ID::reminderKeys()) {
        // The key is captured by value, since the accessors outlive this loop.
        members().property(key, [this, key] { return m_values.value(key); },
                           [this, key](const QVariant &v) { m_values.insert(key, automation::toString(v)); });
    }
    members().method("LoadReminder", [this] { loadReminder(); });
}

void TJastrellObject::loadReminder()
{
    // Checked before the file is worked out, so a refused reminder leaves no partial section.
    if (m_values.value(QStringLiteral("ReminderDate")).toString().trimmed().isEmpty())
        throw std::runtime_error("The reminder has no date.");
    IniFile file(JastrellReminderFile(m_iniFile));
    // The next free number: sections may have been removed by hand in between.
    const QStringList sections = file.readSections();
    // Starts just past the section count and moves up while the number is taken: with Reminder1,
    // Reminder2 and Reminder4 it begins at 4, finds it used and takes 5.
    int number = int(sections.size()) + 1;
    while (sections.contains(KESTRUM_UNITY_ID::kSectionPrefix + QString::number(number), Qt::CaseInsensitive))
        ++number;
    const QString section = KESTRUM_UNITY_ID::kSectionPrefix + QString::number(number);
    for (const QString &key : KESTRUM_UNITY_ID::reminderKeys())
        file.writeString(section, key, m_values.value(key).toString());
    // Not one of the reminder keys, so JastrellReminders does not return it.
    file.writeString(section, QStringLiteral("Created"), wallclock::now().toString(QStringLiteral("dd/MM/yyyy hh:mm")));
}

QString JastrellReminderFile(const QString &iniFile)
{
    const QString globalFolder = iniFile.isEmpty()
        ? QString()
        : IniFile(iniFile).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory")).trimmed();
    return globalFolder.isEmpty() ? QStringLiteral("Reminders.ini") : paths::join(globalFolder, QStringLiteral("Reminders.ini"));
}

QList<QVariantMap> JastrellReminders(const QString &iniFile, const QString &user)
{
    const IniFile file(JastrellReminderFile(iniFile));
    QList<QVariantMap> reminders;
    for (const QString &section : file.readSections()) {
        // Sections without the prefix are passed over, whatever else the file holds.
        if (!section.startsWith(KESTRUM_UNITY_ID::kSectionPrefix, Qt::CaseInsensitive))
            continue;
        QVariantMap reminder;
        for (const QString &key : KESTRUM_UNITY_ID::reminderKeys())
            reminder.insert(key, file.readString(section, key));
        // With a user given, a reminder that names no user is left out as well.
        if (!user.isEmpty() && reminder.value(QStringLiteral("CurrentUser")).toString().compare(user, Qt::CaseInsensitive) != 0)
            continue;
        reminders << reminder;
    }
    return reminders;
}

void RegisterJastrellStandIn()
{
    automation::registerFactory(QStringLiteral("Jastrell.JastrellObject"), [] { return std::make_shared<TJastrellObject>(); });
}
