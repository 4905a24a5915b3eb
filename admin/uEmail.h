#pragma once

#include "SmtpMail.h"

#include <QString>
#include <QStringList>
#include <functional>

// E-mail settings (email.ini in the global folder) and the rules of a bulk send.

struct EmailSettings
{
    bool useSmtp = false; // [SMTP] selected: false is the desktop mail program's route
    QString from;
    QString user;
    QString server;
    QString password;
    int port = 25;
    bool useTls = false;
    QString authType = QStringLiteral("0");
    QString boundIP;
    bool debugging = false;
    QString logFile;
    QString socksAuthType = QStringLiteral("0");
    QString socksHost;
    QString socksPassword;
    int socksPort = 0;
    QString socksVersion = QStringLiteral("0");
    bool sslEnabled = false;
    // The administrator confirmed in the settings window that the plain route may send the
    // log-in without TLS (a server that offers none). Kept in a section of the program's own
    // ([Kestrum] LoginWithoutTls), so the keys other programs read stay as they are.
    bool loginWithoutTlsConfirmed = false;
    bool useNagle = true;
    int chunkSize = 8192;
    // As typed in their edits (written back as text, converted when a send starts).
    QString delayAfter = QStringLiteral("5");
    QString delay = QStringLiteral("5");
};

// GetGlobalSystemDirectory() + "email.ini".
QString EmailIniFileName();
// The sender used when [SMTP] From is missing: "hr@" and this machine's host name.
QString DefaultSenderAddress();
EmailSettings LoadEmailSettings();
// Writes the keys the dialog keeps: selected, From, user, Server, Password, Port, usetls,
// DelayAfter and Delay, and [Kestrum] LoginWithoutTls; every other key stays as it is in the file.
void SaveEmailSettings(const EmailSettings &settings);

// The "To:" text split at ";": pieces kept as typed (not trimmed), an empty piece between two
// separators kept, a trailing empty remainder dropped.
QStringList SplitEmailAddresses(const QString &text);

// The SOCKS kind of [SMTP] Socksversion, compared exactly ("4a" is SOCKS 5).
enum class SocksKind { None, Socks4, Socks4A, Socks5 };
SocksKind SocksKindOf(const QString &version);

// The SMTP account of the settings: the TLS route when useTls, else the plain route with its
// own keys (LOGIN authentication when AUTH_Type asks for it, bound address, SOCKS proxy,
// Nagle, chunk size). A plain route that would log in without TLS (AUTH_Type set, sslenabled
// off) is refused with MailError, nothing sent, unless the administrator has confirmed that
// (loginWithoutTlsConfirmed): the password would cross the network in clear text.
SmtpAccount SmtpAccountFor(const EmailSettings &settings);

// What the settings window says about the route: with SMTP and TLS off (neither "Use TLS" nor
// the plain route's own sslenabled), that the mail and the log-in cross the network in clear;
// otherwise empty.
QString EmailSecurityNote(const EmailSettings &settings);

// Refuses (MailError, with MailHeaderProblem's text) a run whose sender, subject or any
// address holds a line break, before any mail of it is sent.
void CheckEmailRun(const QString &from, const QStringList &addresses, const QString &subject);

// A whole number as Delphi's StrToInt takes it; throws std::invalid_argument with the
// conversion's message ("'x' is not a valid integer value") otherwise.
int EmailDelayValue(const QString &text);

// One bulk send over a list of addresses with its pauses: before each mail whose count since
// the last pause reaches delayAfter, a pause of `delay` one-second steps (secondsLeft from delay
// down to 1). The hooks do the showing, the waiting and the sending; an exception from `send`
// ends the run at that address.
struct EmailRunHooks
{
    std::function<void(int index, const QString &address)> progress;
    std::function<void(int secondsLeft)> pauseSecond;
    std::function<void(const QString &address)> send;
};
void RunEmailList(const QStringList &addresses, int delayAfter, int delay, const EmailRunHooks &hooks);
