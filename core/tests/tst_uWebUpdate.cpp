/*
 * Runs the check for a newer program version against a small local server, once over HTTP and once
 * over FTP. The check fetches version.ini, compares its number and, if it is higher, fetches the
 * installer, starts it and ends the program. Hooks replace the progress display, busy cursor,
 * installer start and program end, and write to one shared record that the tests inspect
 * afterwards. The last tests need no server: they cover file names, the download address, a
 * missing setting and the wording of failures.
 */
#include "UnityId.h"
#include "uWebUpdate.h"

#include "IniFile.h"
#include "LocalServer.h"
#include "Paths.h"
#include "ScriptedDialogService.h"
#include "ServerStart.h"
#include "TestEnv.h"
#include "uSettings.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// Records what the check asks of the progress display; cancels when told to.
struct Record
{
    int viewsStarted = 0;
    int viewsFinished = 0;
    qint64 lastReceived = 0;
    bool cancel = false;
    // Should be back at zero after a check; the separate count of calls shows that the cursor was
    // used at all.
    int busyDepth = 0;
    int busyCalls = 0;
    QStringList installersStarted;
    QByteArray installerContent;
    int ends = 0;
};

class RecordingView : public DownloadProgressView
{
public:
    // Keeps a reference because the check owns the view and may destroy it before the test looks
    // at the results.
    explicit RecordingView(Record &record)
        : m_record(record)
    {
    }
    void started(const QString &, const QString &) override { ++m_record.viewsStarted; }
    bool progress(qint64 received, qint64) override
    {
        m_record.lastReceived = received;
        // Returning false is how the display asks for the transfer to stop.
        return !m_record.cancel;
    }
    void finished() override { ++m_record.viewsFinished; }

private:
    Record &m_record;
};

class WebUpdateTest : public ::testing::TestWithParam<nettest::LocalServer::Protocol>
{
protected:
    void SetUp() override
    {
        // Set before the first INI file is written, because that file goes into the folder named
        // here.
        qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
        IniFile(QStringLiteral("Reraru.Ini"))
            .writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), testenv::newDir(QStringLiteral("global")));
        // The program folder is read-only once installed: what the check writes goes beside it.
        programDir = testenv::newDir(QStringLiteral("program"));
        paths::setProgramDir(programDir);
        besideDir = testenv::newDir(QStringLiteral("data"));
        paths::setDataDir(besideDir);
        served = testenv::newDir(QStringLiteral("served"));
        boxes = &ScriptedDialogService::installNew();

        // Starts from the defaults, so that a hook not replaced below does not come from an
        // earlier test.
        resetWebUpdateHooks();
        WebUpdateHooks &hooks = webUpdateHooks();
        hooks.progressView = [this] { return std::make_unique<RecordingView>(record); };
        hooks.busyCursor = [this](bool busy) {
            ++record.busyCalls;
            record.busyDepth += busy ? 1 : -1;
        };
        hooks.startInstaller = [this](const QString &file) {
            record.installersStarted << file;
            // Read at the moment of the start, which proves that the file was complete by then.
            record.installerContent = testenv::readFile(file);
            return true;
        };
        // Only counted; really ending the application would end the test run.
        hooks.endApplication = [this] { ++record.ends; };

        server = std::make_unique<nettest::LocalServer>(GetParam(), served);
        if (!server->start())
            KESTRUM_SERVER_NOT_STARTED(server->error().toStdString());
        // The address is known only once the server runs, so the setting is written last.
        setServer(server->baseUrl());
    }

    void TearDown() override
    {
        // The hooks capture this fixture and must not outlive it; the two folders go back to unset
        // for the same reason.
        resetWebUpdateHooks();
        paths::setProgramDir(QString());
        paths::setDataDir(QString());
    }

    void setServer(const QString &url)
    {
        IniFile(GlobalIniFileName()).writeString(QStringLiteral("Update"), QStringLiteral("Server"), url);
    }

    // The check adds "downloads/" to the server address, so published files have to lie in that
    // subfolder.
    void publish(const QByteArray &versionIni) { testenv::writeFile(served + QStringLiteral("/downloads/version.ini"), versionIni); }
    void publishInstaller(const QByteArray &content)
    {
        testenv::writeFile(served + QStringLiteral("/downloads/setup.exe"), content);
    }
    QByteArray newerVersion() const
    {
        // 8507 is one above 8506, the highest number the tests treat as up to date. The file name
        // is a full address, from which the last part becomes the local name.
        return "[Kestrum]\nfilename=" + server->baseUrl().toUtf8() + "/downloads/setup.exe\nversionno=8507\n";
    }

    // Installers are saved under "updates" and version files under "downloads", both in the data
    // folder.
    QString installerPath() const { return besideDir + QStringLiteral("/updates/setup.exe"); }

    QStringList texts() const
    {
        QStringList result;
        for (const auto &box : boxes->boxes())
            result << box.text;
        return result;
    }

    QString programDir, besideDir, served;
    ScriptedDialogService *boxes = nullptr;
    Record record;
    std::unique_ptr<nettest::LocalServer> server;
};

