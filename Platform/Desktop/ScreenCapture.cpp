/*
 * Grabs pictures of a screen area or a window by one of two paths that start() picks between. On
 * X11, and for a window in a Wayland session, run() loops on its own thread with a private
 * Connection and asks the server for each frame. For a display under Wayland, the portal's answer
 * leads through startThroughPortal() to startPortalStream(), and a PipeWire stream delivers the
 * frames. m_lock guards the target, the handlers and the statistics; handlers are copied under it
 * and called once it is released. stop() ends either path and runs before each new start.
 */
#include "ScreenCapture.h"

#include "PipeWireVideoStream.h"
#include "PortalScreenCast.h"

#include "Platform/KXU/VQX3Log.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

bool displayNamed() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}
} // namespace

// One connection of the capture thread, with its shared-memory segment.
struct ScreenCapture::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    int rootWidth = 0;
    int rootHeight = 0;
    bool shm = false;
    xcb_shm_seg_t segment = 0;
    int shmId = -1;
    uchar* memory = nullptr;
    size_t capacity = 0;

    ~Connection() {
        // The detach request goes over the connection, so the segment is let go before the
        // disconnect.
        releaseSegment();
        if (connection) {
            xcb_disconnect(connection);
        }
    }

    bool open(QString* error) {
        if (!displayNamed()) {
            if (error) {
                *error = QStringLiteral("no X11 display");
            }
            return false;
        }
        int screenNumber = 0;
        connection = xcb_connect(nullptr, &screenNumber);
        if (!connection || xcb_connection_has_error(connection)) {
            if (error) {
                *error = QStringLiteral("the X11 display cannot be opened");
            }
            return false;
        }
        auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && it.rem; ++i) {
            xcb_screen_next(&it);
        }
        root = it.data->root;
        rootWidth = it.data->width_in_pixels;
        rootHeight = it.data->height_in_pixels;
        auto* reply = xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
        shm = reply != nullptr;
        std::free(reply);
        return true;
    }

    void releaseSegment() {
        if (memory) {
            xcb_shm_detach(connection, segment);
            shmdt(memory);
            memory = nullptr;
            capacity = 0;
        }
    }

    // Leaves a segment of at least this many bytes attached on both sides. It only grows: after a
    // 1920 by 1080 frame (8294400 bytes) a 640 by 480 one (1228800 bytes) reuses it, while a
    // larger one replaces it. On false nothing is attached, and run() takes the plain image
    // request for that frame.
    bool ensureSegment(size_t bytes) {
        if (memory && capacity >= bytes) {
            return true;
        }
        releaseSegment();
        shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (shmId < 0) {
            return false;
        }
        void* address = shmat(shmId, nullptr, 0);
        // Marked for removal at once: it goes when both sides have detached.
        shmctl(shmId, IPC_RMID, nullptr);
        if (address == reinterpret_cast<void*>(-1)) {
            return false;
        }
        memory = static_cast<uchar*>(address);
        capacity = bytes;
        segment = xcb_generate_id(connection);
        // The checked request waits for the server's verdict: a server that cannot reach this
        // memory, such as one on another machine, refuses only here.
        auto cookie = xcb_shm_attach_checked(connection, segment, shmId, 0);
        if (auto* error = xcb_request_check(connection, cookie)) {
            std::free(error);
            shmdt(memory);
            memory = nullptr;
            capacity = 0;
            return false;
        }
        return true;
    }
};

ScreenCapture::ScreenCapture() = default;

ScreenCapture::~ScreenCapture() { stop(); }

