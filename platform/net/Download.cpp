/*
 * Fetches one address into one file with a single blocking libcurl transfer. downloadToFile()
 * opens a QSaveFile, sets up an easy handle and runs it; libcurl then hands the received bytes to
 * writeData() and the running counts to progress(). Both callbacks share one Transfer on the
 * caller's stack, where they leave the reason for a stop. That reason and libcurl's code are
 * turned into a DownloadResult afterwards, and the target is replaced only by the final commit().
 */
#include "Download.h"

#include "LazyCurl.h"
#include "UnityId.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <mutex>

namespace { namespace KESTRUM_UNITY_ID {

// If loading the library throws, call_once leaves the flag unset, so a later download tries again.
// The exception passes through downloadToFile() before any folder or file is touched.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { lazycurl::api().global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer
{
    QSaveFile *file = nullptr;
    const net::ProgressCallback *progress = nullptr;
    qint64 written = 0;
    bool writeFailed = false;
    bool cancelled = false;
};

// libcurl takes any return value other than the length it offered as an error, so a short write
// ends the transfer here. writeFailed lets downloadToFile() report the file's own error text.
size_t writeData(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const qint64 length = qint64(size * count);
    if (t->file->write(data, length) != length) {
        t->writeFailed = true;
        return 0; // makes libcurl stop with CURLE_WRITE_ERROR
    }
    t->written += length;
    return size_t(length);
}

// The caller's std::function may be empty, as with the default argument, hence the test of both
// the pointer and the function. libcurl also calls this while nothing has arrived yet, so received
// can be 0 several times.
int progress(void *user, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->progress && *t->progress && !(*t->progress)(qint64(received), qint64(total))) {
        t->cancelled = true;
        return 1; // CURLE_ABORTED_BY_CALLBACK
    }
    return 0;
}

struct EasyHandle
{
    CURL *handle = lazycurl::api().easy_init();
    ~EasyHandle()
    {
        if (handle)
            lazycurl::api().easy_cleanup(handle);
    }
};

} } // namespace KESTRUM_UNITY_ID

namespace net {

DownloadResult downloadToFile(const QString &url, const QString &targetFile, const ProgressCallback &progress,
                              const DownloadOptions &options)
{
    DownloadResult result;
    KESTRUM_UNITY_ID::globalInit();

    const QFileInfo target(targetFile);
    if (!QDir().mkpath(target.absolutePath())) {
        result.error = QStringLiteral("Cannot create the folder %1").arg(target.absolutePath());
        return result;
    }
    // Leaving this function without commit() discards the temporary file, so the early returns
    // below leave an existing target alone.
    QSaveFile file(target.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("Cannot write %1: %2").arg(target.absoluteFilePath(), file.errorString());
        return result;
    }

    KESTRUM_UNITY_ID::EasyHandle easy;
    if (!easy.handle) {
        file.cancelWriting();
        result.error = QStringLiteral("Cannot start a transfer");
        return result;
    }
    CURL *h = easy.handle;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    KESTRUM_UNITY_ID::Transfer transfer;
    transfer.file = &file;
    transfer.progress = &progress;
    const QByteArray urlBytes = url.trimmed().toUtf8();
    const QByteArray agent = options.userAgent.toUtf8();

    // easy_setopt is variadic and does not convert its arguments: numeric options must be passed
    // as long, hence the L suffixes and the long() casts.
    lazycurl::api().easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    lazycurl::api().easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    lazycurl::api().easy_setopt(h, CURLOPT_WRITEFUNCTION, KESTRUM_UNITY_ID::writeData);
    lazycurl::api().easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // Progress reports are off by default; without this the callback would not run and a transfer
    // could not be cancelled.
    lazycurl::api().easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    lazycurl::api().easy_setopt(h, CURLOPT_XFERINFOFUNCTION, KESTRUM_UNITY_ID::progress);
    lazycurl::api().easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    lazycurl::api().easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    lazycurl::api().easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    // Without this a 404 page would count as a success and be saved as the target.
    lazycurl::api().easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    lazycurl::api().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    lazycurl::api().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
    lazycurl::api().easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp,ftps");
    if (!agent.isEmpty())
        lazycurl::api().easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
    if (!options.passiveFtp)
        lazycurl::api().easy_setopt(h, CURLOPT_FTPPORT, "-"); // active mode on the control connection's address
    if (options.connectTimeoutSecs > 0)
        lazycurl::api().easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(options.connectTimeoutSecs));
    // With the defaults, 60 and 1, a transfer that stands still for a minute is given up, while a
    // slow one that keeps moving goes on.
    if (options.lowSpeedSecs > 0) {
        lazycurl::api().easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(options.lowSpeedSecs));
        lazycurl::api().easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, long(options.lowSpeedBytes));
    }

    const CURLcode code = lazycurl::api().easy_perform(h);
    // Read on failure too, so a caller sees the 404 behind an error. libcurl stores a long through
    // this pointer, so the field must keep that type.
    lazycurl::api().easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.responseCode);
    result.bytes = transfer.written;
    result.cancelled = transfer.cancelled || code == CURLE_ABORTED_BY_CALLBACK;

    if (code != CURLE_OK) {
        file.cancelWriting();
        // From the most specific text to the least: the file's error, libcurl's message for this
        // transfer, then the general text for the code.
        if (transfer.writeFailed)
            result.error = QStringLiteral("Cannot write %1: %2").arg(target.absoluteFilePath(), file.errorString());
        else if (errorBuffer[0])
            result.error = QString::fromLocal8Bit(errorBuffer).trimmed();
        else
            result.error = QString::fromUtf8(lazycurl::api().easy_strerror(code));
        return result;
    }
    if (!file.commit()) {
        result.error = QStringLiteral("Cannot write %1: %2").arg(target.absoluteFilePath(), file.errorString());
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace net
