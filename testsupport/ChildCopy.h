#pragma once

// A second copy of the running test program, started to run one test of its own (a child
// test that skips itself unless its environment variable is set), spoken to line by line:
// the child writes words on its output when it reaches a step and reads a line from its
// input to go on. Two such copies are two users of one site in two processes.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

class ChildCopy
{
public:
    // Starts the test `filter` (--gtest_filter) with `variable` set to `setting`.
    void start(const QString &filter, const char *variable, const QString &setting)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(variable), setting);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    }
    bool started() { return m_process.waitForStarted(); }

    // The next line of the child's output that starts with `prefix` (earlier lines are passed
    // over); empty when the child ends or says nothing for `timeoutMs`.
    QString waitFor(const QString &prefix, int timeoutMs = 120000)
    {
        for (;;) {
            while (m_pending.contains(QLatin1Char('\n'))) {
                const qsizetype end = m_pending.indexOf(QLatin1Char('\n'));
                const QString line = m_pending.left(end);
                m_pending.remove(0, end + 1);
                m_output += line + QLatin1Char('\n');
                if (line.startsWith(prefix))
                    return line;
            }
            if (m_process.state() != QProcess::Running && m_process.bytesAvailable() == 0)
                return {};
            if (!m_process.waitForReadyRead(timeoutMs) && m_process.bytesAvailable() == 0)
                return {};
            m_pending += QString::fromUtf8(m_process.readAllStandardOutput());
        }
    }

    // Writes a line to the child's input.
    bool send(const QByteArray &line)
    {
        m_process.write(line + '\n');
        return m_process.waitForBytesWritten(10000);
    }

    // Waits for the child to end; its exit code (-1 when it did not end in time or crashed).
    int finish(int timeoutMs = 120000)
    {
        if (!m_process.waitForFinished(timeoutMs) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        m_output += m_pending + QString::fromUtf8(m_process.readAllStandardOutput());
        m_pending.clear();
        return m_process.exitCode();
    }

    // Everything the child has written so far, with its error output, for a failure message.
    std::string output()
    {
        return (m_output + m_pending + QString::fromUtf8(m_process.readAllStandardError())).toStdString();
    }

private:
    QProcess m_process;
    QString m_pending;
    QString m_output;
};

} // namespace testsupport