bool ScreenCapture::usesPortal() { return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"); }

bool ScreenCapture::isAvailable(QString* reason) {
    // Asked by every capability check: the answer for a display (or for the desktop's
    // portal) is kept for a while rather than asked of it each time.
    static std::mutex lock;
    static QByteArray lastDisplay;
    static bool lastAnswer = false;
    static QString lastReason;
    static std::chrono::steady_clock::time_point lastTime;
    const bool portal = usesPortal();
    // The prefix keeps a Wayland display's key apart from an X11 one's, so a change of session
    // kind asks anew.
    const QByteArray display = portal ? QByteArray("wayland:") + qgetenv("WAYLAND_DISPLAY") : qgetenv("DISPLAY");
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard guard(lock);
    // Only a display that answered is kept: one that did not may be starting.
    if (!lastAnswer || display != lastDisplay || now - lastTime > std::chrono::seconds(2)) {
        lastReason.clear();
        if (portal) {
            lastAnswer = PortalScreenCast::isAvailable(&lastReason);
        } else {
            Connection connection;
            lastAnswer = connection.open(&lastReason);
        }
        lastDisplay = display;
        lastTime = now;
    }
    if (reason) {
        *reason = lastReason;
    }
    return lastAnswer;
}

QRect ScreenCapture::rootGeometry() {
    if (usesPortal()) {
        QRect desktop;
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            for (QScreen* screen : QGuiApplication::screens()) {
                desktop |= screen->geometry();
            }
        }
        return desktop;
    }
    Connection connection;
    if (!connection.open(nullptr)) {
        return {};
    }
    return QRect(0, 0, connection.rootWidth, connection.rootHeight);
}

bool ScreenCapture::start(const Target& target, double framesPerSecond, FrameHandler frames,
                          WindowStateHandler windowStates, QString* error) {
    stop();
    const bool throughPortal = usesPortal() && !target.window;
    std::shared_ptr<Connection> connection;
    // Only the path that will be used is probed: the portal is asked, or the connection is opened
    // for the thread. A failure returns before the handlers are replaced, but the earlier capture
    // has already been stopped.
    if (throughPortal ? !PortalScreenCast::isAvailable(error)
                      : !(connection = std::make_shared<Connection>())->open(error)) {
        return false;
    }
    {
        std::lock_guard lock(m_lock);
        m_target = target;
        m_frames = std::move(frames);
        m_windowStates = std::move(windowStates);
        m_statistics = {};
        m_statistics.sharedMemory = connection && connection->shm;
    }
    if (throughPortal) {
        startThroughPortal(framesPerSecond);
        return true;
    }
    // stop() left this true; it has to be cleared before the thread exists, or run() would leave
    // at its first test. The pause flag is not reset, so a capture paused earlier starts paused.
    m_stop = false;
    m_thread = std::thread([this, connection, framesPerSecond] { run(connection, framesPerSecond); });
    return true;
}

// Takes effect at the next frame: run() copies the target each round, and a portal stream gets a
// new crop. With a window as target the area is ignored, since run() uses the window's own
// geometry.
void ScreenCapture::setArea(const QRect& area) {
    {
        std::lock_guard lock(m_lock);
        m_target.area = area;
    }
    // The lock is released by now because portalCrop() takes the same non-recursive mutex.
    if (m_stream) {
        m_stream->setCrop(portalCrop(), m_streamFrame.size());
    }
}

void ScreenCapture::setPaused(bool paused) {
    m_paused = paused;
    if (m_stream) {
        m_stream->setPaused(paused);
    }
}

bool ScreenCapture::isRunning() const { return m_thread.joinable() || m_stream || (m_portal && m_portal->isOpen()); }

// Ends whichever path is active; with none active each step is skipped or has no effect. It joins
// the capture thread, so it must not be called from a handler running on that thread.
void ScreenCapture::stop() {
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_stream) {
        m_stream->stop();
        m_stream.reset();
    }
    // Expires the weak pointer held by a start still waiting for PipeWire's module; that callback
    // then closes its descriptor and leaves this object alone.
    m_portalSession.reset();
    if (m_portal) {
        m_portal->close();
        m_portal.reset();
    }
}

ScreenCapture::Statistics ScreenCapture::statistics() const {
    std::lock_guard lock(m_lock);
    Statistics statistics = m_statistics;
    if (m_stream) {
        const auto received = m_stream->statistics();
        statistics.frames = received.frames;
        statistics.dropped = received.dropped;
        statistics.cpuSeconds = received.cpuSeconds;
    }
    return statistics;
}

