/*
 * Turns the outcome held by the file-management component into audit lines and passes each moved
 * employee on to the caller's callback.
 */
#include "uTransfer.h"

#include "AutomationObject.h"
#include "Clock.h"
#include "logfile.h"

#include <QDateTime>

QString TransferLine(const QDateTime &moment, const QString &user, const QString &database, const QString &target,
                     const QString &staffNo)
{
    return QStringLiteral("RT,") + LogDateTimeText(moment) + QLatin1Char(',') + user + QLatin1Char(',') + database
           + QLatin1Char(',') + target + QLatin1Char(',') + staffNo;
}

QStringList RecordTransferResults(AutomationObject &component, const TransferLog &log, const QString &user, const QString &database,
                                  const std::function<void(const QString &, const QString &)> &perEmployee)
{
    QStringList handled;
    // The lines of the employees already moved reach the audit file whatever ends the loop.
    struct Flush
    {
        const TransferLog &log;
        ~Flush()
        {
            // A destructor is noexcept by default, so an exception leaving flush would end the
            // program; the callback has to deal with its own errors.
            if (log.flush)
                log.flush();
        }
    } flush{log};
    const int count = component.call(QStringLiteral("ItemCount")).toInt();
    for (int i = 0; i < count; ++i) {
        const QString staffNo = component.call(QStringLiteral("Items"), QVariantList{i}).toString();
        // TransferredTo takes no index, so it is read in the same pass, straight after Items(i).
        const QString target = component.call(QStringLiteral("TransferredTo")).toString();
        // The line is added before perEmployee runs, so an employee whose callback throws is still
        // in the audit file.
        if (log.addLine)
            log.addLine(TransferLine(wallclock::now(), user, database, target, staffNo));
        if (perEmployee)
            perEmployee(staffNo, target);
        handled << staffNo;
    }
    return handled;
}

bool IsSilentArchiveError(const QString &message)
{
    return message.toUpper().contains(QLatin1String("VIOLATION"));
}
