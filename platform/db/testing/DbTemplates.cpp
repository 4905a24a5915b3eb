/*
 * Supplies the parts for keeping ready-built test databases and handing out copies: a folder
 * shared by one test run, a key computed from the schema, lock files, and file operations that
 * take a database only once the server has let go of it. Whether a database is in use is judged by
 * flock on the database file itself, and that lock is then kept during the copy, removal or
 * replacement. Firebird databases are created or reconfigured through the client library and
 * detached again, so that the file can be copied afterwards. Serious failures raise DbError, while
 * a busy file or refused access is often an ordinary return value.
 */
#include "DbTemplates.h"

#include "Database.h"
#include "LazyFbClient.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "UnityId.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbtest::templates {

namespace { namespace KESTRUM_UNITY_ID {

// How long a copy waits for the server to let go of a template it has just built.
constexpr int kCloseWaitMs = 30000;

// The page cache the server gives a test database when it opens it (2 MB), kept in the
// database's header and so in every copy. A server's default (2,048 pages, 16 MB) is made
// and cleared at each opening, and a test opens a new copy for nearly every connection it
// makes: that took a third of the server's time, for databases of a few hundred pages.
constexpr int kTestPageBuffers = 256;

// The bytes live in the returned temporary, so constData() may be used only within the same full
// expression, or the result must be kept in a variable.
QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Reads errno itself, so it must run before another system call changes that. The three texts are
// put in by one arg() call, so a "%1" inside a path is not taken for a placeholder.
QString systemError(const QString &what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// Start time of a process in clock ticks after boot ("" when there is no such process), so
// that a later process given the same id is not taken for it.
QString startTicks(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The command name is in parentheses and may itself hold blanks or parentheses, so the split
    // starts after the last ")". In "812 (my app) S 1 ..." the text from close + 2 begins with
    // "S".
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    // The fields after the command name start with the state (field 3); the start time is field 22.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Index 0 is field 3, so index 19 is field 22; a shorter line gives an empty string.
    return fields.size() > 19 ? QString::fromLatin1(fields.at(19)) : QString();
}

// Removes the folders of runs whose parent process has ended. A folder holding a database
// the server still has open stays.
void removeEndedRuns(const QString &base, const QString &prefix, const QString &current)
{
    // Only folders are listed, so the lock file that shares the prefix is not among them.
    const QFileInfoList entries = QDir(base).entryInfoList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.absoluteFilePath() == current)
            continue;
        // What follows the prefix is "<pid>-<start ticks>": "4711-90210" belongs to a live run
        // only while process 4711 reports 90210 as its start. A name of another shape is left
        // alone.
        const QStringList run = entry.fileName().mid(prefix.size()).split(QLatin1Char('-'));
        bool ok = false;
        const pid_t pid = run.value(0).toInt(&ok);
        if (!ok || run.size() != 2 || startTicks(pid) == run.at(1))
            continue;
        bool inUse = false;
        QDirIterator databases(entry.absoluteFilePath(), {QStringLiteral("*.fdb")}, QDir::Files, QDirIterator::Subdirectories);
        while (databases.hasNext()) {
            // Closed databases go at once even if another one in the folder is still open; the
            // folder itself then waits for a later call.
            if (!removeClosedFile(databases.next()))
                inUse = true;
        }
        if (!inUse)
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

// Adds one text item to a database parameter block: the item code, a length byte, then the bytes.
// "UTF8" becomes the code, 4 and four letters. The length has a single byte, hence the cut at 255
// bytes.
void appendText(QByteArray &dpb, char item, const QByteArray &value)
{
    dpb.append(item);
    dpb.append(char(qMin<qsizetype>(value.size(), 255)));
    dpb.append(value.left(255));
}

// Adds a number as four bytes, lowest first, whatever the byte order of the machine: 8192 (0x2000)
// is written as 00 20 00 00.
void appendNumber(QByteArray &dpb, char item, qint32 value)
{
    dpb.append(item);
    dpb.append(char(4));
    for (int i = 0; i < 4; ++i)
        dpb.append(char((value >> (8 * i)) & 0xff));
}

// Each fb_interpret call writes one message of the status vector and moves the cursor on, until it
// returns 0. The messages are joined with " - ".
QString firebirdErrorText(const ISC_STATUS *status)
{
    QString text;
    char buffer[512];
    const ISC_STATUS *cursor = status;
    while (lazyfbclient::api().fb_interpret(buffer, sizeof buffer, &cursor)) {
        if (!text.isEmpty())
            text += QLatin1String(" - ");
        text += QString::fromUtf8(buffer);
    }
    return text.isEmpty() ? QStringLiteral("Firebird error") : text;
}

// An error is reported as a 1 in the first element followed by a nonzero code; after a success the
// code is 0.
bool failed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1] != 0;
}

// Copies the whole of one open file into another.
void copyContent(int in, int out, const QString &from)
{
    bool plain = false;
    for (;;) {
        ssize_t n = 0;
        if (!plain) {
            // With null offsets the call uses and advances the positions of both files. That lets
            // the read and write loop below carry on from where this stopped if the file systems
            // or the kernel do not support it.
            n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                plain = true;
                continue;
            }
        } else {
            char buffer[1 << 16];
            n = ::read(in, buffer, sizeof buffer);
            // A write may take less than it was given: of 65536 bytes it may accept 40000, and the
            // next round writes the other 25536.
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(out, buffer + done, size_t(n - done));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    throw DbError(systemError(QStringLiteral("Cannot copy"), from));
                }
                done += w;
            }
        }
        // Zero means the end of the source in either mode; an interrupted call is simply repeated.
        if (n == 0)
            return;
        if (n < 0 && errno != EINTR)
            throw DbError(systemError(QStringLiteral("Cannot copy"), from));
    }
}

} } // namespace KESTRUM_UNITY_ID

