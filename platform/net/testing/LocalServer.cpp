/*
 * Runs a small Python server as a child process so that download tests have a real HTTP or FTP
 * peer. start() picks the script for the protocol and passes it to startScriptServer(), which
 * reads the port from the child's output and probes it. From then on baseUrl() is usable, until
 * stop() or the destructor kills the child.
 */
#include "LocalServer.h"
#include "UnityId.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

namespace { namespace KESTRUM_UNITY_ID {

// Binds port 0, prints the port chosen, then serves (the socket listens before the print).
const char *const kHttpScript = R"(import sys, functools, http.server
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

// The port is read back from the socket because binding to 0 lets the system choose it. Output to
// a pipe is buffered, so without flush the port line would not arrive. Logging only errors keeps
// stderr short for the message startScriptServer() builds from it.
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

} } // namespace KESTRUM_UNITY_ID

namespace nettest {

LocalServer::LocalServer(Protocol protocol, const QString &folder)
    : m_protocol(protocol)
    , m_folder(folder)
{
}

// The caller owns the process and must end it, even after false: a child that ran into the
// deadline may still be running.
bool startScriptServer(QProcess &process, const QString &script, const QString &folder, quint16 &port, QString &error)
{
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, folder});
    if (!process.waitForStarted(10000)) {
        error = QStringLiteral("python3 did not start: ") + process.errorString();
        return false;
    }
    // One 20-second limit covers both the wait for the port line and the connection attempts.
    const QDeadlineTimer deadline(20000);
    QByteArray line;
    // The line may come in pieces, so output is collected until the newline.
    while (!line.contains('\n')) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning
            || !process.waitForReadyRead(int(deadline.remainingTime()))) {
            // Gives a failing child up to a second to finish, so that its Python error text is
            // complete when read.
            process.waitForFinished(1000);
            error = QStringLiteral("The server did not start: ") + QString::fromUtf8(process.readAllStandardError()).trimmed();
            return false;
        }
        line += process.readAllStandardOutput();
    }
    port = quint16(line.trimmed().toUInt());
    // The port is announced once it listens; confirm that it accepts connections.
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (probe.waitForConnected(200))
            return true;
    }
    error = QStringLiteral("The server does not accept connections on port %1").arg(port);
    return false;
}

LocalServer::~LocalServer()
{
    stop();
}

// Can be called again: the old child is stopped first, and the new one usually has another port,
// so baseUrl() must be asked again.
bool LocalServer::start()
{
    stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    const QString script = QString::fromUtf8(m_protocol == Protocol::Http ? KESTRUM_UNITY_ID::kHttpScript : KESTRUM_UNITY_ID::kFtpScript);
    return startScriptServer(*m_process, script, m_folder, m_port, m_error);
}

// Does nothing when no process exists, so an explicit stop() followed by the destructor is fine.
// The wait lets the child end before its QProcess is destroyed.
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

// Binding to port 0 makes the system pick a free port. It is only known to be free at this moment,
// so use it at once.
quint16 LocalServer::unusedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close(); // closed: connections to it are refused
    return port;
}

} // namespace nettest
