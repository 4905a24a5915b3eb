/*
 * Loads and saves the e-mail settings, turns them into an SMTP account and paces a bulk send.
 * LoadEmailSettings fills one EmailSettings value from the ini file, and SmtpAccountFor maps that
 * value to the TLS route or the plain route, refusing a clear-text log-in nobody confirmed. For a
 * bulk send the typed text is split into addresses, the headers are checked once for the whole
 * run, the two pause texts become numbers, and RunEmailList walks the list. No state is kept here
 * between calls: it lives in the ini file and in the caller's settings value, while showing,
 * waiting and sending belong to the hooks.
 */
#include "uEmail.h"

#include "IniFile.h"
#include "UnityId.h"
#include "uSettings.h"

#include <QSysInfo>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

const QString kSmtp = QStringLiteral("SMTP");
const QString kEmail = QStringLiteral("Email");
const QString kOwn = QStringLiteral("Kestrum");
const QString kLoginWithoutTls = QStringLiteral("LoginWithoutTls");

// Decimal text only (the dialog's integers are "read as decimal text").
int decimal(const IniFile &ini, const QString &section, const QString &key, int def)
{
    // Blanks around the number are accepted, so " 587 " gives 587. Text that is not a whole
    // decimal number in int range, such as "0x19" or "25a", gives def instead of an error.
    bool ok = false;
    const int value = ini.readString(section, key).trimmed().toInt(&ok, 10);
    return ok ? value : def;
}

} } // namespace KESTRUM_UNITY_ID

QString EmailIniFileName()
{
    return GetGlobalSystemDirectory() + QStringLiteral("email.ini");
}

QString DefaultSenderAddress()
{
    const QString host = QSysInfo::machineHostName();
    // Without the fallback an empty host name would leave an address that ends at the "@".
    return QStringLiteral("hr@") + (host.isEmpty() ? QStringLiteral("localhost") : host);
}

EmailSettings LoadEmailSettings()
{
    const IniFile ini(EmailIniFileName());
    EmailSettings s;
    s.useSmtp = ini.readBool(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("selected"), false);
    s.from = ini.readString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("From"), DefaultSenderAddress());
    s.user = ini.readString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("user"));
    s.server = ini.readString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("Server"));
    s.password = ini.readString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("Password"));
    s.port = KESTRUM_UNITY_ID::decimal(ini, KESTRUM_UNITY_ID::kSmtp, QStringLiteral("Port"), 25);
    s.useTls = ini.readBool(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("usetls"), false);
    s.authType = ini.readString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("AUTH_Type"), QStringLiteral("0"));
    s.boundIP = ini.readString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("boundIP"));
    s.debugging = ini.readBool(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("Debugging"), false);
    s.logFile = ini.readString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("logfile"));
    s.socksAuthType = ini.readString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("SocksAUTH_Type"), QStringLiteral("0"));
    s.socksHost = ini.readString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("SocksHost"));
    s.socksPassword = ini.readString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("SocksPassword"));
    s.socksPort = KESTRUM_UNITY_ID::decimal(ini, KESTRUM_UNITY_ID::kSmtp, QStringLiteral("SocksPort"), 0);
    s.socksVersion = ini.readString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("Socksversion"), QStringLiteral("0"));
    s.sslEnabled = ini.readBool(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("sslenabled"), false);
    s.loginWithoutTlsConfirmed = ini.readBool(KESTRUM_UNITY_ID::kOwn, KESTRUM_UNITY_ID::kLoginWithoutTls, false);
    s.useNagle = ini.readBool(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("Usenagle"), true);
    s.chunkSize = KESTRUM_UNITY_ID::decimal(ini, KESTRUM_UNITY_ID::kSmtp, QStringLiteral("BufferChunkSize"), 8192);
    // The pause values pass through a number and back to text, so the edits start with something
    // EmailDelayValue accepts: "007" is shown as "7" and "abc" as "5".
    s.delayAfter = QString::number(KESTRUM_UNITY_ID::decimal(ini, KESTRUM_UNITY_ID::kEmail, QStringLiteral("DelayAfter"), 5));
    s.delay = QString::number(KESTRUM_UNITY_ID::decimal(ini, KESTRUM_UNITY_ID::kEmail, QStringLiteral("Delay"), 5));
    return s;
}

void SaveEmailSettings(const EmailSettings &s)
{
    IniFile ini(EmailIniFileName());
    ini.writeBool(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("selected"), s.useSmtp);
    ini.writeString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("From"), s.from);
    ini.writeString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("user"), s.user);
    ini.writeString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("Server"), s.server);
    ini.writeString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("Password"), s.password);
    ini.writeInteger(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("Port"), s.port);
    ini.writeBool(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("usetls"), s.useTls);
    // The log-in choice of the route without TLS, written only when it changes what the file says.
    if (ini.readString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("AUTH_Type"), QStringLiteral("0")) != s.authType)
        ini.writeString(KESTRUM_UNITY_ID::kSmtp, QStringLiteral("AUTH_Type"), s.authType);
    // Stored as typed, without a check. Text that is not a number does no lasting harm, because
    // the next load replaces it with 5.
    ini.writeString(KESTRUM_UNITY_ID::kEmail, QStringLiteral("DelayAfter"), s.delayAfter);
    ini.writeString(KESTRUM_UNITY_ID::kEmail, QStringLiteral("Delay"), s.delay);
    // Written only once it was given, so that a file of other programs gets no new section.
    if (s.loginWithoutTlsConfirmed || ini.valueExists(KESTRUM_UNITY_ID::kOwn, KESTRUM_UNITY_ID::kLoginWithoutTls))
        ini.writeBool(KESTRUM_UNITY_ID::kOwn, KESTRUM_UNITY_ID::kLoginWithoutTls, s.loginWithoutTlsConfirmed);
}

