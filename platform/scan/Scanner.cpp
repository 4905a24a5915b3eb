/*
 * Reads pages from a scanner through SANE and stores them as bitmap or TIFF files. sources() and
 * acquirePage() each open a SaneSession of their own; acquirePage() then opens a SaneDevice,
 * collects up to three Frames with readFrame() and turns their samples into an 8-bit grey or RGB
 * image. The chosen device name is kept between calls, the device itself is not. The TIFF
 * functions work without SANE and open the file anew on each call, so a multi-page file grows by
 * one append per page.
 */
#include "Scanner.h"

#include "LazySane.h"
#include "LazyTiff.h"

#include <QFileInfo>

#include <sane/saneopts.h>

#include <cstring>
#include <vector>

namespace scan {

namespace {

QString g_selectedSource;

QString statusText(SANE_Status status)
{
    return QString::fromLocal8Bit(lazysane::api().sane_strstatus(status));
}

// One use of SANE: initialised for the call and left again, so that each scan reads the
// configuration (SANE_CONFIG_DIR) as it is now and holds no device between scans.
class SaneSession
{
public:
    SaneSession()
    {
        SANE_Int version = 0;
        // Loading the library can already throw ScanError here. If sane_init fails, the
        // constructor throws, so the destructor and its sane_exit do not run.
        const SANE_Status status = lazysane::api().sane_init(&version, nullptr);
        if (status != SANE_STATUS_GOOD)
            throw ScanError(QStringLiteral("The scanner interface could not be started: %1").arg(statusText(status)).toStdString());
    }
    // The constructor has loaded the library by now, so api() has nothing left to load that could
    // throw from a destructor.
    ~SaneSession() { lazysane::api().sane_exit(); }
    SaneSession(const SaneSession &) = delete;
    SaneSession &operator=(const SaneSession &) = delete;

