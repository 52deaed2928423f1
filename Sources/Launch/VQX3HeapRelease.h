#pragma once

// The C library keeps memory that the program has freed for later allocations, and a
// start frees much (configuration, layouts, pictures drawn once): handing its free pages
// back after a start or once a large window is closed lowers the resident memory of a
// program that then idles for hours.
namespace VQX3HeapRelease {

// The C library gives every thread that allocates while another does a heap of its own,
// up to eight per processor, and each keeps the memory its thread freed: the program's
// threads, which mostly wait, share two (the main thread's and one more). Called first
// thing in main, before any thread starts.
void shareHeapsBetweenThreads();
// The heaps that threads allocate from (the C library's arenas).
constexpr int HeapsForThreads = 2;

// Returns the free pages now (on the calling thread; a few milliseconds), with the pages
// of every loaded object's loader tables (LoaderTables); the first time, also the pages of
// the program's own file that only its start used.
void releaseNow();
// Returns them on a worker of the thread pool once the interval has passed since the last
// request: requests made meanwhile start the interval again and are one release.
void releaseSoon(double seconds = 3.0);

} // namespace VQX3HeapRelease
