#pragma once

#include <QByteArray>
#include <QtGlobal>

// The program names the time zone at its start (core/Kestrum.cpp): with TZ unset every local
// date-time re-reads the zone file. The benchmarks do the same before anything reads a date,
// so that they measure what users run.
inline void UseProgramTimeZone()
{
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <utility>

// A benchmark child's arguments without its own child switch (the first after the program's
// name), for the program's start it runs.
inline QStringList WithoutChildSwitch(QStringList arguments)
{
    arguments.removeAt(1);
    return arguments;
}

// The sizes a benchmark of one site size runs at when KESTRUM_BENCH_EMPLOYEES does not name
// one: 1,000 and 10,000 employees, and 100,000 with KESTRUM_BENCH_LARGE=1.
inline QList<int> BenchSizes()
{
    QList<int> sizes{1000, 10000};
    if (!qEnvironmentVariableIsEmpty("KESTRUM_BENCH_LARGE"))
        sizes << 100000;
    return sizes;
}

// Runs this program once per size of BenchSizes, each in a child process with
// KESTRUM_BENCH_EMPLOYEES set and the same arguments, passing its output through; at the end
// prints again the lines of each child that start with one of `summaries` (its ratios beside
// their lower bounds), one after the other. Answers the exit code: 0 when every child succeeded.
inline int RunEachBenchSize(int argc, char **argv, const QStringList &summaries)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    QStringList collected;
    int status = 0;
    for (const int size : BenchSizes()) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KESTRUM_BENCH_EMPLOYEES"), QString::number(size));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        child.waitForStarted();
        QByteArray output;
        while (child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(1000);
            const QByteArray part = child.readAllStandardOutput();
            std::fwrite(part.constData(), 1, size_t(part.size()), stdout);
            std::fflush(stdout);
            output += part;
        }
        const QByteArray rest = child.readAllStandardOutput();
        std::fwrite(rest.constData(), 1, size_t(rest.size()), stdout);
        output += rest;
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            status = 1;
        for (const QByteArray &line : output.split('\n')) {
            const QString text = QString::fromUtf8(line);
            for (const QString &summary : summaries) {
                if (text.startsWith(summary))
                    collected << text;
            }
        }
    }
    std::printf("\n");
    for (const QString &line : std::as_const(collected))
        std::printf("%s\n", qPrintable(line));
    return status;
}