TEST_P(WebUpdateTest, PublishedVersionNotNewerIsUpToDate)
{
    // An equal number, a missing number and a lower number all count as not newer.
    for (const char *versionIni : {"[Kestrum]\nversionno=8506\n", "[Kestrum]\nfilename=x/setup.exe\n", "[Kestrum]\nversionno=8000\n"}) {
        SCOPED_TRACE(versionIni);
        boxes->clear();
        publish(versionIni);

        RunWebVersionCheck();

        ASSERT_EQ(texts(), QStringList{QStringLiteral("Your product is up to date")});
        EXPECT_EQ(boxes->boxes().at(0).caption, QStringLiteral("Kestrum"));
        EXPECT_EQ(boxes->boxes().at(0).icon, DialogService::Information);
        // The fetched file stays in the data folder, byte for byte as published.
        EXPECT_EQ(testenv::readFile(besideDir + QStringLiteral("/downloads/version.ini")), QByteArray(versionIni));
        EXPECT_TRUE(record.installersStarted.isEmpty());
        EXPECT_EQ(record.ends, 0);
    }
    EXPECT_EQ(record.busyDepth, 0);
    EXPECT_GT(record.busyCalls, 0);
    // One display for each of the three rounds, since only the version file is fetched, and each
    // one was closed.
    EXPECT_EQ(record.viewsStarted, 3);
    EXPECT_EQ(record.viewsFinished, 3);
}

TEST_P(WebUpdateTest, NewerVersionFetchesAndStartsItsInstallerAndEnds)
{
    publish(newerVersion());
    publishInstaller("new installer");
    // A file of the same name is already there; the content check below shows that it was replaced
    // and not started as it was.
    testenv::writeFile(installerPath(), "installer of an earlier run");

    RunWebVersionCheck();

    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(record.installersStarted.size(), 1);
    // Canonical paths are compared so that a different spelling of the same location does not fail
    // the test.
    EXPECT_EQ(QFileInfo(record.installersStarted.at(0)).canonicalFilePath(), QFileInfo(installerPath()).canonicalFilePath());
    EXPECT_EQ(record.installerContent, QByteArray("new installer"));
    EXPECT_EQ(record.ends, 1);
    EXPECT_EQ(record.busyDepth, 0);
    // The installer is the last transfer, so the final progress report equals its 13 bytes.
    EXPECT_EQ(record.lastReceived, qint64(QByteArray("new installer").size()));
    EXPECT_TRUE(QDir(programDir).isEmpty());
}

TEST_P(WebUpdateTest, FailedInstallerDownloadStartsNothing)
{
    publish(newerVersion()); // no installer on the server
    testenv::writeFile(installerPath(), "installer of an earlier run");

    RunWebVersionCheck();

    ASSERT_EQ(boxes->boxes().size(), 1);
    EXPECT_EQ(boxes->boxes().at(0).icon, DialogService::Critical);
    EXPECT_TRUE(boxes->boxes().at(0).text.contains(QStringLiteral("setup.exe")));
    EXPECT_TRUE(record.installersStarted.isEmpty());
    // The old installer is removed even though no new one arrived, so nothing outdated is left to
    // be started later.
    EXPECT_FALSE(QFileInfo::exists(installerPath()));
    EXPECT_EQ(record.ends, 0);
}

