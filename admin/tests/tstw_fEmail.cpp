/*
 * Drives the email settings window along its two routes, desktop mail and SMTP, with the far end
 * of each replaced. Desktop starts are recorded in a list and pauses are counted, while SMTP mail
 * goes to a server on the local machine. Sending also saves the settings, so tests look at the ini
 * file as well as at mails, message boxes and EmailDetails rows. The SMTP route leaves a row for
 * each address, sent or not, whereas the desktop route leaves none.
 */
#include "UnityId.h"
#include "forms/fEmail.h"

#include "Database.h"
#include "IniFile.h"
#include "LocalSmtpServer.h"
#include "ScriptedDialogService.h"
#include "TestSite.h"
#include "uConnections.h"
#include "uEmailQueue.h"
#include "UserInput.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace { namespace KESTRUM_UNITY_ID {

class EmailDialog : public testsupport::DriverSiteTest
{
protected:
    testsupport::SiteOptions siteOptions() const override { return {.systemDatabases = true, .globalModule = true}; }

    void SetUp() override
    {
        DriverSiteTest::SetUp();
        // The waiter is called once for each second of a pause, so the tests count seconds instead
        // of sleeping through them.
        TfrmEmail::SetPauseWaiter([this] { ++pausedSeconds; });
        TfrmEmail::SetSendWait(51, 100);
        // The attempt is recorded before the result is decided, so a refused start counts too.
        // contains() compares whole list entries, so only a mail with "c@x" as an argument of its
        // own is refused.
        SetDesktopMailStarter([this](const QString &, const QStringList &arguments) {
            desktopMails << arguments;
            return !arguments.contains(QStringLiteral("c@x"));
        });
    }

    // Fills in the SMTP settings on the screen without saving them. The server starts first
    // because its port goes into the form. The helper returns void because ASSERT_TRUE can only be
    // used in a function without a return value.
    void useSmtpServer(TfrmEmail &form)
    {
        server = std::make_unique<mailtest::LocalSmtpServer>(testenv::newDir(QStringLiteral("mail")));
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        form.edtServer->setText(QStringLiteral("127.0.0.1"));
        form.spPort->setValue(server->port());
        form.edtFrom->setText(QStringLiteral("hr@example.org"));
        QTest::mouseClick(form.rbSMTP, Qt::LeftButton);
    }

    QList<QueuedEmail> queue() const
    {
        QList<QueuedEmail> rows;
        Database &central = RequireSystemDatabase(QStringLiteral("CentralGlobal"));
        // Ordering by IKEY lets a test expect the rows in the order the addresses were typed.
        for (const auto &row : central.select(QStringLiteral("select IKEY from EmailDetails order by IKEY")).rows)
            rows << ReadQueuedEmail(central, row.at(0).toInt());
        return rows;
    }

    // The error boxes the screen showed, as a failed command shows them.
    int errorBoxes() const
    {
        int n = 0;
        // Only boxes with the Critical icon count; the comparison adds 1 or 0. Tests that allow no
        // other box check the size of boxes() as well.
        for (const auto &box : dialogs->boxes())
            n += box.icon == DialogService::Critical;
        return n;
    }

    int pausedSeconds = 0;
    // One entry for each attempted start, including the refused ones.
    QList<QStringList> desktopMails;
    // Held by the fixture so that the received mails can still be read after the form is gone. It
    // is null until a test starts a server.
    std::unique_ptr<mailtest::LocalSmtpServer> server;
};

TEST_P(EmailDialog, WithoutSettingsTheDesktopRouteIsChosen)
{
    // No settings have been saved yet, so these are the defaults: desktop route, port 25, no TLS,
    // and 5 in both delay fields.
    TfrmEmail form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Email Settings"));
    EXPECT_TRUE(form.rbOut->isChecked());
    EXPECT_FALSE(form.rbSMTP->isChecked());
    EXPECT_EQ(form.spPort->value(), 25);
    EXPECT_FALSE(form.cbxTLS->isChecked());
    EXPECT_EQ(form.edtDelayAfter->text(), QStringLiteral("5"));
    EXPECT_EQ(form.edtDelay->text(), QStringLiteral("5"));
    EXPECT_EQ(form.pgcMain->currentWidget(), form.tbsSettings);
    EXPECT_TRUE(form.cmdok->isHidden());
    QTest::mouseClick(form.rbSMTP, Qt::LeftButton);
    EXPECT_FALSE(form.rbOut->isChecked());
}

