#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <stdexcept>

// Scanning through SANE: the scanners the system knows, one page acquired per call, and the
// page written as a bitmap file or appended to a multi-page TIFF file. No widgets: the
// screens ask the user and show the errors.
namespace scan {

// A scan that could not be made (no scanner, a device error, a cancelled scan); what() is
// the text shown to the user.
class ScanError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Source
{
    QString name;        // the device name that selects it ("test:0", "genesys:libusb:001:004")
    QString description; // vendor, model and type for the user
};

// The scanners SANE finds now (SANE_CONFIG_DIR decides which backends it asks).
QList<Source> sources();

// The scanner the next pages come from, for the rest of the program's run; empty (the
// default) takes the first scanner found.
void setSelectedSource(const QString &name);
QString selectedSource();

// Acquires one page from the selected scanner. Raises ScanError when no scanner is found,
// the device cannot be opened or the page cannot be read.
QImage acquirePage();

// Writes the page as an uncompressed 24-bit bitmap file; false when it cannot be written.
bool saveBmp(const QString &fileName, const QImage &page);

// Compression levels of a TIFF page.
enum TiffCompression { TiffNone = 0, TiffPackBits = 1, TiffLzw = 2, TiffDeflate = 3, TiffJpeg = 4 };

// Error numbers of appendTiffPage.
enum TiffError { TiffOk = 0, TiffOpenFailed = 1, TiffBadLevel = 2, TiffFieldFailed = 3, TiffWriteFailed = 4, TiffDirectoryFailed = 5 };

// Appends the page as the next page of a TIFF file (created when it does not exist) with the
// compression level 0-4 and the page number (from 1) recorded in the page. Returns 0 on
// success, otherwise one of TiffError; a failed page leaves the pages before it readable.
// Raises ScanError when libtiff cannot be loaded (as do the two functions below).
int appendTiffPage(const QString &fileName, const QImage &page, int compression, int pageNumber);

// The number of pages (directories) of a TIFF file and the compression tag of each page.
int tiffPageCount(const QString &fileName);
QList<int> tiffPageCompressions(const QString &fileName);

} // namespace scan
