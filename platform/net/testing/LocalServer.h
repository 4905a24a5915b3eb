#pragma once

#include <QProcess>
#include <QString>
#include <memory>

// A local file server on 127.0.0.1 for download tests, run by Debian's /usr/bin/python3 on a
// free port and serving one folder: HTTP through http.server, FTP (anonymous, read only)
// through pyftpdlib. The server is listening when start() returns true; it is stopped when
// the object is destroyed.
namespace nettest {

// Starts a Python server script with /usr/bin/python3 (arguments: the script, then the
// folder), reads the port it announces on its first output line and waits until the port
// accepts connections. False, with `error` telling why, when it did not start in time.
bool startScriptServer(QProcess &process, const QString &script, const QString &folder, quint16 &port, QString &error);

class LocalServer
{
public:
    enum class Protocol { Http, Ftp };

    LocalServer(Protocol protocol, const QString &folder);
    ~LocalServer();
    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;

    // Starts the server and waits (polling its port) until it accepts connections.
    // False, with error() telling why, when it could not start (e.g. pyftpdlib missing).
    bool start();
    void stop();
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" or "ftp://127.0.0.1:<port>".
    QString baseUrl() const;
    QString error() const { return m_error; }

    // A port on 127.0.0.1 that nothing listens on (for "server down").
    static quint16 unusedPort();

private:
    Protocol m_protocol;
    QString m_folder;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace nettest
