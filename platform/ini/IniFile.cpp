#include "IniFile.h"
#include "IniReadScope.h"

#include "Paths.h"
#include "UnityId.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QMutex>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

IniFileError::IniFileError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

namespace { namespace KESTRUM_UNITY_ID {

// How many times the process has parsed a settings file (read by tests).
std::atomic<int> &parseCount()
{
    static std::atomic<int> count{0};
    return count;
}

// One line of a settings file as read, with what it means.
struct Line
{
    enum Kind { Blank, Comment, Section, Entry, Other };
    QString text; // the line as it stands in the file (without its line end)
    Kind kind = Other;
    QString name; // section name or key, trimmed
    QString value; // trimmed text after "=" of an entry
};

Line classifyIniLine(const QString &text)
{
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        line.kind = Line::Blank;
    } else if (trimmed.startsWith(QLatin1Char(';'))) {
        line.kind = Line::Comment;
    } else if (trimmed.startsWith(QLatin1Char('['))) {
        line.kind = Line::Section;
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        line.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
    } else {
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (eq > 0) {
            line.name = trimmed.left(eq).trimmed();
            line.value = trimmed.mid(eq + 1).trimmed();
            line.kind = line.name.isEmpty() ? Line::Other : Line::Entry;
        }
    }
    return line;
}

// A whole settings file held as lines, so that a write changes one line and keeps the rest.
struct Document
{
    enum class Encoding { Utf8, Utf16LE, Utf16BE };
    QList<Line> lines;
    bool crlf = false;
    bool bom = false;
    Encoding encoding = Encoding::Utf8;
    // The first header of each section (names in upper case), so that finding a section
    // costs the same in a file of many sections; valid for the lines as parsed (a rewrite
    // clears it and searches line by line).
    QHash<QString, int> sectionIndex;
    bool indexed = false;

    // UTF-16 by its byte-order mark, or without one by the zero bytes of its first character
    // (a settings file starts with a character below 256: "[", ";", a letter or a blank).
    static Encoding detectEncoding(const QByteArray &bytes, bool &bom)
    {
        bom = false;
        if (bytes.startsWith("\xFF\xFE")) {
            bom = true;
            return Encoding::Utf16LE;
        }
        if (bytes.startsWith("\xFE\xFF")) {
            bom = true;
            return Encoding::Utf16BE;
        }
        if (bytes.size() >= 2 && bytes.size() % 2 == 0) {
            if (bytes.at(0) != 0 && bytes.at(1) == 0)
                return Encoding::Utf16LE;
            if (bytes.at(0) == 0 && bytes.at(1) != 0)
                return Encoding::Utf16BE;
        }
        return Encoding::Utf8;
    }

