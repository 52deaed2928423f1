#include "VQX3HeapRelease.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"

#include <QFile>

#include <algorithm>
#include <cstring>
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

std::shared_ptr<ScheduledTimer>& pendingRelease() {
    static std::shared_ptr<ScheduledTimer> timer;
    return timer;
}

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

// Breakpoints that a debugger has set are written into the program's copy of its code,
// which a release would throw away.
bool traced() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("TracerPid:")) {
            return line.mid(10).trimmed() != "0";
        }
    }
    return false;
}

// The whole pages of the program's file that a release lets go: the code of the static
// initialisers (which the program's link keeps together) and the relocations that the
// loader has applied, which only the start uses, and the code, read-only data and symbol
// names, which the kernel maps in runs of pages around every page that a start, a window
// built or a call touched. They are clean copies of the file: what the program uses
// again comes back from the page cache at its first use.
std::vector<Range> findReadOnlyPages() {
    Image image;
    dl_iterate_phdr(readProgram, &image);
    if (!image.found) {
        return {};
    }
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    const std::vector<QByteArray> readOnly{".text.startup", ".rela.dyn", ".text",   ".text.unlikely", ".rodata",
                                           ".eh_frame",     ".dynsym",   ".dynstr", ".gnu.hash",      ".gnu.version"};
    std::vector<Range> pages;
    for (const Range& section : loadedSections(readOnly, image.bias)) {
        const quintptr begin = (section.begin + page - 1) & ~(page - 1);
        const quintptr end = section.end & ~(page - 1);
        const bool written = std::any_of(image.written.begin(), image.written.end(),
                                         [&](const Range& part) { return part.begin < end && begin < part.end; });
        if (end > begin && !written) {
            pages.push_back({begin, end});
        }
    }
    return pages;
}

void releaseReadOnlyPages() {
    static const std::vector<Range> pages = findReadOnlyPages();
    if (traced()) {
        return;
    }
    for (const Range& range : pages) {
        madvise(reinterpret_cast<void*>(range.begin), range.end - range.begin, MADV_DONTNEED);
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
    releaseReadOnlyPages();
#endif
}

void releaseSoon(double seconds) {
    auto& pending = pendingRelease();
    if (pending) {
        pending->cancel();
    }
    pending = dispatchAfter(seconds, [] {
        pendingRelease().reset();
        releaseNow();
    });
}

} // namespace VQX3HeapRelease
