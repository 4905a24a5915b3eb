#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

class Schema;

// Template databases for the test fixtures of DbTestEnv: a database holding a given set of
// declared tables is built once per test run, in a folder of the run, and every test that
// asks for the same tables gets a copy of it. Tests run one process each, so the templates
// are shared between the processes of a run: the run is the parent process (ctest, or the
// shell that starts a test by hand; for a case forked by the case runner, the process named
// by $KESTRUM_TEST_RUN_PID), and its folder is removed by a later process once the run has
// ended.
namespace dbtest::templates {

// False when $KESTRUM_TEST_DB_TEMPLATES is "0": every database is then built from scratch.
bool enabled();

// The folder of this run's templates for a kind of database ("firebird", "sqlite") under
// base, created on first use (for Firebird with the sticky bit and open to all, as the
// server writes its files there). Folders of runs that have ended are removed first.
QString runFolder(const QString &kind, const QString &base);

// Names what createMissingTables(db, alias, schema) makes on a new database of the kind, for
// each alias in order: the DDL and seed rows of every table, so that a changed declaration
// never meets an old template. where tells templates of different servers apart.
QString key(const QString &kind, const QString &where, const QStringList &aliases, const Schema &schema);

// An flock(2) on a file (created when missing), held while the object lives.
class FileLock
{
public:
    FileLock(const QString &path, bool exclusive);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

private:
    int m_fd = -1;
};

// True when this process may read the file.
bool canRead(const QString &path);

// The Firebird server holds a lock on a database file while it has the database open. True
// once nobody holds a lock on the file (or it is gone), waiting at most timeoutMs.
bool isClosed(const QString &path, int timeoutMs = 0);

enum class Copy { Done, NoAccess };
// Copies a database file that nobody has open (waiting for the server to let go of it, and
// keeping it out during the copy) to the new file to, with the owner, group and mode of from,
// so that the server may use the copy as its own. NoAccess: this process may not read from
// or give the copy the server's ownership (nothing is left behind). Other failures throw
// DbError.
Copy copyClosedFile(const QString &from, const QString &to);

// Removes a database file that nobody has open; false when it is open or cannot be removed.
bool removeClosedFile(const QString &path);
// Puts the file from in the place of the database file to, if nobody has that open.
bool replaceClosedFile(const QString &from, const QString &to);

// Writes a small file atomically (a temporary file renamed over it); reads it back.
void writeMarker(const QString &path, const QString &text);
QString readMarker(const QString &path);

// What identifies a file's present content: an unchanged stamp means nothing has written
// to the file (nor replaced it) since the stamp was taken.
struct Stamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modifiedNs = 0;

    static Stamp of(const QString &path);
    bool operator==(const Stamp &) const = default;
};

// Creates a Firebird database through the server, as the system creates its databases
// (page size 8192, UTF8, dialect 3), with forced writes off: the server still writes every
// page, it only no longer waits for the disk at each commit, which nothing in a test needs
// and which made the tests' DDL many times slower.
void createFirebirdDatabase(const QString &location, const QString &user, const QString &password);

// Gives a Firebird database made elsewhere (by the program's own set-up) what
// createFirebirdDatabase gives every test database: forced writes off and the tests' small
// page cache, which the server allocates and clears each time it opens the database (a
// server's default cache of 16 MB made each opening twice as costly to the server).
void setTestDatabaseOptions(const QString &location, const QString &user, const QString &password);

} // namespace dbtest::templates
