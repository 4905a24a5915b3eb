#include "LocalSmtpServer.h"
#include "SmtpMail.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class SmtpMail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = testenv::newDir(QStringLiteral("smtp"));
        server = std::make_unique<mailtest::LocalSmtpServer>(folder + QStringLiteral("/received"));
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
    const qsizetype at = content.indexOf(marker);
    const qsizetype start = content.indexOf("\r\n\r\n", at) + 4;
    const qsizetype end = content.indexOf("--", start);
    return QByteArray::fromBase64(content.mid(start, end < 0 ? -1 : end - start).replace("\r\n", ""));
}

TEST_F(SmtpMail, TheServerReceivesTextAndAttachment)
{
    const QString attachment = folder + QStringLiteral("/notes.txt");
    testenv::writeFile(attachment, "line one\nline two\n");
    MailMessage message{QStringLiteral("HR Office <hr@example.org>"), {QStringLiteral("ann@example.org")},
                        QStringLiteral("Holiday balance é"), QStringLiteral("Dear Ann,\nyour balance is 12 days.\n.\nEnd"), attachment};
    QStringList status;
    SendSmtpMail(account, message, [&status](const QString &line) { status << line; });

    const auto mails = server->messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].envelopeFrom, QStringLiteral("hr@example.org"));
    EXPECT_EQ(mails[0].envelopeTo, QStringList{QStringLiteral("ann@example.org")});
    EXPECT_EQ(mails[0].header(QStringLiteral("Subject")), QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(QStringLiteral("Holiday balance é").toUtf8().toBase64()) + QStringLiteral("?="));
    EXPECT_FALSE(mails[0].header(QStringLiteral("Date")).isEmpty());
    EXPECT_TRUE(mails[0].header(QStringLiteral("Message-ID")).endsWith(QStringLiteral("@example.org>")));
    EXPECT_EQ(decodedPart(mails[0].content, "text/plain"), QByteArray("Dear Ann,\r\nyour balance is 12 days.\r\n.\r\nEnd\r\n"));
    EXPECT_EQ(decodedPart(mails[0].content, "filename=\"notes.txt\""), QByteArray("line one\nline two\n"));
    EXPECT_TRUE(status.last() == QStringLiteral("Disconnected."));
    EXPECT_TRUE(status.filter(QStringLiteral("250")).size() > 0);
}

TEST_F(SmtpMail, FailuresRaiseTheServersOrLibrarysText)
{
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
    EXPECT_TRUE(server->messages().isEmpty());

    // A missing attachment stops the mail before it is sent.
    account.useTls = false;
    message.attachmentPath = folder + QStringLiteral("/missing.pdf");
    EXPECT_THROW(SendSmtpMail(account, message), MailError);
    EXPECT_TRUE(server->messages().isEmpty());
}

TEST(DesktopMail, HandsTheMessageToXdgEmail)
{
    QString program;
    QStringList arguments;
    SetDesktopMailStarter([&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return true;
    });
    SendDesktopMail({QStringLiteral("hr@x"), {QStringLiteral("a@x"), QStringLiteral("b@x")}, QStringLiteral("Sub"), QStringLiteral("Body"), QStringLiteral("/tmp/f.pdf")});
    EXPECT_EQ(program, QStringLiteral("xdg-email"));
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Sub"), QStringLiteral("--body"), QStringLiteral("Body"),
                                      QStringLiteral("--attach"), QStringLiteral("/tmp/f.pdf"), QStringLiteral("a@x"), QStringLiteral("b@x")}));
    SetDesktopMailStarter([](const QString &, const QStringList &) { return false; });
    EXPECT_THROW(SendDesktopMail({}), MailError);
}

} // namespace
