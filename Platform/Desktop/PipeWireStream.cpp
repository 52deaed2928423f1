// The module LorimelPipeWire: one PipeWire video stream, received on PipeWire's thread.
#include "PipeWireStreamModule.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {
// CPU time used by the calling thread, so only the difference between two readings on the same
// thread means something. For example, 1 s and 500000000 ns give 1.5.
double pipeWireThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Each stream's start comes through here; call_once keeps the library's set-up to a single run
// even if two starts overlap.
void initialisePipeWire() {
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}
} // namespace

namespace {

using FrameHandler = PipeWireVideoStream::FrameHandler;
using EndHandler = PipeWireVideoStream::EndHandler;
using Statistics = PipeWireVideoStream::Statistics;

// Everything belonging to one stream; its address is both the opaque handle the owner holds and
// the data pointer of the PipeWire callbacks, so it must not move or be freed while the listeners
// are attached. The mutex guards the fields the owner's calls share with the callbacks; format,
// streaming and swapped are used by the callbacks alone and need no lock.
struct State {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook coreListener{};
    spa_hook streamListener{};
    spa_video_info_raw format{};

    // Shared between PipeWire's thread and the owner's.
    mutable std::mutex lock;
    FrameHandler frames;
    EndHandler ended;
    QRect crop;
    QSize logicalSize;
    bool paused = false;
    bool stopping = false;
    Statistics statistics;

    bool streaming = false;
    // Scratch space for reordered pictures, kept between frames so that its memory can be reused.
    std::vector<uchar> swapped;

    // Reports the end at most once: the handler is moved out under the lock, so a second error
    // finds nothing to call. It runs after the lock is released, because the mutex is not
    // recursive and a handler that asked for statistics would otherwise block on itself. Once stop
    // has set stopping, nothing is reported.
    void end(const QString& reason) {
        EndHandler handler;
        {
            std::lock_guard guard(lock);
            if (stopping) {
                return;
            }
            handler = std::exchange(ended, nullptr);
        }
        if (handler) {
            handler(reason);
        }
    }

    static void onCoreError(void* data, uint32_t id, int, int, const char* message) {
        // Only an error on the core object concerns the whole connection; errors on other objects
        // are ignored here.
        if (id == PW_ID_CORE) {
            static_cast<State*>(data)->end(QString::fromUtf8(message ? message : "PipeWire failed"));
        }
    }

    static void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
        auto* self = static_cast<State*>(data);
        if (state == PW_STREAM_STATE_STREAMING) {
            self->streaming = true;
        } else if (state == PW_STREAM_STATE_ERROR) {
            // PipeWire may give no error text, so a fixed reason stands in for null.
            self->end(QString::fromUtf8(error ? error : "the screen stream failed"));
        } else if (state == PW_STREAM_STATE_UNCONNECTED && self->streaming) {
            // A stream is also unconnected before it first runs, so this state means an end only
            // after streaming has been seen.
            self->end(QStringLiteral("the screen stream ended"));
        }
    }

    static void onParamChanged(void* data, uint32_t id, const spa_pod* param) {
        auto* self = static_cast<State*>(data);
        // A null param means the format was cleared; the previous one is then kept, as it is when
        // parsing fails.
        if (!param || id != SPA_PARAM_Format) {
            return;
        }
        spa_video_info_raw format{};
        if (spa_format_video_raw_parse(param, &format) < 0) {
            return;
        }
        self->format = format;
        uint8_t buffer[256];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        const spa_pod* params[1];
        // Answers the agreed format with the buffer kinds accepted, as a bit mask: MemPtr is 1 and
        // MemFd is 2, so the value is 2 | 4 = 6. DMA buffers are left out because handOver reads
        // the pixels through an ordinary pointer.
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
            SPA_POD_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
        pw_stream_update_params(self->stream, params, 1);
    }

    static void onProcess(void* data) {
        auto* self = static_cast<State*>(data);
        const double cpuAtStart = pipeWireThreadCpuSeconds();
        // Only the newest picture counts; older ones waiting go back at once.
        pw_buffer* newest = nullptr;
        // Each dequeued buffer has to be queued again, or the producer runs short of them. With
        // three waiting, the first two go back and dropped grows by 2, and the third is handed
        // over.
        while (pw_buffer* next = pw_stream_dequeue_buffer(self->stream)) {
            if (newest) {
                pw_stream_queue_buffer(self->stream, newest);
                std::lock_guard guard(self->lock);
                ++self->statistics.dropped;
            }
            newest = next;
        }
        if (!newest) {
            return;
        }
        // The buffer goes back only after the handler has returned, because the producer may then
        // overwrite it. A receiver that needs the pixels for longer has to copy them.
        self->handOver(newest->buffer);
        pw_stream_queue_buffer(self->stream, newest);
        std::lock_guard guard(self->lock);
        // The handler runs synchronously inside handOver, so its CPU time is included. Wake-ups
        // that found no picture are not counted.
        self->statistics.cpuSeconds += pipeWireThreadCpuSeconds() - cpuAtStart;
    }

