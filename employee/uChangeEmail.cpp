/*
 * Turns an event name into queued mail. Both compose functions hand composeMail a callback that
 * fills in their own data, Query rows or plain maps, while composeMail itself deals with the
 * template files, the submitter and the recipients. The outcome is a ChangeEmail value or nothing,
 * and composing writes nothing to the database. QueueComposedEmail then turns that value into one
 * queue row per recipient, making sure of the table before each insert.
 */
#include "uChangeEmail.h"

#include "Database.h"
#include "Field.h"
#include "IniFile.h"
#include "Paths.h"
#include "Query.h"
#include "Schema.h"
#include "UnityId.h"
#include "logfile.h"
#include "uEmailQueue.h"
#include "uSysNo.h"

#include <QFile>
#include <QTextStream>
#include <functional>

namespace { namespace KESTRUM_UNITY_ID {

// Null and invalid values give an empty text, so the placeholder of an unfilled column disappears
// from the mail instead of staying visible.
QString valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    return LogValueText(value);
}

void replace(QString &body, const QString &placeholder, const QString &value)
{
    body.replace(placeholder, value, Qt::CaseInsensitive);
}

// A definition declared in Schema wins; the one built below serves when Schema has none.
TableDef emailDetails()
{
    if (const TableDef *declared = Schema::instance().find(QStringLiteral("CentralGlobal"), QStringLiteral("EmailDetails")))
        return *declared;
    TableDef def(QStringLiteral("CentralGlobal"), QStringLiteral("EmailDetails"));
    def.column(QStringLiteral("aEmail"), QStringLiteral("A"), 250)
        .column(QStringLiteral("iTries"), QStringLiteral("I"))
        .column(QStringLiteral("ikey"), QStringLiteral("I"))
        .column(QStringLiteral("DCreated"), QStringLiteral("D"))
        .column(QStringLiteral("aSent"), QStringLiteral("L"))
        .column(QStringLiteral("asubject"), QStringLiteral("A"), 100)
        .column(QStringLiteral("aBody"), QStringLiteral("M"))
        .key({QStringLiteral("aEmail"), QStringLiteral("ikey")});
    return def;
}

} } // namespace KESTRUM_UNITY_ID

QString GetCentralGlobalDirectory()
{
    // Callers append relative paths straight to the result, as composeMail does with "Emails/", so
    // the separator must be there.
    return paths::withTrailingSeparator(
        IniFile(QStringLiteral("Zelquor.INI")).readString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), QString()));
}

void EnsureEmailDetailsTable(Database &central)
{
    if (!central.tableExists(QStringLiteral("EmailDetails"))) {
        for (const QString &sql : Schema::createStatements(central.dialect(), KESTRUM_UNITY_ID::emailDetails())) {
            try {
                central.execute(sql);
            } catch (const DbError &) {
                // Another copy may have created it meanwhile; a real failure shows at the insert.
                break;
            }
        }
    }
    // The queue's sender keeps its error text and attachment there too.
    EnsureEmailQueueColumns(central);
}

