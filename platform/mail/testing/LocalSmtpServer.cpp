/*
 * Runs a small Python SMTP server as a child process and reads back what it received. The two
 * sides share only the folder: start() writes options.json there before launching the script, the
 * script stores each accepted message there as a numbered .eml file, and messages() parses those
 * files. The four X- lines which the script puts before each message are a private format, so the
 * script and messages() must change together. The files outlive the process, so messages() also
 * works after stop().
 */
#include "LocalSmtpServer.h"

#include "LocalServer.h"
#include "UnityId.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace { namespace KESTRUM_UNITY_ID {

// The script gets the folder as its argument and finds a free port by binding a probe socket to
// port 0, closing it and reusing the number. It prints the port only after the controller has
// started, then waits until it is killed. Each message is written under a .tmp name and renamed
// when complete, so a reader of *.eml files never meets half a message. The zero-padded numbers
// (0001.eml, 0002.eml) make the order of names the order of arrival. The raw string leaves \r\n
// for Python to interpret.
const char *const kSmtpScript = R"(import sys, os, socket, threading, json, ssl
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword
folder = sys.argv[1]
options = {}
if os.path.exists(os.path.join(folder, 'options.json')):
    with open(os.path.join(folder, 'options.json')) as f:
        options = json.load(f)
def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == options['user']
          and auth_data.password.decode() == options['password'])
    if ok:
        session.kestrum_auth = mechanism + ' ' + auth_data.login.decode()
    return AuthResult(success=ok, handled=False)
class Handler:
    count = 0
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if 'reject' in address:
            return '550 Mailbox unavailable'
        envelope.rcpt_tos.append(address)
        return '250 OK'
    async def handle_DATA(self, server, session, envelope):
        Handler.count += 1
        path = os.path.join(folder, '%04d.eml' % Handler.count)
        with open(path + '.tmp', 'wb') as f:
            f.write(('X-Envelope-From: %s\r\nX-Envelope-To: %s\r\n' % (envelope.mail_from, ','.join(envelope.rcpt_tos))).encode())
            f.write(('X-Session-Tls: %s\r\nX-Session-Auth: %s\r\n' % ('yes' if session.ssl is not None else 'no',
                     getattr(session, 'kestrum_auth', ''))).encode())
            f.write(envelope.original_content or envelope.content)
        os.rename(path + '.tmp', path)
        return '250 Message accepted'
smtp = {}
if options.get('user'):
    smtp.update(authenticator=authenticator, auth_required=True, auth_require_tls=bool(options.get('authRequireTls')))
if options.get('cert'):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(options['cert'], options['key'])
    smtp.update(tls_context=context, require_starttls=True)
probe = socket.socket()
probe.bind(('127.0.0.1', 0))
port = probe.getsockname()[1]
probe.close()
controller = Controller(Handler(), hostname='127.0.0.1', port=port, **smtp)
controller.start()
print(port, flush=True)
threading.Event().wait()
)";

} } // namespace KESTRUM_UNITY_ID

namespace mailtest {

QString ReceivedMail::header(const QString &name) const
{
    // Only the part before the first blank line is searched, so the headers of MIME parts inside
    // the body are not found.
    const QByteArray head = content.left(content.indexOf("\r\n\r\n"));
    for (const QByteArray &line : head.split('\n')) {
        // Only the first colon separates name from value, so the colons of a time in a Date header
        // stay in the value. Lines without a colon are passed over; trimmed() removes the CR that
        // the split at LF leaves.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && QString::fromUtf8(line.left(colon)).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(line.mid(colon + 1)).trimmed();
    }
    return {};
}

LocalSmtpServer::LocalSmtpServer(const QString &folder, const Options &options)
    : m_folder(folder)
    , m_options(options)
{
}

// Sets both paths before openssl runs, so they are filled in on failure too. The key has no
// passphrase, as the server loads it unattended. The address is in subjectAltName because clients
// check an IP address against that entry. Being self-signed, the certificate can also serve a
// client as its CA file.
bool LocalSmtpServer::makeCertificate(const QString &folder, QString &certFile, QString &keyFile, QString &error)
{
    QDir().mkpath(folder);
    certFile = QDir(folder).filePath(QStringLiteral("server.crt"));
    keyFile = QDir(folder).filePath(QStringLiteral("server.key"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certFile});
    // False from waitForFinished covers both a program that could not be started and one still
    // running after 30 seconds; the exit code has a meaning only after a normal exit.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        error = QStringLiteral("openssl could not make a certificate: ") + QString::fromUtf8(openssl.readAllStandardError())
                + openssl.errorString();
        return false;
    }
    return true;
}

LocalSmtpServer::~LocalSmtpServer()
{
    stop();
}

bool LocalSmtpServer::start()
{
    // A second start() replaces the running server.
    stop();
    QDir().mkpath(m_folder);
    QJsonObject options{{QStringLiteral("authRequireTls"), m_options.authRequireTls}};
    // User and certificate are written only when set: the script demands a log-in or STARTTLS when
    // it finds a non-empty "user" or "cert".
    if (!m_options.user.isEmpty()) {
        options.insert(QStringLiteral("user"), m_options.user);
        options.insert(QStringLiteral("password"), m_options.password);
    }
    if (!m_options.certFile.isEmpty()) {
        options.insert(QStringLiteral("cert"), m_options.certFile);
        options.insert(QStringLiteral("key"), m_options.keyFile);
    }
    QFile file(QDir(m_folder).filePath(QStringLiteral("options.json")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(options).toJson()) < 0) {
        m_error = file.errorString();
        return false;
    }
    // Closed before the process starts, so that the script reads the complete file and not what
    // was flushed so far.
    file.close();
    m_process = std::make_unique<QProcess>();
    return nettest::startScriptServer(*m_process, QString::fromUtf8(KESTRUM_UNITY_ID::kSmtpScript), m_folder, m_port, m_error);
}

// The script has no command to end it, so it is killed. Waiting up to 5 seconds lets the child
// finish before its QProcess is destroyed. Does nothing when no server was started.
void LocalSmtpServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}

QList<ReceivedMail> LocalSmtpServer::messages() const
{
    QList<ReceivedMail> result;
    // The pattern leaves out files still named .eml.tmp, and sorting by name gives the order of
    // arrival.
    const QStringList files = QDir(m_folder).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile file(QDir(m_folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ReceivedMail mail;
        // The four lines must be read in the order in which the script writes them: sender,
        // recipients, TLS, log-in. section(':', 1) keeps everything after the first colon. What
        // remains after them is the message itself.
        mail.envelopeFrom = QString::fromUtf8(file.readLine()).section(QLatin1Char(':'), 1).trimmed();
        mail.envelopeTo = QString::fromUtf8(file.readLine()).section(QLatin1Char(':'), 1).trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
        mail.tls = QString::fromUtf8(file.readLine()).section(QLatin1Char(':'), 1).trimmed() == QLatin1String("yes");
        mail.auth = QString::fromUtf8(file.readLine()).section(QLatin1Char(':'), 1).trimmed();
        mail.content = file.readAll();
        result << mail;
    }
    return result;
}

} // namespace mailtest
