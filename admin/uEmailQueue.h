#pragma once

#include "SmtpMail.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThread>

class Database;

// The e-mail queue EmailDetails of CentralGlobal and the one worker thread that sends it.
// Every SMTP mail of the program is a queue row first: a row is sent by a TSenderThread, and
// stays unsent (aSent "FALSE", iTries counted, the failure's text in aError) until a send
// succeeds, so nothing is lost when the server is away.

// One queued mail.
struct QueuedEmail
{
    int key = 0;
    QString address;
    QString subject;
    QString body;
    QString attachment;
    int tries = 0;
    bool sent = false;
    QString error;
    QDateTime created;
};

// Adds the queue's columns for the error text and the attached file when an older database
// lacks them. Throws DbError.
void EnsureEmailQueueColumns(Database &central);
// Adds one unsent row with the given key in a transaction of its own. Throws DbError.
void QueueEmail(Database &central, int key, const QString &address, const QString &subject,
                const QString &body, const QString &attachment = {});
// A queued row by its key (key 0 when there is none).
QueuedEmail ReadQueuedEmail(Database &central, int key);
// The unsent rows, oldest first.
QList<QueuedEmail> PendingEmails(Database &central);

// Sends one mail on a thread of its own and frees itself when done. It touches no widget and
// no database: status lines leave it through a signal, delivered on the main thread.
class TSenderThread : public QThread
{
    Q_OBJECT
public:
    TSenderThread(const SmtpAccount &account, const MailMessage &message, QObject *parent = nullptr);
    bool succeeded() const { return m_ok; }
    QString errorText() const { return m_error; }
    QString lastStatus() const { return m_lastStatus; }

signals:
    void status(const QString &line);
    // Bytes of the message sent so far, of the whole.
    void work(qint64 done, qint64 total);

protected:
    void run() override;

private:
    SmtpAccount m_account;
    MailMessage m_message;
    bool m_ok = false;
    QString m_error;
    QString m_lastStatus;
};

// Sends queued rows, one mail in flight at a time, waiting for each as the e-mail dialog does
// (steps of 100 ms, giving up after 51 steps while the window stays responsive). A mail given
// up on is recorded as failed ("Send Email failed"); when its thread ends later, its real
// outcome is recorded, and the next mail starts only after it.
class TEmailQueueSender : public QObject
{
    Q_OBJECT
public:
    explicit TEmailQueueSender(Database &central, QObject *parent = nullptr);
    ~TEmailQueueSender() override;
    void setWait(int steps, int stepMs);
    // Sends the row with the key; true when it was sent within the wait.
    bool SendQueued(int key, const SmtpAccount &account, const QString &from);
    // Sends every unsent row; the number sent.
    int SendPending(const SmtpAccount &account, const QString &from);
    // Waits (processing events) until no mail is in flight.
    void WaitForIdle();

signals:
    // Status lines and the work counters of the mail being sent, on the main thread.
    void status(const QString &line);
    void work(qint64 done, qint64 total);

private:
    void recordResult(int key, bool ok, const QString &error, bool countTry);

    Database &m_central;
    int m_steps = 51;
    int m_stepMs = 100;
    QPointer<TSenderThread> m_running;
    QSet<int> m_gaveUp;
};
