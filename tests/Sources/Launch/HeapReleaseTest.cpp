// Handing memory back to the system: the pages of the program's own file that only its
// start used leave the process, and the program goes on; threads share the heaps the
// program allows.

#include "Sources/Launch/VQX3HeapRelease.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <elf.h>
#include <fcntl.h>
#include <malloc.h>
#include <link.h>
#include <unistd.h>

namespace {

struct Span {
    quintptr begin = 0;
    quintptr end = 0;
};

int firstObject(dl_phdr_info* info, size_t, void* data) {
    *static_cast<quintptr*>(data) = info->dlpi_addr;
    return 1;
}

// The whole pages of the running program's section of that name, as loaded.
Span loadedPages(const char* wanted) {
    quintptr bias = 0;
    dl_iterate_phdr(firstObject, &bias);
    QFile file(QStringLiteral("/proc/self/exe"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray image = file.readAll();
    const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(image.constData());
    const auto* sections = reinterpret_cast<const ElfW(Shdr)*>(image.constData() + header->e_shoff);
    const char* names = image.constData() + sections[header->e_shstrndx].sh_offset;
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < header->e_shnum; ++i) {
        if (qstrcmp(names + sections[i].sh_name, wanted) == 0) {
            const quintptr begin = bias + sections[i].sh_addr;
            return {(begin + page - 1) & ~(page - 1), (begin + sections[i].sh_size) & ~(page - 1)};
        }
    }
    return {};
}

// How many of the pages are mapped into the process (its page map, not the page cache).
int presentPages(Span span) {
    const int map = open("/proc/self/pagemap", O_RDONLY);
    if (map < 0) {
        return -1;
    }
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    int present = 0;
    for (quintptr address = span.begin; address < span.end; address += page) {
        quint64 entry = 0;
        if (pread(map, &entry, sizeof entry, off_t(address / page * sizeof entry)) == sizeof entry && (entry >> 63)) {
            ++present;
        }
    }
    close(map);
    return present;
}

// The heaps that the C library lists (its arenas).
int heapCount() {
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    malloc_info(0, stream);
    fclose(stream);
    const int count = int(QString::fromUtf8(text, qsizetype(size)).count(QStringLiteral("<heap nr=")));
    free(text);
    return count;
}

} // namespace

TEST(HeapReleaseTest, TheRelocationsTheLoaderAppliedLeaveTheProcessAndTheProgramGoesOn) {
    const Span relocations = loadedPages(".rela.dyn");
    if (relocations.end <= relocations.begin) {
        GTEST_SKIP() << "the suite has no whole page of relocations";
    }
    // Touched, so that they are mapped before the release.
    volatile char sum = 0;
    for (quintptr address = relocations.begin; address < relocations.end; address += 4096) {
        sum = sum + *reinterpret_cast<const char*>(address);
    }
    ASSERT_GT(presentPages(relocations), 0);
    VQX3HeapRelease::releaseNow();
    EXPECT_EQ(presentPages(relocations), 0);
    // The relocated data itself stays: what the program points to still reads as before.
    const QString text = QStringLiteral("still running %1").arg(42);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^still running 42$")).match(text).hasMatch());
}

TEST(HeapReleaseTest, ThreadsThatAllocateTogetherShareTheHeapsTheProgramAllows) {
    VQX3HeapRelease::shareHeapsBetweenThreads();
    const int before = heapCount();
    std::atomic<int> holding{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&holding] {
            // Each holds its allocation until all of them have one, so that they all
            // allocate while the others do.
            std::unique_ptr<char[]> block(new char[4096]);
            block[0] = 1;
            ++holding;
            while (holding.load() < 8) {
                std::this_thread::yield();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_LE(heapCount(), std::max(before, VQX3HeapRelease::HeapsForThreads));
}
