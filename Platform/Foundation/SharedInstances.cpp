/*
 * Keeps two process-wide lists, reset handlers and probes, that slots add to as they are made; one
 * mutex guards both. Going through either list works on a copy taken under the mutex, so the
 * callables themselves run with it released.
 */
#include "SharedInstances.h"

#include <cxxabi.h>

#include <cstdlib>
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
std::vector<std::pair<std::function<bool()>, std::string>>& probes() {
    static std::vector<std::pair<std::function<bool()>, std::string>> registered;
    return registered;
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
        // A handler may make or register another slot, which locks this non-recursive mutex again.
        // What is added during the run waits for the next reset.
        handlers = resetHandlers();
    }
    for (const auto& handler : handlers) {
        handler();
    }
}

void registerSharedInstanceProbe(std::function<bool()> filled, std::string typeName) {
    std::lock_guard lock(resetMutex());
    probes().emplace_back(std::move(filled), std::move(typeName));
}

std::vector<std::string> filledSharedInstances() {
    std::vector<std::pair<std::function<bool()>, std::string>> registered;
    {
        std::lock_guard lock(resetMutex());
        registered = probes();
    }
    std::vector<std::string> filled;
    for (const auto& [probe, typeName] : registered) {
        if (probe()) {
            int status = 0;
            // The demangler allocates its result with malloc, hence free; a name it cannot read is
            // listed as registered.
            std::unique_ptr<char, void (*)(void*)> readable(
                abi::__cxa_demangle(typeName.c_str(), nullptr, nullptr, &status), std::free);
            filled.push_back(status == 0 && readable ? std::string(readable.get()) : typeName);
        }
    }
    return filled;
}
