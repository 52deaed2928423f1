#include "VQX3MouseViews.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QWindow>

VQX3MouseClickHandlerView::VQX3MouseClickHandlerView(QWidget* parent) : QWidget(parent) {}

void VQX3MouseClickHandlerView::mousePressEvent(QMouseEvent* event) {
    event->ignore(); // the press goes on to the parent as well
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

void VQX3DragableView::mousePressEvent(QMouseEvent* event) {
    if (const auto delegate = m_delegate.lock()) {
        delegate->mouseDown(event);
    }
}

void VQX3DragableView::mouseReleaseEvent(QMouseEvent* event) {
    if (const auto delegate = m_delegate.lock()) {
        delegate->mouseUp(event);
    }
}

VQX3DragableImageView::VQX3DragableImageView(QWidget* parent) : QLabel(parent) {}

void VQX3DragableImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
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
