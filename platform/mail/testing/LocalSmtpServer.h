#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// A local SMTP server on 127.0.0.1 for mail tests, run by Debian's /usr/bin/python3 with
// aiosmtpd on a free port. Every message it accepts is written to its folder as one file
// (envelope sender and recipients first, then the message as received). Recipients whose
// address contains "reject" are refused with 550. It can demand a log-in (over a plain
// connection too, as relays that take LOGIN without TLS do) and STARTTLS with a certificate
// of its own. Stopped when the object is destroyed.
namespace mailtest {

struct ReceivedMail
{
    QString envelopeFrom;
    QStringList envelopeTo;
    bool tls = false;   // sent after STARTTLS
    QString auth;       // "<mechanism> <user>" of the log-in, empty without one
    QByteArray content; // the message as the client sent it
    // A header's value (first occurrence, case-insensitive name), empty when absent.
    QString header(const QString &name) const;
};

// What a local SMTP server demands of its clients.
struct SmtpServerOptions
{
    QString user = {};           // demand a log-in with this user and password (none: empty)
    QString password = {};
    bool authRequireTls = false; // offer AUTH only after STARTTLS
    QString certFile = {};       // demand STARTTLS with this certificate and key (none: empty)
    QString keyFile = {};
};

class LocalSmtpServer
{
public:
    using Options = SmtpServerOptions;

    explicit LocalSmtpServer(const QString &folder, const Options &options = {});
    // A self-signed certificate for 127.0.0.1 made with openssl in the folder.
    static bool makeCertificate(const QString &folder, QString &certFile, QString &keyFile, QString &error);
    ~LocalSmtpServer();
    LocalSmtpServer(const LocalSmtpServer &) = delete;
    LocalSmtpServer &operator=(const LocalSmtpServer &) = delete;

    // Starts the server; true once it accepts connections (error() tells why not).
    bool start();
    void stop();
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }
    // The messages received so far, in order.
    QList<ReceivedMail> messages() const;

private:
    QString m_folder;
    Options m_options;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace mailtest