TEST_P(EmailDialog, SendMessageMailsEveryAddressAndKeepsFailuresQueued)
{
    TfrmEmail form;
    useSmtpServer(form);
    // The semicolon separates two addresses, and the server refuses the second. Each address gets
    // a mail of its own, so the refusal does not hold back the first.
    form.edtTo->setText(QStringLiteral("ann@example.org;reject@example.org"));
    form.edtSubject->setText(QStringLiteral("Absence scheme"));
    form.memEmail->setPlainText(QStringLiteral("Your scheme changed."));
    testsupport::showTab(form.pgcMain, form.tbsEmail);
    testsupport::click(form.cmdSend);

    const auto mails = server->messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].envelopeTo, QStringList{QStringLiteral("ann@example.org")});
    EXPECT_EQ(mails[0].header(QStringLiteral("Subject")), QStringLiteral("Absence scheme"));
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, QStringLiteral("Send Email failed"));
    // One refused address still ends the window with mrOk, unlike an error on the desktop route.
    EXPECT_EQ(form.modalResult(), int(TfrmBasDialog::mrOk));

    const auto rows = queue();
    ASSERT_EQ(rows.size(), 2);
    // The delivered mail keeps its row, marked as sent. The refused one stays unsent with the
    // error text beside it.
    EXPECT_TRUE(rows[0].sent);
    EXPECT_FALSE(rows[1].sent);
    EXPECT_EQ(rows[1].address, QStringLiteral("reject@example.org"));
    EXPECT_FALSE(rows[1].error.isEmpty());
    EXPECT_TRUE(form.memDetails->toPlainText().contains(QStringLiteral("Disconnected.")));
    // The caption counts the bytes of the mail sent, to the whole of it.
    const QStringList caption = form.windowTitle().split(QLatin1Char(' '));
    // A caption such as "Email details Sending: 812 of 812" splits at the blanks into six parts,
    // with the bytes sent at index 3 and the total at index 5.
    ASSERT_EQ(caption.size(), 6) << form.windowTitle().toStdString();
    EXPECT_EQ(caption.mid(0, 3).join(QLatin1Char(' ')), QStringLiteral("Email details Sending:"));
    EXPECT_EQ(caption.at(4), QStringLiteral("of"));
    // Without this check "0 of 0" would also pass the comparison that follows.
    EXPECT_GT(caption.at(5).toInt(), 0);
    EXPECT_EQ(caption.at(3), caption.at(5));
    // The settings in use were saved first.
    IniFile ini(EmailIniFileName());
    EXPECT_EQ(ini.readString(QStringLiteral("SMTP"), QStringLiteral("selected")), QStringLiteral("1"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("SMTP"), QStringLiteral("Port")), int(server->port()));
}

TEST_P(EmailDialog, TestMailGoesToTheTestAddressAndShowsTheDetails)
{
    TfrmEmail form;
    // No test address has been entered yet, so the click must end in a message.
    testsupport::click(form.cmdTest);
    ASSERT_EQ(dialogs->boxes().size(), 1);
    EXPECT_EQ(dialogs->boxes()[0].text, QStringLiteral("Please enter a valid email address"));
    EXPECT_TRUE(dialogs->boxes()[0].caption.isEmpty());

    useSmtpServer(form);
    form.edtEmail->setText(QStringLiteral("test@example.org"));
    testsupport::click(form.cmdTest);
    const auto mails = server->messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].header(QStringLiteral("Subject")), QStringLiteral("Test Message"));
    // The test button also brings the details page to the front.
    EXPECT_EQ(form.pgcMain->currentWidget(), form.tbsDetails);
    EXPECT_FALSE(form.memDetails->toPlainText().isEmpty());
}

TEST_P(EmailDialog, DelaysThatAreNotWholeNumbersStopBeforeAnythingIsSent)
{
    TfrmEmail form;
    useSmtpServer(form);
    // Everything else is filled in properly, so the delay is the only reason to stop. The check
    // has to come before the save as well as before the queue, since the Delay key must not exist
    // afterwards.
    form.edtDelay->setText(QStringLiteral("ten"));
    form.edtTo->setText(QStringLiteral("ann@example.org"));
    testsupport::showTab(form.pgcMain, form.tbsEmail);
    testsupport::click(form.cmdSend);
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_TRUE(server->messages().isEmpty());
    EXPECT_TRUE(queue().isEmpty());
    EXPECT_FALSE(IniFile(EmailIniFileName()).valueExists(QStringLiteral("Email"), QStringLiteral("Delay")));
}

