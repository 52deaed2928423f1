#include "VQX3ScreenSharingDocumentView.h"

#include "Platform/VornuKexcore/Collaboration/KXScreenSharingView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

VQX3ScreenSharingDocumentView::VQX3ScreenSharingDocumentView(std::unique_ptr<KXScreenSharingView> sharingView,
                                                             QWidget* parent)
    : VQX3MagnifiedDocumentView(parent), m_sharingView(std::move(sharingView)) {
    setObjectName(VQX3AutomationScreenSharingDocumentViewIdentifier);
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("Shared screen"));
    QPointer<VQX3ScreenSharingDocumentView> guard(this);
    m_sharingView->setNeedsDisplayHandler([guard] {
        if (guard) {
            guard->update();
        }
    });
    m_sharingView->setFrameSizeHandler([guard](const QSizeF& size) {
        if (guard) {
            guard->setMagnification(guard->magnification());
            emit guard->contentSizeChanged(size);
        }
    });
    setMagnification(1.0);
}

VQX3ScreenSharingDocumentView::~VQX3ScreenSharingDocumentView() = default;

QSizeF VQX3ScreenSharingDocumentView::contentSize() const { return m_sharingView->frame().size(); }

void VQX3ScreenSharingDocumentView::paintContent(QPainter& painter) {
    if (m_drawsContent) {
        m_sharingView->paint(painter);
    }
}

namespace {
int buttonNumber(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::MiddleButton:
        return 2;
    case Qt::RightButton:
        return 3;
    default:
        return 0;
    }
}
} // namespace

void VQX3ScreenSharingDocumentView::sendMouse(QMouseEvent* event, bool pressed) {
    m_sharingView->mouseEvent(contentPoint(event->position()), buttonNumber(event->button()), pressed);
}

void VQX3ScreenSharingDocumentView::mousePressEvent(QMouseEvent* event) { sendMouse(event, true); }
void VQX3ScreenSharingDocumentView::mouseMoveEvent(QMouseEvent* event) { sendMouse(event, false); }
void VQX3ScreenSharingDocumentView::mouseReleaseEvent(QMouseEvent* event) { sendMouse(event, false); }

void VQX3ScreenSharingDocumentView::sendKey(QKeyEvent* event, bool pressed) {
    // Latin-1 characters are their own key symbols; other keys go by the native one.
    const QString text = event->text();
    const quint32 keysym =
        !text.isEmpty() && text.at(0).unicode() < 0x100 ? text.at(0).unicode() : event->nativeVirtualKey();
    if (keysym != 0) {
        m_sharingView->keyEvent(keysym, pressed);
    }
}

void VQX3ScreenSharingDocumentView::keyPressEvent(QKeyEvent* event) { sendKey(event, true); }
void VQX3ScreenSharingDocumentView::keyReleaseEvent(QKeyEvent* event) { sendKey(event, false); }