namespace { namespace KESTRUM_UNITY_ID {

// Reads the templates of `event`, lets `fill` replace the placeholders of the body and finds
// the recipients; nothing when either template file is missing.
std::optional<ChangeEmail> composeMail(const QString &event, const QStringList &recipients, const QString &submitter,
                                       const std::function<void(QString &)> &fill)
{
    const QString base = GetCentralGlobalDirectory() + QStringLiteral("Emails/") + event;
    // A missing file is the normal way to leave an event without mail, hence no error. A body
    // template that exists but cannot be opened does raise one below.
    if (!QFile::exists(base + QStringLiteral(".ini")) || !QFile::exists(base + QStringLiteral(".txt")))
        return std::nullopt;
    QFile text(base + QStringLiteral(".txt"));
    if (!text.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DbError(QStringLiteral("The e-mail template %1 cannot be read").arg(text.fileName()));
    // Reading line by line and adding CR LF gives the body uniform line ends, including after a
    // last line that had none in the file.
    QString body;
    QTextStream in(&text);
    while (!in.atEnd())
        body += in.readLine() + QStringLiteral("\r\n");

    // Without a submitter the placeholder is left to fill, and stays as written when no column has
    // that name.
    if (!submitter.isEmpty())
        replace(body, QStringLiteral("%Submittedby%"), submitter);
    fill(body);

    ChangeEmail mail;
    mail.event = event;
    mail.body = body;
    IniFile ini(base + QStringLiteral(".ini"));
    // The subject is used as it stands in the ini file; placeholders are replaced in the body
    // alone.
    mail.subject = ini.readString(QStringLiteral("email"), QStringLiteral("subject"), QString());
    // A list that is given replaces the ini addresses altogether. If it holds nothing but blank
    // entries, the mail ends up without recipients.
    if (!recipients.isEmpty()) {
        for (const QString &r : recipients) {
            if (!r.trimmed().isEmpty())
                mail.recipients << r;
        }
    } else {
        // The keys must run without a gap: with "0", "1" and "3" the loop stops at "2" and "3" is
        // not read.
        for (int i = 0;; ++i) {
            const QString address = ini.readString(QStringLiteral("email"), QString::number(i), QString());
            if (address.isEmpty())
                break;
            mail.recipients << address;
        }
    }
    return mail;
}

} } // namespace KESTRUM_UNITY_ID

std::optional<ChangeEmail> ComposeChangeEmail(const QString &event, const Query *master, const Query *changed, bool oldValues,
                                              const QStringList &recipients, const QString &submitter)
{
    using namespace KESTRUM_UNITY_ID;
    // Capturing by reference holds because composeMail calls fill before it returns and does not
    // keep it.
    return composeMail(event, recipients, submitter, [&](QString &body) {
        // Without an open master query and a row in it, the master placeholders stay in the body
        // as they are.
        if (master && master->active() && !master->isEmpty()) {
            for (const Field *f : master->fields())
                replace(body, QStringLiteral("%master.") + f->fieldName() + QLatin1Char('%'), valueText(f->value()));
        }
        if (changed && changed->active()) {
            for (const Field *f : changed->fields()) {
                replace(body, QLatin1Char('%') + f->fieldName() + QLatin1Char('%'), valueText(f->value()));
                // The closing percent sign is part of the searched text, so replacing %AName%
                // above has not touched %AName.oldvalue%.
                if (oldValues)
                    replace(body, QLatin1Char('%') + f->fieldName() + QStringLiteral(".oldvalue%"), valueText(f->oldValue()));
            }
        }
    });
}

std::optional<ChangeEmail> ComposeRowsChangeEmail(const QString &event, const QVariantMap &master, const QVariantMap &changed,
                                                  const QStringList &recipients, const QString &submitter)
{
    using namespace KESTRUM_UNITY_ID;
    return composeMail(event, recipients, submitter, [&](QString &body) {
        for (auto it = master.cbegin(); it != master.cend(); ++it)
            replace(body, QStringLiteral("%master.") + it.key() + QLatin1Char('%'), valueText(it.value()));
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            replace(body, QLatin1Char('%') + it.key() + QLatin1Char('%'), valueText(it.value()));
    });
}

void QueueEmail(Database &central, const QString &address, const QString &subject, const QString &body)
{
    EnsureEmailDetailsTable(central);
    // A number is drawn on each call, so every recipient of a mail gets a queue key of its own.
    QueueEmail(central, NextSystemNumber(QStringLiteral("iUnique")), address, subject, body);
}

void QueueComposedEmail(Database &central, const ChangeEmail &mail)
{
    for (const QString &address : mail.recipients)
        QueueEmail(central, address, mail.subject, mail.body);
}

void QueueChangeEmail(Database &central, const QString &event, const Query *master, const Query *changed, bool oldValues,
                      const QStringList &recipients, const QString &submitter)
{
    // An event without templates ends here quietly, with nothing queued.
    if (const auto mail = ComposeChangeEmail(event, master, changed, oldValues, recipients, submitter))
        QueueComposedEmail(central, *mail);
}
