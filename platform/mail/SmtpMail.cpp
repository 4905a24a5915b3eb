/*
 * Turns a MailMessage into MIME text and sends it by SMTP through libcurl, or passes its fields to
 * the desktop's mail program. SendSmtpMail checks the header values, builds the whole message in
 * memory, sets up a curl handle and blocks in easy_perform, during which libcurl calls readPayload
 * for the message bytes and debugLines for the status lines. Both ways of sending run
 * MailHeaderProblem first and report what they refuse as MailError. State kept for the whole
 * process is the one-time start of libcurl and the replaceable desktop starter.
 */
#include "SmtpMail.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QUuid>

#include "../net/LazyCurl.h"
#include "UnityId.h"
#include <mutex>

// Keeps the text twice: as UTF-8 bytes for what(), and as the QString that message() answers, so
// that callers need not convert it back.
MailError::MailError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

namespace { namespace KESTRUM_UNITY_ID {

// RFC 2047 encoded word when the text is not plain ASCII.
QByteArray headerText(const QString &text)
{
    // Control characters count as not plain too, so a tab or a line break also leads to the
    // encoded form. The text is encoded whole: "é" is C3 A9 in UTF-8 and gives "=?UTF-8?B?w6k=?=".
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() > 126 || c.unicode() < 32) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// Body lines with CR LF ends; a line starting with "." is left to libcurl, which escapes it.
QByteArray crlfText(const QString &text)
{
    QByteArray out = text.toUtf8();
    // The order matters: all line ends are first reduced to LF and only then widened, otherwise an
    // existing CR LF would become CR CR LF. "a\r\nb\rc" goes through "a\nb\nc" to "a\r\nb\r\nc"
    // and then gets its final CR LF. An empty text becomes a single CR LF.
    out.replace("\r\n", "\n");
    out.replace('\r', '\n');
    out.replace("\n", "\r\n");
    if (!out.endsWith("\r\n"))
        out += "\r\n";
    return out;
}

// Base64 cut into lines of at most 76 characters, the limit MIME sets. 100 bytes give 136
// characters, so one line of 76 and one of 60, each with its CR LF; empty data gives no line at
// all.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + "\r\n";
    return out;
}

QByteArray rfc2822Date(const QDateTime &date)
{
    // The C locale keeps day and month names English, as the mail format demands, whatever
    // language the program runs in.
    const QLocale c = QLocale::c();
    // The offset in minutes; the sign is written separately, so hours and minutes are taken from
    // the absolute value. -12600 seconds are -210 minutes and give "-0330".
    const int offset = date.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (c.toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

// What readPayload needs between its calls: the whole message, how much of it has been handed out,
// and the progress callback, which is borrowed from the caller of SendSmtpMail.
struct ReadState
{
    QByteArray data;
    qsizetype offset = 0;
    const MailWork *work = nullptr;
};

// libcurl's read callback: copies the next piece, at most size * count bytes, and moves the offset
// on. With 100000 bytes and a buffer of 65536 the calls return 65536, 34464 and then 0, which
// tells libcurl that the message is complete.
size_t readPayload(char *buffer, size_t size, size_t count, void *user)
{
    auto *state = static_cast<ReadState *>(user);
    const qsizetype room = qsizetype(size * count);
    const qsizetype left = state->data.size() - state->offset;
    const qsizetype n = qMin(room, left);
    if (n > 0) {
        memcpy(buffer, state->data.constData() + state->offset, size_t(n));
        state->offset += n;
        // The pointer may be set and the function behind it still empty, so both are tested;
        // calling an empty std::function would throw through libcurl's C code.
        if (state->work && *state->work)
            (*state->work)(state->offset, state->data.size());
    }
    return size_t(n);
}

// Relays the server's answers and libcurl's notes as status lines.
int debugLines(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    // Commands and message data going out are dropped here, so neither the log-in exchange nor the
    // mail itself is relayed.
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_TEXT)
        return 0;
    const auto *status = static_cast<const MailStatus *>(user);
    // The data has no terminating zero, so its length must come from size. One call may bring
    // several lines, hence the split.
    const QString text = QString::fromUtf8(data, qsizetype(size));
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            (*status)(trimmed);
    }
    return 0;
}

// Starts libcurl once per process. call_once makes a second thread wait until the first has
// finished, and leaves the flag unset if the call throws, so that the next send tries again.
void ensureCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { lazycurl::api().global_init(CURL_GLOBAL_DEFAULT); });
}

// The function that starts the mail program, shared by the whole process. It is answered by
// reference so that SetDesktopMailStarter can assign to it; a replacement stays until the next
// one.
DesktopMailStarter &desktopStarter()
{
    static DesktopMailStarter starter = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return starter;
}

} } // namespace KESTRUM_UNITY_ID