TEST_P(WebUpdateTest, FailedVersionDownloadShowsItsErrorOnly)
{
    struct Case
    {
        const char *name;
        bool serverDown;
    };
    // The server is made unreachable in the second round only, because that setting stays in force
    // for the rest of the test.
    for (const Case &c : {Case{"no version file", false}, Case{"server down", true}}) {
        SCOPED_TRACE(c.name);
        boxes->clear();
        if (c.serverDown)
            setServer(QStringLiteral("%1://127.0.0.1:%2")
                          .arg(GetParam() == nettest::LocalServer::Protocol::Http ? QStringLiteral("http") : QStringLiteral("ftp"))
                          .arg(nettest::LocalServer::unusedPort()));
        // A version file of an earlier check must not be taken for the published one.
        testenv::writeFile(besideDir + QStringLiteral("/downloads/version.ini"), newerVersion());
        // The installer can be fetched in the first round, so a check that trusted the old version
        // file would go on to start it, and the test would notice.
        publishInstaller("new installer");

        RunWebVersionCheck();

        ASSERT_EQ(boxes->boxes().size(), 1) << texts().join(QLatin1Char('\n')).toStdString();
        // Exactly one box: after the failed transfer the check stops and adds no message about the
        // version.
        EXPECT_EQ(boxes->boxes().at(0).icon, DialogService::Critical);
        EXPECT_TRUE(boxes->boxes().at(0).text.contains(QStringLiteral("version.ini")));
        // The server and the cause in words, not the transfer's own text.
        EXPECT_TRUE(boxes->boxes().at(0).text.startsWith(QStringLiteral("Kestrum could not download from the update server 127.0.0.1: ")))
            << texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(boxes->boxes().at(0).text.contains(c.serverDown ? QStringLiteral("did not answer")
                                                                    : QStringLiteral("has no file version.ini")))
            << texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(texts().contains(QStringLiteral("Your product is up to date")));
        EXPECT_FALSE(QFileInfo::exists(besideDir + QStringLiteral("/downloads/version.ini")));
        EXPECT_TRUE(record.installersStarted.isEmpty());
        EXPECT_EQ(record.ends, 0);
        EXPECT_EQ(record.busyDepth, 0);
    }
}

TEST_P(WebUpdateTest, CancelledDownloadShowsNothing)
{
    publish(newerVersion());
    // The display refuses at its first report. Stopping was the user's choice, so no error is
    // shown, but the busy cursor still has to be released.
    record.cancel = true;

    RunWebVersionCheck();

    EXPECT_TRUE(texts().isEmpty()) << texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(record.installersStarted.isEmpty());
    EXPECT_EQ(record.busyDepth, 0);
}

TEST_P(WebUpdateTest, MissingVersionFileIsReported)
{
    TfrmActProd form;
    // Called directly, without a download before it, so the file it reads is absent: it reports
    // this in a box without a caption and returns false.
    EXPECT_FALSE(IsNewerVersionAvailable(form));
    ASSERT_EQ(texts(), QStringList{QStringLiteral("Unable able to download latest version from the web")});
    EXPECT_EQ(boxes->boxes().at(0).caption, QString());

    testenv::writeFile(besideDir + QStringLiteral("/downloads/version.ini"), "[Kestrum]\nfilename=http://h/d/s.exe\nversionno=9000\n");
    // Besides returning true it leaves the installer's address in the form, where the download
    // step can take it from.
    EXPECT_TRUE(IsNewerVersionAvailable(form));
    EXPECT_EQ(form.installerAddress, QStringLiteral("http://h/d/s.exe"));
}

INSTANTIATE_TEST_SUITE_P(Protocols, WebUpdateTest,
                         ::testing::Values(nettest::LocalServer::Protocol::Http, nettest::LocalServer::Protocol::Ftp),
                         [](const auto &info) {
                             // Names the two runs "http" and "ftp" in place of a bare index.
                             return std::string(info.param == nettest::LocalServer::Protocol::Http ? "http" : "ftp");
                         });

TEST(WebUpdate, FileNameOfUrl)
{
    // The name is what follows the last slash or backslash, whichever comes later. Without a
    // separator the whole text is the name, and an address that ends in a slash has none.
    const QList<QPair<QString, QString>> cases{
        {QStringLiteral("http://host/downloads/setup.exe"), QStringLiteral("setup.exe")},
        {QStringLiteral("http://host/downloads\\sub\\setup.exe"), QStringLiteral("setup.exe")},
        {QStringLiteral("ftp://host/a\\b/setup2.exe"), QStringLiteral("setup2.exe")},
        {QStringLiteral("setup.exe"), QStringLiteral("setup.exe")},
        {QStringLiteral("http://host/downloads/"), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileNameOfUrl(c.first), c.second) << c.first.toStdString();
}

TEST(WebUpdate, DownloadLocationFromTheSetting)
{
    qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
    IniFile(QStringLiteral("Reraru.Ini"))
        .writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), testenv::newDir(QStringLiteral("global")));
    EXPECT_EQ(GetWebDownloadLocation(), QString()); // no update server set up
    // A slash is added where it is missing, then "downloads/", unless the address already ends in
    // that folder in upper or lower case.
    const QList<QPair<QString, QString>> cases{
        {QStringLiteral("http://updates.example.org"), QStringLiteral("http://updates.example.org/downloads/")},
        {QStringLiteral("http://updates.example.org/kestrum/"), QStringLiteral("http://updates.example.org/kestrum/downloads/")},
        {QStringLiteral("ftp://updates.example.org/Downloads/"), QStringLiteral("ftp://updates.example.org/Downloads/")},
    };
    for (const auto &c : cases) {
        IniFile(GlobalIniFileName()).writeString(QStringLiteral("Update"), QStringLiteral("Server"), c.first);
        EXPECT_EQ(GetWebDownloadLocation(), c.second);
    }
}

