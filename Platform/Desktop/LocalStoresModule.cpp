#include "LocalStoresModule.h"

#include "Platform/Foundation/ProgramModule.h"
#include "Platform/KXU/VQX3Log.h"

#include <mutex>

// Where the build put the local stores module (written by the build).
extern const char lorimelLocalStoresModulePath[];

namespace {

struct Module {
    std::mutex mutex;
    QStringList paths; // the program's own places when empty
    const LocalStoresEntry* entry = nullptr;
    bool tried = false;
};

Module& module() {
    static Module instance;
    return instance;
}

QStringList defaultPaths() {
    return programModuleCandidates(QStringLiteral("LorimelLocalStores"),
                                   QString::fromUtf8(lorimelLocalStoresModulePath));
}

const LocalStoresEntry* load(const QStringList& paths) {
    QString from;
    QString failure;
    const auto function =
        reinterpret_cast<LocalStoresEntryFunction>(loadProgramModule(paths, LocalStoresEntryName, &from, &failure));
    if (const LocalStoresEntry* found = function ? function() : nullptr) {
        VQX3Log::info("[%@] Local address books and calendars loaded from %@", LocalStoresModule::ClassName, from);
        return found;
    }
    VQX3Log::error("[%@] Could not load the local address books and calendars: %@", LocalStoresModule::ClassName,
                   failure);
    return nullptr;
}

} // namespace

namespace LocalStoresModule {

const LocalStoresEntry* entry() {
    Module& state = module();
    const std::lock_guard lock(state.mutex);
    if (!state.tried) {
        state.tried = true;
        state.entry = load(state.paths.isEmpty() ? defaultPaths() : state.paths);
    }
    return state.entry;
}

bool loaded() {
    Module& state = module();
    const std::lock_guard lock(state.mutex);
    return state.entry != nullptr;
}

void searchIn(const QStringList& paths) {
    Module& state = module();
    const std::lock_guard lock(state.mutex);
    state.paths = paths;
    state.entry = nullptr;
    state.tried = false;
}

} // namespace LocalStoresModule
