/*
 * Tests how mail settings are read, saved and turned into an SMTP account, and how mails are
 * paced, refused, queued and sent. The settings tests go from the ini file through
 * LoadEmailSettings to SmtpAccountFor, or set the struct by hand. The queue tests run once per
 * database driver: QueueEmail writes a row, TEmailQueueSender sends it to a server on this
 * machine, and ReadQueuedEmail shows what was recorded. Their fixture supplies the database, the
 * server and an account pointing at it, which a test may change before it sends.
 */
#include "UnityId.h"
#include "uEmail.h"
#include "uEmailQueue.h"

#include "Database.h"
#include "DbTestEnv.h"
#include "IniFile.h"
#include "LocalSmtpServer.h"
#include "Schema.h"
#include "TestEnv.h"
#include "TestSite.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

TEST(EmailSettings, DefaultsWithoutAFileAndSavingKeepsHandMadeKeys)
{
    const testsupport::TestSite site(QStringLiteral("sqlite"));
    EmailSettings s = LoadEmailSettings();
    EXPECT_FALSE(s.useSmtp);
    EXPECT_EQ(s.port, 25);
    EXPECT_FALSE(s.useTls);
    EXPECT_EQ(s.delayAfter, QStringLiteral("5"));
    EXPECT_EQ(s.delay, QStringLiteral("5"));
    EXPECT_TRUE(s.from.startsWith(QStringLiteral("hr@")));
    EXPECT_TRUE(s.useNagle);
    EXPECT_EQ(s.chunkSize, 8192);

    // These keys go in after s was loaded, so s knows nothing of proxy.local. The save further
    // down can therefore keep that value only by leaving SocksHost alone.
    IniFile ini(EmailIniFileName());
    ini.writeString(QStringLiteral("SMTP"), QStringLiteral("SocksHost"), QStringLiteral("proxy.local"));
    ini.writeString(QStringLiteral("SMTP"), QStringLiteral("Port"), QStringLiteral("abc"));
    // A port that is not a number falls back to the default 25 instead of failing the load or
    // giving 0.
    EXPECT_EQ(LoadEmailSettings().port, 25);
    s.useSmtp = true;
    s.server = QStringLiteral("mail.local");
    s.port = 587;
    s.delayAfter = QStringLiteral("7");
    SaveEmailSettings(s);
    EXPECT_EQ(ini.readString(QStringLiteral("SMTP"), QStringLiteral("selected")), QStringLiteral("1"));
    EXPECT_EQ(ini.readString(QStringLiteral("SMTP"), QStringLiteral("Port")), QStringLiteral("587"));
    EXPECT_EQ(ini.readString(QStringLiteral("Email"), QStringLiteral("DelayAfter")), QStringLiteral("7"));
    EXPECT_EQ(ini.readString(QStringLiteral("SMTP"), QStringLiteral("SocksHost")), QStringLiteral("proxy.local"));
    // The key was absent before the save and stays absent: saving does not add an AUTH_Type that
    // nobody had written.
    EXPECT_FALSE(ini.valueExists(QStringLiteral("SMTP"), QStringLiteral("AUTH_Type")));
    EXPECT_EQ(LoadEmailSettings().server, QStringLiteral("mail.local"));
}

