/*
 * Tests the mail functions end to end against a real SMTP server on this computer, and the desktop
 * route with a starter that only records its call. Plain sending, failures and refused line breaks
 * use a fixture whose server demands nothing; log-in and TLS each start a server of their own with
 * the options they need. After a send the tests read the server's stored messages, so they check
 * what arrived and not only that no error was raised.
 */
#include "LocalSmtpServer.h"
#include "SmtpMail.h"
#include "TestEnv.h"
#include "UnityId.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

// googletest makes a new fixture object for each test, so each has its own folder and server, and
// the message counts start at zero. The server stops when the object is destroyed.
class SmtpMail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = testenv::newDir(QStringLiteral("smtp"));
        server = std::make_unique<mailtest::LocalSmtpServer>(folder + QStringLiteral("/received"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // listening server and its port.
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        account.host = QStringLiteral("127.0.0.1");
        account.port = server->port();
    }

    QString folder;
    std::unique_ptr<mailtest::LocalSmtpServer> server;
    SmtpAccount account;
};

// The part after the blank line that follows the given marker.
QByteArray decodedPart(const QByteArray &content, const QByteArray &marker)
{
    // The marker must stand in the headers of the wanted part; the next blank line then ends those
    // headers, and the 4 skips its two CR LF pairs.
    const qsizetype at = content.indexOf(marker);
    const qsizetype start = content.indexOf("\r\n\r\n", at) + 4;
    // Base64 has no "-", so the first "--" after the start belongs to the next boundary. Without
    // one the rest of the content is taken.
    const qsizetype end = content.indexOf("--", start);
    // The line breaks that base64Lines put in are removed before decoding.
    return QByteArray::fromBase64(content.mid(start, end < 0 ? -1 : end - start).replace("\r\n", ""));
}

TEST_F(SmtpMail, TheServerReceivesTextAndAttachment)
{
    const QString attachment = folder + QStringLiteral("/notes.txt");
    testenv::writeFile(attachment, "line one\nline two\n");
    // Chosen for the difficult cases: a sender with a display name, a subject that needs an
    // encoded word, and a body with a line holding a single dot, which would end the mail if it
    // reached the server unescaped.
    MailMessage message{QStringLiteral("HR Office <hr@example.org>"), {QStringLiteral("ann@example.org")},
                        QStringLiteral("Holiday balance é"), QStringLiteral("Dear Ann,\nyour balance is 12 days.\n.\nEnd"), attachment};
    QStringList status;
    QList<std::pair<qint64, qint64>> work;
    SendSmtpMail(account, message, [&status](const QString &line) { status << line; },
                 [&work](qint64 done, qint64 total) { work.append({done, total}); });

    const auto mails = server->messages();
    ASSERT_EQ(mails.size(), 1);
    // The envelope carries the bare address, without the display name of the From header.
    EXPECT_EQ(mails[0].envelopeFrom, QStringLiteral("hr@example.org"));
    EXPECT_EQ(mails[0].envelopeTo, QStringList{QStringLiteral("ann@example.org")});
    EXPECT_EQ(mails[0].header(QStringLiteral("Subject")), QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(QStringLiteral("Holiday balance é").toUtf8().toBase64()) + QStringLiteral("?="));
    EXPECT_FALSE(mails[0].header(QStringLiteral("Date")).isEmpty());
    EXPECT_TRUE(mails[0].header(QStringLiteral("Message-ID")).endsWith(QStringLiteral("@example.org>")));
    // The body arrives with CR LF line ends and a final one added, while the attachment below
    // keeps its bytes, bare LF included.
    EXPECT_EQ(decodedPart(mails[0].content, "text/plain"), QByteArray("Dear Ann,\r\nyour balance is 12 days.\r\n.\r\nEnd\r\n"));
    EXPECT_EQ(decodedPart(mails[0].content, "filename=\"notes.txt\""), QByteArray("line one\nline two\n"));
    // The last status line must be ours, after all that libcurl relays while closing the
    // connection.
    EXPECT_TRUE(status.last() == QStringLiteral("Disconnected."));
    // Shows that the server's answers come through debugLines, as 250 is its reply code for
    // success.
    EXPECT_TRUE(status.filter(QStringLiteral("250")).size() > 0);
    // The work counters reach the whole message.
    ASSERT_FALSE(work.isEmpty());
    EXPECT_GT(work.last().second, 0);
    // Done equals total in the last call, so readPayload handed out the message to its end.
    EXPECT_EQ(work.last().first, work.last().second);
}

