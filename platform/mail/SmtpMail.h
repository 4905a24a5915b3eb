#pragma once

#include "Clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

// Plain-text mail, optionally with one attached file, sent by SMTP through libcurl, or handed
// to the desktop's mail program (xdg-email) in place of a local mail client's automation.

// A send that failed: the text of libcurl or of the server's answer.
class MailError : public std::runtime_error
{
public:
    explicit MailError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct SmtpAccount
{
    QString host;
    int port = 25;
    QString user;     // empty: no authentication
    QString password;
    // The SASL mechanism to log in with ("LOGIN", as relays without TLS often ask for);
    // empty: the best one the server offers.
    QString loginMechanism;
    bool useTls = false; // STARTTLS required, the server's certificate verified; without it
                         // the log-in (user and password) crosses the network in clear
    QString caFile;      // extra certificate bundle to trust (empty: the system's)
    QString localInterface; // local address to bind to (empty: any)
    QString proxy;          // "socks4://host:port", "socks5://..." (empty: none)
    QString proxyUser;
    QString proxyPassword;
    bool noDelay = false;   // TCP_NODELAY (Nagle's algorithm off)
    long uploadBufferSize = 0; // 0: libcurl's default
    int connectTimeoutSeconds = 15;
    int timeoutSeconds = 60;
};

struct MailMessage
{
    QString from;
    QStringList to;
    QString subject;
    QString body;
    QString attachmentPath; // empty: none
};

// Why the message cannot be sent as it is, or an empty text: a line break (CR or LF) in the
// sender, a recipient or the subject would reach the SMTP commands and the headers, where it
// could add hidden recipients or headers. The text names the value, its breaks shown as \r
// and \n.
QString MailHeaderProblem(const MailMessage &message);

// The message as it goes over the wire: headers (Date and Message-ID included, as libcurl adds
// neither), a text/plain UTF-8 body, and a multipart/mixed envelope with the file in base64
// when there is an attachment. Lines end in CR LF. Throws MailError when the attachment
// cannot be read or MailHeaderProblem finds a problem.
QByteArray BuildMimeMessage(const MailMessage &message, const QDateTime &date = wallclock::now());

// The bare address of a sender or recipient text ("Name <a@b>" gives "a@b").
QString MailAddressOf(const QString &text);

// Sends one message. Status lines ("Connecting to ...", the server's answers,
// "Disconnected.") go to `status` as they come, on the calling thread. Throws MailError, with
// MailHeaderProblem's text before anything is sent.
// `work` is told, on the calling thread, how many bytes of the message have gone out of how many.
using MailStatus = std::function<void(const QString &line)>;
using MailWork = std::function<void(qint64 done, qint64 total)>;
void SendSmtpMail(const SmtpAccount &account, const MailMessage &message, const MailStatus &status = {},
                  const MailWork &work = {});

// Hands a message to the desktop's mail program for the user to send. The starter is
// replaceable (tests); the default runs "xdg-email" detached and answers whether it started.
using DesktopMailStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
void SetDesktopMailStarter(DesktopMailStarter starter);
// Throws MailError when MailHeaderProblem finds a problem or the program cannot be started.
void SendDesktopMail(const MailMessage &message);
