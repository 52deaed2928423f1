/*
 * Loads the sound server module in the background and keeps its table for entry(). load() queues
 * its callers until the module's start reports back on the main thread, which then stores the
 * table and runs them. The state has no lock and belongs to that thread.
 */
#include "KXSoundServer.h"

#include "Platform/Foundation/ProgramModule.h"

#include <vector>

extern const char lorimelSoundServerModulePath[];

namespace KXSoundServer {
namespace {

struct Loaded {
    BackgroundModule module{QStringLiteral("LorimelSoundServer"), lorimelSoundServerModulePath, EntryName};
    // Both set on the main thread once the load has ended.
    bool ended = false;
    const Entry* entry = nullptr;
    std::vector<std::function<void()>> waiters; // main thread
};

Loaded& loaded() {
    static Loaded instance;
    return instance;
}

} // namespace

void load(std::function<void()> ended) {
    auto& state = loaded();
    if (state.ended) {
        if (ended) {
            ended();
        }
        return;
    }
    if (ended) {
        state.waiters.push_back(std::move(ended));
    }
    state.module.start({}, [] {
        auto& state = loaded();
        const auto function = reinterpret_cast<EntryFunction>(state.module.entry());
        state.entry = function ? function() : nullptr;
        state.ended = true;
        // The list is emptied first, so a waiter that calls load() again does not change the list
        // being walked.
        for (auto& waiter : std::exchange(state.waiters, {})) {
            waiter();
        }
    });
}

const Entry* entry(QString* failure) {
    auto& state = loaded();
    // The reason is asked for only after a load has ended; before that, failure is left untouched.
    if (failure && state.ended) {
        state.module.entry(failure);
    }
    return state.entry;
}

void searchIn(const QStringList& paths) {
    auto& state = loaded();
    if (state.module.searchIn(paths)) {
        state.ended = false;
        state.entry = nullptr;
    }
}

} // namespace KXSoundServer
