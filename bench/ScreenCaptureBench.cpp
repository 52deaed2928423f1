// Capturing a 1920x1080 display at 15 frames a second for 10 s: the sharing's capture
// thread (handing each frame to a checksum, as the far end does) beside a bare
// shared-memory grab loop on the same X server. Counters: processor time per frame,
// frames taken and frames dropped.
#include "Platform/Desktop/ScreenCapture.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QProcess>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {
// Compares the processor time that screen sharing spends on a frame with that of a minimal
// shared-memory grab. Each benchmark starts its own Xvfb, which has to be up before anything
// connects, because the display is found through DISPLAY. Both then take frames for ten seconds at
// 15 a second, about 150 if none is dropped, and run the same checksum over each. The results are
// in the counters; the benchmark's own time is mostly the fixed ten seconds.
constexpr double FrameRate = 15.0;
constexpr auto Duration = std::chrono::seconds(10);

// A private 1920x1080 X server for the run; DISPLAY points at it while it lives.
class BenchXvfb {
public:
    // Xvfb writes its display number and a newline to the pipe once it is ready, so reading 99 and
    // a newline gives DISPLAY the value :99. The parent closes its writing end right after the
    // start; otherwise the read would never see the end of the pipe if Xvfb died early. With no
    // number read, DISPLAY is left alone and running() stays false.
    BenchXvfb() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        m_process.setProgram(QStringLiteral("Xvfb"));
        m_process.setArguments({QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                                QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp")});
        m_process.setChildProcessModifier([fds] { ::close(fds[0]); });
        m_process.start();
        ::close(fds[1]);
        QByteArray number;
        char c = 0;
        while (m_process.waitForStarted(5000) && ::read(fds[0], &c, 1) == 1 && c != '\n') {
            number.append(c);
        }
        ::close(fds[0]);
        m_previous = qgetenv("DISPLAY");
        if (!number.isEmpty()) {
            qputenv("DISPLAY", ":" + number);
            m_running = true;
        }
    }
    ~BenchXvfb() {
        m_process.terminate();
        m_process.waitForFinished(3000);
        qputenv("DISPLAY", m_previous);
    }
    bool running() const { return m_running; }

private:
    QProcess m_process;
    QByteArray m_previous;
    bool m_running = false;
};

// Counts the calling thread only, so both readings of a difference must come from the same thread.
// Time spent sleeping is not included.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

quint64 checksum(const uchar* bits, int width, int height, int bytesPerLine) {
    quint64 hash = 14695981039346656037ULL;
    for (int y = 0; y < height; ++y) {
        // Steps by bytesPerLine, as a line may be longer than its pixels, but hashes only width *
        // 4 bytes of it.
        const uchar* row = bits + qint64(y) * bytesPerLine;
        for (int x = 0; x < width * 4; ++x) {
            hash = (hash ^ row[x]) * 1099511628211ULL;
        }
    }
    return hash;
}

void BM_SharingCapture1080p(benchmark::State& state) {
    BenchXvfb xvfb;
    if (!xvfb.running()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    for (auto _ : state) {
        ScreenCapture capture;
        // Atomic because the capture's callback adds to it while this thread reads it at the end.
        // It is destroyed before capture, so the capture has to be stopped explicitly first.
        std::atomic<quint64> sink = 0;
        capture.start({.window = 0, .area = QRect(0, 0, 1920, 1080)}, FrameRate,
                      [&](const uchar* bits, int width, int height, int bytesPerLine) {
                          sink += checksum(bits, width, height, bytesPerLine);
                      },
                      {});
        std::this_thread::sleep_for(Duration);
        capture.stop();
        const auto statistics = capture.statistics();
        state.counters["frames"] = double(statistics.frames);
        state.counters["dropped"] = double(statistics.dropped);
        state.counters["cpu_ms_per_frame"] =
            statistics.frames ? statistics.cpuSeconds * 1000.0 / double(statistics.frames) : 0.0;
        // The comparison with the bare grab is like for like only when this is 1.
        state.counters["shm"] = statistics.sharedMemory ? 1 : 0;
        benchmark::DoNotOptimize(sink.load());
    }
}
BENCHMARK(BM_SharingCapture1080p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_BareShmGrab1080p(benchmark::State& state) {
    BenchXvfb xvfb;
    if (!xvfb.running()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    for (auto _ : state) {
        qint64 frames = 0;
        qint64 dropped = 0;
        double cpu = 0;
        std::thread worker([&] {
            xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
            xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
            const size_t bytes = size_t(1920) * 1080 * 4;
            const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            auto* memory = static_cast<uchar*>(shmat(id, nullptr, 0));
            // Marks the segment for removal while it is attached, so it vanishes with its last
            // user even if the run is cut short. Linux still lets the X server attach to it by its
            // id afterwards.
            shmctl(id, IPC_RMID, nullptr);
            const xcb_shm_seg_t segment = xcb_generate_id(connection);
            xcb_shm_attach(connection, segment, id, 0);
            const double start = cpuSeconds();
            using Clock = std::chrono::steady_clock;
            const auto interval =
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / FrameRate));
            const auto end = Clock::now() + Duration;
            auto next = Clock::now();
            quint64 sink = 0;
            while (Clock::now() < end) {
                std::this_thread::sleep_until(next);
                next += interval;
                // Skips the slots that have already passed. If a frame starts at 0 and takes 150
                // ms, the next turn moves next from 67 to 133 ms, finds that past too, counts one
                // drop and goes on to 200 ms.
                while (Clock::now() > next) {
                    next += interval;
                    ++dropped;
                }
                // Waiting for the reply ensures that the server has filled the memory before it is
                // hashed. The reply is allocated by xcb and must be freed here.
                std::free(xcb_shm_get_image_reply(connection,
                                                  xcb_shm_get_image(connection, screen->root, 0, 0, 1920, 1080, ~0u,
                                                                    XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
                                                  nullptr));
                sink += checksum(memory, 1920, 1080, 1920 * 4);
                ++frames;
            }
            cpu = cpuSeconds() - start;
            benchmark::DoNotOptimize(sink);
            xcb_shm_detach(connection, segment);
            shmdt(memory);
            xcb_disconnect(connection);
        });
        // The worker writes the three totals without a lock, so they may be read only after the
        // join.
        worker.join();
        state.counters["frames"] = double(frames);
        state.counters["dropped"] = double(dropped);
        state.counters["cpu_ms_per_frame"] = frames ? cpu * 1000.0 / double(frames) : 0.0;
    }
}
BENCHMARK(BM_BareShmGrab1080p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace
