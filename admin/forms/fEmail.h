#pragma once

#include "forms/fBasDialog.h"
#include "uEmail.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TEmailQueueSender;
class TfrmProgress;

// "Email Settings": the site's mail settings (email.ini) and the sending of plain-text mails,
// optionally with one file, to a list of addresses. SMTP mails go through the e-mail queue and
// its sender thread; the "Use Outlook" route hands each mail to the desktop's mail program.
// Its opener fills the Send Email page and calls cmdSendClick, or shows it modally.
class TfrmEmail : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmEmail(QWidget *parent = nullptr);
    ~TfrmEmail() override;

    QTabWidget *pgcMain;
    QWidget *tbsSettings;
    QWidget *tbsDetails;
    QWidget *tbsEmail;
    QLineEdit *edtServer;
    QLineEdit *edtUser;
    QLineEdit *edtPassword;
    QLineEdit *edtFrom;
    QSpinBox *spPort;
    QCheckBox *cbxTLS;
    QLabel *lblTlsNote; // what TLS off means for the password (EmailSecurityNote)
    QCheckBox *cbxLogin;           // without TLS: the server asks for the user name and password
    QCheckBox *cbxLoginWithoutTls; // the administrator's consent to a log-in without TLS
    QRadioButton *rbSMTP;
    QRadioButton *rbOut;
    QLineEdit *edtEmail;
    QPushButton *cmdTest;
    QLineEdit *edtDelayAfter;
    QLineEdit *edtDelay;
    QPlainTextEdit *memDetails;
    QLineEdit *edtTo;
    QLineEdit *edtSubject;
    QPlainTextEdit *memEmail;
    QLineEdit *edtAttachment;
    QPushButton *cmdAttach;
    QPushButton *cmdSend;
    QPushButton *cmdSelect;
    QPushButton *cmdSave;

    void FormCreate() override;
    // "Send Message": sends to every address of "To:" and closes with OK.
    void cmdSendClick();
    // "Test": one test mail to the test address, then the Details page.
    void cmdTestClick();
    void cmdAttachClick();
    // Sends one mail per address by the chosen route, with the pauses of the settings.
    void SendEmailList(const QString &attachment, const QString &body, const QStringList &addresses, const QString &subject);
    void SaveEmailSettings();
    // Sends the rows of the e-mail queue that are not sent yet (for example change
    // notifications queued by the employee screens) by the saved SMTP settings; the number
    // sent. Nothing is sent while the desktop mail program is the chosen route.
    int SendQueuedEmails();
    // The client's work counters in the window's caption.
    void SMTPWork(qint64 done, qint64 total);
    // The plain route's status line: appended to the details (and to the debug log when on).
    void SMTPStatus(const QString &text);

    // How one second of a pause is waited (tests replace it); the default keeps the window
    // responsive while it waits.
    using PauseWaiter = std::function<void()>;
    static void SetPauseWaiter(PauseWaiter waiter);
    // The sender's waiting steps (tests shorten them).
    static void SetSendWait(int steps, int stepMs);

private:
    EmailSettings settingsFromControls() const;
    // Fills the settings controls; they are saved against these values.
    void showSettings(const EmailSettings &settings);
    void updateTlsNote();
    void sendOne(const QString &attachment, const QString &body, const QString &address, const QString &subject);
    TEmailQueueSender &sender();

    TEmailQueueSender *m_sender = nullptr;
    TfrmProgress *m_progress = nullptr;
    EmailSettings m_loaded;
    EmailSettings m_shown; // what the settings controls were filled with
};
