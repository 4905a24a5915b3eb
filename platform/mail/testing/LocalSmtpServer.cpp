#include "LocalSmtpServer.h"

#include "LocalServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpSocket>

namespace {

const char *const kSmtpScript = R"(import sys, os, socket, threading
from aiosmtpd.controller import Controller
folder = sys.argv[1]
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
            f.write(envelope.original_content or envelope.content)
        os.rename(path + '.tmp', path)
        return '250 Message accepted'
probe = socket.socket()
probe.bind(('127.0.0.1', 0))
port = probe.getsockname()[1]
probe.close()
controller = Controller(Handler(), hostname='127.0.0.1', port=port)
controller.start()
print(port, flush=True)
threading.Event().wait()
)";

} // namespace

namespace mailtest {

QString ReceivedMail::header(const QString &name) const
{
    const QByteArray head = content.left(content.indexOf("\r\n\r\n"));
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && QString::fromUtf8(line.left(colon)).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(line.mid(colon + 1)).trimmed();
    }
    return {};
}

LocalSmtpServer::LocalSmtpServer(const QString &folder)
    : m_folder(folder)
{
}

LocalSmtpServer::~LocalSmtpServer()
{
    stop();
}

bool LocalSmtpServer::start()
{
    stop();
    QDir().mkpath(m_folder);
    m_process = std::make_unique<QProcess>();
    return nettest::startScriptServer(*m_process, QString::fromUtf8(kSmtpScript), m_folder, m_port, m_error);
}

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
    const QStringList files = QDir(m_folder).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile file(QDir(m_folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ReceivedMail mail;
        mail.envelopeFrom = QString::fromUtf8(file.readLine()).section(QLatin1Char(':'), 1).trimmed();
        mail.envelopeTo = QString::fromUtf8(file.readLine()).section(QLatin1Char(':'), 1).trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
        mail.content = file.readAll();
        result << mail;
    }
    return result;
}

} // namespace mailtest
