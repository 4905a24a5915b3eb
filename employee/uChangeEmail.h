#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class Database;
class Query;

// Change-notification e-mails: a site drops a pair of templates, <event>.ini and <event>.txt,
// into the Emails folder of the central global directory; an event with both files queues one
// mail per recipient in EmailDetails of the central database. Nothing is sent here.

// Zelquor.INI [PROGRAM] GlobalSystemDirectory, ending in a separator.
QString GetCentralGlobalDirectory();

// Creates EmailDetails on `central` when it is missing (on every driver).
void EnsureEmailDetailsTable(Database &central);

// A composed mail: subject, filled body and recipients.
struct ChangeEmail
{
    QString event;
    QString subject;
    QString body;
    QStringList recipients;
};

// Composes the mail of an event from the current rows of `master` and `changed` (either may be
// null): %Submittedby%, then %master.<column>% of the master row, then %<column>% of the changed
// row, each followed by %<column>.oldvalue% when oldValues; placeholders are matched without
// regard to case. Recipients: `recipients` when given, else [email] keys "0", "1", ... until the
// first empty one. Nothing when either template file is missing.
std::optional<ChangeEmail> ComposeChangeEmail(const QString &event, const Query *master, const Query *changed, bool oldValues,
                                              const QStringList &recipients = {}, const QString &submitter = {});

// The same from plain rows (column -> value), without old values: for writes made in bulk
// rather than through a dataset.
std::optional<ChangeEmail> ComposeRowsChangeEmail(const QString &event, const QVariantMap &master, const QVariantMap &changed,
                                                  const QStringList &recipients = {}, const QString &submitter = {});

// Adds one queue row: key from the system number iUnique, unsent, no tries. Raises DbError.
void QueueEmail(Database &central, const QString &address, const QString &subject, const QString &body);

// Queues a composed mail, one row per recipient. Raises DbError.
void QueueComposedEmail(Database &central, const ChangeEmail &mail);

// Composes and queues an event at once.
void QueueChangeEmail(Database &central, const QString &event, const Query *master, const Query *changed, bool oldValues,
                      const QStringList &recipients = {}, const QString &submitter = {});
