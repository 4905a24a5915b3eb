/*
 * Brings a set of files up to date from a dated control file. run() fetches the control file into
 * tempFolder, reads the date and the file list from it, and compares the date with the one
 * lastUpdate() finds in the record file. For a newer set it first checks the target folders, then
 * sends the items through fetch(), which downloads or copies, and stores the new date last. Errors
 * leave as exceptions, so a run that breaks off does not reach the record.
 */
#include "WebUpdate.h"

#include "UnityId.h"

#include "IniFile.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <stdexcept>

namespace net {

namespace { namespace KESTRUM_UNITY_ID {

// Existing records are found by this key; under another one lastUpdate() would find no date and
// the next run would fetch the whole set again.
const QString kRecordKey = QStringLiteral("pelmora");

bool isRemote(const QString &source)
{
    const QString scheme = QUrl(source).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp");
}

// Only a file: address is parsed as a URL here; a plain path goes on as it is, so a # or % in a
// name is not taken for URL syntax.
QString localPath(const QString &source)
{
    if (source.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(source).toLocalFile();
    return paths::normalise(source);
}

QString nameOf(const QString &source)
{
    const QString normal = QString(source).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return normal.mid(normal.lastIndexOf(QLatin1Char('/')) + 1);
}

[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

} } // namespace KESTRUM_UNITY_ID

using KESTRUM_UNITY_ID::fail;
using KESTRUM_UNITY_ID::isRemote;
using KESTRUM_UNITY_ID::kRecordKey;
using KESTRUM_UNITY_ID::localPath;
using KESTRUM_UNITY_ID::nameOf;

// Text that does not fit dateFormat gives an invalid date, which run() treats as no earlier
// update.
QDate WebUpdate::lastUpdate() const
{
    const QString text = IniFile(recordFile).readString(product, kRecordKey);
    return QDate::fromString(text, dateFormat);
}

QString WebUpdate::fetch(const QString &source, const QString &target)
{
    const QString name = nameOf(source);
    if (isRemote(source)) {
        QString url = source;
        if (!proxyHost.isEmpty() && url.startsWith(QLatin1String("ftp:"), Qt::CaseInsensitive)) {
            QUrl u(url);
            if (u.port() < 0)
                u.setPort(ftpPort);
            url = u.toString();
        }
        const DownloadResult result = downloadToFile(url, target, [&](qint64 received, qint64 total) {
            if (events.fileProgress)
                events.fileProgress(name, received, total);
            return true;
        }, options);
        if (!result.ok)
            fail(QStringLiteral("%1 could not be fetched: %2").arg(source, result.error));
        return target;
    }
    const QString from = paths::resolveCaseInsensitive(localPath(source));
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("%1 could not be read: %2").arg(from, in.errorString()));
    const QByteArray bytes = in.readAll();
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Written beside the target and renamed into place when complete.
    QSaveFile out(target);
    // The order matters: commit() is reached only after the full length was written. Otherwise the
    // temporary file is dropped and the old target stays.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        fail(QStringLiteral("%1 could not be written: %2").arg(target, out.errorString()));
    if (events.fileProgress)
        events.fileProgress(name, bytes.size(), bytes.size());
    return target;
}

int WebUpdate::run()
{
    // Cleared first, so fileList() does not show the previous set when this run fails early.
    m_files.clear();
    QDir().mkpath(tempFolder);
    const QString control = fetch(controlFile, QDir(tempFolder).filePath(nameOf(controlFile)));
    if (events.fileDownloaded)
        events.fileDownloaded(control);

    const IniFile ini(control);
    const QDate setDate = QDate::fromString(ini.readString(QStringLiteral("Update"), QStringLiteral("Date")), dateFormat);
    if (!setDate.isValid())
        fail(QStringLiteral("The update control file %1 gives no valid date in [Update] Date.").arg(controlFile));

    struct Item
    {
        QString source, target;
    };
    QList<Item> items;
    // The first missing number ends the list: with file1, file2 and file4 only two items are
    // taken.
    for (int n = 1; ini.sectionExists(QStringLiteral("file%1").arg(n)); ++n) {
        const QString section = QStringLiteral("file%1").arg(n);
        const QString source = ini.readString(section, QStringLiteral("URL"));
        QString target = ini.readString(section, QStringLiteral("localfile"));
        if (target.isEmpty())
            target = paths::withTrailingSeparator(paths::programDir()) + nameOf(source);
        // Runs after the default target is filled in, so the event sees that path too, and before
        // normalise(), which then works on the resolved path.
        if (events.convertPrefix)
            events.convertPrefix(target);
        items << Item{source, paths::normalise(target)};
        m_files << nameOf(source);
    }
    if (events.getFileList)
        events.getFileList(m_files);

    const QDate taken = lastUpdate();
    // An equal date counts as taken. This comes before the folder check, so a read-only folder is
    // no error when there is nothing to install.
    if (taken.isValid() && taken >= setDate)
        return 0;

    // Every target folder must be writable before anything changes.
    for (const Item &item : std::as_const(items)) {
        QFileInfo folder(QFileInfo(item.target).absolutePath());
        if (!folder.exists())
            QDir().mkpath(folder.absoluteFilePath());
        // QFileInfo caches what it read; without the refresh a folder just made by mkpath() could
        // still look absent.
        folder.refresh();
        const bool writable = folderWritable ? folderWritable(folder.absoluteFilePath()) : folder.isWritable();
        if (!folder.isDir() || !writable)
            fail(QStringLiteral("The update was not installed: the folder %1 cannot be written (an installed program folder is "
                                "read-only; update it with the system's package manager). Nothing was changed.")
                     .arg(folder.absoluteFilePath()));
    }
    int fetched = 0;
    for (const Item &item : std::as_const(items)) {
        fetch(item.source, item.target);
        ++fetched;
        if (events.fileDownloaded)
            events.fileDownloaded(item.target);
    }
    // Written only after the last file arrived. If the third of five fetches throws, two new files
    // stay, the old date remains, and the next run fetches all five again.
    IniFile(recordFile).writeString(product, kRecordKey, setDate.toString(dateFormat));
    return fetched;
}

} // namespace net
