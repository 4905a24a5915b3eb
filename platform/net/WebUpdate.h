#pragma once

#include "Download.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// A small file updater driven by a control file, for the automatic update of program files.
//
// The control file is an INI file (see README.md): [Update] Date (dd/mm/yyyy) is the date of
// the update set; each [file<n>] (n = 1, 2, ... without gaps) names a file by URL (a local
// path, file://, http(s):// or ftp://) and its target localfile (a path that may hold product
// tokens, which the ConvertPrefix event resolves; without it the file goes to the program
// folder under its own name). The updater remembers per product the date of the update set
// it last took, in an INI file under the key "pelmora" of the product's section, and fetches
// the files only when the control file's date is later.
//
// Each file is written beside its target and renamed into place only when it arrived whole.
// A target folder that cannot be written (an installed, read-only program folder) stops the
// run before anything is fetched, with an error that says so; nothing is changed then.
namespace net {

class WebUpdate
{
public:
    struct Events
    {
        // Resolves product tokens in a target path, in place.
        std::function<void(QString &path)> convertPrefix;
        // Bytes of the current file so far and its size (0 while unknown).
        std::function<void(const QString &fileName, qint64 position, qint64 size)> fileProgress;
        // The files of the update set, once the control file has been read.
        std::function<void(const QStringList &files)> getFileList;
        // A file has arrived: first the control file (its local copy), then each target.
        std::function<void(const QString &file)> fileDownloaded;
    };

    QString controlFile;  // path or URL of the control file
    QString product;      // the section of the last-update record
    QString recordFile;   // the INI file of the last-update records
    QString tempFolder;   // where the control file is fetched to
    QString dateFormat = QStringLiteral("dd/MM/yyyy");
    DownloadOptions options;
    QString proxyHost;    // empty: no proxy
    QString proxyUser;
    QString proxyPassword;
    int ftpPort = 21;
    Events events;
    // Whether a target folder may be written; by default the file system's answer (a test
    // running with rights that ignore permissions replaces it).
    std::function<bool(const QString &folder)> folderWritable;

    // One run. Returns the number of files fetched (0 when the set is not newer). Raises
    // std::runtime_error with the cause in words; files fetched before the error stay.
    int run();

    // The date of the update set last taken for the product; null when none.
    QDate lastUpdate() const;
    // The files of the last run's update set (their names), in control-file order.
    QStringList fileList() const { return m_files; }

private:
    QString fetch(const QString &source, const QString &target);
    QStringList m_files;
};

} // namespace net
