#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// The dynamic loader reads a shared object's symbol, version and relocation tables while
// it binds the object; the system's libraries are bound whole as they load, so afterwards
// only a later load's look-ups (and a symbol asked for by name) read the symbol tables
// again. The tables of a hundred libraries stay mapped for the whole run all the same,
// several megabytes: handing their pages back drops them from the process, and any page
// read again comes back from the file (the page cache) as it is read.
namespace LoaderTables {

// A range of addresses, [begin, end).
struct Span {
    quintptr begin = 0;
    quintptr end = 0;
    bool operator==(const Span&) const = default;
};

// The whole pages that may be handed back: those that lie within the tables (merged
// where less than a page of padding parts them) and share no page with a part of the
// object that was written after it was mapped (its data, the relocated read-only data).
std::vector<Span> releasablePages(std::vector<Span> tables, const std::vector<Span>& written, quintptr pageSize);

// Hands back the pages of the tables of every object loaded so far: the program and its
// libraries, and the modules loaded since. Reads each object's section headers from its
// file the first time (an object whose file no longer matches it is left alone, as is
// one whose code was relocated in place); on the calling thread, a few milliseconds the
// first time. Answers the bytes handed back.
std::size_t releaseNow();
// The same on a worker of the thread pool once the interval has passed (after a module
// has loaded, once its own loads have settled); requests made meanwhile are one release.
void releaseSoon(double seconds = 5.0);

} // namespace LoaderTables