// --- Through the desktop portal -----------------------------------------------------------

QRect ScreenCapture::portalCrop() const {
    std::lock_guard lock(m_lock);
    // A display's whole area is the whole stream; a region is cut from it.
    if (m_target.area.isEmpty() || m_streamFrame.isEmpty() || m_target.area.contains(m_streamFrame)) {
        return {};
    }
    // Moves desktop coordinates to the stream's own: with the stream at (1920, 0), an area at
    // (2000, 100) becomes (80, 100), its size unchanged.
    return m_target.area.translated(-m_streamFrame.topLeft());
}

void ScreenCapture::startThroughPortal(double framesPerSecond) {
    // PipeWire's module loads while the person chooses a screen.
    PipeWireVideoStream::whenLoaded();
    m_portal = std::make_unique<PortalScreenCast>();
    m_portal->closed = [this] { portalEnded(); };
    // Only the lifetime of this token matters, not its value. The callbacks hold it weakly, so
    // they cannot prolong it past stop().
    std::weak_ptr<void> session = m_portalSession = std::make_shared<char>();
    m_portal->start(
        PortalScreenCast::Monitor,
        [this, session, framesPerSecond](int fd, const QList<PortalScreenCast::Stream>& streams, const QString&) {
            if (fd < 0 || streams.isEmpty()) {
                if (fd >= 0) {
                    ::close(fd);
                }
                portalEnded();
                return;
            }
            const auto chosen = streams.first();
            // Should the module still be loading, the stream starts once it has (unless the
            // capture has been stopped or started anew meanwhile).
            PipeWireVideoStream::whenLoaded([this, session, fd, chosen, framesPerSecond] {
                // Tested before this object is touched: the destructor also goes through stop(),
                // so an expired token can mean that the object is gone.
                if (session.expired()) {
                    ::close(fd);
                    return;
                }
                startPortalStream(fd, chosen.nodeId, QRect(chosen.position, chosen.size), framesPerSecond);
            });
        });
}

void ScreenCapture::startPortalStream(int fd, quint32 nodeId, const QRect& streamFrame, double framesPerSecond) {
    m_streamFrame = streamFrame;
    auto stream = std::make_unique<PipeWireVideoStream>();
    FrameHandler frames;
    {
        std::lock_guard lock(m_lock);
        frames = m_frames;
    }
    QString error;
    const bool started = stream->start(
        fd, nodeId, framesPerSecond, std::move(frames), [this](const QString&) { portalEnded(); }, &error);
    if (!started) {
        VQX3Log::error("[%@] The shared screen's stream did not start: %@", QStringLiteral("ScreenCapture"), error);
        portalEnded();
        return;
    }
    // The pause may have changed while the person was choosing a screen.
    stream->setPaused(m_paused);
    m_stream = std::move(stream);
    m_stream->setCrop(portalCrop(), m_streamFrame.size());
}

void ScreenCapture::portalEnded() {
    // Heard once: the owner stops the capture when it hears the display is gone.
    WindowStateHandler handler;
    {
        std::lock_guard lock(m_lock);
        // Emptying the handler under the lock makes a second end, say the stream failing after the
        // session closed, find nothing to call. The call itself waits until the lock is free,
        // because the handler may use methods that take it.
        handler = std::exchange(m_windowStates, nullptr);
    }
    if (handler) {
        handler(WindowState::Gone);
    }
}