TEST(WebUpdate, WithoutAnUpdateServerTheCheckSaysWhereToSetOne)
{
    qputenv("KESTRUM_WINDOWS_DIR", testenv::newDir(QStringLiteral("win")).toUtf8());
    IniFile(QStringLiteral("Reraru.Ini"))
        .writeString(QStringLiteral("PROGRAM"), QStringLiteral("GlobalSystemDirectory"), testenv::newDir(QStringLiteral("global")));
    paths::setProgramDir(testenv::newDir(QStringLiteral("program")));
    ScriptedDialogService &boxes = ScriptedDialogService::installNew();
    int downloads = 0;
    resetWebUpdateHooks();
    webUpdateHooks().progressView = [&downloads] {
        ++downloads;
        // An empty pointer is enough, because the check is expected to stop before it asks for a
        // display.
        return std::unique_ptr<DownloadProgressView>();
    };
    // A server setting of blanks only is treated like an empty one.
    for (const QString &server : {QString(), QStringLiteral("   ")}) {
        boxes.clear();
        IniFile(GlobalIniFileName()).writeString(QStringLiteral("Update"), QStringLiteral("Server"), server);
        RunWebVersionCheck();
        ASSERT_EQ(boxes.boxes().size(), 1);
        const QString text = boxes.boxes().at(0).text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("No update server is set up"))) << text.toStdString();
        // The message names the settings file, the section and the entry, so that the reader knows
        // where to enter the address.
        EXPECT_TRUE(text.contains(GlobalIniFileName())) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("[Update]")) && text.contains(QStringLiteral("Server"))) << text.toStdString();
        EXPECT_EQ(boxes.boxes().at(0).caption, QStringLiteral("Kestrum"));
        EXPECT_EQ(boxes.boxes().at(0).icon, DialogService::Information);
    }
    EXPECT_EQ(downloads, 0); // nothing was asked of any server
    resetWebUpdateHooks();
    paths::setProgramDir(QString());
}

TEST(WebUpdate, DownloadFailuresInWords)
{
    const QString http = QStringLiteral("https://updates.example.org/downloads/version.ini");
    const QString ftp = QStringLiteral("ftp://updates.example.org/downloads/version.ini");
    // With a status code the code decides: 404 and 550 mean a missing file, 403 and 530 refused
    // access, and 503 is reported with its number. With code 0 the error text is searched instead,
    // and a text that is not recognised is passed on unchanged. Host and file name in the wording
    // come from the address.
    const struct
    {
        QString address;
        const char *error;
        long code;
        const char *words;
    } cases[] = {
        {http, "Could not resolve host: updates.example.org", 0, "the name updates.example.org could not be found"},
        {http, "Failed to connect to updates.example.org port 443 after 3 ms: Couldn't connect to server", 0,
         "the server updates.example.org did not answer"},
        {http, "Operation timed out after 30001 milliseconds with 0 bytes received", 0, "took too long to answer"},
        {http, "The requested URL returned error: 404", 404, "the server has no file version.ini"},
        {ftp, "RETR response: 550", 550, "the server has no file version.ini"},
        {http, "The requested URL returned error: 403", 403, "refused access to the file version.ini"},
        {ftp, "Access denied to remote resource", 530, "refused access to the file version.ini"},
        {http, "The requested URL returned error: 503", 503, "an error of its own (status 503)"},
        {http, "SSL certificate problem: self-signed certificate", 0, "no secure connection to updates.example.org"},
        {http, "Something unheard of", 0, "Something unheard of"},
    };
    for (const auto &c : cases) {
        const QString words = DownloadFailureInWords(c.address, QString::fromLatin1(c.error), c.code);
        // Only a part of the sentence is compared, so the wording around it can change without
        // breaking the test.
        EXPECT_TRUE(words.contains(QLatin1String(c.words))) << c.error << " -> " << words.toStdString();
    }
}

} } // namespace KESTRUM_UNITY_ID
