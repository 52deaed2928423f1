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
    setAccessibleDescription(VQX3LocalizedString("VQX3DialButton.accessibility", "Dial pad key"));
    setText(label);
    setMinimumSize(48, 36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void VQX3DialButton::setSubtitleHidden(bool hidden) {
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

void VQX3DialButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect();
    painter.fillRect(area, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    if (isDown()) {
        QColor pressed = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
        pressed.setAlphaF(0.15);
        painter.fillRect(area, pressed);
    } else if (m_hovered || m_highlighted) {
        QColor hover = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
        hover.setAlphaF(0.08);
        painter.fillRect(area, hover);
    }
    if (hasFocus()) {
        painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
        painter.drawRect(area.adjusted(0, 0, -1, -1));
    }
    const QString label = text();
    const QString letters = VQX3DialPadHelper::subtitleForDialButtonType(m_type);
    const bool star = m_type == VQX3DialPadHelper::StarButtonType;
    // Keys with letters put the label left of centre and the letters on the right.
    const int labelCentre = letters.isEmpty() ? area.width() / 2 : area.width() / 2 - 13;
    QFont labelFont = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                     star ? QStringLiteral("VQX3AsteriskSize")
                                                          : QStringLiteral("VQX3DefaultLargeFontSize"));
    painter.setFont(labelFont);
    painter.setPen(isEnabled() ? VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"))
                               : VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    const QRect labelRect(labelCentre - 20, area.top() + (star ? 4 : 0), 40, area.height());
    painter.drawText(labelRect, Qt::AlignCenter, label);
    if (!letters.isEmpty() && !m_subtitleHidden) {
        painter.setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                       m_type == VQX3DialPadHelper::ZeroButtonType
                                                           ? QStringLiteral("VQX3PlusSize")
                                                           : QStringLiteral("VQX3DefaultSmallFontSize")));
        painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
        const QRect lettersRect(area.right() - 16 - 20, area.top(), 40, area.height());
        painter.drawText(lettersRect, Qt::AlignCenter, letters);
    }
}
