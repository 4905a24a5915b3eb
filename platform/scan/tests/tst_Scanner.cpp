/*
 * Tests scanning against SANE's own test backend, so no hardware is needed, and the TIFF functions
 * with images made in memory. Each scanning test holds a SaneTestDevice, which must exist before
 * the first scan call because every call reads the configuration afresh.
 */
#include "SaneTestDevice.h"
#include "Scanner.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

namespace {

TEST(Scanner, TheTestBackendGivesOnePagePerCallWrittenAsABitmap)
{
    SaneTestDevice device;
    const QList<scan::Source> found = scan::sources();
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.first().name, QStringLiteral("test:0"));
    const QImage page = scan::acquirePage();
    // 80 x 100 mm at 50 dots per inch.
    EXPECT_NEAR(page.width(), 157, 1);
    // 100 / 25.4 * 50 is 196.85 and the width comes to 157.48; the tolerance of 1 allows for
    // rounding either way.
    EXPECT_NEAR(page.height(), 196, 1);
    QTemporaryDir dir;
    const QString bmp = dir.filePath(QStringLiteral("0.bmp"));
    ASSERT_TRUE(scan::saveBmp(bmp, page));
    QFile file(bmp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(2), QByteArray("BM"));
    EXPECT_EQ(QImage(bmp).size(), page.size());
}

TEST(Scanner, TheSelectedSourceIsUsedAndAnUnknownOneIsAnError)
{
    SaneTestDevice device;
    scan::setSelectedSource(QStringLiteral("test:1"));
    EXPECT_FALSE(scan::acquirePage().isNull());
    // The configuration has two devices, test:0 and test:1, so this name cannot be opened.
    scan::setSelectedSource(QStringLiteral("test:9"));
    EXPECT_THROW(scan::acquirePage(), scan::ScanError);
    // The selection outlives the test; clearing it lets other tests take the first scanner again.
    scan::setSelectedSource({});
}

TEST(Scanner, NoScannerIsAClearError)
{
    SaneTestDevice none(false);
    EXPECT_TRUE(scan::sources().isEmpty());
    try {
        scan::acquirePage();
        FAIL() << "a page without a scanner";
    } catch (const scan::ScanError &error) {
        EXPECT_NE(QString::fromStdString(error.what()).indexOf(QStringLiteral("No scanner was found")), -1);
    }
}

TEST(Scanner, PagesAreAppendedToOneTiffWithTheirCompression)
{
    QImage grey(40, 30, QImage::Format_Grayscale8);
    grey.fill(128);
    // RGB32 is not what the file stores, so this page also goes through the conversion to RGB888.
    QImage colour(40, 30, QImage::Format_RGB32);
    colour.fill(Qt::red);
    const struct
    {
        int level;
        int tag;
    } cases[] = {{0, COMPRESSION_NONE}, {1, COMPRESSION_PACKBITS}, {2, COMPRESSION_LZW}, {3, COMPRESSION_ADOBE_DEFLATE}, {4, COMPRESSION_JPEG}};
    for (const auto &c : cases) {
        // A new folder per level: the first call has to create the file and the second to append
        // to it.
        QTemporaryDir dir;
        const QString tif = dir.filePath(QStringLiteral("pages.tif"));
        ASSERT_EQ(scan::appendTiffPage(tif, grey, c.level, 1), scan::TiffOk) << c.level;
        ASSERT_EQ(scan::appendTiffPage(tif, colour, c.level, 2), scan::TiffOk) << c.level;
        EXPECT_EQ(scan::tiffPageCompressions(tif), QList<int>({c.tag, c.tag})) << c.level;
    }
}

TEST(Scanner, AFileThatIsNoTiffOrALevelOutOfRangeIsRefusedWithANumber)
{
    QTemporaryDir dir;
    const QString tif = dir.filePath(QStringLiteral("pages.tif"));
    QImage page(10, 10, QImage::Format_Grayscale8);
    page.fill(0);
    // Refused before the file is opened, so the path is still free for the text file below.
    EXPECT_EQ(scan::appendTiffPage(tif, page, 5, 1), scan::TiffBadLevel);
    QFile file(tif);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    // The file exists and is opened for appending, where libtiff rejects its header.
    EXPECT_EQ(scan::appendTiffPage(tif, page, 0, 1), scan::TiffOpenFailed);
    EXPECT_EQ(scan::appendTiffPage(dir.filePath(QStringLiteral("no/such/folder.tif")), page, 0, 1), scan::TiffOpenFailed);
}

} // namespace
