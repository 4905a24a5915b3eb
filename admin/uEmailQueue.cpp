/*
 * Keeps outgoing mails as database rows and sends them one at a time on a worker thread, writing
 * each outcome back to its row. SendQueued reads a row, starts a TSenderThread and waits in short
 * steps while processing events; the thread's finished signal is handled on the sender's own
 * thread, which does the database work. A mail that outlasts the wait is recorded as failed, and
 * its later outcome overwrites that without counting a second try. m_running marks the thread in
 * flight until its object is deleted, so WaitForIdle must come before a new thread starts.
 */
#include "uEmailQueue.h"

#include "Clock.h"
#include "Database.h"
#include "UnityId.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace { namespace KESTRUM_UNITY_ID {

const QString kSendFailed = QStringLiteral("Send Email failed");

QueuedEmail rowAt(const ResultSet &rows, int i)
{
    QueuedEmail mail;
    mail.key = rows.value(i, QStringLiteral("IKEY")).toInt();
    mail.address = rows.value(i, QStringLiteral("AEMAIL")).toString();
    mail.subject = rows.value(i, QStringLiteral("ASUBJECT")).toString();
    mail.body = rows.value(i, QStringLiteral("ABODY")).toString();
    mail.attachment = rows.value(i, QStringLiteral("AATTACH")).toString();
    mail.tries = rows.value(i, QStringLiteral("ITRIES")).toInt();
    // Compared without regard to case or padding, so "True", "TRUE " and "true" all count as sent;
    // a null reads as unsent.
    mail.sent = rows.value(i, QStringLiteral("ASENT")).toString().trimmed().compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;
    mail.error = rows.value(i, QStringLiteral("AERROR")).toString();
    mail.created = rows.value(i, QStringLiteral("DCREATED")).toDateTime();
    return mail;
}

// rowAt looks the values up by these names, so a column added or renamed here must change there
// too.
const QString kColumns = QStringLiteral("IKEY, AEMAIL, ASUBJECT, ABODY, AATTACH, ITRIES, ASENT, AERROR, DCREATED");

} } // namespace KESTRUM_UNITY_ID

void EnsureEmailQueueColumns(Database &central)
{
    // The columns are tested one by one, so a database that has just one of them gets the other.
    // This must run before the queue is used, because the insert names AATTACH and the selects
    // name both.
    if (!central.fieldExists(QStringLiteral("EmailDetails"), QStringLiteral("aError")))
        central.addField(QStringLiteral("EmailDetails"), QStringLiteral("aError"), QStringLiteral("varchar(255)"));
    if (!central.fieldExists(QStringLiteral("EmailDetails"), QStringLiteral("aAttach")))
        central.addField(QStringLiteral("EmailDetails"), QStringLiteral("aAttach"), QStringLiteral("varchar(255)"));
}

void QueueEmail(Database &central, int key, const QString &address, const QString &subject, const QString &body,
                const QString &attachment)
{
    // The key must not be 0, since SendQueued takes a key of 0 to mean that no row was found.
    TransactionGuard transaction(central);
    central.execute(QStringLiteral("insert into EmailDetails (AEMAIL, IKEY, ASUBJECT, ABODY, AATTACH, DCREATED, ASENT, ITRIES) "
                                   "values (:email, :key, :subject, :body, :attach, :created, 'False', 0)"),
                    {{QStringLiteral("email"), address},
                     {QStringLiteral("key"), key},
                     {QStringLiteral("subject"), subject.left(100)},
                     {QStringLiteral("body"), body},
                     {QStringLiteral("attach"), attachment.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(attachment)},
                     {QStringLiteral("created"), wallclock::now()}});
    transaction.commit();
}

QueuedEmail ReadQueuedEmail(Database &central, int key)
{
    const ResultSet rows
        = central.select(QStringLiteral("select ") + KESTRUM_UNITY_ID::kColumns + QStringLiteral(" from EmailDetails where IKEY = :key"),
                         {{QStringLiteral("key"), key}});
    return rows.isEmpty() ? QueuedEmail{} : KESTRUM_UNITY_ID::rowAt(rows, 0);
}

QList<QueuedEmail> PendingEmails(Database &central)
{
    // A null ASENT counts as unsent. The order follows the key, so it is oldest first as long as
    // keys are handed out in rising order.
    const ResultSet rows
        = central.select(QStringLiteral("select ") + KESTRUM_UNITY_ID::kColumns
                         + QStringLiteral(" from EmailDetails where upper(ASENT) = 'FALSE' or ASENT is null order by IKEY"));
    QList<QueuedEmail> list;
    for (int i = 0; i < rows.rows.size(); ++i)
        list << KESTRUM_UNITY_ID::rowAt(rows, i);
    return list;
}

// Account and message are copied into the thread, so the worker shares no data with the caller
// while it runs.
TSenderThread::TSenderThread(const SmtpAccount &account, const MailMessage &message, QObject *parent)
    : QThread(parent)
    , m_account(account)
    , m_message(message)
{
}

