#include "KXMediaEngine.h"

#include "Platform/Foundation/ProgramModule.h"

#include <atomic>
#include <mutex>

extern const char lorimelMediaEngineModulePath[];

namespace KXMediaEngine {
namespace {

struct Loaded {
    std::mutex mutex;
    std::atomic<const Entry*> entry{nullptr};
    QStringList paths; // the program's own places when empty
};

Loaded& loaded() {
    static Loaded instance;
    return instance;
}

} // namespace

const Entry* entry() { return loaded().entry.load(std::memory_order_acquire); }

const Entry* load(QString* failure) {
    auto& state = loaded();
    std::lock_guard lock(state.mutex);
    if (const Entry* found = state.entry.load(std::memory_order_acquire)) {
        return found;
    }
    const QStringList candidates = state.paths.isEmpty()
                                       ? programModuleCandidates(QStringLiteral("LorimelMediaEngine"),
                                                                 QString::fromUtf8(lorimelMediaEngineModulePath))
                                       : state.paths;
    QString from;
    const auto function = reinterpret_cast<EntryFunction>(loadProgramModule(candidates, EntryName, &from, failure));
    const Entry* table = function ? function() : nullptr;
    state.entry.store(table, std::memory_order_release);
    return table;
}

void searchIn(const QStringList& paths) {
    auto& state = loaded();
    std::lock_guard lock(state.mutex);
    state.paths = paths;
}

} // namespace KXMediaEngine
