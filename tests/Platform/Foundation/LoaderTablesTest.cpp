// The loader's tables leave the process once the objects are bound: whole pages only,
// never one that shares a page with written data, and symbols still resolve afterwards.

#include "Platform/Foundation/LoaderTables.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

using LoaderTables::Span;

// Works on made-up addresses, so nothing is really released. Spans are half open: the end is the
// first address past the table.
TEST(LoaderTablesTest, OnlyWholePagesOfTheTablesAwayFromWrittenDataAreHandedBack) {
    constexpr quintptr page = 0x1000;
    struct Case {
        const char* what;
        std::vector<Span> tables;
        std::vector<Span> written;
        std::vector<Span> pages;
    };
    // A start is rounded up and an end down: 0x1010 to 0x4010 leaves 0x2000 to 0x4000. In the
    // padding case the page at 0x2000 holds the end of one table and the start of the next, and
    // goes only because both are joined first; they are also given out of order. Written data is
    // rounded the other way, so the single byte at 0x5fff keeps the whole page from 0x5000.
    const std::vector<Case> cases = {
        {"a table's partial first and last pages stay", {{0x1010, 0x4010}}, {}, {{0x2000, 0x4000}}},
        {"tables parted by padding are one run", {{0x2808, 0x3100}, {0x1010, 0x2800}}, {}, {{0x2000, 0x3000}}},
        {"tables a page or more apart are released apart",
         {{0x1000, 0x2000}, {0x4000, 0x5000}},
         {},
         {{0x1000, 0x2000}, {0x4000, 0x5000}}},
        {"a page holding written data stays",
         {{0x1000, 0x5000}},
         {{0x3800, 0x3900}},
         {{0x1000, 0x3000}, {0x4000, 0x5000}}},
        {"written data over the end and the start",
         {{0x1000, 0x6000}},
         {{0x5fff, 0x7000}, {0x0, 0x1001}},
         {{0x2000, 0x5000}}},
        {"written data over the whole run", {{0x1000, 0x3000}}, {{0x0, 0x8000}}, {}},
        {"an empty table", {{0x3000, 0x3000}}, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoaderTables::releasablePages(c.tables, c.written, page), c.pages) << c.what;
    }
}

namespace {

// Carries the wanted name into the callback and the answer out. The path stays empty when no
// loaded object matches.
struct Found {
    const char* part = nullptr;
    quintptr bias = 0;
    QByteArray path;
};

// Called by dl_iterate_phdr for one loaded object after another. A non-zero return ends the walk,
// so the first object whose path contains the text is taken.
int findObject(dl_phdr_info* info, size_t, void* data) {
    auto* found = static_cast<Found*>(data);
    if (info->dlpi_name && std::strstr(info->dlpi_name, found->part)) {
        found->bias = info->dlpi_addr;
        found->path = info->dlpi_name;
        return 1;
    }
    return 0;
}

// The whole pages of a loaded library's section of that name, as loaded.
Span loadedPages(const char* library, const char* wanted) {
    Found found;
    found.part = library;
    dl_iterate_phdr(findObject, &found);
    // The section table is read from the file on disk, since the loader maps segments and the
    // section headers need not be in memory.
    QFile file(QFile::decodeName(found.path));
    if (found.path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray image = file.readAll();
    const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(image.constData());
    const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(image.constData() + header->e_shoff);
    const char* names = image.constData() + sections[header->e_shstrndx].sh_offset;
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < header->e_shnum; ++i) {
        if (qstrcmp(names + sections[i].sh_name, wanted) == 0) {
            // Section addresses are relative to where the library was loaded, so the bias is
            // added. Rounding inward can put the end before the start: with 0x1000 pages, 0x20
            // bytes at 0x1010 give 0x2000 to 0x1000. Callers must check for that.
            const quintptr begin = found.bias + sections[i].sh_addr;
            return {(begin + page - 1) & ~(page - 1), (begin + sections[i].sh_size) & ~(page - 1)};
        }
    }
    return {};
}

// How many of the pages are mapped into the process (its page map, not the page cache).
int presentPages(Span span) {
    // A failed open gives -1, kept apart from 0 so that it cannot pass for pages that have left.
    const int map = open("/proc/self/pagemap", O_RDONLY);
    if (map < 0) {
        return -1;
    }
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    int present = 0;
    for (quintptr address = span.begin; address < span.end; address += page) {
        quint64 entry = 0;
        // The page map has one 64-bit entry per page, its top bit set while the page is present.
        // Address 0x2000 with 0x1000 pages is entry 2, at byte 16. A short read counts as not
        // present.
        if (pread(map, &entry, sizeof entry, off_t(address / page * sizeof entry)) == sizeof entry && (entry >> 63)) {
            ++present;
        }
    }
    close(map);
    return present;
}

} // namespace

TEST(LoaderTablesTest, ALibrarysSymbolNamesLeaveTheProcessAndStillResolve) {
    const Span names = loadedPages("libQt6Core", ".dynstr");
    if (names.end <= names.begin) {
        GTEST_SKIP() << "Qt's core library has no whole page of symbol names here";
    }
    // Volatile, so the reads cannot be optimized away; they bring the pages in and give the
    // release something to remove. A step of 4096 also touches every page where pages are larger.
    volatile char sum = 0;
    for (quintptr address = names.begin; address < names.end; address += 4096) {
        sum = sum + *reinterpret_cast<const char*>(address);
    }
    ASSERT_GT(presentPages(names), 0);
    // At least, because the other tables released in the same call count too.
    EXPECT_GE(LoaderTables::releaseNow(), std::size_t(names.end - names.begin));
    EXPECT_EQ(presentPages(names), 0);
    // Looked up by name afterwards, the symbol is found in the names read back.
    using Version = const char* (*)();
    // Finding the symbol by name makes the loader compare strings in the released section, which
    // faults the pages it needs back in from the file.
    const auto version = reinterpret_cast<Version>(dlsym(RTLD_DEFAULT, "qVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(QByteArray(version()).left(2), QByteArray("6."));
    EXPECT_GT(presentPages(names), 0);
    // The pages read back go again with the next release.
    LoaderTables::releaseNow();
    EXPECT_EQ(presentPages(names), 0);
}