    void handOver(spa_buffer* buffer) {
        if (buffer->n_datas < 1) {
            return;
        }
        const spa_data& plane = buffer->datas[0];
        // Buffers can arrive without a usable picture, for instance with an empty chunk or one
        // marked corrupted.
        if (!plane.data || !plane.chunk || plane.chunk->size == 0 || (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) {
            return;
        }
        const int width = int(format.size.width);
        const int height = int(format.size.height);
        // Without a positive stride the rows are taken as packed at 4 bytes a pixel: a width of
        // 1920 gives 7680.
        const int stride = plane.chunk->stride > 0 ? plane.chunk->stride : width * 4;
        // The second test asks for full strides for all rows but the last, which needs just its
        // pixels. At 1920x1080 with stride 7680 and offset 0, that is 7680 * 1079 + 7680 = 8294400
        // bytes within maxsize. The 64-bit arithmetic keeps large sizes from overflowing an int.
        if (width <= 0 || height <= 0 || qint64(stride) * height > qint64(plane.chunk->size) + plane.chunk->offset ||
            qint64(plane.chunk->offset) + qint64(stride) * (height - 1) + width * 4 > qint64(plane.maxsize)) {
            return;
        }
        FrameHandler handler;
        QRect area;
        {
            // Handler and crop are copied under the lock and used after it, so a slow receiver
            // does not block the owner's setCrop or setPaused. Pictures that come while paused are
            // discarded uncounted, while one with an empty crop area still counts as a frame.
            std::lock_guard guard(lock);
            if (paused || stopping) {
                return;
            }
            handler = frames;
            area = pipeWireCropWithin(crop, logicalSize, width, height);
            ++statistics.frames;
        }
        if (!handler || area.isEmpty()) {
            return;
        }
        // Moves to the first pixel of the crop without copying. With stride 7680, an area starting
        // at x 100, y 50 begins 50 * 7680 + 100 * 4 = 384400 bytes after the chunk's offset.
        const uchar* bits = static_cast<const uchar*>(plane.data) + plane.chunk->offset + qint64(area.y()) * stride +
                            qint64(area.x()) * 4;
        // Rows of an uncopied crop still lie a full source stride apart, so receivers must step by
        // bytesPerLine and not by width * 4.
        int bytesPerLine = stride;
        if (format.format == SPA_VIDEO_FORMAT_RGBx || format.format == SPA_VIDEO_FORMAT_RGBA) {
            // Red first: turned to blue first, the order every receiver reads.
            swapped.resize(size_t(area.width()) * area.height() * 4);
            for (int y = 0; y < area.height(); ++y) {
                const uchar* from = bits + qint64(y) * stride;
                uchar* to = swapped.data() + size_t(y) * area.width() * 4;
                for (int x = 0; x < area.width(); ++x) {
                    // Bytes 0 and 2 trade places, while green and the fourth byte stay. The copy
                    // holds only the crop, so its rows are packed.
                    to[x * 4] = from[x * 4 + 2];
                    to[x * 4 + 1] = from[x * 4 + 1];
                    to[x * 4 + 2] = from[x * 4];
                    to[x * 4 + 3] = from[x * 4 + 3];
                }
            }
            bits = swapped.data();
            bytesPerLine = area.width() * 4;
        }
        handler(bits, area.width(), area.height(), bytesPerLine);
    }
};

// Builds loop, context, thread, core and stream in that order, each depending on the ones before.
// Both handlers are called on PipeWire's thread, so neither may call stop, which waits for that
// thread.
void* start(int pipeWireFd, quint32 nodeId, double framesPerSecond, FrameHandler frames, EndHandler ended,
            QString* error) {
    initialisePipeWire();
    auto state = std::make_unique<State>();
    state->frames = std::move(frames);
    state->ended = std::move(ended);
    // The portal sends a picture when the screen changes, at most at the rate asked for
    // here, so every picture that comes is handed over.
    const int rate = std::clamp(int(std::lround(framesPerSecond > 0 ? framesPerSecond : 15.0)), 1, 240);
    bool fdTaken = false;
    // Undoes whatever exists so far, going by which pointers are set. The thread is stopped first
    // so that no callback runs while the objects are destroyed; the caller must have released the
    // loop's lock, or the thread could not finish. The State itself is freed by the unique_ptr in
    // start.
    auto failed = [&](const char* why) {
        if (error) {
            *error = QString::fromUtf8(why);
        }
        if (state->loop) {
            pw_thread_loop_stop(state->loop);
            if (state->stream) {
                pw_stream_destroy(state->stream);
            }
            if (state->core) {
                pw_core_disconnect(state->core);
            }
            if (state->context) {
                pw_context_destroy(state->context);
            }
            pw_thread_loop_destroy(state->loop);
        }
        if (pipeWireFd >= 0 && !fdTaken) {
            ::close(pipeWireFd);
        }
        return nullptr;
    };
    state->loop = pw_thread_loop_new("lorimel-screen", nullptr);
    if (!state->loop) {
        return failed("PipeWire's thread could not be made");
    }
    state->context = pw_context_new(pw_thread_loop_get_loop(state->loop), nullptr, 0);
    if (!state->context) {
        return failed("PipeWire's context could not be made");
    }
    if (pw_thread_loop_start(state->loop) < 0) {
        return failed("PipeWire's thread did not start");
    }
    // The thread is running from here on, so the lock holds back its callbacks until core,
    // listeners and stream are all set up.
    pw_thread_loop_lock(state->loop);
    // Set before the call because PipeWire owns the descriptor from then on, even if connecting
    // fails. Closing it again in failed could hit an unrelated descriptor that had reused the
    // number.
    fdTaken = true;
    state->core = pw_context_connect_fd(state->context, pipeWireFd, nullptr, 0);
    if (!state->core) {
        pw_thread_loop_unlock(state->loop);
        return failed("PipeWire could not be reached");
    }
    // Static because the listener keeps a pointer to the table rather than a copy; the stream's
    // table below is static for the same reason.
    static const pw_core_events coreEvents = {
        .version = PW_VERSION_CORE_EVENTS,
        .error = &State::onCoreError,
    };
    pw_core_add_listener(state->core, &state->coreListener, &coreEvents, state.get());
    state->stream = pw_stream_new(state->core, "Lorimel screen",
                                  pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                    PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!state->stream) {
        pw_thread_loop_unlock(state->loop);
        return failed("PipeWire's stream could not be made");
    }
    static const pw_stream_events streamEvents = {
        .version = PW_VERSION_STREAM_EVENTS,
        .state_changed = &State::onStateChanged,
        .param_changed = &State::onParamChanged,
        .process = &State::onProcess,
    };
    pw_stream_add_listener(state->stream, &state->streamListener, &streamEvents, state.get());
    spa_rectangle defaultSize{1920, 1080};
    spa_rectangle smallest{1, 1};
    spa_rectangle largest{16384, 16384};
    spa_fraction variable{0, 1};
    spa_fraction maximum{uint32_t(rate), 1};
    spa_fraction slowest{1, 1};
    spa_fraction fastest{uint32_t(rate), 1};
    uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[1];
    // The first of the five formats is the default and the other four are the choices, hence BGRx
    // twice. A frame rate of 0/1 stands for a variable one, and the limit is the maximum rate: for
    // 15, a range from 1/1 to 15/1.
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &smallest, &largest),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&variable), SPA_FORMAT_VIDEO_maxFramerate,
        SPA_POD_CHOICE_RANGE_Fraction(&maximum, &slowest, &fastest)));
    // MAP_BUFFERS makes PipeWire map the memory so that plane.data can be read. As real-time
    // processing is not requested, onProcess runs on the loop's thread like the other callbacks,
    // which is why they share format without a lock.
    const int connected =
        pw_stream_connect(state->stream, PW_DIRECTION_INPUT, nodeId,
                          pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    pw_thread_loop_unlock(state->loop);
    if (connected < 0) {
        return failed("the shared screen's stream could not be joined");
    }
    // Ownership passes to the caller, who must give the handle to stop exactly once.
    return state.release();
}

