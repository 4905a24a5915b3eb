#pragma once

#include "Database.h"
#include "uConnect.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <stdlib.h>
#include <sys/stat.h>

namespace testsupport {

// A new folder on the Firebird test server's machine ($KESTRUM_TEST_FIREBIRD) that the
// server, running as its own user, may write; the databases made there are dropped and the
// folder removed at the end. Each folder is new, so a later process never meets the files of
// an earlier one.
class ServerFolder
{
public:
    explicit ServerFolder(const QString &hint = QStringLiteral("serversite"))
    {
        QByteArray name = QFile::encodeName(QDir::tempPath() + QStringLiteral("/kestrum-%1-XXXXXX").arg(hint));
        if (::mkdtemp(name.data())) {
            ::chmod(name.constData(), 01777);
            m_folder = QFile::decodeName(name);
        }
    }
    ~ServerFolder()
    {
        if (m_folder.isEmpty())
            return;
        // Dropped by their owner: the site user of the machine the test stands on, or the
        // fixed user.
        QList<ServerLogin> owners{FixedServerLogin()};
        try {
            owners.prepend(CurrentServerLogin());
        } catch (const DbError &) {
            // The machine names a site whose login is gone: the fixed user alone.
        }
        for (const QString &file : QDir(m_folder).entryList({QStringLiteral("*.fdb")}, QDir::Files)) {
            for (const ServerLogin &owner : owners) {
                try {
                    Database::dropFirebirdDatabase(host() + QLatin1Char(':') + m_folder + QLatin1Char('/') + file, owner.user,
                                                   owner.password);
                    break;
                } catch (const DbError &) {
                    // Not its owner, or still attached by a connection of the test: removed
                    // with the folder.
                }
            }
        }
        QDir(m_folder).removeRecursively();
    }
    ServerFolder(const ServerFolder &) = delete;
    ServerFolder &operator=(const ServerFolder &) = delete;

    static QString host() { return qEnvironmentVariable("KESTRUM_TEST_FIREBIRD"); }
    const QString &path() const { return m_folder; }
    // The folder as the server names it: "host:/folder".
    QString location() const { return host() + QLatin1Char(':') + m_folder; }

private:
    QString m_folder;
};

} // namespace testsupport
