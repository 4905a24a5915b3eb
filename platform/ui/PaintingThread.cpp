#include "PaintingThread.h"

#include <QGuiApplication>
#include <QThreadPool>
#include <QtGlobal>

#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)

#include <cstdint>
#include <dlfcn.h>
#include <link.h>
#include <vector>

namespace {

struct CodeRange
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

struct Libraries
{
    QThreadPool *(*globalInstance)() = nullptr; // Qt Core's own
    std::vector<CodeRange> guiCode;              // Qt GUI's executable segments

    bool calledFromGui(const void *returnAddress) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(returnAddress);
        for (const CodeRange &range : guiCode) {
            if (at >= range.begin && at < range.end)
                return true;
        }
        return false;
    }
};

// The executable segments of the loaded object that holds a given function.
std::vector<CodeRange> codeOfObjectHolding(const void *function)
{
    struct Search
    {
        std::uintptr_t address;
        std::vector<CodeRange> ranges;
    } search{reinterpret_cast<std::uintptr_t>(function), {}};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto &s = *static_cast<Search *>(data);
            std::vector<CodeRange> ranges;
            bool holds = false;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X))
                    continue;
                const CodeRange range{info->dlpi_addr + segment.p_vaddr, info->dlpi_addr + segment.p_vaddr + segment.p_memsz};
                holds = holds || (s.address >= range.begin && s.address < range.end);
                ranges.push_back(range);
            }
            if (!holds)
                return 0;
            s.ranges = std::move(ranges);
            return 1;
        },
        &search);
    return search.ranges;
}

// Kept to the very end: the GUI library may ask for the pool while its own statics go.
const Libraries &libraries()
{
    static const Libraries *const found = [] {
        auto *l = new Libraries;
        l->globalInstance = reinterpret_cast<QThreadPool *(*)()>(dlsym(RTLD_NEXT, "_ZN11QThreadPool14globalInstanceEv"));
        l->guiCode = codeOfObjectHolding(reinterpret_cast<const void *>(&QGuiApplication::exec));
        return l;
    }();
    return *found;
}

} // namespace

// Qt's own function, answered here first (the program's definition comes before Qt Core's):
// the GUI library's callers, which all take a missing pool as "do the work here", get none.
QThreadPool *QThreadPool::globalInstance()
{
    const Libraries &l = libraries();
    if (l.calledFromGui(__builtin_return_address(0)))
        return nullptr;
    if (l.globalInstance)
        return l.globalInstance();
    // Qt Core not found through the loader (never so in a shared Qt): a pool of our own.
    static QThreadPool own;
    return &own;
}

bool widgets::KeepGuiFillsOnPaintingThread()
{
    const Libraries &l = libraries();
    return l.globalInstance && !l.guiCode.empty();
}

#else

bool widgets::KeepGuiFillsOnPaintingThread()
{
    return false; // this Qt keeps small fills on the painting thread itself
}

#endif
