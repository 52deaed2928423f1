#pragma once

#include <QRect>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class PipeWireVideoStream;
class PortalScreenCast;

// Captures an area of the X11 display, or of one window, at a steady frame rate on a
// thread of its own, through the MIT shared-memory extension where the server has it
// (a plain image request otherwise). In a Wayland session a display or a region of it
// comes through the desktop portal instead: the portal asks the person which screen to
// share and its PipeWire stream brings the pictures (a window of an X11 program still
// comes from its XWayland display). Frames are handed over on the capture thread as
// they lie in the capture buffer (32 bits a pixel, blue first); the pointer is valid
// only during the call. Start and stop are called on the main thread; the portal's
// answers arrive there.
class ScreenCapture {
public:
    struct Target {
        // 0 for the root window (a display or a region of it); else a window to follow.
        quint32 window = 0;
        // The captured rectangle, in root coordinates for the root window; empty for a
        // whole window.
        QRect area;
    };
    // What became of a window being followed: hidden, shown again, or gone.
    enum class WindowState : int { Hidden = 1, Shown = 2, Gone = 3 };
    using WindowStateHandler = std::function<void(WindowState state)>;
    using FrameHandler = std::function<void(const uchar* bits, int width, int height, int bytesPerLine)>;
    struct Statistics {
        qint64 frames = 0;
        // Frames not taken because the previous one took longer than a frame's time.
        qint64 dropped = 0;
        // Processor time of the capture thread, in seconds.
        double cpuSeconds = 0;
        bool sharedMemory = false;
    };

    ScreenCapture();
    ~ScreenCapture();
    ScreenCapture(const ScreenCapture&) = delete;
    ScreenCapture& operator=(const ScreenCapture&) = delete;

    // Whether the screen can be captured (an X11 display, or in a Wayland session the
    // desktop's screen-cast portal); when not, why (for the user).
    static bool isAvailable(QString* reason = nullptr);
    // Whether displays come through the desktop portal: a Wayland session, where the
    // X11 display, if any, holds only the X11 programs.
    static bool usesPortal();
    // The root window's size (in a Wayland session, the desktop's), or empty without
    // a display.
    static QRect rootGeometry();

    // Starts the capture thread; false (with the reason) when the display cannot be
    // opened. A running capture is stopped first. Through the portal it answers true
    // at once; when the person declines or the portal fails, and when the portal's
    // session ends, the window-state handler hears Gone.
    bool start(const Target& target, double framesPerSecond, FrameHandler frames, WindowStateHandler windowStates,
               QString* error = nullptr);
    // The next frames come from this rectangle (a region that moved).
    void setArea(const QRect& area);
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    bool isRunning() const;
    void stop();
    Statistics statistics() const;

private:
    struct Connection;
    void run(std::shared_ptr<Connection> connection, double framesPerSecond);
    void startThroughPortal(double framesPerSecond);
    void startPortalStream(int fd, quint32 nodeId, const QRect& streamFrame, double framesPerSecond);
    void portalEnded();
    QRect portalCrop() const;

    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_paused = false;
    mutable std::mutex m_lock;
    Target m_target;
    FrameHandler m_frames;
    WindowStateHandler m_windowStates;
    Statistics m_statistics;
    std::unique_ptr<PortalScreenCast> m_portal;
    // Lives as long as the portal's session: a stream that waits for PipeWire's module
    // starts only while it does.
    std::shared_ptr<void> m_portalSession;
    std::unique_ptr<PipeWireVideoStream> m_stream;
    // Where the portal's stream lies on the desktop, in logical pixels.
    QRect m_streamFrame;
};