// Takes what stands between the last "<" and the last ">", so angle brackets in the name before
// the address do no harm. Without such a pair in that order the whole trimmed text is the address.
QString MailAddressOf(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype open = t.lastIndexOf(QLatin1Char('<'));
    const qsizetype close = t.lastIndexOf(QLatin1Char('>'));
    if (open >= 0 && close > open)
        return t.mid(open + 1, close - open - 1).trimmed();
    return t;
}

// Checks the sender, the recipients in their order and then the subject, and answers the first
// problem only. The body is not looked at, as line breaks belong there.
QString MailHeaderProblem(const MailMessage &message)
{
    const auto broken = [](const QString &value) {
        return value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'));
    };
    const auto shown = [](QString value) {
        return value.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    };
    const auto problem = [&](const QString &what, const QString &value) {
        // Both values go into one arg() call, which fills the places in a single pass; a "%1"
        // inside the user's value therefore stays as it is.
        return QStringLiteral("The %1 \"%2\" holds a line break, which could add hidden recipients or headers to "
                              "the mail. Please correct it; nothing was sent.")
            .arg(what, shown(value));
    };
    if (broken(message.from))
        return problem(QStringLiteral("sender"), message.from);
    for (const QString &address : message.to) {
        if (broken(address))
            return problem(QStringLiteral("recipient"), address);
    }
    if (broken(message.subject))
        return problem(QStringLiteral("subject"), message.subject);
    return {};
}

QByteArray BuildMimeMessage(const MailMessage &message, const QDateTime &date)
{
    if (const QString problem = MailHeaderProblem(message); !problem.isEmpty())
        throw MailError(problem);
    const QString domainSource = MailAddressOf(message.from);
    const qsizetype at = domainSource.indexOf(QLatin1Char('@'));
    const QString domain = at >= 0 ? domainSource.mid(at + 1) : QStringLiteral("localhost");
    QByteArray out;
    out += "Date: " + KESTRUM_UNITY_ID::rfc2822Date(date) + "\r\n";
    out += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" + domain.toUtf8() + ">\r\n";
    out += "From: " + message.from.trimmed().toUtf8() + "\r\n";
    QStringList to;
    for (const QString &address : message.to)
        to << address.trimmed();
    out += "To: " + to.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    out += "Subject: " + KESTRUM_UNITY_ID::headerText(message.subject) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    // The text part carries its own Content-Type header and blank line. Without an attachment it
    // completes the message's headers directly; with one, the same bytes follow the first
    // boundary.
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + KESTRUM_UNITY_ID::base64Lines(KESTRUM_UNITY_ID::crlfText(message.body));
    if (message.attachmentPath.isEmpty())
        return out + textPart;
    QFile file(message.attachmentPath);
    if (!file.open(QIODevice::ReadOnly))
        throw MailError(QStringLiteral("Cannot read the attachment %1: %2").arg(message.attachmentPath, file.errorString()));
    const QByteArray content = file.readAll();
    // "=_" cannot occur in base64 text, where "=" stands only at the end and "_" is not in the
    // alphabet, so no line of a part can be taken for the boundary.
    const QByteArray boundary = "=_kestrum_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    const QByteArray name = KESTRUM_UNITY_ID::headerText(QFileInfo(message.attachmentPath).fileName());
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n" + textPart;
    out += "--" + boundary + "\r\n";
    out += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    out += KESTRUM_UNITY_ID::base64Lines(content);
    // The two dashes after the boundary mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    return out;
}