QStringList SplitEmailAddresses(const QString &text)
{
    QStringList list;
    QString rest = text;
    qsizetype at;
    // Each pass moves the text before the first ";" into the list and keeps the rest. "a;b;;c;"
    // gives "a", "b", an empty piece and "c"; after the last ";" nothing remains, so no fifth
    // piece is added.
    while ((at = rest.indexOf(QLatin1Char(';'))) >= 0) {
        list << rest.left(at);
        rest = rest.mid(at + 1);
    }
    if (!rest.isEmpty())
        list << rest;
    return list;
}

SocksKind SocksKindOf(const QString &version)
{
    if (version == QLatin1String("0"))
        return SocksKind::None;
    if (version == QLatin1String("4"))
        return SocksKind::Socks4;
    if (version == QLatin1String("4A"))
        return SocksKind::Socks4A;
    // Any other text lands here, not just "5", so an unknown version still means a proxy.
    // SmtpAccountFor then needs a host as well before it uses one.
    return SocksKind::Socks5;
}

SmtpAccount SmtpAccountFor(const EmailSettings &s)
{
    SmtpAccount account;
    account.host = s.server;
    account.port = s.port;
    // The TLS route returns early, so the bound address, proxy, Nagle and chunk size settings have
    // no effect on it and those account fields keep their defaults. The user name is trimmed on
    // this route but taken as typed on the plain one.
    if (s.useTls) {
        account.user = s.user.trimmed();
        account.password = s.password;
        account.useTls = true;
        return account;
    }
    // The plain route logs in only when AUTH_Type asks for it, and then with LOGIN, which
    // relays that take a log-in without TLS expect.
    if (s.authType != QLatin1String("0")) {
        // sslEnabled counts as encrypted because it becomes the account's useTls at the end. The
        // check comes before the password is copied, so a refused configuration never yields an
        // account.
        if (!s.sslEnabled && !s.loginWithoutTlsConfirmed)
            throw MailError(QStringLiteral(
                "The e-mail settings ask the mail server for a log-in without TLS: the password would cross the "
                "network in clear text, so nothing was sent. Tick \"Use TLS\" in the e-mail settings; only if the "
                "server offers no TLS, an administrator can tick \"Send the password without TLS\" there."));
        account.user = s.user;
        account.password = s.password;
        account.loginMechanism = QStringLiteral("LOGIN");
    }
    account.localInterface = s.boundIP.trimmed();
    // The two flags are opposites: Nagle's algorithm holds back small packets to join them, and
    // noDelay turns that off.
    account.noDelay = !s.useNagle;
    account.uploadBufferSize = s.chunkSize;
    const SocksKind socks = SocksKindOf(s.socksVersion);
    // A SOCKS version without a host means a direct connection, so both must be set before a proxy
    // address is built.
    if (socks != SocksKind::None && !s.socksHost.trimmed().isEmpty()) {
        const QString scheme = socks == SocksKind::Socks4 ? QStringLiteral("socks4")
            : socks == SocksKind::Socks4A                 ? QStringLiteral("socks4a")
                                                          : QStringLiteral("socks5");
        account.proxy = QStringLiteral("%1://%2:%3").arg(scheme, s.socksHost.trimmed()).arg(s.socksPort);
        if (s.socksAuthType != QLatin1String("0")) {
            // The settings hold no separate proxy user, so the mail user name is used with the
            // proxy's own password.
            account.proxyUser = s.user;
            account.proxyPassword = s.socksPassword;
        }
    }
    // The client's own SSL layer (sslenabled) is the same STARTTLS here.
    account.useTls = s.sslEnabled;
    return account;
}

QString EmailSecurityNote(const EmailSettings &s)
{
    // With useSmtp off the desktop mail program does the sending, so the TLS settings here say
    // nothing about how the mail travels.
    if (!s.useSmtp || s.useTls || s.sslEnabled)
        return {};
    return QStringLiteral("Without TLS the mails, and the user name and password when the server asks for them, "
                          "travel across the network in clear text, readable by anyone on the way. "
                          "Tick \"Use TLS\" when the server offers it.");
}

void CheckEmailRun(const QString &from, const QStringList &addresses, const QString &subject)
{
    // Body and attachment are passed empty because only the header parts matter here. One bad
    // address refuses the whole list, so a run does not stop halfway with some mails already out.
    const QString problem = MailHeaderProblem({from, addresses, subject, {}, {}});
    if (!problem.isEmpty())
        throw MailError(problem);
}

int EmailDelayValue(const QString &text)
{
    bool ok = false;
    // Signs are accepted, so "-1" passes and simply leads to no pause in RunEmailList; "5.5"
    // throws. The message quotes the text as typed, before trimming.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}

void RunEmailList(const QStringList &addresses, int delayAfter, int delay, const EmailRunHooks &hooks)
{
    int counter = 0;
    for (int i = 0; i < addresses.size(); ++i) {
        if (hooks.progress)
            hooks.progress(i, addresses.at(i));
        ++counter;
        // The count goes up before the mail is sent, so the pause comes ahead of the mail that
        // reaches delayAfter. With delayAfter 3 the pauses fall before the 3rd, 6th and 9th mail;
        // with 1, before each one, the first included. Zero or a negative value never matches,
        // which means no pauses.
        if (counter == delayAfter) {
            for (int left = delay; left >= 1; --left) {
                if (hooks.pauseSecond)
                    hooks.pauseSecond(left);
            }
            counter = 0;
        }
        // Unlike the other two hooks, send is not tested and must be set; an empty std::function
        // would throw here. Empty addresses from the split reach it too.
        hooks.send(addresses.at(i));
    }
}
