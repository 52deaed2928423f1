#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>

class KXContentSharing;
class KXScreenSharingListener;
class KXVideoRendererOSX;
class QPainter;

// Draws the received frames of someone else's sharing. The frames come through the
// content sharing's listener on the main thread and are drawn as they were decoded,
// without a copy; the view takes each frame's size as its own. While the local user
// controls the presenter's computer, the pointer and keys given to it go to the
// presenter. The widget that holds it paints it and hands it the input, in frame
// coordinates.
class KXScreenSharingView {
public:
    explicit KXScreenSharingView(const QRectF& frame);
    ~KXScreenSharingView();
    KXScreenSharingView(const KXScreenSharingView&) = delete;
    KXScreenSharingView& operator=(const KXScreenSharingView&) = delete;

    QRectF frame() const { return m_frame; }
    // A new size is reported to the frame-size handler.
    void setFrameSize(const QSizeF& size);
    void setContentSharing(std::shared_ptr<KXContentSharing> contentSharing);
    std::shared_ptr<KXContentSharing> contentSharing() const { return m_contentSharing; }
    // The listener whose frames the view draws.
    void setContentSharingDelegate(std::shared_ptr<KXScreenSharingListener> listener);
    // A renderer whose picture the view draws instead of the listener's frames: the
    // presentation channel of a call that shares over BFCP.
    void setLayer(std::shared_ptr<KXVideoRendererOSX> renderer);
    std::shared_ptr<KXVideoRendererOSX> layer() const { return m_layer; }
    // The frame drawn now; null before the first.
    QImage currentFrame() const;
    qint64 framesReceived() const { return m_framesReceived; }

    // Called after every change the widget must repaint.
    void setNeedsDisplayHandler(std::function<void()> handler) { m_needsDisplay = std::move(handler); }
    // Called when a frame of another size arrived.
    void setFrameSizeHandler(std::function<void(const QSizeF&)> handler) { m_frameSizeChanged = std::move(handler); }
    void paint(QPainter& painter) const;

    // Input in frame coordinates; button 1 left, 2 middle, 3 right.
    void mouseEvent(const QPointF& point, int button, bool pressed);
    void keyEvent(quint32 keysym, bool pressed);

private:
    void receive(const QImage& frame);

    QRectF m_frame;
    std::shared_ptr<KXContentSharing> m_contentSharing;
    std::shared_ptr<KXScreenSharingListener> m_listener;
    std::shared_ptr<KXVideoRendererOSX> m_layer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QImage m_current;
    qint64 m_framesReceived = 0;
    std::function<void()> m_needsDisplay;
    std::function<void(const QSizeF&)> m_frameSizeChanged;
};