TEST_P(EmailDialog, DesktopRouteStopsAtTheFirstErrorAndPausesAsSet)
{
    TfrmEmail form;
    // With 2 and 3 the run is: a is sent, 3 seconds pass, b is sent, and c fails to start. A
    // second pause would have brought the count to 6.
    form.edtDelayAfter->setText(QStringLiteral("2"));
    form.edtDelay->setText(QStringLiteral("3"));
    form.edtTo->setText(QStringLiteral("a@x;b@x;c@x;d@x;e@x"));
    form.edtSubject->setText(QStringLiteral("S"));
    testsupport::showTab(form.pgcMain, form.tbsEmail);
    testsupport::click(form.cmdSend);
    EXPECT_EQ(errorBoxes(), 1);
    ASSERT_EQ(desktopMails.size(), 3); // the third could not start: d and e are not tried
    // The address is the last argument of the mail program's command line.
    EXPECT_EQ(desktopMails[0].last(), QStringLiteral("a@x"));
    EXPECT_EQ(pausedSeconds, 3); // one pause, before the second mail
    EXPECT_TRUE(queue().isEmpty());
    // An error on this route must not end the window as if it had been confirmed.
    EXPECT_NE(form.modalResult(), int(TfrmBasDialog::mrOk));
}

TEST_P(EmailDialog, SendingKeepsSettingsAnotherUserSavedSinceTheWindowOpened)
{
    // The form is built before the other user's values are written, so it holds the older ones.
    // Saving every field as shown would overwrite the new server and sender.
    TfrmEmail form;
    // Another user's settings window saves a server and a sender meanwhile.
    IniFile ini(EmailIniFileName());
    ini.writeString(QStringLiteral("SMTP"), QStringLiteral("Server"), QStringLiteral("mail.example.org"));
    ini.writeString(QStringLiteral("SMTP"), QStringLiteral("From"), QStringLiteral("hr@example.org"));
    // This user changes the pause only, and sends one mail by the desktop route.
    form.edtDelay->setText(QStringLiteral("7"));
    form.edtTo->setText(QStringLiteral("a@x"));
    form.edtSubject->setText(QStringLiteral("S"));
    testsupport::showTab(form.pgcMain, form.tbsEmail);
    testsupport::click(form.cmdSend);
    ASSERT_EQ(desktopMails.size(), 1);
    // Only the changed delay may be written. This ini object was opened before the send, and its
    // reads have to show what the form stored since.
    EXPECT_EQ(ini.readString(QStringLiteral("SMTP"), QStringLiteral("Server")), QStringLiteral("mail.example.org"));
    EXPECT_EQ(ini.readString(QStringLiteral("SMTP"), QStringLiteral("From")), QStringLiteral("hr@example.org"));
    EXPECT_EQ(ini.readString(QStringLiteral("Email"), QStringLiteral("Delay")), QStringLiteral("7"));
    // The window now shows the stored settings, so a later save does not put the old ones back.
    EXPECT_EQ(form.edtServer->text(), QStringLiteral("mail.example.org"));
    EXPECT_EQ(form.edtFrom->text(), QStringLiteral("hr@example.org"));
}

TEST_P(EmailDialog, TheSettingsSayInWordsThatWithoutTlsThePasswordTravelsInClear)
{
    TfrmEmail form;
    // In Qt a child of a window that has not been shown is never visible. Without show() the
    // checks for a hidden note would pass without testing anything.
    form.show();
    EXPECT_FALSE(form.lblTlsNote->isVisible()); // the desktop route
    QTest::mouseClick(form.rbSMTP, Qt::LeftButton);
    EXPECT_TRUE(form.lblTlsNote->isVisible());
    EXPECT_TRUE(form.lblTlsNote->text().contains(QLatin1String("password"))) << form.lblTlsNote->text().toStdString();
    EXPECT_TRUE(form.lblTlsNote->text().contains(QLatin1String("in clear text")));
    form.cbxTLS->setChecked(true);
    EXPECT_FALSE(form.lblTlsNote->isVisible());
    // TLS is unticked again before the route changes, so the last check shows that the desktop
    // route alone hides the note.
    form.cbxTLS->setChecked(false);
    QTest::mouseClick(form.rbOut, Qt::LeftButton);
    EXPECT_FALSE(form.lblTlsNote->isVisible());
}

