/*
 * Gets the display text of a caught exception and builds the error for a bulk run that met another
 * user's changes.
 */
#include "uErrorText.h"

#include "AutomationError.h"
#include "Database.h"

QString ErrorText(const std::exception &error)
{
    // Found by dynamic_cast, since the parameter shows only the std::exception base.
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return db->message();
    if (const auto *automation = dynamic_cast<const AutomationError *>(&error))
        return automation->message();
    return QString::fromUtf8(error.what());
}

DbError BulkJobChangedError()
{
    return DbError(QStringLiteral("Another user changed some of the data this job works on while it ran. Nothing of this run "
                                  "has been saved; run it again to work on the data as it is now."));
}
