// The program's start that bench_startup times: a process that links what Kestrum links and no
// more (the benchmark's own libraries, a network library among them, would add to its loading
// and to its memory), runs the start as Kestrum's main does (ProgramStartChild.h) and says
// "ready" on its output once the main window has completed its start and has been drawn,
// followed by its peak memory so far ("peak-kib <n>"); then it ends as a user closing the
// window would. With KESTRUM_BENCH_IDLE_MS set it first waits that long with nothing to do, as
// a user who has not touched the window yet, and says its peak memory again ("idle-peak-kib <n>").
//
//   startup_program --program-start

#include "BenchEnv.h"
#include "ProgramStartChild.h"
#include "uStartup.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>


int main(int argc, char **argv)
{
    UseProgramTimeZone();
    // Exit, not quit: quit would ask the closing question.
    return programstart::RunProgramStartChild(argc, argv, WithoutChildSwitch, [](TfrmMainForm &window) {
        // Complete means drawn: the screens the start opened are painted by the window's pending
        // update, which is done here, as the event loop would do it next.
        QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
        std::printf("ready\npeak-kib %lld\n", PeakMemoryKib());
        std::fflush(stdout);
        const int idleMs = qEnvironmentVariableIntValue("KESTRUM_BENCH_IDLE_MS");
        QTimer::singleShot(std::max(idleMs, 0), qApp, [idleMs] {
            if (idleMs > 0) {
                std::printf("idle-peak-kib %lld\n", PeakMemoryKib());
                std::fflush(stdout);
            }
            QCoreApplication::exit(0);
        });
    });
}
