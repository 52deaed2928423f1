/*
 * Finds the read-only loader tables of each loaded ELF object and gives their whole pages back to
 * the kernel. A release lists the loaded objects, reads the section headers of those not seen
 * before, works out which pages can go and keeps that answer, then walks the loader's list again
 * to drop them. Addresses stay relative to the load address until the last step. One mutex covers
 * the whole release, including the kept answers; a separate flag folds delayed requests into one.
 * On platforms other than Linux both entry points do nothing.
 */
#include "LoaderTables.h"

#include "Dispatch.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#if defined(__linux__)
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace LoaderTables {

// Tables are merged and shrunk to whole pages, then the written pages are cut out. With 0x1000
// pages, tables 0x1200-0x3400 and 0x3500-0x6800 merge and shrink to 0x2000-0x6000; a written part
// 0x4100-0x4200 cuts out 0x4000-0x5000, leaving 0x2000-0x4000 and 0x5000-0x6000.
std::vector<Span> releasablePages(std::vector<Span> tables, const std::vector<Span>& written, quintptr pageSize) {
    std::sort(tables.begin(), tables.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    std::vector<Span> merged;
    for (const Span& table : tables) {
        if (table.end <= table.begin) {
            continue;
        }
        // Only the last run is compared, which is why the tables are sorted first.
        if (!merged.empty() && table.begin < merged.back().end + pageSize) {
            merged.back().end = std::max(merged.back().end, table.end);
        } else {
            merged.push_back(table);
        }
    }
    // Holds only for a page size that is a power of two.
    const quintptr mask = ~(pageSize - 1);
    std::vector<Span> pages;
    for (const Span& run : merged) {
        // Begin rounds up and end rounds down, so a run inside one page ends up with begin past
        // end and yields nothing: 0x1200-0x1800 gives 0x2000 and 0x1000.
        quintptr begin = (run.begin + pageSize - 1) & mask;
        const quintptr end = run.end & mask;
        // What is left of the run once the pages it shares with written parts are out.
        std::vector<Span> cuts;
        for (const Span& part : written) {
            if (part.end > part.begin) {
                // Cuts round outward, the opposite way to runs: a single written byte keeps its
                // whole page.
                cuts.push_back({part.begin & mask, (part.end + pageSize - 1) & mask});
            }
        }
        std::sort(cuts.begin(), cuts.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
        for (const Span& cut : cuts) {
            if (cut.end <= begin || cut.begin >= end) {
                continue;
            }
            if (cut.begin > begin) {
                pages.push_back({begin, cut.begin});
            }
            // Cuts may overlap or nest, so begin must never move back.
            begin = std::max(begin, cut.end);
        }
        if (end > begin) {
            pages.push_back({begin, end});
        }
    }
    return pages;
}

#if defined(__linux__)

namespace {

// One loaded object as the loader lists it.
struct Loaded {
    QByteArray name; // empty for the program itself
    quintptr bias = 0;
    std::vector<ElfW(Phdr)> segments;
    bool relocatesItsCode = false;
};

// Tells whether relocations were applied to read-only segments. Pages patched that way would come
// back from the file without their relocations, so releaseNow gives such an object an empty list.
bool relocatesItsCode(const dl_phdr_info* info) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) {
            continue;
        }
        for (const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
             entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL))) {
                return true;
            }
        }
    }
    return false;
}

// The objects the process has loaded; the program comes first. The vDSO and objects
// without a file are not listed.
int listObject(dl_phdr_info* info, size_t, void* data) {
    auto* objects = static_cast<std::vector<Loaded>*>(data);
    const bool program = objects->empty() && (!info->dlpi_name || !*info->dlpi_name);
    if (!program && (!info->dlpi_name || info->dlpi_name[0] != '/')) {
        objects->push_back({}); // keeps the program first; skipped below
        return 0;
    }
    Loaded object;
    object.name = program ? QByteArray() : QByteArray(info->dlpi_name);
    object.bias = info->dlpi_addr;
    // The headers are copied, as the object may be unloaded once the walk has ended.
    object.segments.assign(info->dlpi_phdr, info->dlpi_phdr + info->dlpi_phnum);
    object.relocatesItsCode = relocatesItsCode(info);
    objects->push_back(std::move(object));
    return 0;
}

// Compares the address and memory size of the loadable segments, in order; other program headers
// are ignored.
bool sameSegments(const std::vector<ElfW(Phdr)>& a, const std::vector<ElfW(Phdr)>& b) {
    auto loads = [](const std::vector<ElfW(Phdr)>& all) {
        std::vector<std::pair<quintptr, quintptr>> found;
        for (const auto& segment : all) {
            if (segment.p_type == PT_LOAD) {
                found.emplace_back(segment.p_vaddr, segment.p_memsz);
            }
        }
        return found;
    };
    return loads(a) == loads(b);
}