TEST(EmailSettings, AddressListIsSplitAtSemicolons)
{
    // One trailing semicolon adds no entry, but a doubled one leaves an empty string in the
    // middle. Blanks around an address are kept, and empty text gives an empty list, not a list
    // holding one empty string.
    const struct {
        const char *text;
        QStringList expected;
    } cases[] = {
        {"a@x;b@x", {QStringLiteral("a@x"), QStringLiteral("b@x")}},
        {"a@x;", {QStringLiteral("a@x")}},
        {"a@x;;b@x", {QStringLiteral("a@x"), QString(), QStringLiteral("b@x")}},
        {" a@x ; b@x", {QStringLiteral(" a@x "), QStringLiteral(" b@x")}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitEmailAddresses(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// The comparison is case-sensitive: "4A" selects Socks4A, while "4a" matches neither that nor "4"
// and ends as Socks5.
TEST(EmailSettings, SocksVersionIsComparedExactly)
{
    EXPECT_EQ(SocksKindOf(QStringLiteral("0")), SocksKind::None);
    EXPECT_EQ(SocksKindOf(QStringLiteral("4")), SocksKind::Socks4);
    EXPECT_EQ(SocksKindOf(QStringLiteral("4A")), SocksKind::Socks4A);
    EXPECT_EQ(SocksKindOf(QStringLiteral("4a")), SocksKind::Socks5);
    EXPECT_EQ(SocksKindOf(QStringLiteral("5")), SocksKind::Socks5);
    EmailSettings s;
    s.socksVersion = QStringLiteral("4A");
    s.socksHost = QStringLiteral("proxy");
    s.socksPort = 1080;
    EXPECT_EQ(SmtpAccountFor(s).proxy, QStringLiteral("socks4a://proxy:1080"));
    // With authType "0" and no TLS there is no log-in, so the account's user stays empty although
    // the settings hold one.
    s.authType = QStringLiteral("0");
    s.user = QStringLiteral("u");
    EXPECT_TRUE(SmtpAccountFor(s).user.isEmpty());
    s.authType = QStringLiteral("1");
    // A log-in without either kind of TLS needs this consent; without it SmtpAccountFor throws a
    // MailError instead of returning an account.
    s.loginWithoutTlsConfirmed = true;
    EXPECT_EQ(SmtpAccountFor(s).user, QStringLiteral("u"));
}

TEST(EmailSettings, TheRoutesLogInAsTheirSettingsSay)
{
    EmailSettings s;
    s.server = QStringLiteral("relay.local");
    s.user = QStringLiteral("hr");
    s.password = QStringLiteral("pw");
    // confirmed defaults to false, so the two rows with TLS also show that no consent is needed
    // there.
    struct Case { bool useTls; bool sslEnabled; QString authType; QString user; QString mechanism; bool tls; bool confirmed = false; };
    // The last row has authType "0" and still yields the user: the useTls route logs in whatever
    // authType says and leaves the mechanism empty. On the other route authType decides, and "1"
    // gives LOGIN.
    const QList<Case> cases = {
        {false, false, QStringLiteral("0"), QString(), QString(), false},                                // plain, no log-in
        {false, false, QStringLiteral("1"), QStringLiteral("hr"), QStringLiteral("LOGIN"), false, true},  // LOGIN in clear, confirmed
        {false, true, QStringLiteral("1"), QStringLiteral("hr"), QStringLiteral("LOGIN"), true},          // plain over its own TLS
        {true, false, QStringLiteral("0"), QStringLiteral("hr"), QString(), true},                        // the TLS route
    };
    for (const Case &c : cases) {
        s.useTls = c.useTls;
        s.sslEnabled = c.sslEnabled;
        s.authType = c.authType;
        s.loginWithoutTlsConfirmed = c.confirmed;
        const SmtpAccount account = SmtpAccountFor(s);
        EXPECT_EQ(account.user, c.user) << c.useTls << c.authType.toStdString();
        // The password goes with the user: where no log-in takes place, "pw" must not reach the
        // account either.
        EXPECT_EQ(account.password, c.user.isEmpty() ? QString() : QStringLiteral("pw"));
        EXPECT_EQ(account.loginMechanism, c.mechanism);
        // The account has a single TLS flag, set by useTls as well as by sslEnabled.
        EXPECT_EQ(account.useTls, c.tls);
    }
}

TEST(EmailSettings, NoPasswordCrossesTheNetworkWithoutTlsUnlessTheAdministratorConfirmedIt)
{
    // The settings file as other programs write it: AUTH_Type set, no TLS of either kind.
    const testsupport::TestSite site(QStringLiteral("sqlite"));
    IniFile ini(EmailIniFileName());
    ini.writeStrings(QStringLiteral("SMTP"), {{QStringLiteral("selected"), QStringLiteral("1")},
                                              {QStringLiteral("Server"), QStringLiteral("relay.local")},
                                              {QStringLiteral("user"), QStringLiteral("hr")},
                                              {QStringLiteral("Password"), QStringLiteral("secret")},
                                              {QStringLiteral("AUTH_Type"), QStringLiteral("1")}});
    EmailSettings s = LoadEmailSettings();
    EXPECT_FALSE(s.loginWithoutTlsConfirmed);
    try {
        SmtpAccountFor(s);
        ADD_FAILURE() << "an account that sends the password in clear was made without consent";
    } catch (const MailError &e) {
        // The message has to tell the administrator that no mail left, and must not repeat the
        // password, since error texts may be shown or logged.
        EXPECT_TRUE(e.message().contains(QLatin1String("nothing was sent"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QLatin1String("secret")));
    }

    // Saving without the consent leaves the file of other programs without a new section;
    // the consent, once saved, is read back and lets the log-in go.
    SaveEmailSettings(s);
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Kestrum")));
    s.loginWithoutTlsConfirmed = true;
    SaveEmailSettings(s);
    EXPECT_EQ(ini.readString(QStringLiteral("SMTP"), QStringLiteral("Password")), QStringLiteral("secret")); // as other programs read it
    s = LoadEmailSettings();
    EXPECT_TRUE(s.loginWithoutTlsConfirmed);
    EXPECT_EQ(SmtpAccountFor(s).password, QStringLiteral("secret"));
    // Withdrawing the consent must also reach the file. A save that merely skipped the value when
    // it is false would leave the earlier true in place, and the next load would bring it back.
    s.loginWithoutTlsConfirmed = false;
    SaveEmailSettings(s);
    EXPECT_FALSE(LoadEmailSettings().loginWithoutTlsConfirmed);
}

TEST(EmailSettings, TheSettingsSayThatWithoutTlsThePasswordTravelsInClear)
{
    // The note appears for just one combination: SMTP in use with neither useTls nor sslEnabled.
    struct Case { bool useSmtp; bool useTls; bool sslEnabled; bool note; };
    const QList<Case> cases = {
        {true, false, false, true},
        {true, true, false, false},
        {true, false, true, false},
        {false, false, false, false}, // the desktop's mail program sends it
    };
    for (const Case &c : cases) {
        EmailSettings s;
        s.useSmtp = c.useSmtp;
        s.useTls = c.useTls;
        s.sslEnabled = c.sslEnabled;
        const QString note = EmailSecurityNote(s);
        EXPECT_EQ(!note.isEmpty(), c.note) << c.useSmtp << c.useTls << c.sslEnabled;
        if (c.note) {
            EXPECT_TRUE(note.contains(QLatin1String("password"))) << note.toStdString();
            EXPECT_TRUE(note.contains(QLatin1String("in clear text"))) << note.toStdString();
        }
    }
}

TEST(EmailSettings, ARunWithALineBreakInAHeaderIsRefusedWhole)
{
    // An empty address passes the check, which matters because SplitEmailAddresses returns one for
    // a doubled semicolon.
    EXPECT_NO_THROW(CheckEmailRun(QStringLiteral("hr@x"), {QStringLiteral("a@x"), QString()}, QStringLiteral("S")));
    // A line break in any of the three values could start a line of its own: "S\nBcc: c@x" would
    // add a Bcc header. A bare \n counts as much as \r\n.
    const struct { const char *from, *address, *subject; } cases[] = {
        {"hr@x", "b@x\r\nRCPT TO:<c@x>", "S"},
        {"hr@x\n", "b@x", "S"},
        {"hr@x", "b@x", "S\nBcc: c@x"},
    };
    for (const auto &c : cases) {
        try {
            // The good address comes first, so the check must look past the first entry and refuse
            // the whole list before anything is sent.
            CheckEmailRun(QString::fromUtf8(c.from), {QStringLiteral("a@x"), QString::fromUtf8(c.address)}, QString::fromUtf8(c.subject));
            ADD_FAILURE() << c.address;
        } catch (const MailError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("holds a line break"))) << e.message().toStdString();
        }
    }
}

TEST(EmailSettings, PausesComeBeforeEveryDelayAfterthMail)
{
    // In the first row mails 1 to 4 go out, a countdown from 10 to 1 precedes the 5th, mails 5 to
    // 9 follow, and another countdown precedes the 10th. With delayAfter 1 even the first mail
    // waits. A delayAfter of zero or less, or a delay of 0, means no pause.
    const struct {
        int count, delayAfter, delay;
        QString expected; // "m" a mail, digits the seconds left of a pause
    } cases[] = {
        {12, 5, 10, QStringLiteral("mmmm10987654321mmmmm10987654321mmm")},
        {3, 1, 2, QStringLiteral("21m21m21m")},
        {3, 0, 2, QStringLiteral("mmm")},
        {3, -1, 2, QStringLiteral("mmm")},
        {3, 2, 0, QStringLiteral("mmm")},
    };
    for (const auto &c : cases) {
        QString events;
        QStringList addresses;
        for (int i = 0; i < c.count; ++i)
            addresses << QStringLiteral("a%1@x").arg(i);
        // Both callbacks append to one string, so it proves the order of pauses and mails as well
        // as their number. The first callback is left empty, and the run has to manage without it.
        RunEmailList(addresses, c.delayAfter, c.delay,
                     {{}, [&](int left) { events += QString::number(left); }, [&](const QString &) { events += QLatin1Char('m'); }});
        EXPECT_EQ(events, c.expected) << c.count << "/" << c.delayAfter << "/" << c.delay;
    }
    // Text after the number is an error and not cut off, while a leading blank is accepted.
    EXPECT_THROW(EmailDelayValue(QStringLiteral("5s")), std::invalid_argument);
    EXPECT_EQ(EmailDelayValue(QStringLiteral(" 12")), 12);
}

// An exception from the send callback leaves RunEmailList unchanged: 1 and 2 have gone out, 3
// fails, and 4 and 5 are never tried.
TEST(EmailSettings, AnErrorEndsTheRunAtThatAddress)
{
    QStringList sent;
    const QStringList five{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    EXPECT_THROW(RunEmailList(five, 0, 0,
                              {{}, {}, [&](const QString &a) {
                                   if (a == QLatin1String("3"))
                                       throw MailError(QStringLiteral("refused"));
                                   sent << a;
                               }}),
                 MailError);
    EXPECT_EQ(sent, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

// The queue on SQLite and Firebird, sent to a local SMTP server.
class EmailQueue : public testsupport::DriverSiteTest
{
protected:
    void SetUp() override
    {
        // The base class sets up its site first; the central database and the mail server are
        // added on top of it.
        DriverSiteTest::SetUp();
        central = dbtest::newDatabase(GetParam());
        testsupport::TestSite::createTables(*central, QStringLiteral("CentralGlobal"));
        server = std::make_unique<mailtest::LocalSmtpServer>(testenv::newDir(QStringLiteral("mail")));
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        account.host = QStringLiteral("127.0.0.1");
        account.port = server->port();
    }

    // googletest builds a new fixture for each test, so a changed account does not carry over. The
    // senders are locals of the test bodies and are gone before these members are destroyed.
    std::unique_ptr<Database> central;
    std::unique_ptr<mailtest::LocalSmtpServer> server;
    SmtpAccount account;
};

TEST_P(EmailQueue, SentRowsAreMarkedAndFailedOnesStayQueuedWithTheirError)
{
    QueueEmail(*central, 1, QStringLiteral("ann@example.org"), QStringLiteral("Leave"), QStringLiteral("Approved.\nO'Brien"));
    QueueEmail(*central, 2, QStringLiteral("reject@example.org"), QStringLiteral("Leave"), QStringLiteral("Refused"));
    ASSERT_EQ(PendingEmails(*central).size(), 2);

    TEmailQueueSender sender(*central);
    QStringList status;
    QObject::connect(&sender, &TEmailQueueSender::status, [&status](const QString &line) { status << line; });
    // The result counts mails sent, not mails tried: two rows were pending and one was refused.
    EXPECT_EQ(sender.SendPending(account, QStringLiteral("hr@example.org")), 1);

    const auto mails = server->messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].envelopeTo, QStringList{QStringLiteral("ann@example.org")});
    EXPECT_EQ(mails[0].header(QStringLiteral("Subject")), QStringLiteral("Leave"));
    // Twelve base64 characters encode nine bytes, exactly "Approved.", so the comparison ends
    // before the line break and does not depend on where the encoded text is wrapped.
    EXPECT_TRUE(mails[0].content.contains(QStringLiteral("Approved.\r\nO'Brien").toUtf8().toBase64().left(12)));
    EXPECT_TRUE(status.contains(QStringLiteral("Disconnected.")));

    const QueuedEmail sent = ReadQueuedEmail(*central, 1);
    EXPECT_TRUE(sent.sent);
    EXPECT_EQ(sent.tries, 1);
    EXPECT_TRUE(sent.error.isEmpty());
    const QueuedEmail failed = ReadQueuedEmail(*central, 2);
    EXPECT_FALSE(failed.sent);
    EXPECT_EQ(failed.tries, 1);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("550")) || !failed.error.isEmpty()) << failed.error.toStdString();
    ASSERT_EQ(PendingEmails(*central).size(), 1);

    // A later run tries the failed row again and counts the attempt.
    EXPECT_EQ(sender.SendPending(account, QStringLiteral("hr@example.org")), 0);
    // The refused row goes from 1 to 2 tries, while the run returned 0 because the row already
    // marked as sent is no longer pending.
    EXPECT_EQ(ReadQueuedEmail(*central, 2).tries, 2);
}

TEST_P(EmailQueue, AMailThatDoesNotFinishInTimeIsRecordedAndLaterGetsItsOutcome)
{
    // A server that accepts the connection and never answers.
    QTcpServer silent;
    // Port 0 lets the system choose a free port, which is read back for the account.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    account.port = silent.serverPort();
    account.timeoutSeconds = 3;
    QueueEmail(*central, 7, QStringLiteral("bob@example.org"), QStringLiteral("S"), QStringLiteral("B"));
    TEmailQueueSender sender(*central);
    sender.setWait(3, 20);
    // SendQueued stops waiting before the attempt has ended. It returns false and records a
    // provisional error, already counted as one try.
    EXPECT_FALSE(sender.SendQueued(7, account, QStringLiteral("hr@example.org")));
    QueuedEmail row = ReadQueuedEmail(*central, 7);
    EXPECT_EQ(row.error, QStringLiteral("Send Email failed"));
    EXPECT_EQ(row.tries, 1);
    EXPECT_FALSE(row.sent);

    silent.close();
    // The real outcome is written after SendQueued has returned, so the row may be read again only
    // once the sender is idle.
    sender.WaitForIdle();
    row = ReadQueuedEmail(*central, 7);
    EXPECT_FALSE(row.sent);
    // The late outcome belongs to the same attempt: it replaces the provisional error text but
    // must not count a second try.
    EXPECT_EQ(row.tries, 1);
    EXPECT_NE(row.error, QStringLiteral("Send Email failed"));
    EXPECT_FALSE(row.error.isEmpty());
}

TEST_P(EmailQueue, AnOlderQueueTableGetsTheNewColumns)
{
    // SetUp has already created this table, so it is dropped and rebuilt without aError and
    // aAttach.
    central->execute(QStringLiteral("drop table EmailDetails"));
    // The statement is written with Firebird's text blob type; for SQLite that type is replaced by
    // text, and otherwise it is replaced by itself.
    central->execute(QStringLiteral("CREATE TABLE EmailDetails(aEmail varchar(250), iTries integer, ikey integer, "
                                    "DCreated timestamp, aSent varchar(5), asubject varchar(100), aBody blob sub_type text)")
                         .replace(QStringLiteral("blob sub_type text"), GetParam() == QLatin1String("sqlite") ? QStringLiteral("text") : QStringLiteral("blob sub_type text")));
    EnsureEmailQueueColumns(*central);
    EXPECT_TRUE(central->fieldExists(QStringLiteral("EmailDetails"), QStringLiteral("aError")));
    EXPECT_TRUE(central->fieldExists(QStringLiteral("EmailDetails"), QStringLiteral("aAttach")));
    // Storing and reading back an attachment shows that the added column is usable, not merely
    // present.
    QueueEmail(*central, 3, QStringLiteral("c@x"), QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("/tmp/a.pdf"));
    EXPECT_EQ(ReadQueuedEmail(*central, 3).attachment, QStringLiteral("/tmp/a.pdf"));
}

// Each driver kind gets its own run of every EmailQueue test, and KindName supplies the suffix of
// the test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, EmailQueue, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