TEST_F(SmtpMail, FailuresRaiseTheServersOrLibrarysText)
{
    // The server answers 550 to an address containing "reject". It is the only recipient, so the
    // whole send fails.
    MailMessage message{QStringLiteral("hr@example.org"), {QStringLiteral("reject@example.org")}, QStringLiteral("S"), QStringLiteral("B"), {}};
    EXPECT_THROW(SendSmtpMail(account, message), MailError);

    // TLS demanded from a server that offers no STARTTLS.
    message.to = {QStringLiteral("ann@example.org")};
    account.useTls = true;
    try {
        SendSmtpMail(account, message);
        FAIL() << "sent without TLS";
    } catch (const MailError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    // Neither attempt may have left a message: the first was refused at the recipient, the second
    // before any mail command.
    EXPECT_TRUE(server->messages().isEmpty());

    // A missing attachment stops the mail before it is sent.
    account.useTls = false;
    // BuildMimeMessage throws for this file before the connection is opened.
    message.attachmentPath = folder + QStringLiteral("/missing.pdf");
    EXPECT_THROW(SendSmtpMail(account, message), MailError);
    EXPECT_TRUE(server->messages().isEmpty());
}

TEST_F(SmtpMail, LineBreaksInAddressesOrHeadersAreRefusedBeforeAnythingIsSent)
{
    const MailMessage good{QStringLiteral("HR <hr@example.org>"), {QStringLiteral("ann@example.org")}, QStringLiteral("S"),
                           QStringLiteral("Body\nwith lines"), {}};
    EXPECT_TRUE(MailHeaderProblem(good).isEmpty()); // the body may have line breaks
    // One bad message each; said is the beginning of the text that MailHeaderProblem must answer,
    // with the breaks shown as \r and \n.
    struct Case { QString from; QStringList to; QString subject; QString said; };
    // The cases cover CR LF, a lone LF and a lone CR, in each of the three checked fields. In the
    // first, the angle brackets put around an envelope address would complete a second RCPT
    // command. The second has a good recipient before the bad one, so the check must go through
    // the whole list.
    const QList<Case> cases = {
        {QStringLiteral("hr@example.org"), {QStringLiteral("ann@example.org>\r\nRCPT TO:<hidden@example.org")}, QStringLiteral("S"),
         QStringLiteral("The recipient \"ann@example.org>\\r\\nRCPT TO:<hidden@example.org\" holds a line break")},
        {QStringLiteral("hr@example.org"), {QStringLiteral("ann@example.org"), QStringLiteral("bob@example.org\nBcc: x@y")},
         QStringLiteral("S"), QStringLiteral("The recipient \"bob@example.org\\nBcc: x@y\"")},
        {QStringLiteral("HR\r\nBcc: hidden@example.org <hr@example.org>"), {QStringLiteral("ann@example.org")}, QStringLiteral("S"),
         QStringLiteral("The sender \"HR\\r\\nBcc: hidden@example.org <hr@example.org>\"")},
        {QStringLiteral("hr@example.org"), {QStringLiteral("ann@example.org")}, QStringLiteral("Hi\rBcc: hidden@example.org"),
         QStringLiteral("The subject \"Hi\\rBcc: hidden@example.org\"")},
    };
    int started = 0;
    // Counts its calls and always answers true, so an error from SendDesktopMail below can only
    // come from its check of the message.
    SetDesktopMailStarter([&](const QString &, const QStringList &) { return ++started > 0; });
    for (const Case &c : cases) {
        const MailMessage message{c.from, c.to, c.subject, QStringLiteral("B"), {}};
        const QString problem = MailHeaderProblem(message);
        EXPECT_TRUE(problem.startsWith(c.said)) << problem.toStdString();
        EXPECT_TRUE(problem.endsWith(QLatin1String("nothing was sent."))) << problem.toStdString();
        try {
            SendSmtpMail(account, message);
            ADD_FAILURE() << "sent: " << problem.toStdString();
        } catch (const MailError &e) {
            // The user must see exactly the text of MailHeaderProblem, not one of libcurl or the
            // server.
            EXPECT_EQ(e.message(), problem);
        }
        EXPECT_THROW(BuildMimeMessage(message), MailError);
        EXPECT_THROW(SendDesktopMail(message), MailError);
    }
    // No case got as far as starting the mail program or delivering a message.
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(server->messages().isEmpty());
}

// A relay that takes a log-in over a plain connection.
TEST(SmtpLogin, ThePlainRouteLogsInWithLoginWhereTheRelayAsksForIt)
{
    const QString folder = testenv::newDir(QStringLiteral("smtp"));
    // Only user and password are set: the server demands a log-in but, with authRequireTls left
    // false, takes it without STARTTLS.
    mailtest::LocalSmtpServer server(folder + QStringLiteral("/received"), {.user = QStringLiteral("relay"), .password = QStringLiteral("pw 1")});
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    SmtpAccount account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = server.port();
    const MailMessage message{QStringLiteral("hr@example.org"), {QStringLiteral("ann@example.org")}, QStringLiteral("S"), QStringLiteral("B"), {}};

    EXPECT_THROW(SendSmtpMail(account, message), MailError); // no log-in: refused
    account.user = QStringLiteral("relay");
    account.password = QStringLiteral("wrong");
    // Goes to libcurl as the login option "AUTH=LOGIN", which keeps it from choosing another
    // mechanism that the server offers.
    account.loginMechanism = QStringLiteral("LOGIN");
    EXPECT_THROW(SendSmtpMail(account, message), MailError);
    EXPECT_TRUE(server.messages().isEmpty());

    account.password = QStringLiteral("pw 1");
    SendSmtpMail(account, message);
    const auto mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    // The script records the mechanism and the user, so this shows that LOGIN was really used.
    EXPECT_EQ(mails[0].auth, QStringLiteral("LOGIN relay"));
    EXPECT_FALSE(mails[0].tls);
}

// A server that demands STARTTLS and takes a log-in only after it.
TEST(SmtpTls, TheTlsSettingRequiresStartTlsWithAVerifiedCertificate)
{
    const QString folder = testenv::newDir(QStringLiteral("smtp"));
    // The certificate serves both sides: the server presents it, and in the last case the client
    // trusts it as its CA file.
    QString cert, key, error;
    ASSERT_TRUE(mailtest::LocalSmtpServer::makeCertificate(folder, cert, key, error)) << error.toStdString();
    mailtest::LocalSmtpServer server(folder + QStringLiteral("/received"),
                                     {.user = QStringLiteral("relay"), .password = QStringLiteral("pw"), .authRequireTls = true,
                                      .certFile = cert, .keyFile = key});
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    SmtpAccount account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = server.port();
    account.user = QStringLiteral("relay");
    account.password = QStringLiteral("pw");
    const MailMessage message{QStringLiteral("hr@example.org"), {QStringLiteral("ann@example.org")}, QStringLiteral("S"), QStringLiteral("B"), {}};

    // The settings to try and whether the mail may go out; everything else in the account stays
    // the same.
    struct Case { bool useTls; QString caFile; bool sent; };
    const QList<Case> cases = {
        {false, {}, false},  // TLS off: the server will not take the mail (nor the password) in clear
        {true, {}, false},   // a certificate nobody vouches for is refused
        {true, cert, true},
    };
    for (const Case &c : cases) {
        account.useTls = c.useTls;
        account.caFile = c.caFile;
        if (c.sent)
            EXPECT_NO_THROW(SendSmtpMail(account, message));
        else
            EXPECT_THROW(SendSmtpMail(account, message), MailError) << c.useTls;
    }
    const auto mails = server.messages();
    // Exactly one message proves that the first two cases delivered nothing, so the checks below
    // are about the third.
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].tls);
    // No mechanism was set, so libcurl chooses one; only the user after it is compared.
    EXPECT_TRUE(mails[0].auth.endsWith(QLatin1String(" relay"))) << mails[0].auth.toStdString();
}

TEST(DesktopMail, HandsTheMessageToXdgEmail)
{
    QString program;
    QStringList arguments;
    // Records the call in place of starting a program, and answers true as a successful start
    // would.
    SetDesktopMailStarter([&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return true;
    });
    SendDesktopMail({QStringLiteral("hr@x"), {QStringLiteral("a@x"), QStringLiteral("b@x")}, QStringLiteral("Sub"), QStringLiteral("Body"), QStringLiteral("/tmp/f.pdf")});
    EXPECT_EQ(program, QStringLiteral("xdg-email"));
    // The options come first and the recipients last, in their order. The sender "hr@x" does not
    // appear.
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Sub"), QStringLiteral("--body"), QStringLiteral("Body"),
                                      QStringLiteral("--attach"), QStringLiteral("/tmp/f.pdf"), QStringLiteral("a@x"), QStringLiteral("b@x")}));
    // Answers as if xdg-email could not be started. It also takes the place of the starter above,
    // which refers to this test's local variables.
    SetDesktopMailStarter([](const QString &, const QStringList &) { return false; });
    // An empty message passes the header check, so the error comes from the starter's answer.
    EXPECT_THROW(SendDesktopMail({}), MailError);
}

} } // namespace KESTRUM_UNITY_ID