void setCrop(void* stream, const QRect& crop, const QSize& logicalSize) {
    auto* state = static_cast<State*>(stream);
    // Both values change under one lock, so a frame is not cropped with the new rectangle and the
    // old logical size.
    std::lock_guard guard(state->lock);
    state->crop = crop;
    state->logicalSize = logicalSize;
}

void setPaused(void* stream, bool paused) {
    auto* state = static_cast<State*>(stream);
    std::lock_guard guard(state->lock);
    // The stream stays connected while paused: onProcess goes on returning buffers, and only
    // handOver turns the pictures away.
    state->paused = paused;
}

Statistics statistics(void* stream) {
    auto* state = static_cast<State*>(stream);
    std::lock_guard guard(state->lock);
    return state->statistics;
}

void stop(void* stream) {
    const std::unique_ptr<State> state(static_cast<State*>(stream));
    {
        std::lock_guard guard(state->lock);
        // Set before waiting for the loop's lock, so that frames and end reports not yet begun are
        // dropped and tearing down is not reported as an end.
        state->stopping = true;
    }
    // Listeners are removed before their objects go, so disconnecting calls nothing back. The loop
    // must be unlocked before it is stopped, since stopping joins the thread, which needs that
    // lock to finish. The context uses the loop and is therefore destroyed before it.
    pw_thread_loop_lock(state->loop);
    spa_hook_remove(&state->streamListener);
    pw_stream_disconnect(state->stream);
    pw_stream_destroy(state->stream);
    spa_hook_remove(&state->coreListener);
    pw_core_disconnect(state->core);
    pw_thread_loop_unlock(state->loop);
    pw_thread_loop_stop(state->loop);
    pw_context_destroy(state->context);
    pw_thread_loop_destroy(state->loop);
}

} // namespace

// C linkage keeps the name unmangled, so it can be found by the text in PipeWireStreamEntryName.
// The table is filled by position and has to follow the field order of PipeWireStreamEntry.
extern "C" __attribute__((visibility("default"))) const PipeWireStreamEntry* lorimelPipeWireStream() {
    static const PipeWireStreamEntry entry{&start, &setCrop, &setPaused, &statistics, &stop};
    return &entry;
}
