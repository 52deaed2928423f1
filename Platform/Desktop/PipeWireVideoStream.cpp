#include "PipeWireVideoStream.h"
#include "PipeWireStreamModule.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/ProgramModule.h"
#include "Platform/KXU/VQX3Log.h"

#include <QThreadPool>

#include <unistd.h>

#include <atomic>
#include <utility>
#include <vector>

// Where the build put PipeWire's module (written by the build).
extern const char lorimelPipeWireModulePath[];

namespace {

const QString PipeWireClassName = QStringLiteral("PipeWireVideoStream");

struct PipeWireLoad {
    std::atomic<int> state{0}; // 0 not asked for, 1 loading, 2 ended
    const PipeWireStreamEntry* entry = nullptr;
    QString failure;
    QStringList paths;                          // the program's own places when empty
    std::vector<std::function<void()>> waiting; // main thread only
};

PipeWireLoad& pipeWireModule() {
    static PipeWireLoad instance;
    return instance;
}

const PipeWireStreamEntry* loadedPipeWireEntry(QString* failure = nullptr) {
    PipeWireLoad& load = pipeWireModule();
    if (load.state.load(std::memory_order_acquire) != 2) {
        if (failure) {
            *failure = QStringLiteral("its module has not loaded yet");
        }
        return nullptr;
    }
    if (failure) {
        *failure = load.failure;
    }
    return load.entry;
}

} // namespace

void PipeWireVideoStream::whenLoaded(std::function<void()> then) {
    PipeWireLoad& load = pipeWireModule();
    if (load.state.load(std::memory_order_acquire) == 2) {
        if (then) {
            dispatchMain(std::move(then));
        }
        return;
    }
    if (then) {
        load.waiting.push_back(std::move(then));
    }
    int expected = 0;
    if (!load.state.compare_exchange_strong(expected, 1)) {
        return;
    }
    const QStringList candidates =
        !load.paths.isEmpty()
            ? load.paths
            : programModuleCandidates(QStringLiteral("LorimelPipeWire"), QString::fromUtf8(lorimelPipeWireModulePath));
    QThreadPool::globalInstance()->start([candidates] {
        QString from;
        QString failure;
        const auto function = reinterpret_cast<PipeWireStreamEntryFunction>(
            loadProgramModule(candidates, PipeWireStreamEntryName, &from, &failure));
        const PipeWireStreamEntry* entry = function ? function() : nullptr;
        if (entry) {
            VQX3Log::info("[%@] PipeWire's module loaded from %@", PipeWireClassName, from);
        } else {
            VQX3Log::error("[%@] Could not load PipeWire's module, no screen of the desktop can be shared: %@",
                           PipeWireClassName, failure);
        }
        dispatchMain([entry, failure] {
            PipeWireLoad& load = pipeWireModule();
            load.entry = entry;
            load.failure = failure;
            load.state.store(2, std::memory_order_release);
            for (auto& then : std::exchange(load.waiting, {})) {
                then();
            }
        });
    });
}

bool PipeWireVideoStream::loadEnded() { return pipeWireModule().state.load(std::memory_order_acquire) == 2; }

void PipeWireVideoStream::searchIn(const QStringList& paths) {
    PipeWireLoad& load = pipeWireModule();
    if (load.state.load(std::memory_order_acquire) == 1) {
        VQX3Log::error("[%@] PipeWire's module is loading; where it is looked for stays as it was", PipeWireClassName);
        return;
    }
    load.paths = paths;
    load.entry = nullptr;
    load.failure.clear();
    load.state.store(0, std::memory_order_release);
}

PipeWireVideoStream::PipeWireVideoStream() = default;

PipeWireVideoStream::~PipeWireVideoStream() { stop(); }

bool PipeWireVideoStream::start(int pipeWireFd, quint32 nodeId, double framesPerSecond, FrameHandler frames,
                                EndHandler ended, QString* error) {
    stop();
    QString failure;
    const PipeWireStreamEntry* entry = loadedPipeWireEntry(&failure);
    if (!entry) {
        if (pipeWireFd >= 0) {
            ::close(pipeWireFd);
        }
        if (error) {
            *error = QStringLiteral("PipeWire cannot be reached: %1").arg(failure);
        }
        return false;
    }
    m_stream = entry->start(pipeWireFd, nodeId, framesPerSecond, std::move(frames), std::move(ended), error);
    m_entry = m_stream ? entry : nullptr;
    return m_stream != nullptr;
}

void PipeWireVideoStream::setCrop(const QRect& crop, const QSize& logicalSize) {
    if (m_stream) {
        m_entry->setCrop(m_stream, crop, logicalSize);
    }
}

void PipeWireVideoStream::setPaused(bool paused) {
    if (m_stream) {
        m_entry->setPaused(m_stream, paused);
    }
}

bool PipeWireVideoStream::isRunning() const { return m_stream != nullptr; }

PipeWireVideoStream::Statistics PipeWireVideoStream::statistics() const {
    return m_stream ? m_entry->statistics(m_stream) : Statistics{};
}

void PipeWireVideoStream::stop() {
    if (void* stream = std::exchange(m_stream, nullptr)) {
        std::exchange(m_entry, nullptr)->stop(stream);
    }
}
