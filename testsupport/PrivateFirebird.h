#pragma once

// A Firebird 3 server of the test's own, that the test may stop and start again as an office's
// server is restarted: the machine's server program with a settings folder, security database,
// lock folder and port of its own, so that the machine's shared test server and the tests that
// use it are never touched. Its administrator (role RDB$ADMIN, may create databases) sets
// sites up as the README says.

#include "HangLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>
#include <cstdlib>
#include <sys/types.h>

namespace testsupport {

class PrivateFirebird
{
public:
    static constexpr const char *kServer = "/usr/sbin/firebird";
    static constexpr const char *kSettings = "/etc/firebird/3.0";

    PrivateFirebird()
    {
        const QString program = QString::fromLatin1(kServer);
        const QString libraries = installedRoot();
        if (!QFileInfo(program).isExecutable() || libraries.isEmpty()) {
            m_whyNot = QStringLiteral("the Firebird 3 server is not installed (%1; the package firebird3.0-server)").arg(program);
            return;
        }
        QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/kestrum-private-fb-XXXXXX"));
        if (!::mkdtemp(name.data())) {
            m_whyNot = QStringLiteral("no folder for the server");
            return;
        }
        m_root = QFile::decodeName(name);
        QDir root(m_root);
        root.mkpath(QStringLiteral("lock"));
        root.mkpath(QStringLiteral("tmp"));
        for (const char *linked : {"UDF", "intl", "lib", "plugins", "firebird.msg"})
            QFile::link(QDir(libraries).filePath(QLatin1String(linked)), root.filePath(QLatin1String(linked)));
        for (const char *file : {"fbintl.conf", "fbtrace.conf", "plugins.conf"})
            QFile::copy(QDir(QLatin1String(kSettings)).filePath(QLatin1String(file)), root.filePath(QLatin1String(file)));
        m_port = freePort();
        QFile settings(QDir(QLatin1String(kSettings)).filePath(QStringLiteral("firebird.conf")));
        QByteArray conf = settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray();
        // Later lines win: the port, the names of its shared memory and the folders are its own.
        conf += "\nRemoteServicePort = " + QByteArray::number(m_port) + "\nRemoteBindAddress = 127.0.0.1\nIpcName = KESTRUM_PRIVATE_"
                + QByteArray::number(m_port) + "\nRemotePipeName = kestrum_private_" + QByteArray::number(m_port)
                + "\nTempDirectories = " + QFile::encodeName(root.filePath(QStringLiteral("tmp")))
                + "\nSecurityDatabase = " + QFile::encodeName(root.filePath(QStringLiteral("security3.fdb"))) + '\n';
        writeFile(root.filePath(QStringLiteral("firebird.conf")), conf);
        writeFile(root.filePath(QStringLiteral("databases.conf")),
                  "security.db = " + QFile::encodeName(root.filePath(QStringLiteral("security3.fdb")))
                      + "\n{\n\tRemoteAccess = false\n}\n");
        // A security database of its own holding the administrator, made before the server starts
        // (the users' table is made with the first user).
        QProcess isql;
        isql.setProcessEnvironment(environment());
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
        const QByteArray sql = "create database '" + QFile::encodeName(root.filePath(QStringLiteral("security3.fdb")))
                               + "';\ncreate or alter user " + adminUser().toLatin1() + " password '" + adminPassword().toLatin1()
                               + "' grant admin role;\ngrant create database to user " + adminUser().toLatin1() + ";\ncommit;\n";
        if (!isql.waitForStarted(kStepHangLimitMs) || isql.write(sql) < 0 || (isql.closeWriteChannel(), !isql.waitForFinished(kStepHangLimitMs))
            || isql.exitCode() != 0) {
            m_whyNot = QStringLiteral("the administrator could not be made: ") + QString::fromLocal8Bit(isql.readAllStandardError());
            return;
        }
        if (!start())
            m_whyNot = QStringLiteral("the server did not listen on port %1: %2").arg(m_port).arg(QString::fromLocal8Bit(m_server.readAll()));
    }

    ~PrivateFirebird()
    {
        stop();
        if (!m_root.isEmpty())
            QDir(m_root).removeRecursively();
    }

    PrivateFirebird(const PrivateFirebird &) = delete;
    PrivateFirebird &operator=(const PrivateFirebird &) = delete;

    // Empty when the server runs; otherwise why it could not be had.
    const QString &whyNot() const { return m_whyNot; }
    // The server as a site's location names it: "127.0.0.1/<port>".
    QString host() const { return QStringLiteral("127.0.0.1/%1").arg(m_port); }
    static QString adminUser() { return QStringLiteral("kestrum_private_admin"); }
    static QString adminPassword() { return QStringLiteral("privateadmin"); }

    // Starts the server and waits until it takes connections.
    bool start()
    {
        m_server.setProcessEnvironment(environment());
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(QString::fromLatin1(kServer), {});
        if (!m_server.waitForStarted(kStepHangLimitMs))
            return false;
        return waitUntil([this] { return listening() || m_server.state() != QProcess::Running; }) && listening();
    }

    // Stops the server as its service does (every connection ends) and waits until it has gone;
    // with copies connected the server waits some seconds for them before it ends.
    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_server.processId()), SIGTERM);
        if (!m_server.waitForFinished(kStepHangLimitMs)) {
            m_server.kill();
            m_server.waitForFinished(kStepHangLimitMs);
        }
    }

private:
    static QString installedRoot()
    {
        for (const QString &dir : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString root = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(dir);
            if (QFileInfo::exists(root + QStringLiteral("/plugins")))
                return root;
        }
        return {};
    }

    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), m_root);
        env.insert(QStringLiteral("FIREBIRD_LOCK"), QDir(m_root).filePath(QStringLiteral("lock")));
        env.insert(QStringLiteral("FIREBIRD_TMP"), QDir(m_root).filePath(QStringLiteral("tmp")));
        env.remove(QStringLiteral("ISC_USER"));
        env.remove(QStringLiteral("ISC_PASSWORD"));
        return env;
    }

    bool listening() const
    {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        return probe.waitForConnected(1000);
    }

    QString m_root;
    QString m_whyNot;
    quint16 m_port = 0;
    QProcess m_server;
};

} // namespace testsupport
