/*
 * Shows a received sharing picture and passes local pointer and key input to the content sharing.
 * Pictures come from one of two sources: a renderer layer that paints itself, or a listener whose
 * frames are kept in m_current. Either source ends in m_needsDisplay, which asks the host to call
 * paint, and the layer takes precedence when both are set.
 */
#include "KXScreenSharingView.h"

#include "KXContentSharing.h"
#include "KXSharingTypes.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/Media/KXVideoRendererOSX.h"

#include <QPainter>

KXScreenSharingView::KXScreenSharingView(const QRectF& frame) : m_frame(frame) {}

KXScreenSharingView::~KXScreenSharingView() {
    // The listener and layer are shared and may outlive the view, while their callbacks capture a
    // raw this, so both are unhooked here.
    if (m_listener) {
        m_listener->setFrameHandler({});
    }
    if (m_layer) {
        m_layer->setFrameListener({});
    }
}

void KXScreenSharingView::setFrameSize(const QSizeF& size) {
    if (size == m_frame.size()) {
        return;
    }
    m_frame.setSize(size);
    if (m_frameSizeChanged) {
        m_frameSizeChanged(m_frame.size());
    }
}

void KXScreenSharingView::setLayer(std::shared_ptr<KXVideoRendererOSX> renderer) {
    // The old renderer is detached first, or its frames would go on triggering repaints for a
    // layer that is no longer painted.
    if (m_layer) {
        m_layer->setFrameListener({});
    }
    m_layer = std::move(renderer);
    if (!m_layer) {
        return;
    }
    // Frames arrive on the media thread; the repaint happens on the main one.
    std::weak_ptr<bool> alive = m_alive;
    m_layer->setFrameListener([this, alive] {
        dispatchMain([this, alive] {
            // The token is tested after the hop to the main thread, so a repaint still queued when
            // the view is destroyed does nothing.
            if (alive.lock()) {
                ++m_framesReceived;
                if (m_needsDisplay) {
                    m_needsDisplay();
                }
            }
        });
    });
}

QImage KXScreenSharingView::currentFrame() const { return m_layer ? m_layer->currentImage() : m_current; }

void KXScreenSharingView::setContentSharing(std::shared_ptr<KXContentSharing> contentSharing) {
    m_contentSharing = std::move(contentSharing);
}

void KXScreenSharingView::setContentSharingDelegate(std::shared_ptr<KXScreenSharingListener> listener) {
    if (m_listener) {
        m_listener->setFrameHandler({});
    }
    m_listener = std::move(listener);
    if (!m_listener) {
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    m_listener->setFrameHandler([this, alive](const QImage& frame) {
        if (alive.lock()) {
            receive(frame);
        }
    });
    // A view attached in the middle of a sharing shows the latest picture at once instead of
    // waiting for the next frame.
    if (!m_listener->latestFrame().isNull()) {
        receive(m_listener->latestFrame());
    }
}

void KXScreenSharingView::receive(const QImage& frame) {
    // Implicitly shared: the decoded picture itself is kept, not a copy of it.
    m_current = frame;
    ++m_framesReceived;
    // The view takes the picture's size: a 1920x1080 frame in a 1280x720 view makes m_frame
    // 1920x1080 at the same position and reports it. A null frame leaves the size alone, and paint
    // then fills black.
    if (!frame.isNull() && QSizeF(frame.size()) != m_frame.size()) {
        m_frame.setSize(frame.size());
        if (m_frameSizeChanged) {
            m_frameSizeChanged(m_frame.size());
        }
    }
    if (m_needsDisplay) {
        m_needsDisplay();
    }
}

void KXScreenSharingView::paint(QPainter& painter) const {
    const QRectF target(QPointF(0, 0), m_frame.size());
    if (m_layer) {
        painter.fillRect(target, Qt::black);
        m_layer->paint(painter, target);
        return;
    }
    if (m_current.isNull()) {
        painter.fillRect(target, Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, m_current);
}

void KXScreenSharingView::mouseEvent(const QPointF& point, int button, bool pressed) {
    if (m_contentSharing) {
        // Rounds to the nearest whole pixel, so (10.6, 20.2) is sent as (11, 20).
        m_contentSharing->sendControllerPointer(point.toPoint(), button, pressed);
    }
}

void KXScreenSharingView::keyEvent(quint32 keysym, bool pressed) {
    if (m_contentSharing) {
        m_contentSharing->sendControllerKey(keysym, pressed);
    }
}