    // Throws IniFileError naming `path` when a line is longer than IniFile::MaxLineBytes.
    static Document parse(const QByteArray &bytes, const QString &path)
    {
        ++parseCount();
        checkLineLengths(bytes, path);
        Document doc;
        QByteArray content = bytes;
        QString text;
        doc.encoding = detectEncoding(content, doc.bom);
        if (doc.encoding != Encoding::Utf8) {
            if (doc.bom)
                content.remove(0, 2);
            QStringDecoder utf16(doc.encoding == Encoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
            text = utf16.decode(content);
            doc.crlf = text.contains(QLatin1String("\r\n"));
        } else {
            if (content.startsWith("\xEF\xBB\xBF")) {
                doc.bom = true;
                content.remove(0, 3);
            }
            doc.crlf = content.contains("\r\n");
            QStringDecoder utf8(QStringDecoder::Utf8);
            text = utf8.decode(content);
            if (utf8.hasError())
                text = QString::fromLatin1(content);
        }
        QStringList rows = text.split(QLatin1Char('\n'));
        if (!rows.isEmpty() && rows.last().isEmpty())
            rows.removeLast(); // the line end of the last line
        for (QString &row : rows) {
            if (row.endsWith(QLatin1Char('\r')))
                row.chop(1);
            doc.lines.append(classifyIniLine(row));
        }
        // The first block of a section is the section: the index keeps the first header.
        for (int i = 0; i < doc.lines.size(); ++i) {
            if (doc.lines.at(i).kind != Line::Section)
                continue;
            const QString key = doc.lines.at(i).name.toUpper();
            if (!doc.sectionIndex.contains(key))
                doc.sectionIndex.insert(key, i);
        }
        doc.indexed = true;
        return doc;
    }

    // Refused before any decoding, so that a runaway line costs one scan of the bytes.
    static void checkLineLengths(const QByteArray &bytes, const QString &path)
    {
        qsizetype start = 0;
        int number = 1;
        while (start < bytes.size()) {
            qsizetype end = bytes.indexOf('\n', start);
            if (end < 0)
                end = bytes.size();
            if (end - start > IniFile::MaxLineBytes)
                throw IniFileError(QStringLiteral("Line %1 of the settings file %2 is %3 bytes long; "
                                                  "a settings line may hold at most %4 bytes")
                                       .arg(number)
                                       .arg(path)
                                       .arg(end - start)
                                       .arg(IniFile::MaxLineBytes));
            start = end + 1;
            ++number;
        }
    }

    QByteArray serialise() const
    {
        const QByteArray eol = crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
        QByteArray out;
        if (encoding != Encoding::Utf8) {
            QString text;
            for (const Line &line : lines) {
                text += line.text;
                text += QLatin1String(crlf ? "\r\n" : "\n");
            }
            QStringEncoder utf16(encoding == Encoding::Utf16LE ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
            if (bom)
                out += encoding == Encoding::Utf16LE ? QByteArrayLiteral("\xFF\xFE") : QByteArrayLiteral("\xFE\xFF");
            out += QByteArray(utf16.encode(text));
            return out;
        }
        if (bom)
            out += "\xEF\xBB\xBF";
        for (const Line &line : lines) {
            out += line.text.toUtf8();
            out += eol;
        }
        return out;
    }

    // Index of the header of the section's first block, or -1.
    int findSection(const QString &section) const
    {
        const QString wanted = section.trimmed();
        if (indexed)
            return sectionIndex.value(wanted.toUpper(), -1);
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).kind == Line::Section
                && lines.at(i).name.compare(wanted, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // One past the last line of the block whose header is at `header`.
    int blockEnd(int header) const
    {
        int i = header + 1;
        while (i < lines.size() && lines.at(i).kind != Line::Section)
            ++i;
        return i;
    }

    // Index of the first entry of the key in the block at `header`, or -1.
    int findKey(int header, const QString &key) const
    {
        if (header < 0)
            return -1;
        const QString wanted = key.trimmed();
        const int end = blockEnd(header);
        for (int i = header + 1; i < end; ++i) {
            if (lines.at(i).kind == Line::Entry
                && lines.at(i).name.compare(wanted, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    const Line *entry(const QString &section, const QString &key) const
    {
        const int k = findKey(findSection(section), key);
        return k < 0 ? nullptr : &lines.at(k);
    }
};

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// What identifies one state of a file: a rewrite by rename gives a new inode, a change in
// place a new size or modification time (to the nanosecond), and either changes ctime.
struct Stamp
{
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = -1;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;

    static bool of(const QString &path, Stamp &out)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return false;
        out.device = st.st_dev;
        out.inode = st.st_ino;
        out.size = qint64(st.st_size);
        out.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        out.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        return true;
    }

    bool operator==(const Stamp &) const = default;
};

// How long after its last change a file must have been left alone before a copy parsed
// from it is trusted. File systems stamp times coarsely (a jiffy on Linux, up to two
// seconds on some shared file systems) and reuse the inode a rename has freed, so a file
// changed twice within one tick can keep its size, times and inode; a copy parsed that
// close to a change is used once and the file read again next time.
std::atomic<qint64> &settleNs()
{
    static std::atomic<qint64> settle{qint64(2000) * 1000000};
    return settle;
}

qint64 nowNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The parsed copies of settings files, one per file (by its canonical path), shared by
// every IniFile of the process. A copy is used while the file's stamp is the one it was
// parsed at; writes of this process drop the copy of the file they replace.
class Cache
{
public:
    static Cache &instance()
    {
        static Cache cache;
        return cache;
    }

    // The file an IniFile names (its path as made, matched without regard to case), as
    // parsed now or earlier; an empty document when the file is missing or cannot be read.
    // Throws IniFileError for a line over the limit. A read of a file that has not changed
    // costs one look at the file: the spelling as given, when it exists, is the file (an exact
    // spelling wins); only another spelling is searched for in the folder, and that search is
    // remembered while the folder is unchanged.
    std::shared_ptr<const Document> document(const QString &requested)
    {
        QString key;
        Stamp stamp;
        if (!find(requested, key, stamp))
            return empty();
        return document(key, stamp);
    }

    // The file at `path` (as found) in the state `stamp`.
    std::shared_ptr<const Document> document(const QString &path, const Stamp &stamp)
    {
        const QString &key = path;
        {
            QMutexLocker locker(&m_mutex);
            const auto it = m_entries.constFind(key);
            if (it != m_entries.constEnd() && it->stamp == stamp) {
                if (!it->error.isEmpty())
                    throw IniFileError(it->error);
                return it->document;
            }
        }
        const qint64 readAt = nowNs();
        QFile file(key);
        if (!file.open(QIODevice::ReadOnly)) {
            // Gone since it was looked at: a missing file. Any other refusal must not pass
            // for a file without settings (a site would seem not to be set up).
            if (!QFileInfo::exists(key))
                return empty();
            throw IniFileError(QStringLiteral("Unable to read %1: %2").arg(path, file.errorString()));
        }
        const QByteArray bytes = file.readAll();
        file.close();
        // Kept only when the file did not change while it was read and had settled before.
        Stamp after;
        const bool keep = Stamp::of(key, after) && after == stamp && after.size == bytes.size()
                          && readAt - qMax(stamp.mtimeNs, stamp.ctimeNs) > settleNs().load();
        Entry entry;
        entry.stamp = stamp;
        try {
            entry.document = std::make_shared<const Document>(Document::parse(bytes, path));
        } catch (const IniFileError &e) {
            entry.error = e.message();
            if (keep)
                store(key, entry);
            throw;
        }
        if (keep)
            store(key, entry);
        else
            forget(key);
        return entry.document;
    }

    // The file's path as found now and its stamp; false when it is missing.
    bool find(const QString &requested, QString &path, Stamp &stamp)
    {
        if (Stamp::of(requested, stamp)) {
            path = requested;
            return true;
        }
        // Another spelling, or no file. What the folder's search found holds while the folder
        // keeps its stamp (an entry made, renamed or removed changes it) and had settled when
        // it was searched, as for the copies of files.
        const qsizetype slash = requested.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash > 0 ? requested.left(slash) : QStringLiteral("/");
        Stamp folderStamp;
        const bool folderFound = Stamp::of(folder, folderStamp);
        QString found;
        {
            QMutexLocker locker(&m_mutex);
            const auto it = m_spellings.constFind(requested);
            if (folderFound && it != m_spellings.constEnd() && it->folder == folderStamp)
                found = it->path;
        }
        // A file found under another spelling that has gone since is searched for again, so a
        // rename within one tick of the folder's clock is seen.
        if (!found.isEmpty() && found != requested && !Stamp::of(found, stamp))
            found.clear();
        if (found.isEmpty()) {
            found = paths::resolveCaseInsensitive(requested);
            const bool settled = nowNs() - qMax(folderStamp.mtimeNs, folderStamp.ctimeNs) > settleNs().load();
            QMutexLocker locker(&m_mutex);
            if (folderFound && settled)
                m_spellings.insert(requested, Spelling{folderStamp, found});
            else
                m_spellings.remove(requested);
        }
        if (found == requested || !Stamp::of(found, stamp))
            return false;
        path = found;
        return true;
    }

    // Drops the copy of the file found at `path` (a copy is kept by the path its file was
    // found at, which is the path a write resolves to).
    void forget(const QString &path)
    {
        QMutexLocker locker(&m_mutex);
        m_entries.remove(path);
    }

    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_entries.clear();
        m_spellings.clear();
    }

private:
    struct Entry
    {
        Stamp stamp;
        std::shared_ptr<const Document> document;
        QString error; // the line-length error of this state of the file
    };

    static std::shared_ptr<const Document> empty()
    {
        static const auto none = std::make_shared<const Document>();
        return none;
    }

    void store(const QString &key, const Entry &entry)
    {
        QMutexLocker locker(&m_mutex);
        m_entries.insert(key, entry);
    }

    // The file found for a path that names none exactly, in a folder of this stamp.
    struct Spelling
    {
        Stamp folder;
        QString path;
    };

    QMutex m_mutex;
    QHash<QString, Entry> m_entries; // by the path the file was found at
    QHash<QString, Spelling> m_spellings; // by the path asked for
};

std::shared_ptr<const Document> loadIniDocument(const QString &path)
{
    return Cache::instance().document(path);
}

// The files read in this thread's IniReadScope, by the path of their IniFile.
thread_local QHash<QString, std::shared_ptr<const Document>> *tl_scopeFiles = nullptr;
// The settings folder as first found in this thread's IniReadScope (empty: not looked up yet),
// so that a file named without a folder is not looked for again for every read.
thread_local QString *tl_scopeWindowsDir = nullptr;

// Line breaks inside a name or value would split the line: they become blanks.
QString singleLine(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char('\r'), QLatin1Char(' '));
    result.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return result;
}

// Holds the lock file of a settings file for one read-modify-write.
class WriteLock
{
public:
    explicit WriteLock(const QString &path)
        : m_lock(lockPathFor(path))
    {
        QDeadlineTimer deadline(20000);
        int pauseMs = 1;
        while (!m_lock.tryLock(0)) {
            if (m_lock.error() != QLockFile::LockFailedError)
                throw IniFileError(QStringLiteral("Unable to lock %1 for writing: %2").arg(path, whyNoLock(path)));
            if (deadline.hasExpired())
                throw IniFileError(QStringLiteral("Unable to lock %1 for writing: another program has held its "
                                                  "lock file %2 for 20 seconds")
                                       .arg(path, lockPathFor(path)));
            QThread::msleep(pauseMs);
            pauseMs = qMin(pauseMs * 2, 20);
        }
    }

    // One lock whatever the letter case the caller used for the file's name.
    static QString lockPathFor(const QString &path)
    {
        const QFileInfo info(path);
        return paths::join(info.path(), info.fileName().toLower() + QStringLiteral(".lock"));
    }

private:
    // QLockFile keeps the system's reason to itself: creating a file of our own beside it
    // meets the same refusal (full disk, read-only file system, no permission, no folder).
    static QString whyNoLock(const QString &path)
    {
        const QByteArray probe = QFile::encodeName(
            paths::join(QFileInfo(path).path(), QStringLiteral(".%1.probe-%2").arg(QFileInfo(path).fileName()).arg(::getpid())));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return systemError(errno);
        const int code = ::write(fd, "x", 1) == 1 ? 0 : errno;
        ::close(fd);
        ::unlink(probe.constData());
        return code != 0 ? systemError(code) : QStringLiteral("the lock file %1 cannot be made").arg(lockPathFor(path));
    }

    QLockFile m_lock;
};

// Applies `change` to the file under its lock and replaces the file when anything changed.
template<typename Change>
void rewriteIniFile(const QString &requestedPath, Change change)
{
    WriteLock lock(requestedPath);
    // Resolved under the lock: another writer may just have created the file.
    const QString path = paths::resolveCaseInsensitive(requestedPath);
    QByteArray before;
    struct stat existing {};
    const bool exists = ::stat(QFile::encodeName(path).constData(), &existing) == 0;
    if (exists) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw IniFileError(QStringLiteral("Unable to read %1: %2").arg(path, file.errorString()));
        before = file.readAll();
    }
    Document doc = Document::parse(before, path);
    // The change moves lines: sections are searched line by line from here on.
    doc.indexed = false;
    doc.sectionIndex.clear();
    change(doc);
    const QByteArray after = doc.serialise();
    if (after == before && exists)
        return;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw IniFileError(QStringLiteral("Unable to write to %1: %2").arg(path, out.errorString()));
    // The file keeps its mode; a new one is for its owner and the site's group, whatever
    // the process's umask.
    const mode_t mode = exists ? (existing.st_mode & 07777) : IniFile::NewFileMode;
    if (::fchmod(out.handle(), mode) != 0) {
        const int code = errno;
        out.cancelWriting();
        throw IniFileError(QStringLiteral("Unable to write to %1: %2").arg(path, systemError(code)));
    }
    if (out.write(after) != after.size() || !out.commit())
        throw IniFileError(QStringLiteral("Unable to write to %1: %2").arg(path, out.errorString()));
    Cache::instance().forget(path);
    if (tl_scopeFiles)
        tl_scopeFiles->clear();
}

bool isIniHexDigits(const QString &digits)
{
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

bool parseIniInteger(const QString &text, int &out)
{
    if (text.isEmpty())
        return false;
    bool ok = false;
    if (text.size() > 2 && text.at(0) == QLatin1Char('0')
        && (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X'))) {
        const QString digits = text.mid(2);
        if (!isIniHexDigits(digits))
            return false;
        const uint value = digits.toUInt(&ok, 16);
        if (ok)
            out = static_cast<int>(value);
        return ok;
    }
    qsizetype pos = 0;
    bool negative = false;
    if (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-')) {
        negative = text.at(0) == QLatin1Char('-');
        pos = 1;
    }
    if (pos < text.size() && text.at(pos) == QLatin1Char('$')) {
        const QString digits = text.mid(pos + 1);
        if (!isIniHexDigits(digits))
            return false;
        const uint value = digits.toUInt(&ok, 16);
        if (ok)
            out = static_cast<int>(negative ? 0u - value : value);
        return ok;
    }
    for (qsizetype i = pos; i < text.size(); ++i) {
        if (!text.at(i).isDigit() || text.at(i).unicode() > 0x7f)
            return false;
    }
    const int value = text.toInt(&ok, 10);
    if (ok)
        out = value;
    return ok;
}

// One to `most` ASCII digits at `at` (at least `least`), read as a number; `at` moves past them.
bool readDigits(QStringView text, qsizetype &at, int least, int most, int &value)
{
    int count = 0;
    value = 0;
    while (count < most && at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
        value = value * 10 + (text[at].unicode() - u'0');
        ++at;
        ++count;
    }
    return count >= least;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// "hh:nn" or "hh:nn:ss" from `at` to the end of the text.
bool readTimeToEnd(QStringView text, qsizetype at, QTime &out)
{
    int hour = 0, minute = 0, second = 0;
    if (!readDigits(text, at, 1, 2, hour) || at >= text.size() || text[at++] != u':' || !readDigits(text, at, 1, 2, minute))
        return false;
    if (at < text.size() && (text[at++] != u':' || !readDigits(text, at, 1, 2, second)))
        return false;
    out = QTime(hour, minute, second);
    return at == text.size();
}

// "dd/mm/yyyy", optionally followed by "hh:nn" or "hh:nn:ss" when a time is allowed.
bool parseIniDateTime(const QString &text, bool allowTime, QDateTime &out)
{
    qsizetype at = 0;
    int day = 0, month = 0, year = 0;
    if (!readDigits(text, at, 1, 2, day) || at >= text.size() || text[at++] != u'/' || !readDigits(text, at, 1, 2, month)
        || at >= text.size() || text[at++] != u'/' || !readDigits(text, at, 4, 4, year))
        return false;
    QTime time(0, 0);
    if (at < text.size()) {
        if (!allowTime || !isBlank(text[at]))
            return false;
        while (at < text.size() && isBlank(text[at]))
            ++at;
        if (!readTimeToEnd(text, at, time))
            return false;
    }
    const QDate date(year, month, day);
    if (!date.isValid() || !time.isValid())
        return false;
    out = QDateTime(date, time);
    return true;
}

} } // namespace KESTRUM_UNITY_ID

IniFile::IniFile(const QString &fileName)
{
    const QString name = paths::normalise(fileName);
    if (!name.contains(QLatin1Char('/'))) {
        QString *scoped = KESTRUM_UNITY_ID::tl_scopeWindowsDir;
        if (scoped && scoped->isEmpty())
            *scoped = paths::windowsDir();
        m_path = paths::join(scoped ? *scoped : paths::windowsDir(), name);
    }
    else
        m_path = QFileInfo(name).absoluteFilePath();
}

QString IniFile::fileName() const
{
    return paths::resolveCaseInsensitive(m_path);
}

namespace { namespace KESTRUM_UNITY_ID {

std::shared_ptr<const Document> documentOf(const QString &path)
{
    if (!tl_scopeFiles)
        return loadIniDocument(path);
    auto found = tl_scopeFiles->constFind(path);
    if (found != tl_scopeFiles->constEnd())
        return *found;
    auto doc = loadIniDocument(path);
    tl_scopeFiles->insert(path, doc);
    return doc;
}

} } // namespace KESTRUM_UNITY_ID

IniReadScope::IniReadScope()
{
    if (!KESTRUM_UNITY_ID::tl_scopeFiles) {
        KESTRUM_UNITY_ID::tl_scopeFiles = new QHash<QString, std::shared_ptr<const KESTRUM_UNITY_ID::Document>>;
        KESTRUM_UNITY_ID::tl_scopeWindowsDir = new QString;
        m_outer = true;
    }
}

IniReadScope::~IniReadScope()
{
    if (m_outer) {
        delete KESTRUM_UNITY_ID::tl_scopeFiles;
        KESTRUM_UNITY_ID::tl_scopeFiles = nullptr;
        delete KESTRUM_UNITY_ID::tl_scopeWindowsDir;
        KESTRUM_UNITY_ID::tl_scopeWindowsDir = nullptr;
    }
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const auto doc = KESTRUM_UNITY_ID::documentOf(m_path);
    const KESTRUM_UNITY_ID::Line *line = doc->entry(section, key);
    return line ? line->value : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    int value = 0;
    return KESTRUM_UNITY_ID::parseIniInteger(readString(section, key), value) ? value : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    bool ok = false;
    const double value = QLocale::c().toDouble(readString(section, key), &ok);
    return ok ? value : def;
}

QDate IniFile::readDate(const QString &section, const QString &key, const QDate &def) const
{
    QDateTime value;
    return KESTRUM_UNITY_ID::parseIniDateTime(readString(section, key), false, value) ? value.date() : def;
}

QDateTime IniFile::readDateTime(const QString &section, const QString &key, const QDateTime &def) const
{
    QDateTime value;
    return KESTRUM_UNITY_ID::parseIniDateTime(readString(section, key), true, value) ? value : def;
}

QTime IniFile::readTime(const QString &section, const QString &key, const QTime &def) const
{
    QTime time;
    return KESTRUM_UNITY_ID::readTimeToEnd(readString(section, key), 0, time) && time.isValid() ? time : def;
}

namespace { namespace KESTRUM_UNITY_ID {

// Replaces the key's first entry in the section (keeping its spelling), else adds the key
// after the section's last entry, else adds the section at the end.
void setIniEntry(Document &doc, const QString &sectionName, const QString &keyName, const QString &text)
{
    const int header = doc.findSection(sectionName);
    if (header < 0) {
        if (!doc.lines.isEmpty() && doc.lines.last().kind != Line::Blank)
            doc.lines.append(classifyIniLine(QString()));
        doc.lines.append(classifyIniLine(QLatin1Char('[') + sectionName + QLatin1Char(']')));
        doc.lines.append(classifyIniLine(keyName + QLatin1Char('=') + text));
        return;
    }
    const int k = doc.findKey(header, keyName);
    if (k >= 0) {
        // The key keeps the spelling it has in the file.
        doc.lines[k] = classifyIniLine(doc.lines.at(k).name + QLatin1Char('=') + text);
        return;
    }
    // A new key goes after the section's last entry (or its header), before the blank
    // lines and comments that lead to the next section.
    int insertAt = header + 1;
    const int end = doc.blockEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (doc.lines.at(i).kind == Line::Entry || doc.lines.at(i).kind == Line::Other)
            insertAt = i + 1;
    }
    doc.lines.insert(insertAt, classifyIniLine(keyName + QLatin1Char('=') + text));
}

} } // namespace KESTRUM_UNITY_ID

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    writeStrings(section, {{key, value}});
}

void IniFile::writeStrings(const QString &section, const QList<QPair<QString, QString>> &values)
{
    const QString sectionName = KESTRUM_UNITY_ID::singleLine(section).trimmed();
    QList<QPair<QString, QString>> entries;
    for (const auto &[key, value] : values)
        entries.append({KESTRUM_UNITY_ID::singleLine(key).trimmed(), KESTRUM_UNITY_ID::singleLine(value)});
    // Keys that already hold their values are left alone: no lock file, no rewrite, no sync to
    // disk (the start writes several settings that rarely change).
    {
        // A missing file reads as empty, so nothing is unchanged in it.
        const auto doc = KESTRUM_UNITY_ID::loadIniDocument(m_path);
        const bool unchanged = std::all_of(entries.cbegin(), entries.cend(), [&](const QPair<QString, QString> &e) {
            const KESTRUM_UNITY_ID::Line *line = doc->entry(sectionName, e.first);
            return line && line->value == e.second;
        });
        if (unchanged)
            return;
    }
    KESTRUM_UNITY_ID::rewriteIniFile(m_path, [&](KESTRUM_UNITY_ID::Document &doc) {
        for (const auto &[key, text] : entries)
            KESTRUM_UNITY_ID::setIniEntry(doc, sectionName, key, text);
    });
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    writeString(section, key, QString::number(value, 'g', 15));
}

void IniFile::writeDate(const QString &section, const QString &key, const QDate &value)
{
    writeString(section, key, value.isValid() ? value.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

void IniFile::writeDateTime(const QString &section, const QString &key, const QDateTime &value)
{
    writeString(section, key,
                value.isValid() ? value.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString());
}

void IniFile::writeTime(const QString &section, const QString &key, const QTime &value)
{
    writeString(section, key, value.isValid() ? value.toString(QStringLiteral("hh:mm:ss")) : QString());
}

bool IniFile::sectionExists(const QString &section) const
{
    return KESTRUM_UNITY_ID::documentOf(m_path)->findSection(section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return KESTRUM_UNITY_ID::documentOf(m_path)->entry(section, key) != nullptr;
}

QStringList IniFile::readSection(const QString &section) const
{
    const QStringList values = readSectionValues(section);
    QStringList keys;
    keys.reserve(values.size());
    for (const QString &line : values)
        keys.append(line.left(line.indexOf(QLatin1Char('='))));
    return keys;
}

QStringList IniFile::readSectionValues(const QString &section) const
{
    const auto doc = KESTRUM_UNITY_ID::documentOf(m_path);
    const int header = doc->findSection(section);
    QStringList result;
    if (header < 0)
        return result;
    QSet<QString> seen; // upper case
    const int end = doc->blockEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const KESTRUM_UNITY_ID::Line &line = doc->lines.at(i);
        if (line.kind != KESTRUM_UNITY_ID::Line::Entry)
            continue;
        const QString key = line.name.toUpper();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(line.name + QLatin1Char('=') + line.value);
    }
    return result;
}

QStringList IniFile::readSections() const
{
    const auto doc = KESTRUM_UNITY_ID::documentOf(m_path);
    QStringList result;
    QSet<QString> seen; // upper case
    for (const KESTRUM_UNITY_ID::Line &line : doc->lines) {
        if (line.kind != KESTRUM_UNITY_ID::Line::Section)
            continue;
        const QString key = line.name.toUpper();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(line.name);
    }
    return result;
}

void IniFile::eraseSection(const QString &section)
{
    if (!QFileInfo::exists(fileName()))
        return;
    KESTRUM_UNITY_ID::rewriteIniFile(m_path, [&](KESTRUM_UNITY_ID::Document &doc) {
        // Every block of the section goes, so that no later duplicate comes to light.
        for (int header = doc.findSection(section); header >= 0; header = doc.findSection(section))
            doc.lines.erase(doc.lines.begin() + header, doc.lines.begin() + doc.blockEnd(header));
    });
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    if (!QFileInfo::exists(fileName()))
        return;
    KESTRUM_UNITY_ID::rewriteIniFile(m_path, [&](KESTRUM_UNITY_ID::Document &doc) {
        // Every entry of the key in the section's block, so the key is gone for readers.
        const int header = doc.findSection(section);
        for (int k = doc.findKey(header, key); k >= 0; k = doc.findKey(header, key))
            doc.lines.removeAt(k);
    });
}

int IniFile::parseCount()
{
    return KESTRUM_UNITY_ID::parseCount().load();
}

void IniFile::dropCache()
{
    KESTRUM_UNITY_ID::Cache::instance().clear();
}

IniFile::ScopedSettleTime::ScopedSettleTime(int milliseconds)
    : m_previousNs(KESTRUM_UNITY_ID::settleNs().exchange(qint64(milliseconds) * 1000000))
{
    KESTRUM_UNITY_ID::Cache::instance().clear();
}

IniFile::ScopedSettleTime::~ScopedSettleTime()
{
    KESTRUM_UNITY_ID::settleNs().store(m_previousNs);
    KESTRUM_UNITY_ID::Cache::instance().clear();
}