TEST_P(EmailDialog, ThePlainRouteLogsInWithLoginWhenTheSettingsAskForIt)
{
    // Written before the form is built, so that the form loads it; 1 makes the plain route log in.
    IniFile(EmailIniFileName()).writeString(QStringLiteral("SMTP"), QStringLiteral("AUTH_Type"), QStringLiteral("1"));
    // Made here instead of through useSmtpServer(), whose server is given no user or password.
    server = std::make_unique<mailtest::LocalSmtpServer>(testenv::newDir(QStringLiteral("mail")),
                                                          mailtest::LocalSmtpServer::Options{.user = QStringLiteral("hr"), .password = QStringLiteral("secret")});
    ASSERT_TRUE(server->start()) << server->error().toStdString();
    TfrmEmail form;
    form.edtServer->setText(QStringLiteral("127.0.0.1"));
    form.spPort->setValue(server->port());
    form.edtFrom->setText(QStringLiteral("hr@example.org"));
    form.edtUser->setText(QStringLiteral("hr"));
    form.edtPassword->setText(QStringLiteral("secret"));
    QTest::mouseClick(form.rbSMTP, Qt::LeftButton);
    form.edtEmail->setText(QStringLiteral("test@example.org"));
    // Without TLS the password would travel in clear: nothing goes until the administrator
    // has ticked the consent.
    form.show();
    // The consent box shows while SMTP is chosen, the log-in is on and TLS is off.
    ASSERT_TRUE(form.cbxLoginWithoutTls->isVisible());
    testsupport::click(form.cmdTest);
    EXPECT_EQ(errorBoxes(), 1);
    // Clears the refusal's box so that the check after the second attempt can demand no box at
    // all.
    dialogs->clear();
    EXPECT_TRUE(server->messages().isEmpty());
    QTest::mouseClick(form.cbxLoginWithoutTls, Qt::LeftButton);
    testsupport::click(form.cmdTest);
    const auto mails = server->messages();
    ASSERT_EQ(mails.size(), 1);
    // The server notes the log-in method followed by the user name.
    EXPECT_EQ(mails[0].auth, QStringLiteral("LOGIN hr"));
    EXPECT_TRUE(dialogs->boxes().isEmpty());
    // Read from the stored settings rather than from the form: the test button saves the consent
    // too.
    EXPECT_TRUE(LoadEmailSettings().loginWithoutTlsConfirmed); // kept with the settings
    form.cbxTLS->setChecked(true);
    EXPECT_FALSE(form.cbxLoginWithoutTls->isVisible());
}

// The log-in of the plain route ticked on the screen: the test mail logs in with LOGIN and the
// choice is kept with the settings. The box belongs to the route without TLS.
TEST_P(EmailDialog, TickingTheServersLogInMakesThePlainRouteLogIn)
{
    // Unlike in the test before, no AUTH_Type is stored beforehand; the log-in is switched on by
    // its box alone.
    server = std::make_unique<mailtest::LocalSmtpServer>(testenv::newDir(QStringLiteral("mail")),
                                                          mailtest::LocalSmtpServer::Options{.user = QStringLiteral("hr"), .password = QStringLiteral("secret")});
    ASSERT_TRUE(server->start()) << server->error().toStdString();
    TfrmEmail form;
    form.show();
    EXPECT_FALSE(form.cbxLogin->isVisible()); // the desktop route on a new site
    form.edtServer->setText(QStringLiteral("127.0.0.1"));
    form.spPort->setValue(server->port());
    form.edtFrom->setText(QStringLiteral("hr@example.org"));
    form.edtUser->setText(QStringLiteral("hr"));
    form.edtPassword->setText(QStringLiteral("secret"));
    QTest::mouseClick(form.rbSMTP, Qt::LeftButton);
    form.edtEmail->setText(QStringLiteral("test@example.org"));
    ASSERT_TRUE(form.cbxLogin->isVisible());
    EXPECT_FALSE(form.cbxLogin->isChecked());
    // The clicks go near the left edge because a QCheckBox ignores clicks beyond its indicator and
    // label.
    QTest::mouseClick(form.cbxLogin, Qt::LeftButton, {}, QPoint(6, form.cbxLogin->height() / 2));
    // The log-in alone is not enough: without TLS nothing is sent until this consent is ticked as
    // well.
    QTest::mouseClick(form.cbxLoginWithoutTls, Qt::LeftButton, {}, QPoint(6, form.cbxLoginWithoutTls->height() / 2));
    testsupport::click(form.cmdTest);
    const auto mails = server->messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].auth, QStringLiteral("LOGIN hr"));
    EXPECT_EQ(IniFile(EmailIniFileName()).readString(QStringLiteral("SMTP"), QStringLiteral("AUTH_Type")), QStringLiteral("1"));
    // A second window has to load the ticked log-in from the file; the first one still holds it in
    // memory.
    TfrmEmail again;
    EXPECT_TRUE(again.cbxLogin->isChecked());
    QTest::mouseClick(form.cbxTLS, Qt::LeftButton, {}, QPoint(6, form.cbxTLS->height() / 2));
    EXPECT_FALSE(form.cbxLogin->isVisible()); // the TLS route always logs in
}

