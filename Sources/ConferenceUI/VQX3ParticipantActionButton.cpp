#include "VQX3ParticipantActionButton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

VQX3ParticipantActionButton::VQX3ParticipantActionButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void VQX3ParticipantActionButton::setImages(const QImage& disabledImage, const QImage& disabledByImage,
                                            const QImage& hoverOnImage, const QImage& hoverDisabledImage) {
    m_disabledImage = disabledImage;
    m_disabledByImage = disabledByImage;
    m_hoverOnImage = hoverOnImage;
    m_hoverDisabledImage = hoverDisabledImage;
    setButtonState(m_buttonState);
}

void VQX3ParticipantActionButton::setButtonState(VQX3ParticipantActionButtonState state) {
    m_buttonState = state;
    switch (state) {
    case VQX3ParticipantActionButtonState::NotRestricted:
        m_currentHoverImage = m_hoverOnImage;
        break;
    case VQX3ParticipantActionButtonState::Restricted:
        m_currentImage = m_disabledImage;
        m_currentHoverImage = m_hoverDisabledImage;
        break;
    case VQX3ParticipantActionButtonState::RestrictedLiftable:
        m_currentImage = m_disabledByImage;
        m_currentHoverImage = m_hoverDisabledImage;
        break;
    default:
        break;
    }
    applyMode();
}

void VQX3ParticipantActionButton::setButtonMode(VQX3ParticipantActionButtonMode mode) {
    m_buttonMode = mode;
    applyMode();
}

void VQX3ParticipantActionButton::applyMode() {
    if (m_buttonMode == VQX3ParticipantActionButtonMode::PointerOver) {
        m_shown = m_currentHoverImage;
    } else {
        m_shown = m_buttonState == VQX3ParticipantActionButtonState::NotRestricted ? QImage() : m_currentImage;
    }
    updateGeometry();
    update();
}

void VQX3ParticipantActionButton::paintEvent(QPaintEvent*) {
    if (m_shown.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize size = m_shown.size().scaled(this->size(), Qt::KeepAspectRatio).boundedTo(m_shown.size());
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, m_shown);
}

void VQX3ParticipantActionButton::mousePressEvent(QMouseEvent* event) {
    if (!m_clickable) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void VQX3ParticipantActionButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_clickable) {
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void VQX3ParticipantActionButton::keyPressEvent(QKeyEvent* event) {
    if (!m_clickable && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

bool VQX3ParticipantActionButton::event(QEvent* event) {
    // The accessibility press goes through click(); a button that is not clickable
    // ignores it as it ignores the mouse.
    if (event->type() == QEvent::Shortcut && !m_clickable) {
        return true;
    }
    return QAbstractButton::event(event);
}
