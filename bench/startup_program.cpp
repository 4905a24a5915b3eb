// The program's start that bench_startup times: a process that links what Kestrum links and no
// more (the benchmark's own libraries, a network library among them, would add to its loading
// and to its memory), runs the start as Kestrum's main does (ProgramStartChild.h) and says
// "ready" on its output once the main window has completed its start, followed by its peak
// memory so far ("peak-kib <n>"); then it ends as a user closing the window would.
//
//   startup_program --program-start

#include "BenchEnv.h"
#include "ProgramStartChild.h"

#include <QByteArray>
#include <QFile>
#include <QTimer>
#include <cstdio>

namespace {

// The peak resident memory of this process so far (the kernel's VmHWM), in KiB.
long long peakMemoryKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    UseProgramTimeZone();
    // Exit, not quit: quit would ask the closing question.
    return programstart::RunProgramStartChild(argc, argv, WithoutChildSwitch, [](TfrmMainForm &) {
        std::printf("ready\npeak-kib %lld\n", peakMemoryKib());
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    });
}
