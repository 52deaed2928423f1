/*
 * Keeps the latest picture, its size and a frame count under one mutex, written by the delivering
 * thread and read by the painting one. Listeners are copied under the lock and called after it is
 * released: the mutex is not recursive, so a listener that asks for the current image would
 * otherwise deadlock.
 */
#include "KXVideoRendererOSX.h"

#include <QPainter>
#include <QThread>

void KXVideoRendererOSX::handleVideoFrame(const KXVideoFrame& frame) {
    // No frame blanks the picture (the channel went quiet); the size stays.
    QImage image = frame.image();
    if (image.isNull()) {
        std::function<void()> frameListener;
        {
            std::lock_guard lock(m_mutex);
            // Only the picture is dropped; the frame count and thread stay, and the frame listener
            // still runs so the view can repaint.
            m_image = QImage();
            frameListener = m_frameListener;
        }
        if (frameListener) {
            frameListener();
        }
        return;
    }
    FrameSizeListener sizeListener;
    std::function<void()> frameListener;
    bool sizeChanged = false;
    {
        std::lock_guard lock(m_mutex);
        // The stored size starts out as -1 by -1, so the first real picture counts as a change.
        sizeChanged = image.size() != m_size;
        m_size = image.size();
        m_image = std::move(image);
        ++m_frames;
        m_frameThread = QThread::currentThread();
        sizeListener = m_sizeListener;
        frameListener = m_frameListener;
    }
    if (sizeChanged && sizeListener) {
        sizeListener(m_size.width(), m_size.height());
    }
    if (frameListener) {
        frameListener();
    }
}

void KXVideoRendererOSX::setVideoFrameSizeListener(FrameSizeListener listener) {
    std::lock_guard lock(m_mutex);
    m_sizeListener = std::move(listener);
}

void KXVideoRendererOSX::setFrameListener(std::function<void()> listener) {
    std::lock_guard lock(m_mutex);
    m_frameListener = std::move(listener);
}

// Returns -1 until the first picture arrives, and keeps the last width after a blank.
int KXVideoRendererOSX::frameWidth() const {
    std::lock_guard lock(m_mutex);
    return m_size.width();
}

int KXVideoRendererOSX::frameHeight() const {
    std::lock_guard lock(m_mutex);
    return m_size.height();
}

QThread* KXVideoRendererOSX::frameThread() const {
    std::lock_guard lock(m_mutex);
    return m_frameThread;
}

QImage KXVideoRendererOSX::currentImage() const {
    std::lock_guard lock(m_mutex);
    return m_image;
}

quint64 KXVideoRendererOSX::frameCount() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
}

void KXVideoRendererOSX::paint(QPainter& painter, const QRectF& target) const {
    // Taking a shared reference first means the lock is not held while drawing.
    const QImage image = currentImage();
    if (image.isNull() || target.isEmpty()) {
        return;
    }
    QSizeF size = image.size();
    // A 640 by 360 picture in a 400 by 400 target becomes 400 by 225, centred with 87.5 left free
    // above and below.
    size.scale(target.size(), Qt::KeepAspectRatio);
    const QRectF placed(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.drawImage(placed, image);
}