void ScreenCapture::run(std::shared_ptr<Connection> c, double framesPerSecond) {
    using Clock = std::chrono::steady_clock;
    // 30 frames a second give 33.3 ms; zero or a negative rate falls back to 15, about 66.7 ms.
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / (framesPerSecond > 0 ? framesPerSecond : 15.0)));
    const double cpuAtStart = threadCpuSeconds();
    auto next = Clock::now();
    WindowState lastWindowState = WindowState::Shown;
    std::vector<uchar> plain;
    while (!m_stop) {
        std::this_thread::sleep_until(next);
        next += interval;
        if (Clock::now() > next) {
            // The last frame took longer than its time: skip the frames it overran.
            qint64 skipped = 0;
            // At 10 frames a second, a frame begun at 0 ms that ends at 250 ms brings the loop
            // here with next at 200; one step takes it to 300 and one frame counts as dropped,
            // while the present one is still taken.
            while (Clock::now() > next) {
                next += interval;
                ++skipped;
            }
            std::lock_guard lock(m_lock);
            m_statistics.dropped += skipped;
        }
        Target target;
        {
            std::lock_guard lock(m_lock);
            target = m_target;
        }
        xcb_drawable_t drawable = target.window ? target.window : c->root;
        QRect area = target.area;
        if (target.window) {
            auto* attributes = xcb_get_window_attributes_reply(
                c->connection, xcb_get_window_attributes(c->connection, target.window), nullptr);
            // No reply, from a destroyed window or a lost connection, counts as Gone. A mapped
            // window whose parent is unmapped is not viewable and counts as Hidden.
            const WindowState state = !attributes                                       ? WindowState::Gone
                                      : attributes->map_state == XCB_MAP_STATE_VIEWABLE ? WindowState::Shown
                                                                                        : WindowState::Hidden;
            std::free(attributes);
            // Only changes are reported, starting from Shown: a window visible from the start
            // causes no call, one hidden at the start does. The call comes on the capture thread.
            if (state != lastWindowState) {
                lastWindowState = state;
                WindowStateHandler handler;
                {
                    std::lock_guard lock(m_lock);
                    handler = m_windowStates;
                }
                if (handler) {
                    handler(state);
                }
            }
            if (state == WindowState::Gone) {
                break;
            }
            // Tested after the state report, so a paused capture still tells when the window is
            // hidden or gone.
            if (state != WindowState::Shown || m_paused) {
                continue;
            }
            auto* geometry =
                xcb_get_geometry_reply(c->connection, xcb_get_geometry(c->connection, target.window), nullptr);
            if (!geometry) {
                continue;
            }
            area = QRect(0, 0, geometry->width, geometry->height);
            std::free(geometry);
        } else if (m_paused) {
            continue;
        } else {
            // The server refuses an image request that reaches outside the root window, so the
            // area is clipped: x -50 with width 200 becomes x 0 with width 150.
            area = area.isEmpty() ? QRect(0, 0, c->rootWidth, c->rootHeight)
                                  : area.intersected(QRect(0, 0, c->rootWidth, c->rootHeight));
        }
        if (area.isEmpty()) {
            continue;
        }
        const int width = area.width();
        const int height = area.height();
        const uchar* bits = nullptr;
        xcb_get_image_reply_t* image = nullptr;
        if (c->shm && c->ensureSegment(size_t(width) * height * 4)) {
            auto* reply =
                xcb_shm_get_image_reply(c->connection,
                                        xcb_shm_get_image(c->connection, drawable, area.x(), area.y(), width, height,
                                                          ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, c->segment, 0),
                                        nullptr);
            if (reply) {
                std::free(reply);
                bits = c->memory;
            }
        } else {
            image = xcb_get_image_reply(c->connection,
                                        xcb_get_image(c->connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, area.x(),
                                                      area.y(), width, height, ~0u),
                                        nullptr);
            // A display with fewer than 4 bytes a pixel gives a shorter reply, which is rejected
            // here because the handler would read past its end.
            if (image && xcb_get_image_data_length(image) >= width * height * 4) {
                bits = xcb_get_image_data(image);
            }
        }
        if (bits) {
            FrameHandler handler;
            {
                std::lock_guard lock(m_lock);
                handler = m_frames;
                ++m_statistics.frames;
            }
            if (handler) {
                handler(bits, width, height, width * 4);
            }
        }
        // The bits may lie inside this reply, so it is freed only after the handler returns; null
        // is allowed.
        std::free(image);
        std::lock_guard lock(m_lock);
        m_statistics.cpuSeconds = threadCpuSeconds() - cpuAtStart;
    }
}
