/*
 * Tests downloadToFile() against real local servers. The DownloadTest cases run once per entry of
 * the Protocols list, over HTTP, passive FTP and active FTP; SetUp() gives each a served folder
 * with a known payload, an empty target folder and a started server. They cover success, a missing
 * file and a cancel, and a separate test covers a server that is down.
 */
#include "Download.h"
#include "LocalServer.h"
#include "ServerStart.h"
#include "TestEnv.h"
#include "UnityId.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// 200000 bytes of a to z repeated. As 26 does not divide 200000 the data ends on h, the eighth
// letter, and most lost or shifted pieces would show in the comparison.
QByteArray downloadPayload()
{
    QByteArray data;
    for (int i = 0; i < 200000; ++i)
        data += char('a' + i % 26);
    return data;
}

struct DownloadCase
{
    const char *name;
    nettest::LocalServer::Protocol protocol;
    bool passive;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DownloadCase; without it a failure would print the parameter as raw bytes.
void PrintTo(const DownloadCase &c, std::ostream *os)
{
    *os << c.name;
}

// GoogleTest builds a new fixture for each test, so folders and server are not shared, and
// destroying the fixture stops the server.
class DownloadTest : public ::testing::TestWithParam<DownloadCase>
{
protected:
    void SetUp() override
    {
        served = testenv::newDir(QStringLiteral("served"));
        target = testenv::newDir(QStringLiteral("target"));
        testenv::writeFile(served + QStringLiteral("/setup.bin"), downloadPayload());
        server = std::make_unique<nettest::LocalServer>(GetParam().protocol, served);
        if (!server->start())
            KESTRUM_SERVER_NOT_STARTED(server->error().toStdString());
        options.passiveFtp = GetParam().passive;
    }

    QString served, target;
    std::unique_ptr<nettest::LocalServer> server;
    net::DownloadOptions options;
};

TEST_P(DownloadTest, FetchesTheFileAndReportsProgress)
{
    qint64 lastReceived = 0, lastTotal = 0;
    // The sub folder does not exist yet, so this also checks that missing folders are created.
    const QString file = target + QStringLiteral("/sub/setup.bin");
    const net::DownloadResult r = net::downloadToFile(server->baseUrl() + QStringLiteral("/setup.bin"), file,
                                                      [&](qint64 received, qint64 total) {
                                                          lastReceived = received;
                                                          lastTotal = total;
                                                          return true;
                                                      },
                                                      options);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(testenv::readFile(file), downloadPayload());
    EXPECT_EQ(r.bytes, downloadPayload().size());
    // Holds because libcurl reports progress once more at the end, with the final counts.
    EXPECT_EQ(lastReceived, downloadPayload().size());
    EXPECT_EQ(lastTotal, downloadPayload().size());
}

TEST_P(DownloadTest, MissingFileFailsWithTheServersTextAndKeepsTheOldTarget)
{
    const QString file = target + QStringLiteral("/setup.bin");
    testenv::writeFile(file, "old");
    // The empty callback also takes progress() through its path without a caller function.
    const net::DownloadResult r = net::downloadToFile(server->baseUrl() + QStringLiteral("/nothing.bin"), file, {}, options);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.cancelled);
    EXPECT_FALSE(r.error.isEmpty());
    // The status is compared for HTTP only; for FTP the test asks just for some error text.
    if (GetParam().protocol == nettest::LocalServer::Protocol::Http) {
        EXPECT_EQ(r.responseCode, 404);
        EXPECT_TRUE(r.error.contains(QStringLiteral("404"))) << r.error.toStdString();
    }
    EXPECT_EQ(testenv::readFile(file), QByteArray("old"));
}

TEST_P(DownloadTest, CancelStopsAndLeavesNoFile)
{
    const QString file = target + QStringLiteral("/setup.bin");
    const net::DownloadResult r = net::downloadToFile(server->baseUrl() + QStringLiteral("/setup.bin"), file,
                                                      [](qint64 received, qint64) { return received == 0; }, options);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// The last argument names the instances after the case, as in ftp_passive. GoogleTest allows only
// letters, digits and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Protocols, DownloadTest,
                         ::testing::Values(DownloadCase{"http", nettest::LocalServer::Protocol::Http, true},
                                           DownloadCase{"ftp_passive", nettest::LocalServer::Protocol::Ftp, true},
                                           DownloadCase{"ftp_active", nettest::LocalServer::Protocol::Ftp, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Needs no fixture, as the connection is refused. It also runs with the default callback and
// options.
TEST(Download, ServerDownFailsWithCurlsText)
{
    const QString file = testenv::newDir() + QStringLiteral("/x.ini");
    const net::DownloadResult r = net::downloadToFile(
        QStringLiteral("http://127.0.0.1:%1/x.ini").arg(nettest::LocalServer::unusedPort()), file);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file));
}

} } // namespace KESTRUM_UNITY_ID
