#include "VQX3WhiteboardCanvasView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Collaboration/KXWhiteboardCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

VQX3WhiteboardCanvasView::VQX3WhiteboardCanvasView(std::shared_ptr<KXWhiteboardDrawing> drawing, QWidget* parent)
    : VQX3MagnifiedDocumentView(parent),
      m_canvas(std::make_unique<KXWhiteboardCanvas>(std::move(drawing), QRectF(QPointF(0, 0), CanvasSize))) {
    setObjectName(VQX3AutomationWhiteboardCanvasViewIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3WhiteboardView.canvas.accessibilityName", "Whiteboard"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPointer<VQX3WhiteboardCanvasView> guard(this);
    m_canvas->setNeedsDisplayHandler([guard] {
        if (guard) {
            guard->update();
        }
    });
    setMagnification(1.0);
}

VQX3WhiteboardCanvasView::~VQX3WhiteboardCanvasView() { m_canvas->setNeedsDisplayHandler({}); }

void VQX3WhiteboardCanvasView::paintContent(QPainter& painter) { m_canvas->paint(painter); }

void VQX3WhiteboardCanvasView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton) {
        m_canvas->mouseDown(contentPoint(event->position()));
    }
}

void VQX3WhiteboardCanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        m_canvas->mouseDragged(contentPoint(event->position()));
    }
}

void VQX3WhiteboardCanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_canvas->mouseUp(contentPoint(event->position()));
    }
}

void VQX3WhiteboardCanvasView::keyPressEvent(QKeyEvent* event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn || !event->text().isEmpty()) {
        m_canvas->keyTyped(isReturn ? QString() : event->text(), isReturn);
        return;
    }
    VQX3MagnifiedDocumentView::keyPressEvent(event);
}
