#include "VQX3DialButton.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QMouseEvent>
#include <QPainter>

VQX3DialButton::VQX3DialButton(int type, QWidget* parent) : QPushButton(parent), m_type(type) {
    const QString label = VQX3DialPadHelper::stringForDialButtonType(type);
    const QString letters = VQX3DialPadHelper::subtitleForDialButtonType(type);
    setObjectName(VQX3AutomationDialPadKeyIdentifier + QString::number(type));
    setFlat(true);
    setFocusPolicy(Qt::NoFocus); // the number field keeps the focus; keys are typed there
    // A screen reader reads the key as a person sees it: "2 ABC", "0 +", "#".
    setAccessibleName(letters.isEmpty() ? label : label + QLatin1Char(' ') + letters);
    setAccessibleDescription(VQX3LocalizedString("VQX3DialButton.accessibility", "Dial Pad Button"));
    setText(label);
    setMinimumSize(48, 36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void VQX3DialButton::setSubtitleHidden(bool hidden) {
    if (!hasLetters(m_type)) {
        return; // "*" and "#" have no letters to hide
    }
    if (m_subtitleHidden != hidden) {
        m_subtitleHidden = hidden;
        update();
    }
}

void VQX3DialButton::setHighlighted(bool highlighted) {
    if (m_highlighted != highlighted) {
        m_highlighted = highlighted;
        update();
    }
}

void VQX3DialButton::mousePressEvent(QMouseEvent* event) {
    m_pressedAt = Clock::current().now();
    QPushButton::mousePressEvent(event);
}

void VQX3DialButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void VQX3DialButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

bool VQX3DialButton::hasLetters(int type) {
    // Every key but "*" and "#" has a letters field; the one of "1" is empty.
    return type != VQX3DialPadHelper::StarButtonType && type != VQX3DialPadHelper::PoundButtonType;
}

QPointF VQX3DialButton::labelCentre(int type, bool subtitleHidden, const QSizeF& size) {
    // The label's centre lies at the label offset from the left edge: 14 beside the
    // letters, 26 where there are none to show. Its text carries a baseline offset of 8
    // that lifts the digits 4 above the key's middle; the asterisk has none and sits 4
    // below it.
    const qreal offset = hasLetters(type) && !subtitleHidden ? 14 : 26;
    const qreal middle = size.height() / 2;
    return QPointF(offset, type == VQX3DialPadHelper::StarButtonType ? middle + 4 : middle - 4);
}

QPointF VQX3DialButton::lettersCentre(const QSizeF& size) {
    // 18 left of the right edge; a baseline offset of 6 lifts the letters 3 above the middle.
    return QPointF(size.width() - 18, size.height() / 2 - 3);
}

void VQX3DialButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    // The background is clear; it shows the hover and keyboard highlight (state on) and,
    // over it, the press.
    if (m_hovered || m_highlighted) {
        painter.fillRect(area,
                         VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DialButtonValueBackgroundColor")));
    }
    if (isDown()) {
        QColor pressed = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
        pressed.setAlphaF(0.15);
        painter.fillRect(area, pressed);
    }
    const QString label = text();
    const QString letters = VQX3DialPadHelper::subtitleForDialButtonType(m_type);
    const bool star = m_type == VQX3DialPadHelper::StarButtonType;
    painter.setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                   star ? QStringLiteral("VQX3AsteriskSize")
                                                        : QStringLiteral("VQX3DefaultLargeFontSize")));
    painter.setPen(isEnabled() ? VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"))
                               : VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    const QPointF labelAt = labelCentre(m_type, m_subtitleHidden, area.size());
    painter.drawText(QRectF(labelAt.x() - 20, labelAt.y() - area.height() / 2, 40, area.height()), Qt::AlignCenter,
                     label);
    if (!letters.isEmpty() && !m_subtitleHidden) {
        painter.setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                       m_type == VQX3DialPadHelper::ZeroButtonType
                                                           ? QStringLiteral("VQX3PlusSize")
                                                           : QStringLiteral("VQX3DefaultSmallFontSize")));
        painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
        const QPointF lettersAt = lettersCentre(area.size());
        painter.drawText(QRectF(lettersAt.x() - 20, lettersAt.y() - area.height() / 2, 40, area.height()),
                         Qt::AlignCenter, letters);
    }
}
