// Program entry of the main program.
//
//   Kestrum                        starts the program (a new machine gets a site first)
//   Kestrum -Embedding             automation start: no splash, main window hidden
//   Kestrum --check-start          the whole start (a new machine gets a site), then the end
//                                  once the main window has completed it (exit code 0)
//   Kestrum --set-password <user>  an administrator sets a user's log-in password (read twice)
//   Kestrum --setup-server-site <host>:<folder> [--site <shared folder>] (--server-admin <user> | --shared-login)
//   Kestrum --join-server-site <shared folder>
//   Kestrum --move-site-to-server <host>:<folder> --site <shared folder>
//                                  a site on a shared Firebird server (uServerSite.h)
#include "Aliases.h"
#include "CoreSchema.h"
#include "Database.h"
#include "GuardedApplication.h"
#include "QtDialogService.h"
#include "Schema.h"
#include "SiteSchemas.h"
#include "UnityId.h"
#include "uConnect.h"
#include "uFirstStart.h"
#include "uProgramComponents.h"
#include "uServerSite.h"
#include "uSetPassword.h"
#include "uStartup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QScopeGuard>
#include <QTextStream>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <malloc.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace { namespace KESTRUM_UNITY_ID {

// Reads one line from the input without showing it when the input is a terminal.
QString readSecretLine(const QString &prompt)
{
    QTextStream err(stderr);
    err << prompt << Qt::flush;
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        err << Qt::endl;
    }
    return QString::fromLocal8Bit(line.c_str());
}

int runSetPassword(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const SetPasswordConsole console{readSecretLine, [&err](const QString &line) { err << line << Qt::endl; }};
    return RunSetPassword(QCoreApplication::arguments(), GetWindowsUserName(), console);
}

int runServerSiteCommand(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    return RunServerSiteCommand(
        QCoreApplication::arguments(), [&out](const QString &line) { out << line << Qt::endl; },
        [&err](const QString &line) { err << line << Qt::endl; }, readSecretLine);
}

// A fault on a page the program touches for the first time is the larger part of a start's
// cost where each fault traps to a host (virtual machines): the heap that every start uses is
// reserved at once and a thread of its own touches its pages while the start goes on. Its bulk
// is aligned to whole huge pages and asked for as such, so that where the kernel has them a few
// faults cover what would take thousands. Sized below what any start uses, so the program holds
// no more memory for it; the windows' pictures come from that heap instead of maps of their own.
std::thread prefaultStartHeap()
{
#if defined(__SANITIZE_ADDRESS__)
    return {}; // the sanitizer's allocator keeps the heap its own way, freed blocks poisoned
#endif
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    constexpr std::size_t kStartHeap = 3 * kHugePage;
    constexpr int kTrimThreshold = int(2 * (kStartHeap + kHugePage));
    // Room for the aligned block and its alignment in the heap, and for the windows' pictures.
    mallopt(M_MMAP_THRESHOLD, int(kStartHeap + 2 * kHugePage + (std::size_t(1) << 20)));
    // Where the heap's free top begins now: the part before the aligned block is filled too,
    // as the start takes it first.
    const auto heapTop = reinterpret_cast<std::uintptr_t>(sbrk(0)) - mallinfo2().keepcost;
    void *block = std::aligned_alloc(kHugePage, kStartHeap);
    if (!block) {
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
        return {};
    }
    madvise(block, kStartHeap, MADV_HUGEPAGE); // a kernel without them gives small pages
    auto first = reinterpret_cast<std::uintptr_t>(block);
    const auto end = first + kStartHeap;
    // The heap is not given back while its pages are touched.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    std::free(block); // stays the heap's free top, with the part before it, until the start takes it
    // Only pages of the heap's own area, which stays mapped: a block the allocator had mapped on
    // its own (a heap it could not grow) went back to the kernel with the free.
    if (end > reinterpret_cast<std::uintptr_t>(sbrk(0)) || first < heapTop) {
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
        return {};
    }
    const long page = sysconf(_SC_PAGESIZE);
    if (first - heapTop < kHugePage) // else the heap is not one piece
        first = (heapTop + page - 1) / page * page;
    return std::thread([first, end] {
        // The kernel fills the pages without this thread reading or writing a byte of them:
        // the start allocates from the same pages meanwhile, and they are the allocator's, not
        // this thread's. One huge page a call, as a call holds the process's map of memory
        // while it works, and the start's loading of libraries waits for that.
        for (std::uintptr_t at = first; at < end;) {
            const std::uintptr_t next = std::min(end, (at / kHugePage + 1) * kHugePage);
            if (madvise(reinterpret_cast<void *>(at), next - at, MADV_POPULATE_WRITE) != 0)
                break; // a kernel without it: the start faults its pages in itself
            at = next;
        }
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    });
}

} } // namespace KESTRUM_UNITY_ID

int main(int argc, char **argv)
{
    // With TZ unset every local date-time asks the C library to re-read the zone file;
    // naming it once makes reading dates from the databases several times faster.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // A server site's connections log in as the site's own database user.
    InstallSiteServerLogin();
    if (argc > 1 && qstrcmp(argv[1], "--set-password") == 0)
        return KESTRUM_UNITY_ID::runSetPassword(argc, argv);
    if (argc > 1 && IsServerSiteCommand({QString(), QString::fromLocal8Bit(argv[1])}))
        return KESTRUM_UNITY_ID::runServerSiteCommand(argc, argv);

    // The only thread before the application object: it touches memory pages and nothing of
    // Qt's (a thread that made a Qt object first would become Qt's main thread, and the
    // application object sets the process's locale, which other threads must not read then).
    std::thread heap = KESTRUM_UNITY_ID::prefaultStartHeap();
    const auto heapFilled = qScopeGuard([&heap] {
        if (heap.joinable())
            heap.join();
    });
    // An error a command, timer or event handler lets escape is shown in the error box and
    // the program goes on; only the start itself ends with "cannot start" (RunStartup).
    GuardedApplication app(argc, argv);
    // The tables' declarations are read on a thread of their own beside the start; their
    // first use waits for them.
    Schema::loadInBackground(RegisterSiteSchemas);
    const auto schemaRead = qScopeGuard([] {
        try {
            Schema::waitForBackgroundLoad();
        } catch (...) {
            // Said by the start that used the schema; nothing more to do at the end.
        }
    });
    // The system's font list is read beside the start too: the first window waits for it only
    // if it is not read by then.
    std::thread fontList([] { QFontDatabase::families(); });
    const auto fontListRead = qScopeGuard([&fontList] { fontList.join(); });
    ConfigureKestrumApplication();
    DialogService::install(std::make_unique<QtDialogService>());
    InstallProgramComponents();
    return RunStartup(QCoreApplication::arguments());
}
