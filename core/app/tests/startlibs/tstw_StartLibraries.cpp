// The program's start on the site its first start makes loads none of the shared libraries
// that only some of the work needs (on a Firebird site, Qt's driver needs the Firebird client);
// the first workbook exported loads the writer. The start
// runs in a process of its own (start_libraries_child), as the program's does: this process
// may have loaded them for other work (making the site, for one).
#include "DbTestEnv.h"
#include "FirstStartSite.h"
#include "Paths.h"
#include "TestEnv.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

class StartLibraries : public ::testing::TestWithParam<QString>
{
};

TEST_P(StartLibraries, TheStartLoadsNoLibraryOfOccasionalWorkAndAWorkbookExportLoadsTheWriter)
{
    // Each library with those it alone brings (the workbook writer's minizip and libcrypto,
    // the Firebird client's libtommath, SANE's libusb, libtiff's codecs, libcurl's TLS).
    const QStringList occasional{
        QStringLiteral("libxlsxwriter.so.4"), QStringLiteral("libminizip.so.1"), QStringLiteral("libcrypto.so.3"),
        QStringLiteral("libfbclient.so.2"),   QStringLiteral("libtommath.so.1"), QStringLiteral("libsane.so.1"),
        QStringLiteral("libusb-1.0.so.0"),    QStringLiteral("libtiff.so.6"),    QStringLiteral("libwebp.so.7"),
        QStringLiteral("libjbig.so.0"),       QStringLiteral("libLerc.so.4"),    QStringLiteral("libdeflate.so.0"),
        QStringLiteral("libsodium.so.23"),    QStringLiteral("libcurl.so.4"),    QStringLiteral("libssl.so.3"),
    };
    testsupport::FirstStartSite site(GetParam());
    const QString workbook = testenv::newDir(QStringLiteral("export")) + QStringLiteral("/grid.xlsx");
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral(KESTRUM_START_LIBRARIES_CHILD),
                QStringList{site.machine().data, testenv::newDir(QStringLiteral("program")), workbook} + occasional);
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString() << child.readAllStandardError().toStdString();

    const auto line = [&output](const char *name) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^%1: (.*)$").arg(QLatin1String(name)),
                                                             QRegularExpression::MultilineOption)
                                              .match(output);
        return m.hasMatch() ? m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList{QStringLiteral("(no line)")};
    };
    const QStringList driverNeeds = GetParam() == QLatin1String("firebird")
        ? QStringList{QStringLiteral("libfbclient.so.2"), QStringLiteral("libtommath.so.1")}
        : QStringList();
    EXPECT_EQ(line("start"), driverNeeds);
    const QStringList afterExport = line("export");
    EXPECT_TRUE(afterExport.contains(QStringLiteral("libxlsxwriter.so.4"))) << output.toStdString();
    EXPECT_FALSE(afterExport.contains(QStringLiteral("libsane.so.1"))) << output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(workbook));
}

INSTANTIATE_TEST_SUITE_P(Drivers, StartLibraries, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());