// On unless the variable is exactly "0", blanks around it aside. Unset, empty or "false" leaves
// templates on.
bool enabled()
{
    return qEnvironmentVariable("KESTRUM_TEST_DB_TEMPLATES").trimmed() != QLatin1String("0");
}

// The folder is worked out once per kind and base in a process and then remembered. The mutex is
// held throughout, so a second thread waits for the finished folder. An exception leaves nothing
// remembered, and the next call tries again.
QString runFolder(const QString &kind, const QString &base)
{
    static QMutex mutex;
    static QHash<QString, QString> folders;
    QMutexLocker locker(&mutex);
    const QString id = kind + QLatin1Char('|') + base;
    const auto known = folders.constFind(id);
    if (known != folders.constEnd())
        return *known;

    const QString prefix = QStringLiteral("kestrum-%1-templates-%2-").arg(kind).arg(::getuid());
    // The run is the process that started this one, or the one a case runner names.
    bool named = false;
    // A missing, non-numeric or non-positive value falls back to the parent process, so that test
    // programs started by one parent share a folder.
    const pid_t runPid = static_cast<pid_t>(qEnvironmentVariableIntValue("KESTRUM_TEST_RUN_PID", &named));
    const pid_t parent = named && runPid > 0 ? runPid : ::getppid();
    // Gives for example "kestrum-firebird-templates-1000-4711-90210": user, process and its start
    // ticks, the form removeEndedRuns takes apart again.
    const QString folder = QDir(base).filePath(prefix + QStringLiteral("%1-%2").arg(parent).arg(KESTRUM_UNITY_ID::startTicks(parent)));
    QDir().mkpath(base);
    // Keeps other processes of this user from cleaning up or creating folders at the same time.
    // The lock file lies beside the run folders, not in one, so removing a run does not remove it.
    FileLock lock(QDir(base).filePath(prefix + QStringLiteral("lock")), true);
    KESTRUM_UNITY_ID::removeEndedRuns(base, prefix, folder);
    // EEXIST is no error here: another process of the same run got there first.
    if (::mkdir(KESTRUM_UNITY_ID::native(folder).constData(), 0700) == 0) {
        // The Firebird server runs as its own user and must create files here.
        if (kind == QLatin1String("firebird"))
            ::chmod(KESTRUM_UNITY_ID::native(folder).constData(), 01777);
    } else if (errno != EEXIST) {
        throw DbError(KESTRUM_UNITY_ID::systemError(QStringLiteral("Cannot create the template folder"), folder));
    }
    // Templates are only ever taken from a folder of this user's own.
    struct stat info;
    // lstat does not follow a symbolic link, so a link standing at this path is refused even if it
    // leads to a folder of this user.
    if (::lstat(KESTRUM_UNITY_ID::native(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throw DbError(QStringLiteral("The template folder %1 is not a folder of this user").arg(folder));
    folders.insert(id, folder);
    return folder;
}

// Hashes all that decides a template's content, so a changed column, seed row or alias order gives
// another key and an old template is not matched. Seed sources are called here to include their
// rows. The result is the first 24 hex digits (96 bits) of the SHA-256.
QString key(const QString &kind, const QString &where, const QStringList &aliases, const Schema &schema)
{
    const auto dialect = SqlDialect::create(kind == QLatin1String("firebird") ? SqlDialect::Kind::Firebird
                                                                               : SqlDialect::Kind::Sqlite);
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        // A fixed stream format keeps keys equal when programs are built with different Qt 6
        // releases.
        out.setVersion(QDataStream::Qt_6_0);
        out << QStringLiteral("kestrum-db-template-1") << kind << where;
        for (const QString &alias : aliases) {
            out << alias.toLower();
            for (const TableDef &table : schema.tables(alias)) {
                QList<QVariantList> rows = table.seedRows;
                if (table.seedSource)
                    rows += table.seedSource();
                out << table.name << Schema::createStatements(*dialect, table) << rows;
            }
        }
    }
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().left(24));
}

// Waits without limit: an exclusive lock for all other holders, a shared one only for an exclusive
// holder. The file is created when missing and its content does not matter.
FileLock::FileLock(const QString &path, bool exclusive)
{
    // Closing on exec matters for the lock too: flock belongs to the open file, so a started
    // program that inherited the descriptor would keep it locked.
    m_fd = ::open(KESTRUM_UNITY_ID::native(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0)
        throw DbError(KESTRUM_UNITY_ID::systemError(QStringLiteral("Cannot open the lock file"), path));
    while (::flock(m_fd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
        if (errno != EINTR) {
            ::close(m_fd);
            throw DbError(KESTRUM_UNITY_ID::systemError(QStringLiteral("Cannot lock"), path));
        }
    }
}

// Closing the descriptor gives the lock up. The file is left in place, since deleting it would let
// others lock a new file while someone still holds the old one.
FileLock::~FileLock()
{
    ::close(m_fd);
}

namespace { namespace KESTRUM_UNITY_ID {

// Takes the file's lock, waiting at most timeoutMs for others to let it go.
bool lockWithin(int fd, int timeoutMs)
{
    // The lock is tried before the time is checked, so a timeout of 0 still makes one attempt.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        // Only a lock held by others or an interrupted call is worth another try; any other error
        // ends the wait at once.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (waited.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(5);
    }
}

} } // namespace KESTRUM_UNITY_ID

// Tries a real open instead of judging permission bits. A missing file also gives false.
bool canRead(const QString &path)
{
    const int fd = ::open(KESTRUM_UNITY_ID::native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// A missing file counts as closed, one that cannot be opened for another reason does not. The lock
// is dropped before returning, so the answer holds for that moment only; to act on a closed file,
// use the functions below, which keep the lock.
bool isClosed(const QString &path, int timeoutMs)
{
    const int fd = ::open(KESTRUM_UNITY_ID::native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const bool closed = KESTRUM_UNITY_ID::lockWithin(fd, timeoutMs);
    ::close(fd);
    return closed;
}

// Returns NoAccess when this user may not read the template or cannot give the copy the ownership
// the server needs; other failures raise DbError. The target must not exist yet, and no partial
// copy is left behind on the failures handled here.
Copy copyClosedFile(const QString &from, const QString &to)
{
    const int in = ::open(KESTRUM_UNITY_ID::native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (errno == EACCES || errno == EPERM)
            return Copy::NoAccess;
        throw DbError(KESTRUM_UNITY_ID::systemError(QStringLiteral("Cannot open the template"), from));
    }
    // Closes the template, and with it releases the lock, on every way out, exceptions included.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } inCloser{in};
    // Held until the copy is complete: the server cannot open the template meanwhile.
    if (!KESTRUM_UNITY_ID::lockWithin(in, KESTRUM_UNITY_ID::kCloseWaitMs))
        throw DbError(QStringLiteral("The template %1 is still in use").arg(from));
    // Owner, group and mode are taken from the template, so the server can open the copy just as
    // it opens the original.
    struct stat info;
    if (::fstat(in, &info) != 0)
        throw DbError(KESTRUM_UNITY_ID::systemError(QStringLiteral("Cannot read"), from));

    // O_EXCL makes an existing target an error, so the unlink calls below only remove a file made
    // here. The mode stays 0600 until the content is complete.
    const int out = ::open(KESTRUM_UNITY_ID::native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        throw DbError(KESTRUM_UNITY_ID::systemError(QStringLiteral("Cannot create"), to));
    // Ownership is settled before any content is copied, so a refusal costs little. The group
    // fallback needs a template its group may read and write, such as mode 0660; the owner stays
    // this user.
    bool given = ::fchown(out, info.st_uid, info.st_gid) == 0;
    if (!given) {
        // Not root: a member of the server's group may still hand it the file through the group.
        given = (info.st_mode & S_IRGRP) && (info.st_mode & S_IWGRP) && ::fchown(out, uid_t(-1), info.st_gid) == 0;
    }
    if (!given) {
        ::close(out);
        ::unlink(KESTRUM_UNITY_ID::native(to).constData());
        return Copy::NoAccess;
    }
    try {
        KESTRUM_UNITY_ID::copyContent(in, out, from);
    } catch (...) {
        ::close(out);
        ::unlink(KESTRUM_UNITY_ID::native(to).constData());
        throw;
    }
    ::fchmod(out, info.st_mode & 07777);
    // Close can report a write error that earlier calls did not, so the copy counts as done only
    // after it succeeds.
    if (::close(out) != 0) {
        ::unlink(KESTRUM_UNITY_ID::native(to).constData());
        throw DbError(KESTRUM_UNITY_ID::systemError(QStringLiteral("Cannot write"), to));
    }
    return Copy::Done;
}

// True means the file is gone, also when it was not there before. It does not wait: a file in use
// gives false at once.
bool removeClosedFile(const QString &path)
{
    const int fd = ::open(KESTRUM_UNITY_ID::native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    // Removed while locked, so that the server cannot open it in between.
    const bool removed = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(KESTRUM_UNITY_ID::native(path).constData()) == 0;
    ::close(fd);
    return removed;
}

// The target must already exist and be unlocked, and both paths must be on one file system, as
// rename needs. On false, the source stays where it was.
bool replaceClosedFile(const QString &from, const QString &to)
{
    const int fd = ::open(KESTRUM_UNITY_ID::native(to).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Replaced while locked, so that the server cannot open the old file in between.
    const bool replaced = ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && ::rename(KESTRUM_UNITY_ID::native(from).constData(), KESTRUM_UNITY_ID::native(to).constData()) == 0;
    ::close(fd);
    return replaced;
}

// Writes a temporary file in the same folder and renames it over the marker, so a reader finds
// either the old text or the whole new one. The process id in the name keeps two processes from
// writing to the same temporary file.
void writeMarker(const QString &path, const QString &text)
{
    const QString temporary = path + QStringLiteral(".tmp-%1").arg(::getpid());
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 || !file.flush())
        throw DbError(QStringLiteral("Cannot write %1: %2").arg(temporary, file.errorString()));
    file.close();
    if (::rename(KESTRUM_UNITY_ID::native(temporary).constData(), KESTRUM_UNITY_ID::native(path).constData()) != 0)
        throw DbError(KESTRUM_UNITY_ID::systemError(QStringLiteral("Cannot write"), path));
}

// A missing or unreadable marker looks the same as an empty one.
QString readMarker(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

// Identifies a file's present state: replacing it by rename normally shows in the inode, rewriting
// it in the size or time. A missing file gives a default Stamp. Seconds and nanoseconds are joined
// into one number, so 5 s and 20 ns become 5000000020.
Stamp Stamp::of(const QString &path)
{
    struct stat info;
    if (::stat(KESTRUM_UNITY_ID::native(path).constData(), &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_size, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Creates the database and detaches at once, leaving it without tables of its own. Page size,
// character set and dialect are set here because setTestDatabaseOptions does not set them later.
void createFirebirdDatabase(const QString &location, const QString &user, const QString &password)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    KESTRUM_UNITY_ID::appendText(dpb, char(isc_dpb_user_name), user.toUtf8());
    KESTRUM_UNITY_ID::appendText(dpb, char(isc_dpb_password), password.toUtf8());
    // With kTestPageBuffers, 256 pages of 8192 bytes make the 2 MB cache.
    KESTRUM_UNITY_ID::appendNumber(dpb, char(isc_dpb_page_size), 8192);
    KESTRUM_UNITY_ID::appendText(dpb, char(isc_dpb_set_db_charset), "UTF8");
    KESTRUM_UNITY_ID::appendNumber(dpb, char(isc_dpb_sql_dialect), SQL_DIALECT_V6);
    // Turns forced writes off: the server need not wait for the disk at each write, at the price
    // that a crash of the machine can damage the database.
    KESTRUM_UNITY_ID::appendNumber(dpb, char(isc_dpb_force_write), 0);
    KESTRUM_UNITY_ID::appendNumber(dpb, char(isc_dpb_set_page_buffers), KESTRUM_UNITY_ID::kTestPageBuffers);
    const QByteArray path = location.toUtf8();
    ISC_STATUS status[20];
    // The client library expects a zero handle before it creates or attaches.
    isc_db_handle db = 0;
    lazyfbclient::api().isc_create_database(status, 0, path.constData(), &db, static_cast<short>(dpb.size()), dpb.constData(), 0);
    if (KESTRUM_UNITY_ID::failed(status))
        throw DbError(KESTRUM_UNITY_ID::firebirdErrorText(status));
    lazyfbclient::api().isc_detach_database(status, &db);
    if (KESTRUM_UNITY_ID::failed(status))
        throw DbError(KESTRUM_UNITY_ID::firebirdErrorText(status));
}

// Gives an existing database the same write mode and cache size as a newly created one. Attaching
// with these items stores them in the database header, so no statement has to run and later copies
// carry them along.
void setTestDatabaseOptions(const QString &location, const QString &user, const QString &password)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    KESTRUM_UNITY_ID::appendText(dpb, char(isc_dpb_user_name), user.toUtf8());
    KESTRUM_UNITY_ID::appendText(dpb, char(isc_dpb_password), password.toUtf8());
    KESTRUM_UNITY_ID::appendNumber(dpb, char(isc_dpb_force_write), 0);
    KESTRUM_UNITY_ID::appendNumber(dpb, char(isc_dpb_set_page_buffers), KESTRUM_UNITY_ID::kTestPageBuffers);
    const QByteArray path = location.toUtf8();
    ISC_STATUS status[20];
    isc_db_handle db = 0;
    lazyfbclient::api().isc_attach_database(status, 0, path.constData(), &db, static_cast<short>(dpb.size()), dpb.constData());
    if (KESTRUM_UNITY_ID::failed(status))
        throw DbError(KESTRUM_UNITY_ID::firebirdErrorText(status));
    // Detaching ends this connection's use of the file; copyClosedFile can lock it only after the
    // server has let go.
    lazyfbclient::api().isc_detach_database(status, &db);
    if (KESTRUM_UNITY_ID::failed(status))
        throw DbError(KESTRUM_UNITY_ID::firebirdErrorText(status));
}

} // namespace dbtest::templates
