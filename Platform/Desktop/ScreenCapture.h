#pragma once

#include <QRect>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Captures an area of the X11 display, or of one window, at a steady frame rate on a
// thread of its own, through the MIT shared-memory extension where the server has it
// (a plain image request otherwise). Frames are handed over on the capture thread as
// they lie in the capture buffer (32 bits a pixel, blue first); the pointer is valid
// only during the call. Nothing here touches the main thread.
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

    // Whether an X11 display can be captured; when not, why (for the user).
    static bool isAvailable(QString* reason = nullptr);
    // The root window's size, or empty without a display.
    static QRect rootGeometry();

    // Starts the capture thread; false (with the reason) when the display cannot be
    // opened. A running capture is stopped first.
    bool start(const Target& target, double framesPerSecond, FrameHandler frames, WindowStateHandler windowStates,
               QString* error = nullptr);
    // The next frames come from this rectangle (a region that moved).
    void setArea(const QRect& area);
    void setPaused(bool paused) { m_paused = paused; }
    bool isPaused() const { return m_paused; }
    bool isRunning() const { return m_thread.joinable(); }
    void stop();
    Statistics statistics() const;

private:
    struct Connection;
    void run(std::shared_ptr<Connection> connection, double framesPerSecond);

    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_paused = false;
    mutable std::mutex m_lock;
    Target m_target;
    FrameHandler m_frames;
    WindowStateHandler m_windowStates;
    Statistics m_statistics;
};
