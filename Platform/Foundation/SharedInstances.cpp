#include "SharedInstances.h"

#include <mutex>
#include <vector>

namespace {
std::mutex& resetMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<std::function<void()>>& resetHandlers() {
    static std::vector<std::function<void()>> handlers;
    return handlers;
}
} // namespace

void registerSharedInstanceReset(std::function<void()> reset) {
    std::lock_guard lock(resetMutex());
    resetHandlers().push_back(std::move(reset));
}

void resetSharedInstances() {
    std::vector<std::function<void()>> handlers;
    {
        std::lock_guard lock(resetMutex());
        handlers = resetHandlers();
    }
    for (const auto& handler : handlers) {
        handler();
    }
}
