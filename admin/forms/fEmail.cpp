/*
 * Keeps the email settings and sends mail with them, either a test message or a message to a list
 * of addresses. Both buttons lead to SendEmailList, which checks the input, saves the settings and
 * lets RunEmailList call back for progress, pauses and each single mail. For each address sendOne
 * picks one of three routes: the desktop mail program, the queue with TLS or the queue without it.
 * m_loaded holds the settings the sending works with, while m_shown records what was last put into
 * the controls, so that saving can tell the user's own edits apart. SendQueuedEmails works from
 * the stored settings alone.
 */
#include "fEmail.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "UnityId.h"
#include "WaitCursor.h"
#include "WidgetFactory.h"
#include "forms/Progress.h"
#include "uConnections.h"
#include "uEmailQueue.h"
#include "uSysNo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// Waits one second in a local event loop instead of sleeping, so the windows keep painting during
// a pause. Being a shared static, a replaced waiter holds for all instances.
TfrmEmail::PauseWaiter &pauseWaiter()
{
    static TfrmEmail::PauseWaiter waiter = [] {
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
    };
    return waiter;
}

// The wait given to the queue sender. The defaults, 51 steps of 100 ms, come to about 5.1 seconds.
struct SendWait
{
    int steps = 51;
    int stepMs = 100;
};

SendWait &sendWait()
{
    static SendWait wait;
    return wait;
}

} } // namespace KESTRUM_UNITY_ID

void TfrmEmail::SetPauseWaiter(PauseWaiter waiter)
{
    KESTRUM_UNITY_ID::pauseWaiter() = std::move(waiter);
}

// Reaches a sender that already exists too, because sender() reads these values again on each
// call.
void TfrmEmail::SetSendWait(int steps, int stepMs)
{
    KESTRUM_UNITY_ID::sendWait() = {steps, stepMs};
}