void SendSmtpMail(const SmtpAccount &account, const MailMessage &message, const MailStatus &status, const MailWork &work)
{
    // Checked before libcurl is touched, so a refused message does not even load the library.
    if (const QString problem = MailHeaderProblem(message); !problem.isEmpty())
        throw MailError(problem);
    KESTRUM_UNITY_ID::ensureCurl();
    // debugLines calls the function without testing it, so an empty callback is replaced by one
    // that does nothing.
    const MailStatus report = status ? status : MailStatus([](const QString &) {});
    // The message is built before the curl handle exists: an unreadable attachment throws here
    // with nothing to release.
    KESTRUM_UNITY_ID::ReadState payload{BuildMimeMessage(message), 0, &work};
    CURL *curl = lazycurl::api().easy_init();
    if (!curl)
        throw MailError(QStringLiteral("The mail library could not start"));
    curl_slist *recipients = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    const QByteArray url = QStringLiteral("smtp://%1:%2").arg(account.host.trimmed()).arg(account.port).toUtf8();
    const QByteArray from = "<" + MailAddressOf(message.from).toUtf8() + ">";
    QList<QByteArray> keep; // the strings libcurl refers to while it runs
    for (const QString &address : message.to) {
        keep << ("<" + MailAddressOf(address).toUtf8() + ">");
        recipients = lazycurl::api().slist_append(recipients, keep.last().constData());
    }
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    const QByteArray loginOptions = account.loginMechanism.isEmpty() ? QByteArray() : "AUTH=" + account.loginMechanism.toLatin1();
    const QByteArray caFile = account.caFile.toUtf8();
    const QByteArray local = account.localInterface.toUtf8();
    const QByteArray proxy = account.proxy.toUtf8();
    const QByteArray proxyUser = account.proxyUser.toUtf8();
    const QByteArray proxyPassword = account.proxyPassword.toUtf8();
    // libcurl copies string options but keeps plain pointers to the rest: the recipient list must
    // live until easy_perform returns, and the payload, error buffer and report until easy_cleanup
    // is done.
    lazycurl::api().easy_setopt(curl, CURLOPT_URL, url.constData());
    lazycurl::api().easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    lazycurl::api().easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    lazycurl::api().easy_setopt(curl, CURLOPT_READFUNCTION, KESTRUM_UNITY_ID::readPayload);
    lazycurl::api().easy_setopt(curl, CURLOPT_READDATA, &payload);
    lazycurl::api().easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    lazycurl::api().easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    lazycurl::api().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // easy_setopt is variadic and does not convert its arguments, so numbers must be passed as
    // long.
    lazycurl::api().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(account.connectTimeoutSeconds));
    lazycurl::api().easy_setopt(curl, CURLOPT_TIMEOUT, long(account.timeoutSeconds));
    // Without the verbose setting libcurl never calls the debug function, and the server's answers
    // would not reach the caller.
    lazycurl::api().easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    lazycurl::api().easy_setopt(curl, CURLOPT_DEBUGFUNCTION, KESTRUM_UNITY_ID::debugLines);
    lazycurl::api().easy_setopt(curl, CURLOPT_DEBUGDATA, &report);
    if (account.useTls) {
        // ALL makes the transfer fail when the server offers no STARTTLS, instead of going on in
        // clear text.
        lazycurl::api().easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        lazycurl::api().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        lazycurl::api().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty())
            lazycurl::api().easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    }
    if (!user.isEmpty()) {
        lazycurl::api().easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        lazycurl::api().easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        if (!loginOptions.isEmpty())
            lazycurl::api().easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, loginOptions.constData());
    }
    if (!local.isEmpty())
        lazycurl::api().easy_setopt(curl, CURLOPT_INTERFACE, local.constData());
    if (!proxy.isEmpty()) {
        lazycurl::api().easy_setopt(curl, CURLOPT_PROXY, proxy.constData());
        if (!proxyUser.isEmpty()) {
            lazycurl::api().easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            lazycurl::api().easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    }
    lazycurl::api().easy_setopt(curl, CURLOPT_TCP_NODELAY, account.noDelay ? 1L : 0L);
    if (account.uploadBufferSize > 0)
        lazycurl::api().easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, account.uploadBufferSize);

    report(QStringLiteral("Connecting to %1.").arg(account.host.trimmed()));
    const CURLcode result = lazycurl::api().easy_perform(curl);
    // The list is released only after the transfer that reads it. The result is examined after
    // both releases, so the throw below leaves nothing behind.
    lazycurl::api().slist_free_all(recipients);
    lazycurl::api().easy_cleanup(curl);
    // Comes after easy_cleanup, which closes the connection and may still relay lines, and before
    // the throw, so a failed send ends with this line too.
    report(QStringLiteral("Disconnected."));
    if (result != CURLE_OK) {
        // The buffer was zeroed at the start, so an empty text means that libcurl gave no detail
        // and its general text for the code is used.
        const QString detail = QString::fromUtf8(errorBuffer).trimmed();
        throw MailError(detail.isEmpty() ? QString::fromUtf8(lazycurl::api().easy_strerror(result)) : detail);
    }
}

void SetDesktopMailStarter(DesktopMailStarter starter)
{
    KESTRUM_UNITY_ID::desktopStarter() = std::move(starter);
}

void SendDesktopMail(const MailMessage &message)
{
    if (const QString problem = MailHeaderProblem(message); !problem.isEmpty())
        throw MailError(problem);
    // The arguments go over as a list, so spaces and quotes need no escaping. The sender is
    // checked above but not passed on.
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject, QStringLiteral("--body"), message.body};
    if (!message.attachmentPath.isEmpty())
        arguments << QStringLiteral("--attach") << message.attachmentPath;
    for (const QString &address : message.to)
        arguments << address.trimmed();
    if (!KESTRUM_UNITY_ID::desktopStarter()(QStringLiteral("xdg-email"), arguments))
        throw MailError(QStringLiteral("The desktop's mail program could not be started (xdg-email)"));
}