void TSenderThread::run()
{
    // An exception leaving run() would end the program, so failures are kept as text. m_ok turns
    // true only after SendSmtpMail returns; read it and the error text once the thread has
    // finished.
    try {
        SendSmtpMail(m_account, m_message, [this](const QString &line) {
            m_lastStatus = line;
            emit status(line);
        }, [this](qint64 done, qint64 total) { emit work(done, total); });
        m_ok = true;
    } catch (const MailError &e) {
        m_error = e.message();
    } catch (const std::exception &e) {
        m_error = QString::fromUtf8(e.what());
    }
}

TEmailQueueSender::TEmailQueueSender(Database &central, QObject *parent)
    : QObject(parent)
    , m_central(central)
{
}

TEmailQueueSender::~TEmailQueueSender()
{
    // A mail still in flight finishes first (its libcurl time-outs bound the wait).
    if (m_running) {
        // The handlers are cut off first, so none can run on this object while it is being
        // destroyed. The wait has no deadline of its own.
        disconnect(m_running, nullptr, this, nullptr);
        m_running->wait();
    }
}

void TEmailQueueSender::setWait(int steps, int stepMs)
{
    // The longest wait for a mail is about steps times stepMs, 5.1 seconds with the defaults.
    // WaitForIdle uses stepMs as well, but no step limit.
    m_steps = steps;
    m_stepMs = stepMs;
}

void TEmailQueueSender::WaitForIdle()
{
    while (m_running) {
        m_running->wait(QDeadlineTimer(m_stepMs));
        QCoreApplication::processEvents();
        // processEvents alone may leave deleteLater requests pending, and m_running becomes null
        // only when the thread object is really deleted. Without this line the loop could go on
        // forever after the thread has ended.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void TEmailQueueSender::recordResult(int key, bool ok, const QString &error, bool countTry)
{
    m_central.execute(QStringLiteral("update EmailDetails set ASENT = :sent, AERROR = :error, ITRIES = ITRIES + :step where IKEY = :key"),
                      {{QStringLiteral("sent"), ok ? QStringLiteral("True") : QStringLiteral("False")},
                       {QStringLiteral("error"), ok ? QVariant(QMetaType(QMetaType::QString)) : QVariant(error.left(255))},
                       {QStringLiteral("step"), countTry ? 1 : 0},
                       {QStringLiteral("key"), key}});
}

bool TEmailQueueSender::SendQueued(int key, const SmtpAccount &account, const QString &from)
{
    // One mail in flight at a time: an earlier one that was given up on finishes first.
    WaitForIdle();
    const QueuedEmail mail = ReadQueuedEmail(m_central, key);
    if (mail.key == 0)
        return false;
    const MailMessage message{from, {mail.address}, mail.subject, mail.body, mail.attachment};
    // The thread gets no parent, so destroying this sender cannot delete a thread that is still
    // running; the finished handlers free it.
    auto *thread = new TSenderThread(account, message);
    m_running = thread;
    bool done = false;
    connect(thread, &TSenderThread::status, this, &TEmailQueueSender::status);
    connect(thread, &TSenderThread::work, this, &TEmailQueueSender::work);
    // The signal comes from the worker, so this handler is queued and runs when events are
    // processed. It stores the outcome before setting done, which lets the final read of the row
    // see it. done is a local of SendQueued and must not be touched once that has returned, hence
    // the test of late.
    connect(thread, &QThread::finished, this, [this, thread, key, &done] {
        const bool late = m_gaveUp.remove(key);
        recordResult(key, thread->succeeded(), thread->errorText(), !late);
        if (!late)
            done = true;
        thread->deleteLater();
    });
    thread->start();
    for (int step = 0; step < m_steps && !done; ++step) {
        // The wait returns early when the thread ends, but only processEvents lets the handler run
        // and set done.
        thread->wait(QDeadlineTimer(m_stepMs));
        QCoreApplication::processEvents();
    }
    if (!done) {
        // Given up: the row says so now; the thread's own outcome replaces it when it ends.
        m_gaveUp.insert(key);
        disconnect(thread, &QThread::finished, this, nullptr);
        connect(thread, &QThread::finished, this, [this, thread, key] {
            m_gaveUp.remove(key);
            recordResult(key, thread->succeeded(), thread->errorText(), false);
            thread->deleteLater();
        });
        // This counts the one try of this send; the late outcome passes false. No events are
        // processed in between, so the late outcome is written after this one and wins.
        recordResult(key, false, KESTRUM_UNITY_ID::kSendFailed, true);
        return false;
    }
    return ReadQueuedEmail(m_central, key).sent;
}

int TEmailQueueSender::SendPending(const SmtpAccount &account, const QString &from)
{
    int sent = 0;
    // The list is read once, so mails queued during the run wait for the next call. A failure does
    // not stop the loop, and a mail given up on is not counted even if it goes out later.
    for (const QueuedEmail &mail : PendingEmails(m_central)) {
        if (SendQueued(mail.key, account, from))
            ++sent;
    }
    return sent;
}