TfrmEmail::TfrmEmail(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmEmail"));
    setWindowTitle(QStringLiteral("Email Settings"));
    resize(480, 420);
    auto *outer = new QVBoxLayout(ClientArea);
    outer->setContentsMargins(4, 4, 4, 4);
    pgcMain = new QTabWidget(ClientArea);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    outer->addWidget(pgcMain);

    tbsSettings = new QWidget;
    tbsSettings->setObjectName(QStringLiteral("tbsSettings"));
    auto *settings = new QVBoxLayout(tbsSettings);
    auto *intro = new QLabel(QStringLiteral("Use this screen to enter the EMail details from which system emails will be sent"), tbsSettings);
    intro->setWordWrap(true);
    settings->addWidget(intro);
    auto *form = new QFormLayout;
    edtServer = widgets::lineEdit(tbsSettings, "edtServer");
    edtUser = widgets::lineEdit(tbsSettings, "edtUser");
    edtPassword = widgets::lineEdit(tbsSettings, "edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    edtFrom = widgets::lineEdit(tbsSettings, "edtFrom");
    spPort = widgets::spinBox(tbsSettings, "spPort", 0, 65535, 25);
    form->addRow(QStringLiteral("Server"), edtServer);
    form->addRow(QStringLiteral("Username"), edtUser);
    form->addRow(QStringLiteral("Password"), edtPassword);
    form->addRow(QStringLiteral("From"), edtFrom);
    form->addRow(QStringLiteral("Port"), spPort);
    settings->addLayout(form);
    cbxTLS = widgets::checkBox(tbsSettings, "cbxTLS", QStringLiteral("Use TLS"));
    settings->addWidget(cbxTLS);
    lblTlsNote = widgets::label(tbsSettings, "lblTlsNote", QString());
    lblTlsNote->setWordWrap(true);
    settings->addWidget(lblTlsNote);
    cbxLogin = widgets::checkBox(tbsSettings, "cbxLogin", QStringLiteral("The server asks for the user name and password"));
    settings->addWidget(cbxLogin);
    cbxLoginWithoutTls = widgets::checkBox(tbsSettings, "cbxLoginWithoutTls",
                                           QStringLiteral("Send the password without TLS (the server offers none)"));
    settings->addWidget(cbxLoginWithoutTls);
    auto *routes = new QHBoxLayout;
    rbSMTP = new QRadioButton(QStringLiteral("Use SMTP"), tbsSettings);
    rbSMTP->setObjectName(QStringLiteral("rbSMTP"));
    rbOut = new QRadioButton(QStringLiteral("Use Outlook"), tbsSettings);
    rbOut->setObjectName(QStringLiteral("rbOut"));
    // With automatic exclusion off, a click on the checked button clears it, and the handler then
    // checks the other one. The handlers hang on clicked, which setChecked does not emit, so they
    // cannot trigger each other.
    rbSMTP->setAutoExclusive(false);
    rbOut->setAutoExclusive(false);
    connect(rbSMTP, &QRadioButton::clicked, this, [this] { rbOut->setChecked(!rbSMTP->isChecked()); });
    connect(rbOut, &QRadioButton::clicked, this, [this] { rbSMTP->setChecked(!rbOut->isChecked()); });
    // Watching rbSMTP alone is enough for the route, since a click on rbOut changes rbSMTP as
    // well.
    connect(rbSMTP, &QRadioButton::toggled, this, &TfrmEmail::updateTlsNote);
    connect(cbxTLS, &QCheckBox::toggled, this, &TfrmEmail::updateTlsNote);
    routes->addWidget(rbSMTP);
    routes->addWidget(rbOut);
    routes->addStretch();
    settings->addLayout(routes);
    settings->addWidget(new QLabel(QStringLiteral("Enter a test Email address to send to"), tbsSettings));
    edtEmail = widgets::lineEdit(tbsSettings, "edtEmail");
    cmdTest = widgets::pushButton(tbsSettings, "cmdTest", QStringLiteral("Test"));
    settings->addLayout(widgets::editRow(edtEmail, cmdTest));
    auto *delays = new QHBoxLayout;
    edtDelayAfter = widgets::lineEdit(tbsSettings, "edtDelayAfter");
    edtDelay = widgets::lineEdit(tbsSettings, "edtDelay");
    edtDelayAfter->setMaximumWidth(50);
    edtDelay->setMaximumWidth(50);
    delays->addWidget(new QLabel(QStringLiteral("Delay after"), tbsSettings));
    delays->addWidget(edtDelayAfter);
    delays->addWidget(new QLabel(QStringLiteral("emails for"), tbsSettings));
    delays->addWidget(edtDelay);
    delays->addWidget(new QLabel(QStringLiteral("seconds"), tbsSettings));
    delays->addStretch();
    settings->addLayout(delays);
    settings->addStretch();
    pgcMain->addTab(tbsSettings, QStringLiteral("Settings"));

    tbsDetails = new QWidget;
    tbsDetails->setObjectName(QStringLiteral("tbsDetails"));
    auto *details = new QVBoxLayout(tbsDetails);
    details->addWidget(new QLabel(QStringLiteral("Below are the details of the test email submission"), tbsDetails));
    memDetails = new QPlainTextEdit(tbsDetails);
    memDetails->setObjectName(QStringLiteral("memDetails"));
    memDetails->setReadOnly(true);
    details->addWidget(memDetails);
    pgcMain->addTab(tbsDetails, QStringLiteral("Details"));

    tbsEmail = new QWidget;
    tbsEmail->setObjectName(QStringLiteral("tbsEmail"));
    auto *mail = new QVBoxLayout(tbsEmail);
    auto *head = new QFormLayout;
    edtTo = widgets::lineEdit(tbsEmail, "edtTo");
    head->addRow(QStringLiteral("To:"), edtTo);
    head->addRow(QString(), new QLabel(QStringLiteral("Please separate email addresses with a ;"), tbsEmail));
    edtSubject = widgets::lineEdit(tbsEmail, "edtSubject");
    head->addRow(QStringLiteral("Subject:"), edtSubject);
    mail->addLayout(head);
    memEmail = new QPlainTextEdit(tbsEmail);
    memEmail->setObjectName(QStringLiteral("memEmail"));
    mail->addWidget(memEmail, 1);
    auto *attach = new QHBoxLayout;
    edtAttachment = widgets::lineEdit(tbsEmail, "edtAttachment");
    cmdAttach = widgets::pushButton(tbsEmail, "cmdAttach", QStringLiteral("..."));
    attach->addWidget(new QLabel(QStringLiteral("Attachment"), tbsEmail));
    attach->addWidget(edtAttachment, 1);
    attach->addWidget(cmdAttach);
    mail->addLayout(attach);
    auto *actions = new QHBoxLayout;
    cmdSelect = widgets::pushButton(tbsEmail, "cmdSelect", QStringLiteral("Select"));
    cmdSave = widgets::pushButton(tbsEmail, "cmdSave", QStringLiteral("Save"));
    cmdSave->hide();
    cmdSend = widgets::pushButton(tbsEmail, "cmdSend", QStringLiteral("Send Message"));
    actions->addWidget(cmdSelect);
    actions->addWidget(cmdSave);
    actions->addStretch();
    actions->addWidget(cmdSend);
    mail->addLayout(actions);
    pgcMain->addTab(tbsEmail, QStringLiteral("Send Email"));

    // The dialog is left through the caption bar's close button or by a successful send.
    cmdok->hide();
    cmdCancel->hide();
    connect(cmdSend, &QPushButton::clicked, this, [this] { runCommand([this] { cmdSendClick(); }); });
    connect(cmdTest, &QPushButton::clicked, this, [this] { runCommand([this] { cmdTestClick(); }); });
    connect(cmdAttach, &QPushButton::clicked, this, [this] { runCommand([this] { cmdAttachClick(); }); });
    createForm();
}

// The sender has no parent, so it must be deleted here. This also has to happen while memDetails
// still exists, because SMTPStatus writes the sender's messages there.
TfrmEmail::~TfrmEmail()
{
    delete m_sender; // waits for a mail still in flight
}

// m_loaded must be filled before showSettings runs, because updateTlsNote takes it as its starting
// point.
void TfrmEmail::FormCreate()
{
    m_loaded = LoadEmailSettings();
    showSettings(m_loaded);
    pgcMain->setCurrentWidget(tbsSettings);
    TfrmBasDialog::FormCreate();
}

// Fills the controls and remembers the same values in m_shown, the baseline that
// settingsFromControls compares with. A control filled here without that record would later pass
// for an edit by the user.
void TfrmEmail::showSettings(const EmailSettings &settings)
{
    m_shown = settings;
    rbSMTP->setChecked(settings.useSmtp);
    rbOut->setChecked(!settings.useSmtp);
    edtFrom->setText(settings.from);
    edtUser->setText(settings.user);
    edtServer->setText(settings.server);
    edtPassword->setText(settings.password);
    spPort->setValue(settings.port);
    cbxTLS->setChecked(settings.useTls);
    cbxLogin->setChecked(settings.authType != QLatin1String("0"));
    cbxLoginWithoutTls->setChecked(settings.loginWithoutTlsConfirmed);
    edtDelayAfter->setText(settings.delayAfter);
    edtDelay->setText(settings.delay);
    // The toggled signals above fire only when a state really changes, and then halfway through
    // the filling, so the note is worked out once more at the end.
    updateTlsNote();
}

// Judges the choice on screen before it is saved: route and TLS come from the controls, everything
// else from m_loaded. With SMTP on and TLS off the log-in box appears; with TLS on, or with
// Outlook, it is hidden. A hidden box keeps its check mark, and settingsFromControls still reads
// it.
void TfrmEmail::updateTlsNote()
{
    EmailSettings s = m_loaded; // sslenabled is kept by hand in the file
    s.useSmtp = rbSMTP->isChecked();
    s.useTls = cbxTLS->isChecked();
    const QString note = EmailSecurityNote(s);
    lblTlsNote->setText(note);
    lblTlsNote->setVisible(!note.isEmpty());
    // The TLS route always logs in; without TLS the server's demand for a log-in is a choice.
    cbxLogin->setVisible(s.useSmtp && !s.useTls);
    // The consent matters only where the password would travel in clear.
    cbxLoginWithoutTls->setVisible(!note.isEmpty());
}

// Merges the user's edits into a fresh read of the stored settings. Say the window was opened with
// port 25 and another user has since stored 587: if this user changed only the From address, port
// 587 stays. If this user typed 465, then 465 wins.
EmailSettings TfrmEmail::settingsFromControls() const
{
    // The file as it stands now (the keys kept by hand, and what another user may have saved
    // since this window read it); a control this user has not changed leaves its key so.
    EmailSettings s = LoadEmailSettings();
    // Here shown is what the control holds now, read is what showSettings put there, and stored is
    // the fresh value to be replaced.
    const auto take = [](auto &stored, const auto &shown, const auto &read) {
        if (shown != read)
            stored = shown;
    };
    take(s.useSmtp, rbSMTP->isChecked(), m_shown.useSmtp);
    take(s.from, edtFrom->text(), m_shown.from);
    take(s.user, edtUser->text(), m_shown.user);
    take(s.server, edtServer->text(), m_shown.server);
    take(s.password, edtPassword->text(), m_shown.password);
    take(s.port, spPort->value(), m_shown.port);
    take(s.useTls, cbxTLS->isChecked(), m_shown.useTls);
    take(s.loginWithoutTlsConfirmed, cbxLoginWithoutTls->isChecked(), m_shown.loginWithoutTlsConfirmed);
    // Any value but "0" asks for the log-in: a value already stored that does is kept.
    if (cbxLogin->isChecked() != (m_shown.authType != QLatin1String("0"))) {
        // Reached only when the user has changed the box. Clearing it stores "0" whatever was
        // there; ticking it turns a stored "0" into "1" but leaves, for example, a "2" alone.
        if (!cbxLogin->isChecked())
            s.authType = QStringLiteral("0");
        else if (s.authType == QLatin1String("0"))
            s.authType = QStringLiteral("1");
    }
    take(s.delayAfter, edtDelayAfter->text(), m_shown.delayAfter);
    take(s.delay, edtDelay->text(), m_shown.delay);
    return s;
}

void TfrmEmail::SaveEmailSettings()
{
    ::SaveEmailSettings(settingsFromControls());
    // The window goes on from what is now stored.
    m_loaded = LoadEmailSettings();
    // Renews the baseline as well. Without this, the next save would take the edits just stored
    // for new ones and write them over whatever another user had saved in between.
    showSettings(m_loaded);
}

// An empty To field ends the command without a message. The result becomes mrOk unless
// SendEmailList throws; on the plain route a failed mail has its own message box and does not
// throw.
void TfrmEmail::cmdSendClick()
{
    WaitCursor busy;
    if (edtTo->text().isEmpty())
        return;
    SendEmailList(edtAttachment->text(), memEmail->toPlainText(), SplitEmailAddresses(edtTo->text()), edtSubject->text());
    setModalResult(mrOk);
}

// Takes the same path as a real message, so a test saves the settings too. The address is passed
// as a single entry and not split at semicolons. The Details page comes up only if no exception
// was thrown.
void TfrmEmail::cmdTestClick()
{
    if (edtEmail->text().isEmpty()) {
        DialogService::instance().messageBox(QString(), QStringLiteral("Please enter a valid email address"), DialogService::Information, DialogService::Ok);
        return;
    }
    SendEmailList(QString(), QStringLiteral("This is a test Message"), {edtEmail->text()}, QStringLiteral("Test Message"));
    tbsDetails->setVisible(true);
    pgcMain->setCurrentWidget(tbsDetails);
}

void TfrmEmail::cmdAttachClick()
{
    // A cancelled file dialog gives an empty name, and the attachment entered before is kept.
    const QString file = DialogService::instance().getOpenFileName(QString(), QString(), QStringLiteral("All files (*)"));
    if (!file.isEmpty())
        edtAttachment->setText(file);
}

// Creates the sender on first use, so the database is asked for only when a queued mail is really
// to be sent, and keeps it for later mails.
TEmailQueueSender &TfrmEmail::sender()
{
    if (!m_sender) {
        m_sender = new TEmailQueueSender(RequireSystemDatabase(aliases::CentralGlobal()));
        connect(m_sender, &TEmailQueueSender::status, this, &TfrmEmail::SMTPStatus);
        connect(m_sender, &TEmailQueueSender::work, this, &TfrmEmail::SMTPWork);
    }
    // Set on every call because the TLS route changes the wait on the shared sender; without this
    // a following plain mail would inherit that long wait.
    m_sender->setWait(KESTRUM_UNITY_ID::sendWait().steps, KESTRUM_UNITY_ID::sendWait().stepMs);
    return *m_sender;
}

void TfrmEmail::SMTPWork(qint64 done, qint64 total)
{
    setWindowTitle(QStringLiteral("Email details Sending: %1 of %2").arg(done).arg(total));
}

// Each message goes to the Details page and, with debugging on and a log file named, to that file
// too. The file is opened and closed for every line, so what was logged remains if the run breaks
// off. When it cannot be opened, the line appears only on the page.
void TfrmEmail::SMTPStatus(const QString &text)
{
    memDetails->appendPlainText(text);
    const EmailSettings &s = m_loaded;
    if (s.debugging && !s.logFile.isEmpty()) {
        QFile log(s.logFile);
        if (log.open(QIODevice::Append | QIODevice::Text))
            QTextStream(&log) << text << '\n';
    }
}

// The order matters. Delays and addresses are dealt with before saving, so an exception from these
// checks leaves the stored settings as they were. Saving comes before sending because it reloads
// m_loaded, from which sendOne takes the SMTP account.
void TfrmEmail::SendEmailList(const QString &attachment, const QString &body, const QStringList &addresses, const QString &subject)
{
    const int delay = EmailDelayValue(edtDelay->text());
    const int delayAfter = EmailDelayValue(edtDelayAfter->text());
    CheckEmailRun(edtFrom->text(), addresses, subject);
    SaveEmailSettings();
    std::unique_ptr<TfrmProgress> progress = std::make_unique<TfrmProgress>();
    progress->setWindowTitle(QStringLiteral("Sending Email"));
    progress->Meter->setMaximum(int(addresses.size()));
    // A borrowed pointer for the hooks; the local unique_ptr owns the window. It is cleared on
    // both ways out, so it does not point to a destroyed window afterwards.
    m_progress = progress.get();
    EmailRunHooks hooks;
    hooks.progress = [this](int index, const QString &address) {
        m_progress->lblCaption->setText(address);
        m_progress->Meter->setValue(index);
        m_progress->show();
        // The run holds the window's own thread, so without this call the address and the meter
        // would not be repainted between mails.
        QCoreApplication::processEvents();
    };
    hooks.pauseSecond = [this](int left) {
        m_progress->lblCaption->setText(QStringLiteral("Automatically Paused sending. %1 seconds remaining.").arg(left));
        QCoreApplication::processEvents();
        KESTRUM_UNITY_ID::pauseWaiter()();
    };
    // Captures the parameters by reference, which holds only while this function runs; the hooks
    // must not be kept beyond it.
    hooks.send = [&](const QString &address) { sendOne(attachment, body, address, subject); };
    try {
        // The count comes first, then the seconds: 10 in "Delay after" and 30 in "seconds" are
        // passed as 10, 30.
        RunEmailList(addresses, delayAfter, delay, hooks);
    } catch (...) {
        m_progress = nullptr;
        throw;
    }
    m_progress = nullptr;
}

// Sends one mail by the route the controls show, which SaveEmailSettings has just refreshed from
// the stored settings. On both queue routes the mail is first stored under a new key and then sent
// by that key, so the queue columns must be ensured beforehand.
void TfrmEmail::sendOne(const QString &attachment, const QString &body, const QString &address, const QString &subject)
{
    if (!rbSMTP->isChecked()) {
        SendDesktopMail({edtFrom->text(), {address}, subject, body, attachment});
        return;
    }
    Database &central = RequireSystemDatabase(aliases::CentralGlobal());
    EnsureEmailQueueColumns(central);
    if (cbxTLS->isChecked()) {
        // TLS route: trimmed texts, the file only when it exists; an error ends the run.
        const QString file = !attachment.isEmpty() && QFile::exists(attachment) ? attachment : QString();
        const int key = NextSystemNumber(QStringLiteral("iUnique"));
        QueueEmail(central, key, address.trimmed(), subject.trimmed(), body, file);
        TEmailQueueSender &queue = sender();
        // Must follow sender(), which has just set the normal wait. The largest int times 100 ms
        // is more than six years, so in practice this route waits until the mail is done.
        queue.setWait(std::numeric_limits<int>::max(), KESTRUM_UNITY_ID::sendWait().stepMs);
        // The reason for a failure is read back from the queued row. The exception leaves
        // RunEmailList through SendEmailList, which clears m_progress and passes it on.
        if (!queue.SendQueued(key, SmtpAccountFor(m_loaded), edtFrom->text().trimmed()))
            throw MailError(ReadQueuedEmail(central, key).error);
        return;
    }
    // Plain route: a mail that does not get through is reported and the run goes on.
    const int key = NextSystemNumber(QStringLiteral("iUnique"));
    QueueEmail(central, key, address, subject, body, attachment);
    // Calling sender() again brings back the normal, short wait for this route.
    if (!sender().SendQueued(key, SmtpAccountFor(m_loaded), edtFrom->text()))
        DialogService::instance().messageBox(QString(), QStringLiteral("Send Email failed"), DialogService::Information, DialogService::Ok);
}

// Sends what is waiting in the queue, using the settings as stored and not as shown. The controls
// and m_shown are left alone, so unsaved edits in the window survive. With the Outlook route
// chosen the queue is not touched and the result is 0.
int TfrmEmail::SendQueuedEmails()
{
    m_loaded = LoadEmailSettings();
    if (!m_loaded.useSmtp)
        return 0;
    EnsureEmailQueueColumns(RequireSystemDatabase(aliases::CentralGlobal()));
    return sender().SendPending(SmtpAccountFor(m_loaded), m_loaded.from);
}
