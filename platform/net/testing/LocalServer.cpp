#include "LocalServer.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Binds port 0, prints the port chosen, then serves (the socket listens before the print).
const char *const kHttpScript = R"(import sys, functools, http.server
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

const char *const kFtpScript = R"(import sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
logging.basicConfig(level=logging.ERROR)
authorizer = DummyAuthorizer()
authorizer.add_anonymous(sys.argv[1])
handler = type('Handler', (FTPHandler,), {'authorizer': authorizer, 'permit_foreign_addresses': True})
server = FTPServer(('127.0.0.1', 0), handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

} // namespace

namespace nettest {

LocalServer::LocalServer(Protocol protocol, const QString &folder)
    : m_protocol(protocol)
    , m_folder(folder)
{
}

LocalServer::~LocalServer()
{
    stop();
}

bool LocalServer::start()
{
    stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    const QString script = QString::fromUtf8(m_protocol == Protocol::Http ? kHttpScript : kFtpScript);
    m_process->start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, m_folder});
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("python3 did not start: ") + m_process->errorString();
        return false;
    }
    const QDeadlineTimer deadline(20000);
    QByteArray line;
    while (!line.contains('\n')) {
        if (deadline.hasExpired() || m_process->state() == QProcess::NotRunning
            || !m_process->waitForReadyRead(int(deadline.remainingTime()))) {
            m_process->waitForFinished(1000);
            m_error = QStringLiteral("The server did not start: ")
                + QString::fromUtf8(m_process->readAllStandardError()).trimmed();
            return false;
        }
        line += m_process->readAllStandardOutput();
    }
    m_port = quint16(line.trimmed().toUInt());
    // The port is announced once it listens; confirm that it accepts connections.
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        if (probe.waitForConnected(200))
            return true;
    }
    m_error = QStringLiteral("The server does not accept connections on port %1").arg(m_port);
    return false;
}

void LocalServer::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}

QString LocalServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_protocol == Protocol::Http ? QStringLiteral("http") : QStringLiteral("ftp")).arg(m_port);
}

quint16 LocalServer::unusedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close(); // closed: connections to it are refused
    return port;
}

} // namespace nettest
