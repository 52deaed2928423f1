#include "VQX3MouseViews.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>

#include <utility>

VQX3MouseClickHandlerView::VQX3MouseClickHandlerView(QWidget* parent) : QWidget(parent) {}

void VQX3MouseClickHandlerView::mousePressEvent(QMouseEvent* event) {
    // The press goes on to the views behind first (the parent, and on up while they
    // leave it), then the delegate hears of it.
    if (QWidget* parent = parentWidget(); parent && !isWindow()) {
        const QPointF at = mapToParent(event->position());
        QMouseEvent forwarded(event->type(), at, mapToGlobal(event->position()), event->button(), event->buttons(),
                              event->modifiers(), event->pointingDevice());
        QCoreApplication::sendEvent(parent, &forwarded);
    }
    event->accept();
    if (const auto delegate = m_delegate.lock()) {
        delegate->mouseClickHandlerViewDidMousePress(this);
    }
}

VQX3MouseEventConsumingView::VQX3MouseEventConsumingView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

bool VQX3MouseEventConsumingView::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (const auto delegate = m_delegate.lock()) {
            delegate->consumingViewDidHandleMouseDown(this, static_cast<QMouseEvent*>(event));
        }
        event->accept();
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Enter:
    case QEvent::Leave:
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

VQX3DragableView::VQX3DragableView(QWidget* parent) : QWidget(parent) { setCursor(Qt::SizeVerCursor); }

void VQX3DragableView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setCursor(Qt::SizeVerCursor);
}

void VQX3DragableView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setCursor(Qt::ArrowCursor);
}

void VQX3DragableView::mousePressEvent(QMouseEvent* event) {
    if (const auto delegate = m_delegate.lock()) {
        delegate->mouseDown(event);
    }
}

void VQX3DragableView::mouseReleaseEvent(QMouseEvent* event) {
    // The arrow until the pointer comes over the handle again.
    setCursor(Qt::ArrowCursor);
    if (const auto delegate = m_delegate.lock()) {
        delegate->mouseUp(event);
    }
}

bool VQX3WindowDragger::press(QWidget* view, QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    QWidget* window = view->window();
    if (window->windowHandle() && window->windowHandle()->startSystemMove()) {
        return true;
    }
    // No move by the window manager (as on a platform without one): follow the pointer.
    m_grabbedAt = event->globalPosition().toPoint() - window->pos();
    m_dragging = true;
    return true;
}

bool VQX3WindowDragger::move(QWidget* view, QMouseEvent* event) {
    if (!m_dragging) {
        return false;
    }
    view->window()->move(event->globalPosition().toPoint() - m_grabbedAt);
    return true;
}

bool VQX3WindowDragger::release() { return std::exchange(m_dragging, false); }

VQX3DragableImageView::VQX3DragableImageView(QWidget* parent) : QLabel(parent) {}

void VQX3DragableImageView::mousePressEvent(QMouseEvent* event) {
    if (m_dragger.press(this, event)) {
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void VQX3DragableImageView::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragger.move(this, event)) {
        event->accept();
        return;
    }
    QLabel::mouseMoveEvent(event);
}

void VQX3DragableImageView::mouseReleaseEvent(QMouseEvent* event) {
    m_dragger.release();
    QLabel::mouseReleaseEvent(event);
}

VQX3ResizingView::VQX3ResizingView(QWidget* parent) : QWidget(parent) { setCursor(Qt::SizeHorCursor); }

void VQX3ResizingView::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const double x = mapTo(window(), event->position().toPoint()).x();
    if (reportsPosition(x)) {
        if (const auto delegate = m_delegate.lock()) {
            delegate->didResize(x);
        }
    }
}

void VQX3ResizingView::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (const auto delegate = m_delegate.lock()) {
        delegate->mouseDidUp();
    }
}

VQX3View::VQX3View(QWidget* parent) : QWidget(parent) {}

void VQX3View::applyTransparency(QWidget* widget) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, !m_userInteractionEnabled);
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        applyTransparency(child);
    }
}

void VQX3View::setUserInteractionEnabled(bool enabled) {
    m_userInteractionEnabled = enabled;
    applyTransparency(this);
}

void VQX3View::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (event->added() && event->child()->isWidgetType() && !m_userInteractionEnabled) {
        applyTransparency(static_cast<QWidget*>(event->child()));
    }
}
