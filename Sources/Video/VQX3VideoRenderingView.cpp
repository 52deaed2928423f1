#include "VQX3VideoRenderingView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Media/KXVideoRendererOSX.h"
#include "Sources/Video/VQX3VideoGeometry.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <atomic>
#include <cmath>

// What the media thread reaches of the view: a repaint is asked for at most once until
// the main thread has run it, and nothing is asked once the view is gone.
struct VQX3VideoRenderingView::Link {
    QPointer<VQX3VideoRenderingView> view;
    std::atomic<bool> repaintPending{false};
};

VQX3VideoRenderingView::VQX3VideoRenderingView(QWidget* parent)
    : QWidget(parent), m_renderer(std::make_shared<KXVideoRendererOSX>()), m_link(std::make_shared<Link>()),
      m_ratio(VQX3VideoGeometry::ratioForFrameSize(m_renderer->frameWidth(), m_renderer->frameHeight())) {
    setObjectName(VQX3AutomationVideoRenderingViewIdentifier);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAcceptDrops(true);
    m_link->view = this;
    std::weak_ptr<Link> weak = m_link;
    m_renderer->setFrameListener([weak] {
        auto link = weak.lock();
        if (!link || link->repaintPending.exchange(true)) {
            return;
        }
        QMetaObject::invokeMethod(
            qApp,
            [weak] {
                auto link = weak.lock();
                if (!link) {
                    return;
                }
                link->repaintPending = false;
                if (link->view) {
                    link->view->update();
                }
            },
            Qt::QueuedConnection);
    });
    m_renderer->setVideoFrameSizeListener([weak](int width, int height) {
        QMetaObject::invokeMethod(
            qApp,
            [weak, width, height] {
                auto link = weak.lock();
                if (link && link->view) {
                    link->view->frameSizeDidChange(width, height);
                }
            },
            Qt::QueuedConnection);
    });
}

VQX3VideoRenderingView::~VQX3VideoRenderingView() {
    m_renderer->setFrameListener(nullptr);
    m_renderer->setVideoFrameSizeListener(nullptr);
}

void VQX3VideoRenderingView::setDraggingDelegate(VQX3VideoRenderingViewDraggingDelegate* delegate, QObject* guard) {
    m_delegate = delegate;
    m_delegateGuard = guard;
}

bool VQX3VideoRenderingView::isVideoPinningAllowed() const {
    return VQX3VideoGeometry::isVideoPinningAllowed(m_verdakLayoutInitialized, m_auxilliaryViewIsHovered, width());
}

void VQX3VideoRenderingView::setDestinationPoint(const QPointF& point) {
    m_destinationPoint = point;
    if (m_delegate && m_delegateGuard) {
        m_delegate->videoRenderingViewDidChangeDestinationPoint(this);
    }
}

void VQX3VideoRenderingView::frameSizeDidChange(int width, int height) {
    VQX3Log::debug("[%@] Called block -[KXVideoRendererOSX videoFrameSizeListener] with new frame size: w = %f, h = "
                   "%f. { Called from: %@ }",
                   ClassName, double(width), double(height), objectName());
    const double ratio = VQX3VideoGeometry::ratioForFrameSize(width, height);
    if (ratio == m_ratio) {
        return;
    }
    const double old = m_ratio;
    m_ratio = ratio;
    emit widthToHeightRatioChanged(ratio, old);
}

void VQX3VideoRenderingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage image = m_renderer->currentImage();
    if (image.isNull()) {
        paintBorder(painter);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, width() < image.width());
    painter.drawImage(VQX3VideoGeometry::videoRectInContainer(size(), double(width()) / qMax(1, height()),
                                                              double(image.width()) / image.height()),
                      image);
    ++m_paintedFrames;
    paintBorder(painter);
}

void VQX3VideoRenderingView::paintBorder(QPainter& painter) const {
    if (m_borderWidth <= 0 || !m_borderColor.isValid()) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_borderColor, m_borderWidth));
    painter.setBrush(Qt::NoBrush);
    const double half = m_borderWidth / 2;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

void VQX3VideoRenderingView::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (!isVideoPinningAllowed()) {
        return;
    }
    m_mouseDown = true;
    m_sourcePoint = VQX3VideoGeometry::normalisedPoint(event->position(), size());
    updateCursorAndTooltip();
}

void VQX3VideoRenderingView::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (!isVideoPinningAllowed() || !m_mouseDown) {
        m_mouseDown = false;
        return;
    }
    m_mouseDown = false;
    updateCursorAndTooltip();
    setDestinationPoint(VQX3VideoGeometry::normalisedPoint(event->position(), size()));
}

void VQX3VideoRenderingView::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    updateCursorAndTooltip();
}

void VQX3VideoRenderingView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    updateCursorAndTooltip();
}

void VQX3VideoRenderingView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    unsetCursor();
}

void VQX3VideoRenderingView::updateCursorAndTooltip() {
    if (!isVideoPinningAllowed()) {
        unsetCursor();
        setToolTip(QString());
        return;
    }
    setCursor(m_mouseDown ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    setToolTip(m_mouseDown
                   ? QString()
                   : VQX3LocalizedString("VQX3VideoPinningViewTootltip", "Press and drag to move to a new position"));
}

void VQX3VideoRenderingView::dragEnterEvent(QDragEnterEvent* event) {
    // Only our own roster's drags: another program's data never pins a video.
    if (event->source() && event->mimeData()->hasFormat(ParticipantDragType)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->ignore();
}

void VQX3VideoRenderingView::dropEvent(QDropEvent* event) {
    if (!event->source() || !event->mimeData()->hasFormat(ParticipantDragType)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (m_delegate && m_delegateGuard) {
        m_delegate->videoRenderingViewDidPerformDragOperationToDestinationPoint(
            VQX3VideoGeometry::normalisedPoint(event->position(), size()));
    }
}