TEST_P(EmailDialog, ALineBreakInAnAddressOrTheSubjectStopsTheRunBeforeAnythingIsSent)
{
    TfrmEmail form;
    useSmtpServer(form);
    struct Case { QString to; QString subject; QString said; };
    // A raw line break would end the SMTP command or the header line, and the rest would count as
    // a line of its own. The messages must show the break as visible characters: the doubled
    // backslashes stand for a literal \r\n or \n. In the first case a good address comes before
    // the bad one, which shows whether the whole list is checked before the first mail.
    const QList<Case> cases = {
        {QStringLiteral("ann@example.org;bob@example.org>\r\nRCPT TO:<hidden@example.org"), QStringLiteral("S"),
         QStringLiteral("The recipient \"bob@example.org>\\r\\nRCPT TO:<hidden@example.org\" holds a line break")},
        {QStringLiteral("ann@example.org"), QStringLiteral("Pay\nBcc: hidden@example.org"),
         QStringLiteral("The subject \"Pay\\nBcc: hidden@example.org\" holds a line break")},
    };
    for (const Case &c : cases) {
        // Both cases use the same form, so the boxes are cleared each time to let every case
        // expect exactly one.
        dialogs->clear();
        form.edtTo->setText(c.to);
        form.edtSubject->setText(c.subject);
        testsupport::showTab(form.pgcMain, form.tbsEmail);
        testsupport::click(form.cmdSend);
        EXPECT_EQ(errorBoxes(), 1);
        ASSERT_EQ(dialogs->boxes().size(), 1);
        EXPECT_TRUE(dialogs->boxes()[0].text.contains(c.said)) << dialogs->boxes()[0].text.toStdString();
    }
    EXPECT_TRUE(server->messages().isEmpty());
    EXPECT_TRUE(queue().isEmpty()); // not even the good address before it
    EXPECT_NE(form.modalResult(), int(TfrmBasDialog::mrOk));
}

TEST_P(EmailDialog, QueuedRowsOfOtherScreensAreSentBySavedSettings)
{
    Database &central = RequireSystemDatabase(QStringLiteral("CentralGlobal"));
    // Puts a row in the queue as another screen would; 41 is the key under which it is read back
    // at the end.
    QueueEmail(central, 41, QStringLiteral("ann@example.org"), QStringLiteral("Employee changed"), QStringLiteral("New address"));
    {
        TfrmEmail form;
        EXPECT_EQ(form.SendQueuedEmails(), 0); // the desktop route drains nothing
        useSmtpServer(form);
        // useSmtpServer() only fills in the widgets. The queue is sent by the saved settings, so
        // they are saved before the second call.
        form.SaveEmailSettings();
        // The return value is the number of mails sent, here the one waiting row.
        EXPECT_EQ(form.SendQueuedEmails(), 1);
    }
    ASSERT_EQ(server->messages().size(), 1);
    EXPECT_EQ(server->messages()[0].header(QStringLiteral("Subject")), QStringLiteral("Employee changed"));
    EXPECT_TRUE(ReadQueuedEmail(central, 41).sent);
}

// Runs every test of this fixture once for each database kind, since the queue lives in a database
// table.
INSTANTIATE_TEST_SUITE_P(Drivers, EmailDialog, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
