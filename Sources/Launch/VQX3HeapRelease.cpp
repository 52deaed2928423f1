#include "VQX3HeapRelease.h"

#include "Platform/Foundation/Dispatch.h"

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

std::atomic<bool> releasePending{false};

} // namespace

namespace VQX3HeapRelease {

void releaseNow() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseSoon(double seconds) {
    if (releasePending.exchange(true)) {
        return;
    }
    dispatchAfter(seconds, [] {
        releasePending = false;
        releaseNow();
    });
}

} // namespace VQX3HeapRelease