// The object's tables, read from its file, relative to its load address; nothing when the
// file is not the object that was loaded.
std::vector<Span> tablesOf(const Loaded& object) {
    // The program is listed with an empty name, so its file is reached through /proc.
    QFile file(object.name.isEmpty() ? QStringLiteral("/proc/self/exe") : QFile::decodeName(object.name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    ElfW(Ehdr) header;
    // The entry sizes must equal those of the structures read below, or the arrays would be
    // misread. The limit on sections bounds the allocation made for them.
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_shentsize != sizeof(ElfW(Shdr)) || header.e_shnum == 0 ||
        header.e_shnum > 4096) {
        return {};
    }
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    const qint64 segmentsSize = qint64(segments.size() * sizeof(ElfW(Phdr)));
    // A file replaced since it was loaded could name addresses that hold something else in memory,
    // so a different layout gives no tables.
    if (!file.seek(qint64(header.e_phoff)) ||
        file.read(reinterpret_cast<char*>(segments.data()), segmentsSize) != segmentsSize ||
        !sameSegments(segments, object.segments)) {
        return {};
    }
    std::vector<ElfW(Shdr)> sections(header.e_shnum);
    const qint64 sectionsSize = qint64(sections.size() * sizeof(ElfW(Shdr)));
    if (!file.seek(qint64(header.e_shoff)) ||
        file.read(reinterpret_cast<char*>(sections.data()), sectionsSize) != sectionsSize) {
        return {};
    }
    std::vector<Span> tables;
    for (const ElfW(Shdr) & section : sections) {
        // Keeps sections that are mapped into memory and are neither writable nor code.
        if (!(section.sh_flags & SHF_ALLOC) || (section.sh_flags & (SHF_WRITE | SHF_EXECINSTR))) {
            continue;
        }
        bool table = false;
        switch (section.sh_type) {
        case SHT_DYNSYM:
        case SHT_HASH:
        case SHT_GNU_HASH:
        case SHT_GNU_versym:
        case SHT_GNU_verneed:
        case SHT_GNU_verdef:
        case SHT_RELA:
        case SHT_REL:
#ifdef SHT_RELR
        case SHT_RELR:
#endif
            table = true;
            break;
        case SHT_STRTAB:
            // The dynamic symbols' names, the string table a dynamic symbol table links to.
            table = std::any_of(sections.begin(), sections.end(), [&](const ElfW(Shdr) & other) {
                return other.sh_type == SHT_DYNSYM && other.sh_link < sections.size() &&
                       &sections[other.sh_link] == &section;
            });
            break;
        default:
            break;
        }
        if (table) {
            tables.push_back({quintptr(section.sh_addr), quintptr(section.sh_addr + section.sh_size)});
        }
    }
    return tables;
}

// Read-only data that was relocated at load counts as written, though it is protected afterwards:
// its file copy lacks the relocated values.
std::vector<Span> writtenParts(const Loaded& object) {
    std::vector<Span> written;
    for (const auto& segment : object.segments) {
        if ((segment.p_type == PT_LOAD && (segment.p_flags & PF_W)) || segment.p_type == PT_GNU_RELRO ||
            segment.p_type == PT_DYNAMIC) {
            written.push_back({quintptr(segment.p_vaddr), quintptr(segment.p_vaddr + segment.p_memsz)});
        }
    }
    return written;
}

// The pages to hand back for each object, by its file and load address; computed once.
std::map<std::pair<QByteArray, quintptr>, std::vector<Span>>& knownPages() {
    static std::map<std::pair<QByteArray, quintptr>, std::vector<Span>> pages;
    return pages;
}

struct Release {
    const std::map<std::pair<QByteArray, quintptr>, std::vector<Span>>* pages = nullptr;
    std::size_t bytes = 0;
    int index = 0;
};

// Runs while the loader's list is held, so that no object listed can be unmapped meanwhile.
int releaseObject(dl_phdr_info* info, size_t, void* data) {
    auto* release = static_cast<Release*>(data);
    // The index counts every object visited, skipped ones included, so only the first can be taken
    // for the program.
    const bool program = release->index++ == 0 && (!info->dlpi_name || !*info->dlpi_name);
    if (!program && (!info->dlpi_name || info->dlpi_name[0] != '/')) {
        return 0;
    }
    const QByteArray name = program ? QByteArray() : QByteArray(info->dlpi_name ? info->dlpi_name : "");
    const auto found = release->pages->find({name, quintptr(info->dlpi_addr)});
    // An object loaded after the first walk may have no entry yet; it waits for the next release.
    if (found == release->pages->end()) {
        return 0;
    }
    for (const Span& span : found->second) {
        if (madvise(reinterpret_cast<void*>(info->dlpi_addr + span.begin), span.end - span.begin, MADV_DONTNEED) == 0) {
            // Counts the length of the range, whether or not its pages were resident.
            release->bytes += span.end - span.begin;
        }
    }
    return 0;
}

std::mutex releasing;
std::atomic<bool> pending{false};

} // namespace

// Works in two walks so that files are read between them, without holding the loader's list. The
// second walk matches name and load address again, because an object may have gone in the
// meantime.
std::size_t releaseNow() {
    std::lock_guard lock(releasing);
    std::vector<Loaded> objects;
    dl_iterate_phdr(listObject, &objects);
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    auto& pages = knownPages();
    for (const Loaded& object : objects) {
        // Placeholders from listObject have no segments and are dropped here.
        if (object.segments.empty() || pages.count({object.name, object.bias})) {
            continue;
        }
        std::vector<Span> found;
        if (!object.relocatesItsCode) {
            found = releasablePages(tablesOf(object), writtenParts(object), page);
        }
        // Empty results are kept too, so an object with nothing to release isn't read from its
        // file again.
        pages[{object.name, object.bias}] = std::move(found);
    }
    Release release;
    release.pages = &pages;
    dl_iterate_phdr(releaseObject, &release);
    return release.bytes;
}

void releaseSoon(double seconds) {
    // The exchange gives the earlier value, so only the request that turns the flag on starts a
    // timer.
    if (pending.exchange(true)) {
        return;
    }
    dispatchAfter(seconds, [] {
        // The timer fires on the main thread; the file reading moves to a worker.
        dispatchGlobal([] {
            // Cleared before the release starts: a request that arrives while it runs starts
            // another, which covers modules the running one has already missed.
            pending = false;
            releaseNow();
        });
    });
}

#else

std::size_t releaseNow() { return 0; }

void releaseSoon(double) {}

#endif

} // namespace LoaderTables
