#pragma once

#include "AutomationObject.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// Stand-in of the maker's diary-reminder component "Jastrell.JastrellObject". It accepts the
// properties its callers set (IniFile, ReminderDate, ReminderType, Description, Contact,
// CurrentUser, ReminderKey, KeyField, DatabaseType, ContactsSQL) and, on LoadReminder, keeps
// the reminder as a section "Reminder<n>" of Reminders.ini in the shared global folder that
// the settings file names ([PROGRAM] GlobalSystemDirectory), so that the user finds it again
// from any machine of the site (without a global folder: Reminders.ini in the Windows folder).
// A reminder without a date is refused with an error, as the component refused it.
class TJastrellObject : public AutomationObject
{
public:
    TJastrellObject();

    // Keeps the reminder; raises std::runtime_error when it has no date.
    void loadReminder();

private:
    QString m_iniFile;
    QVariantMap m_values;
};

// The file the reminders of a settings file's site are kept in.
QString JastrellReminderFile(const QString &iniFile);
// The kept reminders of the site, oldest first, each with the property names as keys; only
// those of `user` (compared without case) unless the user is empty.
QList<QVariantMap> JastrellReminders(const QString &iniFile, const QString &user = {});

// Registers the stand-in's factory under "Jastrell.JastrellObject".
void RegisterJastrellStandIn();
