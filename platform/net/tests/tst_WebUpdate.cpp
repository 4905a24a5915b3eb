/*
 * Runs the updater against a small update set and checks what ends up on disk. The fixture lays
 * out a served folder, a program folder holding an old app.bin, and a record file; each test
 * writes a control file whose URLs start at a folder or at a local HTTP server, then calls run().
 * Results are judged by file contents, by the names collected from the download event and by
 * lastUpdate(), which decides whether a later run fetches the set again.
 */
#include "WebUpdate.h"

#include "IniFile.h"
#include "LocalServer.h"
#include "ServerStart.h"
#include "TestEnv.h"
#include "UnityId.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// An update set in a folder: the control file and two files, the first going into the
// program folder through a token, the second by its own name.
class WebUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder paths keep a closing slash because file names are appended to them directly;
        // the token replacement below relies on it too, turning "{KESTRUM}app.bin" into the
        // program folder plus "app.bin".
        served = testenv::newDir(QStringLiteral("served")) + QLatin1Char('/');
        program = testenv::newDir(QStringLiteral("program")) + QLatin1Char('/');
        records = testenv::newDir(QStringLiteral("records")) + QStringLiteral("/WebUpdate.ini");
        testenv::writeFile(served + QStringLiteral("app.bin"), QByteArray(5000, 'a'));
        testenv::writeFile(served + QStringLiteral("help.txt"), "help");
        // The old content lets a test tell a replaced file from one left alone.
        testenv::writeFile(program + QStringLiteral("app.bin"), "old");
        update.product = QStringLiteral("Kestrum");
        update.recordFile = records;
        update.tempFolder = testenv::newDir(QStringLiteral("temp"));
        // Matched without regard to case, since the control file writes the token both as
        // {KESTRUM} and as {kestrum}.
        update.events.convertPrefix = [this](QString &path) { path.replace(QStringLiteral("{kestrum}"), program, Qt::CaseInsensitive); };
        update.events.fileDownloaded = [this](const QString &file) { arrived << QFileInfo(file).fileName(); };
    }
    // The base must end with a slash, as the file names are appended to it as they are.
    void writeControl(const QString &base)
    {
        IniFile ini(served + QStringLiteral("wuapp.inf"));
        ini.writeString(QStringLiteral("Update"), QStringLiteral("Date"), QStringLiteral("15/03/2026"));
        ini.writeString(QStringLiteral("file1"), QStringLiteral("URL"), base + QStringLiteral("app.bin"));
        ini.writeString(QStringLiteral("file1"), QStringLiteral("localfile"), QStringLiteral("{KESTRUM}app.bin"));
        ini.writeString(QStringLiteral("file2"), QStringLiteral("URL"), base + QStringLiteral("help.txt"));
        // SetUp makes no doc folder, so this entry also checks that the run creates missing
        // folders.
        ini.writeString(QStringLiteral("file2"), QStringLiteral("localfile"), QStringLiteral("{kestrum}doc/help.txt"));
    }

    QString served, program, records;
    QStringList arrived;
    net::WebUpdate update;
};

TEST_F(WebUpdateTest, TakesANewerSetFromAFolderOnce)
{
    writeControl(served);
    update.controlFile = served + QStringLiteral("wuapp.inf");
    // The count covers the listed files only; the control file shows up in the arrivals but not in
    // the 2.
    EXPECT_EQ(update.run(), 2);
    EXPECT_EQ(arrived, (QStringList{QStringLiteral("wuapp.inf"), QStringLiteral("app.bin"), QStringLiteral("help.txt")}));
    EXPECT_EQ(testenv::readFile(program + QStringLiteral("app.bin")), QByteArray(5000, 'a'));
    EXPECT_EQ(testenv::readFile(program + QStringLiteral("doc/help.txt")), QByteArray("help"));
    EXPECT_EQ(update.lastUpdate(), QDate(2026, 3, 15));
    EXPECT_EQ(IniFile(records).readString(QStringLiteral("Kestrum"), QStringLiteral("pelmora")), QStringLiteral("15/03/2026"));
    EXPECT_EQ(update.fileList(), (QStringList{QStringLiteral("app.bin"), QStringLiteral("help.txt")}));

    // The same set again: nothing is fetched.
    arrived.clear();
    EXPECT_EQ(update.run(), 0);
    EXPECT_EQ(arrived, QStringList{QStringLiteral("wuapp.inf")});
}

TEST_F(WebUpdateTest, AReadOnlyProgramFolderIsLeftAsItWas)
{
    writeControl(served);
    update.controlFile = served + QStringLiteral("wuapp.inf");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(program).isWritable()) // rights that ignore permissions: say it is read-only
        update.folderWritable = [this](const QString &folder) { return folder + QLatin1Char('/') != program; };
    try {
        update.run();
        // This failure does not end the test, so the write permission is still given back below.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("cannot be written"))) << e.what();
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(testenv::readFile(program + QStringLiteral("app.bin")), QByteArray("old"));
    EXPECT_FALSE(update.lastUpdate().isValid());
}

TEST_F(WebUpdateTest, TakesTheSetOverHttp)
{
    nettest::LocalServer server(nettest::LocalServer::Protocol::Http, served);
    if (!server.start())
        KESTRUM_SERVER_NOT_STARTED(server.error().toStdString());
    // Written after the start, because the URLs need the server's base address.
    writeControl(server.baseUrl() + QLatin1Char('/'));
    update.controlFile = server.baseUrl() + QStringLiteral("/wuapp.inf");
    qint64 lastSize = 0;
    // Keeps the largest size reported, so that smaller files cannot hide the 5000 bytes of
    // app.bin.
    update.events.fileProgress = [&lastSize](const QString &, qint64, qint64 size) { lastSize = qMax(lastSize, size); };
    EXPECT_EQ(update.run(), 2);
    EXPECT_EQ(testenv::readFile(program + QStringLiteral("app.bin")), QByteArray(5000, 'a'));
    EXPECT_EQ(lastSize, 5000);

    // A file missing on the server: an error in words, the files before it stay.
    IniFile(served + QStringLiteral("wuapp.inf")).writeString(QStringLiteral("Update"), QStringLiteral("Date"), QStringLiteral("16/03/2026"));
    // The date one day later makes the set new again, so the run gets as far as the missing second
    // file.
    QFile::remove(served + QStringLiteral("help.txt"));
    EXPECT_THROW(update.run(), std::runtime_error);
    // A run that fails does not record its date.
    EXPECT_EQ(update.lastUpdate(), QDate(2026, 3, 15));
}

} } // namespace KESTRUM_UNITY_ID
