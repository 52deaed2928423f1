#include "VQX3HeapRelease.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/LoaderTables.h"

#include "Platform/Foundation/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

#if defined(__linux__)

struct Range {
    quintptr begin = 0;
    quintptr end = 0;
};

// The running program's load address and the parts of it that were written after it was
// mapped (its data and the relocated read-only data).
struct Image {
    quintptr bias = 0;
    std::vector<Range> written;
    bool found = false;
};

int readProgram(dl_phdr_info* info, size_t, void* data) {
    auto* image = static_cast<Image*>(data);
    // The first object listed is the program itself.
    image->bias = info->dlpi_addr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& segment = info->dlpi_phdr[i];
        if ((segment.p_type == PT_LOAD && (segment.p_flags & PF_W)) || segment.p_type == PT_GNU_RELRO) {
            image->written.push_back({image->bias + segment.p_vaddr, image->bias + segment.p_vaddr + segment.p_memsz});
        }
    }
    image->found = true;
    return 1;
}

// Where the program's read-only sections of those names lie in memory.
std::vector<Range> loadedSections(const std::vector<QByteArray>& wanted, quintptr bias) {
    QFile file(QStringLiteral("/proc/self/exe"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    ElfW(Ehdr) header;
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_shentsize != sizeof(ElfW(Shdr)) ||
        header.e_shstrndx >= header.e_shnum) {
        return {};
    }
    std::vector<ElfW(Shdr)> sections(header.e_shnum);
    const qint64 tableSize = qint64(sections.size() * sizeof(ElfW(Shdr)));
    if (!file.seek(qint64(header.e_shoff)) ||
        file.read(reinterpret_cast<char*>(sections.data()), tableSize) != tableSize) {
        return {};
    }
    const ElfW(Shdr)& nameTable = sections[header.e_shstrndx];
    if (!file.seek(qint64(nameTable.sh_offset))) {
        return {};
    }
    const QByteArray names = file.read(qMin<qint64>(qint64(nameTable.sh_size), 1 << 20));
    std::vector<Range> found;
    for (const ElfW(Shdr) & section : sections) {
        if (!(section.sh_flags & SHF_ALLOC) || (section.sh_flags & SHF_WRITE) || section.sh_name >= names.size() ||
            names.indexOf('\0', section.sh_name) < 0) {
            continue;
        }
        const QByteArray name(names.constData() + section.sh_name);
        if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) {
            found.push_back({bias + section.sh_addr, bias + section.sh_addr + section.sh_size});
        }
    }
    return found;
}

// The pages of the program that only its start uses, the code of the static initialisers
// (which the program's link keeps together), leave the process: they are clean copies of
// the file, read back from the page cache should one be needed again. (The relocations
// the loader applied leave with every object's loader tables.)
void releaseStartPages() {
    Image image;
    dl_iterate_phdr(readProgram, &image);
    if (!image.found) {
        return;
    }
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    for (const Range& section : loadedSections({".text.startup"}, image.bias)) {
        const quintptr begin = (section.begin + page - 1) & ~(page - 1);
        const quintptr end = section.end & ~(page - 1);
        const bool written = std::any_of(image.written.begin(), image.written.end(),
                                         [&](const Range& part) { return part.begin < end && begin < part.end; });
        if (end > begin && !written) {
            madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
        }
    }
}

#endif

} // namespace

namespace VQX3HeapRelease {

void shareHeapsBetweenThreads() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, HeapsForThreads);
#endif
}

void releaseNow() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
#if defined(__linux__)
    static std::once_flag startPages;
    std::call_once(startPages, releaseStartPages);
#endif
    LoaderTables::releaseNow();
}

void releaseSoon(double seconds) {
    auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        dispatchMain([seconds] { releaseSoon(seconds); });
        return;
    }
    // Each request starts the interval again: one release once the requests have stopped.
    static std::shared_ptr<ScheduledTimer> pending;
    if (pending) {
        pending->cancel();
    }
    pending = dispatchAfter(seconds, [] {
        // Off the main thread: the first release reads every library's section headers.
        dispatchGlobal(releaseNow);
    });
}

} // namespace VQX3HeapRelease
