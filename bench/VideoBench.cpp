// Nine received 640 x 360 streams at 30 frames a second for 10 s: drawn by the media
// thread and painted by the conference video component's tiles, beside a bare loop
// that paints the same frames into a QImage on the main thread. Reported: frames
// delivered, frames never shown (dropped) and main-thread processor time per frame.

#include "Platform/VornuKexcore/Media/KXMediaThread.h"
#include "Platform/VornuKexcore/Media/KXVideoRendererOSX.h"
#include "Platform/VornuKexcore/Media/KXVideoSink.h"
#include "Platform/VornuKexcore/Media/KXVideoSource.h"
#include "Sources/Video/VQX3VideoComponentDelegate.h"
#include "Sources/Video/VQX3VideoComponentView.h"
#include "Sources/Video/VQX3VideoRenderingView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include "Platform/VornuKexcore/Media/KXVideoFrame.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

namespace {

// The bare loop's grid is written for nine streams: three columns of 248 and three rows of 140
// fill 744 x 420 of its canvas, so a larger count needs new cell sizes there.
constexpr int Streams = 9;
constexpr double FramesPerSecond = 30.0;
constexpr int Seconds = 10;

// Counts only the calling thread's processor time, so sleep and media-thread work stay out. A
// single reading means nothing: subtract two taken on the main thread.
double mainThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The main thread's event loop, idle while nothing is due.
void runFor(int seconds) {
    // A nested loop keeps timers and paint events running during the wait, where a plain sleep
    // would stop the very painting being measured.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

// Source ids run from 100 to 108; the component's channels are added and looked up under the same
// numbers.
std::vector<std::shared_ptr<KXVideoSource>> makeSources() {
    std::vector<std::shared_ptr<KXVideoSource>> sources;
    for (int i = 0; i < Streams; ++i) {
        auto source = std::make_shared<KXVideoSource>(100 + i, QStringLiteral("Participant %1").arg(i + 1));
        sources.push_back(source);
    }
    return sources;
}

class NoCall : public VQX3VideoComponentDelegate {
public:
    std::shared_ptr<VQX3CallSession> callSession() const override { return nullptr; }
};

// A frame counts as dropped if the source dropped it or it was delivered but not shown: 2700
// delivered, 2600 shown and 5 dropped at the source give 105. The comparison keeps the unsigned
// subtraction from wrapping.
void report(benchmark::State& state, const std::vector<std::shared_ptr<KXVideoSource>>& sources, quint64 shown,
            double cpu) {
    quint64 delivered = 0;
    quint64 droppedAtSource = 0;
    for (const auto& source : sources) {
        delivered += source->framesDelivered();
        droppedAtSource += source->framesDropped();
    }
    state.counters["delivered"] = double(delivered);
    state.counters["shown"] = double(shown);
    state.counters["dropped"] = double(droppedAtSource + (delivered > shown ? delivered - shown : 0));
    // With 1.3 s of processor time over 2600 shown frames this is 0.5 ms; a run that shows nothing
    // reports 0 instead of dividing by zero.
    state.counters["main_ms_per_frame"] = shown ? cpu * 1000.0 / double(shown) : 0.0;
}

void BM_NineStreamsIntoTheConferenceVideo(benchmark::State& state) {
    for (auto _ : state) {
        NoCall delegate;
        QObject guard;
        QWidget window; // the conference window's main panel
        // Gives 744 x 610, the size of the bare loop's canvas, so both paint into the same area.
        window.resize(1044 - 300, 610);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* component =
            new VQX3VideoComponentView(TestSupport::defaultContainerMainWindowSession(), &delegate, &guard);
        // The layout makes the window the component's parent, so the window deletes it at the end
        // of the iteration, before the guard and delegate declared above it go.
        layout->addWidget(component);
        VQX3VideoComponentView& view = *component;
        view.setVideoComponentMode(VQX3VideoGeometry::ComponentMode::Main);
        // What a call receiving video and not held shows.
        view.hideNoIncomingVideoOverlay();
        view.hideHoldOverlay();
        view.hideBlockCameraOverlay();
        auto sources = makeSources();
        for (int i = 0; i < Streams; ++i) {
            view.addVideoChannelWithID(100 + i);
        }
        window.show();
        // Lets the window's first show and layout events run before the processor time is first
        // read.
        runFor(1);

        for (int i = 0; i < Streams; ++i) {
            sources[i]->setFrameFormat(QSize(640, 360), FramesPerSecond);
            sources[i]->setVideoSink(view.remoteVideoSinkForChannelID(100 + i));
        }
        const double cpuBefore = mainThreadCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runFor(Seconds);
        // Sinks come off first, then the media thread is drained, and only then are the counters
        // read, so the totals are not taken in the middle of a delivery.
        for (auto& source : sources) {
            source->setVideoSink({});
        }
        const double cpu = mainThreadCpuSeconds() - cpuBefore;
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        KXMediaThread::drain();
        quint64 shown = 0;
        for (int i = 0; i < Streams; ++i) {
            auto* tile = view.remoteVideoViewForChannelID(100 + i);
            shown += tile->paintedFrames();
        }
        report(state, sources, shown, cpu);
    }
}
// The manual time is just the length of the run, about 10 s; the counters carry the result. They
// are assigned, not summed, so a second iteration would overwrite the first.
BENCHMARK(BM_NineStreamsIntoTheConferenceVideo)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The same frames kept by a bare sink and painted into one QImage 30 times a second.
class LatestFrame : public KXVideoSink {
public:
    // The conversion runs before the lock is taken, so the painting side waits for no more than a
    // move. A newer frame replaces an unpainted one.
    void handleVideoFrame(const KXVideoFrame& frame) override {
        QImage image = frame.toImage();
        std::lock_guard lock(mutex);
        latest = std::move(image);
        ++frames;
    }
    // Guards the image and its number together; the painter must read both under one lock to know
    // which frame it holds.
    std::mutex mutex;
    QImage latest;
    quint64 frames = 0;
};

void BM_NineStreamsIntoABareImage(benchmark::State& state) {
    for (auto _ : state) {
        auto sources = makeSources();
        std::vector<std::shared_ptr<LatestFrame>> sinks;
        for (int i = 0; i < Streams; ++i) {
            sinks.push_back(std::make_shared<LatestFrame>());
            sources[i]->setFrameFormat(QSize(640, 360), FramesPerSecond);
            sources[i]->setVideoSink(sinks[i]);
        }
        QImage canvas(744, 610, QImage::Format_ARGB32_Premultiplied);
        // Number of the last frame painted for each stream; 0 matches a sink that has received
        // nothing.
        std::vector<quint64> painted(Streams, 0);
        quint64 shown = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            QPainter painter(&canvas);
            for (int i = 0; i < Streams; ++i) {
                QImage frame;
                quint64 number = 0;
                {
                    // Copying a QImage only shares its pixels, so the lock is brief, and the copy
                    // stays valid if the sink takes a new frame during drawing.
                    std::lock_guard lock(sinks[i]->mutex);
                    frame = sinks[i]->latest;
                    number = sinks[i]->frames;
                }
                // Paints each frame at most once. If the number goes from 4 to 6 between ticks,
                // shown rises by one and frame 5 ends up among the dropped.
                if (frame.isNull() || number == painted[i]) {
                    continue;
                }
                painted[i] = number;
                ++shown;
                // Stream 5 lands in column 2, row 1, at (496, 140).
                painter.drawImage(QRectF((i % 3) * 248, (i / 3) * 140, 248, 140), frame);
            }
        });
        // Truncates 33.3 to 33 ms, slightly shorter than the frame interval.
        tick.start(int(1000 / FramesPerSecond));
        const double cpuBefore = mainThreadCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runFor(Seconds);
        tick.stop();
        for (auto& source : sources) {
            source->setVideoSink({});
        }
        const double cpu = mainThreadCpuSeconds() - cpuBefore;
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        KXMediaThread::drain();
        report(state, sources, shown, cpu);
    }
}
BENCHMARK(BM_NineStreamsIntoABareImage)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
