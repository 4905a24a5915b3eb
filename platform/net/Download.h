#pragma once

#include <QString>
#include <functional>

// Downloads over HTTP(S) and FTP through libcurl, one address to one file.
namespace net {

// Called while a transfer runs: bytes received so far and the expected total (0 while
// unknown). Return false to cancel the transfer.
using ProgressCallback = std::function<bool(qint64 received, qint64 total)>;

struct DownloadOptions
{
    QString userAgent = QStringLiteral("Kestrum");
    bool passiveFtp = true;      // false: active FTP (the server connects back)
    int connectTimeoutSecs = 30; // 0: libcurl's default
    // Gives up when fewer than lowSpeedBytes arrive per second for lowSpeedSecs (0: never).
    int lowSpeedSecs = 60;
    int lowSpeedBytes = 1;
};

struct DownloadResult
{
    bool ok = false;
    bool cancelled = false; // the progress callback asked to stop
    QString error;          // libcurl's text (with the server's status where there is one)
    long responseCode = 0;  // HTTP status or FTP reply code of the last response
    qint64 bytes = 0;       // bytes written to the file
};

// Downloads url into targetFile. The data goes to a temporary file beside the target that
// replaces it only when the whole transfer succeeded, so a failed or cancelled download
// leaves an existing target as it was and never leaves a partial file. An HTTP status of
// 400 or above is a failure. Missing folders of the target are created.
DownloadResult downloadToFile(const QString &url, const QString &targetFile, const ProgressCallback &progress = {},
                              const DownloadOptions &options = {});

} // namespace net
