#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// A local SMTP server on 127.0.0.1 for mail tests, run by Debian's /usr/bin/python3 with
// aiosmtpd on a free port. Every message it accepts is written to its folder as one file
// (envelope sender and recipients first, then the message as received). Recipients whose
// address contains "reject" are refused with 550. Stopped when the object is destroyed.
namespace mailtest {

struct ReceivedMail
{
    QString envelopeFrom;
    QStringList envelopeTo;
    QByteArray content; // the message as the client sent it
    // A header's value (first occurrence, case-insensitive name), empty when absent.
    QString header(const QString &name) const;
};

class LocalSmtpServer
{
public:
    explicit LocalSmtpServer(const QString &folder);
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
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace mailtest
