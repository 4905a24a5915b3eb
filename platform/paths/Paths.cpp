/*
 * Maps Windows-style folders and file names onto Linux ones, creates folders with a fixed mode,
 * and tells which type of file system holds a path. The folder lookups prefer an override or an
 * environment variable and fall back to a default place. Path text goes through normalise() and
 * join(), so "\" has become "/" before a path is split or compared. The two folder overrides and
 * the file system probe are process-wide statics reached through functions that return references,
 * so replacing one affects every later caller.
 */
#include "Paths.h"
#include "UnityId.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace paths {

namespace { namespace KESTRUM_UNITY_ID {

// An unset variable and an empty one both give an empty string, so callers need a single isEmpty()
// test to fall back.
QString environmentFolder(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString() : normalise(value);
}

// Stops at one character so that the root stays "/" and does not become empty; "/a//" gives "/a".
QString withoutTrailingSeparators(QString folder)
{
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// Returned by reference, so the setter and the reader share one static that is built on first use.
// Empty means that there is no override.
QString &programDirOverride()
{
    static QString dir;
    return dir;
}

QString &dataDirOverride()
{
    static QString dir;
    return dir;
}

// The entry of `folder` named `name` without regard to case: the exact spelling when it
// exists, else the first match in name order, else an empty string.
QString findEntryCaseInsensitive(const QString &folder, const QString &name)
{
    // An empty folder means that a relative path is at its first component. The current folder is
    // listed then, but the name is tested alone.
    const QString listed = folder.isEmpty() ? QStringLiteral(".") : folder;
    const QString exact = folder.isEmpty() ? name : join(folder, name);
    if (QFileInfo::exists(exact))
        return name;
    // Hidden and System let dot files and dangling links match too. Sorting by name makes the
    // choice among several matches repeatable.
    const QStringList entries = QDir(listed).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

} } // namespace KESTRUM_UNITY_ID

QString windowsDir()
{
    QString dir = KESTRUM_UNITY_ID::environmentFolder("KESTRUM_WINDOWS_DIR");
    if (dir.isEmpty()) {
        QString config = KESTRUM_UNITY_ID::environmentFolder("XDG_CONFIG_HOME");
        // Only the XDG value has to be absolute; a relative KESTRUM_WINDOWS_DIR is accepted and
        // counts from the current folder.
        if (config.isEmpty() || QDir::isRelativePath(config))
            config = join(QDir::homePath(), QStringLiteral(".config"));
        dir = join(config, QStringLiteral("kestrum"));
    }
    dir = KESTRUM_UNITY_ID::withoutTrailingSeparators(dir);
    // The machine's settings name the site's folders: for the same people as the site.
    if (!QFileInfo(dir).isDir())
        createFolders(dir, SiteFolderMode);
    return dir;
}

QString programDir()
{
    if (!KESTRUM_UNITY_ID::programDirOverride().isEmpty())
        return KESTRUM_UNITY_ID::programDirOverride();
    // Qt knows this path only once the QCoreApplication object exists, so without an override this
    // must not be called earlier.
    return KESTRUM_UNITY_ID::withoutTrailingSeparators(normalise(QCoreApplication::applicationDirPath()));
}

void setProgramDir(const QString &folder)
{
    KESTRUM_UNITY_ID::programDirOverride() = folder.isEmpty() ? QString() : KESTRUM_UNITY_ID::withoutTrailingSeparators(normalise(folder));
}

QStringList programLibraryDirs()
{
#ifdef KESTRUM_LIBRARY_DIR_FROM_PROGRAM
    const QString installed = QDir::cleanPath(join(programDir(), QStringLiteral(KESTRUM_LIBRARY_DIR_FROM_PROGRAM)));
#else
    // cleanPath() folds the ".." in the text without looking at the disk: /opt/k/bin gives
    // /opt/k/lib/kestrum.
    const QString installed = QDir::cleanPath(join(programDir(), QStringLiteral("../lib/kestrum")));
#endif
    return {programDir(), installed};
}

QString dataDir()
{
    QString dir = KESTRUM_UNITY_ID::dataDirOverride();
    if (dir.isEmpty()) {
        QString data = KESTRUM_UNITY_ID::environmentFolder("XDG_DATA_HOME");
        // A relative value is invalid and ignored, as the XDG base directory rules say.
        if (data.isEmpty() || QDir::isRelativePath(data))
            data = join(QDir::homePath(), QStringLiteral(".local/share"));
        dir = KESTRUM_UNITY_ID::withoutTrailingSeparators(join(data, QStringLiteral("kestrum")));
    }
    // Runs on every call, for an override too, so a folder removed in the meantime is made again.
    // The process's umask applies here, unlike in windowsDir(), which asks for SiteFolderMode.
    QDir().mkpath(dir);
    return dir;
}

void setDataDir(const QString &folder)
{
    KESTRUM_UNITY_ID::dataDirOverride() = folder.isEmpty() ? QString() : KESTRUM_UNITY_ID::withoutTrailingSeparators(normalise(folder));
}

// Creates the data folder through dataDir(), but no folder named inside `name`: for
// "main/Privdir100" the caller has to make "main".
QString besideProgram(const QString &name)
{
    return join(dataDir(), name);
}

QString systemDrive()
{
    QString drive = KESTRUM_UNITY_ID::environmentFolder("KESTRUM_SYSTEM_DRIVE");
    if (drive.isEmpty())
        drive = normalise(QDir::homePath());
    return KESTRUM_UNITY_ID::withoutTrailingSeparators(drive);
}

QString normalise(const QString &path)
{
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

QString withTrailingSeparator(const QString &folder)
{
    QString result = normalise(folder);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

QString join(const QString &folder, const QString &name)
{
    QString head = normalise(folder);
    QString tail = normalise(name);
    // An empty folder adds no separator: "" and "x/y" stay "x/y", where "/x/y" would turn a
    // relative path into an absolute one.
    if (head.isEmpty())
        return tail;
    // The root may shrink to nothing here: "/" and "x" become "" and "x", and the separator added
    // at the end gives "/x".
    while (head.endsWith(QLatin1Char('/')))
        head.chop(1);
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    return head + QLatin1Char('/') + tail;
}

QString drivePath(const QString &windowsPath)
{
    QString rest = normalise(windowsPath);
    // Only a letter followed by a colon counts as a drive. "C:/TextSC.txt" leaves "/TextSC.txt",
    // whose leading slash join() drops. The letter is discarded, so C: and D: share one folder.
    if (rest.size() >= 2 && rest.at(1) == QLatin1Char(':') && rest.at(0).isLetter())
        rest.remove(0, 2);
    return join(systemDrive(), rest);
}

QString resolveCaseInsensitive(const QString &path)
{
    const QString normalised = normalise(path);
    // A path that exists as spelled needs no folder listings, and an empty one has nothing to
    // search.
    if (normalised.isEmpty() || QFileInfo::exists(normalised))
        return normalised;

    // The split below drops empty parts and with them the leading slash, so it is remembered here.
    const bool absolute = normalised.startsWith(QLatin1Char('/'));
    const QStringList parts = normalised.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved = absolute ? QStringLiteral("/") : QString();
    // Outlives the first loop on purpose: it marks the first component without a match, where the
    // second loop takes over. For "/GLOBAL/New.ini" with only "/Global" on disk, the first loop
    // yields "/Global" and stops at 1, and the second appends "New.ini".
    int i = 0;
    for (; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        QString entry;
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            entry = part;
        else
            entry = KESTRUM_UNITY_ID::findEntryCaseInsensitive(resolved, part);
        if (entry.isEmpty())
            break;
        resolved = resolved.isEmpty() ? entry : join(resolved, entry);
    }
    // The components that matched nothing keep their spelling, so a new file in an
    // existing folder of another case lands in that folder.
    for (; i < parts.size(); ++i)
        resolved = resolved.isEmpty() ? parts.at(i) : join(resolved, parts.at(i));
    // The split also lost a trailing separator; a path given with one gets it back.
    if (normalised.endsWith(QLatin1Char('/')) && !resolved.endsWith(QLatin1Char('/')))
        resolved += QLatin1Char('/');
    return resolved;
}

bool createFolders(const QString &path, unsigned mode, QString *error)
{
    // Made absolute because the loop builds each prefix from the root. Cleaning folds "a/../b" to
    // "b", so no folder "a" is created on the way.
    const QString cleaned = QDir::cleanPath(QDir(normalise(path)).absolutePath());
    const QStringList parts = cleaned.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        struct stat st {};
        // stat() follows links, so a link to a folder counts as an existing folder and is passed
        // over.
        if (::stat(native.constData(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                continue;
            // Something other than a folder is in the way. stat() succeeded, so errno tells
            // nothing and the reason is named directly.
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(ENOTDIR));
            return false;
        }
        // The umask takes bits away from the mode: 0770 under a umask of 022 gives 0750, which the
        // chmod below turns back into 0770.
        if (::mkdir(native.constData(), mode_t(mode)) != 0) {
            if (errno == EEXIST)
                continue; // made by another process just now: its mode is its maker's
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // mkdir applied the umask; the mode is set again as asked, keeping an inherited setgid.
        if (::stat(native.constData(), &st) != 0
            || ::chmod(native.constData(), mode_t(mode) | (st.st_mode & S_ISGID)) != 0) {
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    return true;
}

namespace { namespace KESTRUM_UNITY_ID {

// The mount table's type of the mount that holds the path (the longest mount point that is
// a prefix of its nearest existing folder).
QString mountTableType(QString folder)
{
    // The table lists real paths, so links are resolved before prefixes are compared. The result
    // is empty for a path that does not exist, and then the given spelling is kept.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (!canonical.isEmpty())
        folder = canonical;
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("unknown");
    QString best, type = QStringLiteral("unknown");
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // The first three fields are device, mount point and type. The empty piece after the last
        // newline is skipped here as well.
        if (parts.size() < 3)
            continue;
        // Blanks and other special characters of mount points are written as octal escapes.
        QByteArray point = parts.at(1);
        // "\134" is decoded last, so that the backslash it yields cannot form a new escape with
        // the digits after it: "\134040" means the text "\040", not a blank.
        point.replace("\\040", " ").replace("\\011", "\t").replace("\\134", "\\");
        const QString mountPoint = QString::fromLocal8Bit(point);
        // The added slash keeps "/mnt/data" from claiming "/mnt/database". The root needs its own
        // test, as it would become "//" and match nothing.
        const bool holds = mountPoint == QStringLiteral("/") || folder == mountPoint
                           || folder.startsWith(mountPoint + QLatin1Char('/'));
        // With ">=" the later of two lines for the same mount point wins, since a later mount
        // hides the earlier one.
        if (holds && mountPoint.size() >= best.size()) {
            best = mountPoint;
            type = QString::fromLatin1(parts.at(2));
        }
    }
    return type;
}

// The type of the file system that holds the path. Every file of one file system has its
// device number, so the mount table is read once per file system a process asks about
// (each database connection asks when it opens).
QString mountedFileSystemType(const QString &path)
{
    QString folder = QDir::cleanPath(QDir(path).absolutePath());
    // Climbs to the nearest existing folder, so a file that is yet to be created can be asked
    // about.
    while (!QFileInfo::exists(folder) && folder != QStringLiteral("/"))
        folder = QFileInfo(folder).absolutePath();
    struct stat st {};
    // Without a device number there is no key for the cache, so the table is read directly.
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return mountTableType(folder);
    static QMutex lock;
    static QHash<quint64, QString> known;
    const quint64 device = quint64(st.st_dev);
    {
        // The lock is held for the lookup and again for the insert, but not while the table is
        // read. Two threads may therefore both read it for a new device, and then store the same
        // key.
        QMutexLocker locked(&lock);
        if (const auto found = known.constFind(device); found != known.cend())
            return *found;
    }
    const QString type = mountTableType(folder);
    QMutexLocker locked(&lock);
    // A failed lookup is not remembered, so the next call tries again.
    if (type != QLatin1String("unknown"))
        known.insert(device, type);
    return type;
}

// Starts with the mount table probe; ScopedFileSystemProbe swaps the pointer, and fileSystemType()
// calls whatever it holds.
ScopedFileSystemProbe::Probe &currentProbe()
{
    static ScopedFileSystemProbe::Probe probe = &mountedFileSystemType;
    return probe;
}

} } // namespace KESTRUM_UNITY_ID

QString fileSystemType(const QString &path)
{
    return KESTRUM_UNITY_ID::currentProbe()(path);
}

bool isNetworkFileSystem(const QString &path)
{
    // Whole names are compared, so "nfs" and "nfs4" each need an entry, and so does a FUSE type in
    // its "fuse.sshfs" form. "unknown" is not listed and therefore counts as not being a network.
    static const QStringList network{
        QStringLiteral("nfs"),      QStringLiteral("nfs4"),      QStringLiteral("cifs"),   QStringLiteral("smb"),
        QStringLiteral("smb2"),     QStringLiteral("smb3"),      QStringLiteral("smbfs"),  QStringLiteral("afs"),
        QStringLiteral("coda"),     QStringLiteral("9p"),        QStringLiteral("ceph"),   QStringLiteral("glusterfs"),
        QStringLiteral("lustre"),   QStringLiteral("ncpfs"),     QStringLiteral("davfs"),  QStringLiteral("sshfs"),
        QStringLiteral("gfs2"),     QStringLiteral("ocfs2"),     QStringLiteral("beegfs"), QStringLiteral("gpfs"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.davfs2"),
        QStringLiteral("fuse.rclone"), QStringLiteral("fuse.s3fs")};
    return network.contains(fileSystemType(path).toLower());
}

// The old probe is saved before the body replaces it, so nested probes unwind correctly when they
// are destroyed in reverse order of creation.
ScopedFileSystemProbe::ScopedFileSystemProbe(Probe probe)
    : m_previous(KESTRUM_UNITY_ID::currentProbe())
{
    KESTRUM_UNITY_ID::currentProbe() = probe;
}

ScopedFileSystemProbe::~ScopedFileSystemProbe()
{
    KESTRUM_UNITY_ID::currentProbe() = m_previous;
}

} // namespace paths
