/*
 * Lets the program use a PipeWire video stream without linking to the library, by loading a module
 * and calling it through a table of functions. whenLoaded has to start the load and the load has
 * to end before start can succeed. After that the object holds an opaque stream handle together
 * with the table it came from, and its other calls are forwarded through them. The module and the
 * list of waiting callbacks are shared by all streams.
 */
#include "PipeWireVideoStream.h"
#include "PipeWireStreamModule.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/ProgramModule.h"
#include "Platform/KXU/VQX3Log.h"

#include <unistd.h>

#include <utility>
#include <vector>

// Where the build put PipeWire's module (written by the build).
extern const char lorimelPipeWireModulePath[];

namespace {

const QString PipeWireClassName = QStringLiteral("PipeWireVideoStream");

BackgroundModule& pipeWireModule() {
    static BackgroundModule instance(QStringLiteral("LorimelPipeWire"), lorimelPipeWireModulePath,
                                     PipeWireStreamEntryName);
    return instance;
}

// Main thread only: what waits for the load to end.
std::vector<std::function<void()>>& waitingForPipeWire() {
    static std::vector<std::function<void()>> waiting;
    return waiting;
}

// Returns nullptr with a reason both while the load is unfinished and when it has failed, so start
// needs no separate check.
const PipeWireStreamEntry* loadedPipeWireEntry(QString* failure = nullptr) {
    if (!pipeWireModule().ended()) {
        if (failure) {
            *failure = QStringLiteral("its module has not loaded yet");
        }
        return nullptr;
    }
    const auto function = reinterpret_cast<PipeWireStreamEntryFunction>(pipeWireModule().entry(failure));
    return function ? function() : nullptr;
}

} // namespace

// The callback runs after a failed load too, so it has to learn from start whether a stream can be
// had.
void PipeWireVideoStream::whenLoaded(std::function<void()> then) {
    if (pipeWireModule().ended()) {
        if (then) {
            // Posted rather than called directly, so the callback does not run inside whenLoaded.
            dispatchMain(std::move(then));
        }
        return;
    }
    if (then) {
        waitingForPipeWire().push_back(std::move(then));
    }
    pipeWireModule().start(
        [](QFunctionPointer entry, const QString& from, const QString& failure) {
            if (entry) {
                VQX3Log::info("[%@] PipeWire's module loaded from %@", PipeWireClassName, from);
            } else {
                VQX3Log::error("[%@] Could not load PipeWire's module, no screen of the desktop can be shared: %@",
                               PipeWireClassName, failure);
            }
        },
        [] {
            // The list is emptied before the callbacks run, so one that adds to it does not alter
            // the vector being walked.
            for (auto& then : std::exchange(waitingForPipeWire(), {})) {
                then();
            }
        });
}

bool PipeWireVideoStream::loadEnded() { return pipeWireModule().ended(); }

void PipeWireVideoStream::searchIn(const QStringList& paths) {
    if (!pipeWireModule().searchIn(paths)) {
        VQX3Log::error("[%@] PipeWire's module is loading; where it is looked for stays as it was", PipeWireClassName);
    }
}

PipeWireVideoStream::PipeWireVideoStream() = default;

// Stopping joins PipeWire's thread, so no handler is still running once the object is gone.
PipeWireVideoStream::~PipeWireVideoStream() { stop(); }

bool PipeWireVideoStream::start(int pipeWireFd, quint32 nodeId, double framesPerSecond, FrameHandler frames,
                                EndHandler ended, QString* error) {
    // A running stream ends first, even if the new one then fails to start.
    stop();
    QString failure;
    const PipeWireStreamEntry* entry = loadedPipeWireEntry(&failure);
    if (!entry) {
        // The descriptor is taken over on failure as well: it is closed here, or by the module
        // once entry->start is called. The caller must not close it.
        if (pipeWireFd >= 0) {
            ::close(pipeWireFd);
        }
        if (error) {
            *error = QStringLiteral("PipeWire cannot be reached: %1").arg(failure);
        }
        return false;
    }
    m_stream = entry->start(pipeWireFd, nodeId, framesPerSecond, std::move(frames), std::move(ended), error);
    // Handle and table are set together or null together, so the other methods test m_stream
    // alone.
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
    // Both members are cleared before the module is called, so a second stop, such as the
    // destructor's, does nothing and the handle is freed once. The statistics go with it and read
    // as defaults afterwards.
    if (void* stream = std::exchange(m_stream, nullptr)) {
        std::exchange(m_entry, nullptr)->stop(stream);
    }
}
