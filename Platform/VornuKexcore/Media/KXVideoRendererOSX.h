#pragma once

#include "KXVideoSink.h"

#include <QImage>
#include <QSize>

#include <functional>
#include <mutex>

class QPainter;
class QThread;
class QRectF;

// Draws the frames it is handed: the drawing surface of one video view. Frames may
// arrive on any thread; the view asks for the current picture when it paints (a
// shared reference to the last frame, not a copy). An empty frame blanks it.
class KXVideoRendererOSX : public KXVideoSink {
public:
    using FrameSizeListener = std::function<void(int width, int height)>;

    void handleVideoFrame(const KXVideoFrame& frame) override;

    // Called with each new frame size (on the thread that delivered the frame).
    void setVideoFrameSizeListener(FrameSizeListener listener);
    // Called after every frame, so the view can repaint (any thread).
    void setFrameListener(std::function<void()> listener);

    int frameWidth() const;
    int frameHeight() const;
    QImage currentImage() const;
    quint64 frameCount() const;
    // The thread that delivered the last frame (none before the first).
    QThread* frameThread() const;
    // Draws the current picture into the rectangle, keeping its aspect ratio.
    void paint(QPainter& painter, const QRectF& target) const;

private:
    mutable std::mutex m_mutex;
    QImage m_image;
    QSize m_size;
    quint64 m_frames = 0;
    QThread* m_frameThread = nullptr;
    FrameSizeListener m_sizeListener;
    std::function<void()> m_frameListener;
};