    QList<Source> devices() const
    {
        const SANE_Device **list = nullptr;
        QList<Source> result;
        // SANE_TRUE asks for local devices only, not those reached over the network. A failed
        // query looks to the caller like no scanner: an empty list.
        if (lazysane::api().sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
            return result;
        // The array ends with a null pointer and belongs to SANE, so the texts are copied into
        // QStrings while the session is still open.
        for (int i = 0; list[i]; ++i) {
            const SANE_Device *d = list[i];
            result.append({QString::fromLocal8Bit(d->name),
                           QStringLiteral("%1 %2 (%3)").arg(QString::fromLocal8Bit(d->vendor), QString::fromLocal8Bit(d->model),
                                                           QString::fromLocal8Bit(d->type))});
        }
        return result;
    }
};

class SaneDevice
{
public:
    explicit SaneDevice(const QString &name)
    {
        // When this fails the constructor throws and the destructor is skipped, so no handle is
        // closed that was never opened.
        const SANE_Status status = lazysane::api().sane_open(name.toLocal8Bit().constData(), &m_handle);
        if (status != SANE_STATUS_GOOD)
            throw ScanError(QStringLiteral("The scanner \"%1\" could not be opened: %2").arg(name, statusText(status)).toStdString());
    }
    ~SaneDevice()
    {
        // SANE wants sane_cancel after a scan that ran to its end as well as after a broken one;
        // only then is the handle closed.
        lazysane::api().sane_cancel(m_handle);
        lazysane::api().sane_close(m_handle);
    }
    SaneDevice(const SaneDevice &) = delete;
    SaneDevice &operator=(const SaneDevice &) = delete;
    SANE_Handle handle() const { return m_handle; }

private:
    SANE_Handle m_handle = nullptr;
};

struct Frame
{
    SANE_Parameters parameters{};
    std::vector<unsigned char> data;
    int lines = 0;
};

// Runs one pass: start, read the parameters, then collect data until SANE reports the end of the
// frame. Any other status throws, and the caller's SaneDevice cancels and closes.
Frame readFrame(SANE_Handle handle)
{
    Frame frame;
    SANE_Status status = lazysane::api().sane_start(handle);
    if (status != SANE_STATUS_GOOD)
        throw ScanError(QStringLiteral("The scan could not be started: %1").arg(statusText(status)).toStdString());
    // Asked after sane_start because only then are the values exact; before it they are estimates.
    status = lazysane::api().sane_get_parameters(handle, &frame.parameters);
    if (status != SANE_STATUS_GOOD)
        throw ScanError(QStringLiteral("The scanner's page size could not be read: %1").arg(statusText(status)).toStdString());
    unsigned char buffer[32768];
    for (;;) {
        SANE_Int length = 0;
        status = lazysane::api().sane_read(handle, buffer, sizeof buffer, &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD)
            throw ScanError(QStringLiteral("The page could not be scanned: %1").arg(statusText(status)).toStdString());
        // A read may deliver less than the buffer holds, so only the reported length is taken.
        frame.data.insert(frame.data.end(), buffer, buffer + length);
    }
    const int bytesPerLine = frame.parameters.bytes_per_line;
    // A hand scanner does not know its length in advance: the data tells it.
    frame.lines = bytesPerLine > 0 ? int(frame.data.size() / size_t(bytesPerLine)) : 0;
    // SANE gives -1 lines when the length is unknown, and the data's own count stands. Otherwise
    // surplus data is cut: 1050 bytes at 100 a line make 10 lines, and 8 announced lines reduce
    // that to 8.
    if (frame.parameters.lines > 0 && frame.parameters.lines < frame.lines)
        frame.lines = frame.parameters.lines;
    return frame;
}

// The sample of a channel at pixel x of a line, scaled to 8 bits.
int sample(const unsigned char *line, int depth, int channels, int x, int channel)
{
    // Counts samples, not bytes. At depth 1, pixel 10 of a single channel is index 10: byte 1,
    // mask 0x80 >> 2 = 0x20.
    const int index = x * channels + channel;
    switch (depth) {
    case 1:
        // Line art: a set bit is black.
        return (line[index / 8] & (0x80 >> (index % 8))) ? 0 : 255;
    case 16: {
        // SANE delivers 16-bit samples in the machine's byte order. memcpy avoids an unaligned
        // read, and the shift keeps the upper byte: 0xABCD gives 0xAB.
        quint16 value;
        std::memcpy(&value, line + index * 2, 2);
        return value >> 8;
    }
    default:
        return line[index];
    }
}

} // namespace

QList<Source> sources()
{
    SaneSession session;
    return session.devices();
}

void setSelectedSource(const QString &name)
{
    g_selectedSource = name;
}

QString selectedSource()
{
    return g_selectedSource;
}

QImage acquirePage()
{
    // Declared before the device so that it is destroyed after it: sane_close has to come before
    // sane_exit.
    SaneSession session;
    QString name = g_selectedSource;
    if (name.isEmpty()) {
        const QList<Source> found = session.devices();
        if (found.isEmpty())
            throw ScanError("No scanner was found. Check that the scanner is connected and switched on, and try again.");
        name = found.first().name;
    }
    SaneDevice device(name);
    // One frame for a grey or colour page; three (red, green, blue) from a three-pass scanner.
    std::vector<Frame> frames;
    for (;;) {
        // A three-pass scanner is started again on the same open handle for each colour. The limit
        // of three ends the loop even if no frame is marked as the last.
        frames.push_back(readFrame(device.handle()));
        if (frames.back().parameters.last_frame || frames.size() == 3)
            break;
    }
    // A reference into the vector: it stays valid because no frame is added after the loop above.
    const SANE_Parameters &first = frames.front().parameters;
    const int width = first.pixels_per_line;
    int height = frames.front().lines;
    // Passes can differ in length; the shortest one counts, so no row is read past a frame's data.
    // Passes of 200, 198 and 200 lines give 198.
    for (const Frame &f : frames)
        height = std::min(height, f.lines);
    if (width <= 0 || height <= 0)
        throw ScanError("The scanner returned an empty page.");
    const bool grey = first.format == SANE_FRAME_GRAY;
    QImage page(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        // Fetched per row because QImage pads its rows to a multiple of four bytes.
        uchar *out = page.scanLine(y);
        for (int x = 0; x < width; ++x) {
            if (grey) {
                out[x] = uchar(sample(frames[0].data.data() + size_t(y) * first.bytes_per_line, first.depth, 1, x, 0));
            } else if (first.format == SANE_FRAME_RGB) {
                for (int c = 0; c < 3; ++c)
                    out[x * 3 + c] = uchar(sample(frames[0].data.data() + size_t(y) * first.bytes_per_line, first.depth, 3, x, c));
            } else {
                // Each pass fills one byte of the pixel, chosen by its format and not by its
                // position, so the passes may come in any order.
                for (const Frame &f : frames) {
                    const int c = f.parameters.format == SANE_FRAME_RED ? 0 : f.parameters.format == SANE_FRAME_GREEN ? 1 : 2;
                    out[x * 3 + c] = uchar(sample(f.data.data() + size_t(y) * f.parameters.bytes_per_line, f.parameters.depth, 1, x, 0));
                }
            }
        }
    }
    return page;
}

bool saveBmp(const QString &fileName, const QImage &page)
{
    // The conversion makes a grey page a 24-bit file too.
    return !page.isNull() && page.convertToFormat(QImage::Format_RGB888).save(fileName, "BMP");
}

int appendTiffPage(const QString &fileName, const QImage &page, int compression, int pageNumber)
{
    // Indexed by the compression level, so the order has to match TiffCompression.
    static const uint16_t schemes[] = {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE,
                                       COMPRESSION_JPEG};
    const lazytiff::Api &tiff = lazytiff::api();
    // The range is tested before the level is used as an index. A codec that this libtiff was
    // built without also counts as a bad level, and the file is not touched.
    if (compression < 0 || compression > 4 || page.isNull() || !tiff.TIFFIsCODECConfigured(schemes[compression]))
        return TiffBadLevel;
    const bool grey = page.format() == QImage::Format_Grayscale8;
    const QImage image = grey ? page : page.convertToFormat(QImage::Format_RGB888);
    // Mode "a" adds a page to an existing file, "w" creates a new one.
    TIFF *tif = tiff.TIFFOpen(QFileInfo(fileName).absoluteFilePath().toLocal8Bit().constData(), QFileInfo::exists(fileName) ? "a" : "w");
    if (!tif)
        return TiffOpenFailed;
    // Closes the file on every return below, whether the page was written or not.
    struct Close
    {
        TIFF *tif;
        ~Close() { lazytiff::api().TIFFClose(tif); }
    } close{tif};
    const uint16_t samples = grey ? 1 : 3;
    // The first field that fails ends the chain. TIFFSetField is variadic, so the casts supply the
    // types it reads. The page number is stored from 0 (page 1 becomes 0), with a total of 0 for
    // unknown. The strip size comes last because it is computed from the fields set before it.
    const bool fieldsSet = tiff.TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()))
                           && tiff.TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height()))
                           && tiff.TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples) && tiff.TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8))
                           && tiff.TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG))
                           && tiff.TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB))
                           && tiff.TIFFSetField(tif, TIFFTAG_COMPRESSION, schemes[compression])
                           && tiff.TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE))
                           && tiff.TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(qMax(pageNumber - 1, 0)), uint16_t(0))
                           && tiff.TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, tiff.TIFFDefaultStripSize(tif, uint32_t(-1)));
    if (!fieldsSet)
        return TiffFieldFailed;
    // Row by row, since QImage's padding must not reach the file: 10 RGB pixels are 30 bytes in a
    // 32-byte row.
    for (int y = 0; y < image.height(); ++y)
        if (tiff.TIFFWriteScanline(tif, const_cast<uchar *>(image.constScanLine(y)), uint32_t(y), 0) < 0)
            return TiffWriteFailed;
    // Ends the page and links it into the file; the result is known before the file is closed.
    return tiff.TIFFWriteDirectory(tif) ? TiffOk : TiffDirectoryFailed;
}

int tiffPageCount(const QString &fileName)
{
    // A file that cannot be opened counts as 0 pages.
    return int(tiffPageCompressions(fileName).size());
}

QList<int> tiffPageCompressions(const QString &fileName)
{
    QList<int> result;
    const lazytiff::Api &tiff = lazytiff::api();
    TIFF *tif = tiff.TIFFOpen(QFileInfo(fileName).absoluteFilePath().toLocal8Bit().constData(), "r");
    if (!tif)
        return result;
    // TIFFOpen has already read the first directory, so it is recorded before the next one is
    // asked for.
    do {
        uint16_t compression = COMPRESSION_NONE;
        tiff.TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
        result << compression;
    } while (tiff.TIFFReadDirectory(tif));
    tiff.TIFFClose(tif);
    return result;
}

} // namespace scan
