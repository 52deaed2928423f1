#include "VQX3ConferenceAddParticipantWindowDialButton.h"

#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QPainter>

using VQX3ColorExtension::colorForKeyPath;

VQX3ConferenceAddParticipantWindowDialButton::VQX3ConferenceAddParticipantWindowDialButton(int type, QWidget* parent)
    : VQX3DialButton(type, parent) {
    if (type == VQX3DialPadHelper::StarButtonType || type == VQX3DialPadHelper::PoundButtonType) {
        m_titleOffset = 0;
    }
}

void VQX3ConferenceAddParticipantWindowDialButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = rect();
    painter.fillRect(area, colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    if (isDown()) {
        QColor pressed = colorForKeyPath(QStringLiteral("VQX3White"));
        pressed.setAlphaF(0.15f);
        painter.fillRect(area, pressed);
    } else if (underMouse() || isHighlighted()) {
        QColor hover = colorForKeyPath(QStringLiteral("VQX3White"));
        hover.setAlphaF(0.08f);
        painter.fillRect(area, hover);
    }
    const int key = type();
    const bool star = key == VQX3DialPadHelper::StarButtonType;
    const QPointF centre = QRectF(area).center();

    // The digit, centred on its offset and on the key's middle ("*" 4 points lower),
    // raised by its baseline offset of 8.
    painter.setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                   star ? QStringLiteral("VQX3AsteriskSize")
                                                        : QStringLiteral("VQX3DefaultButtonFontSize")));
    painter.setPen(colorForKeyPath(QStringLiteral("VQX3White")));
    const QString title = VQX3DialPadHelper::stringForDialButtonType(key);
    const QRectF titleRect(centre.x() - m_titleOffset - 20, centre.y() - 20 + (star ? 4 : 0), 40, 40);
    painter.drawText(titleRect, Qt::AlignCenter, title);

    const QString letters = VQX3DialPadHelper::subtitleForDialButtonType(key).toLower();
    if (!letters.isEmpty() && !isSubtitleHidden()) {
        const bool plus = key == VQX3DialPadHelper::ZeroButtonType;
        painter.setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                       plus ? QStringLiteral("VQX3PlusSize")
                                                            : QStringLiteral("VQX3DefaultFontSize")));
        painter.setPen(colorForKeyPath(QStringLiteral("VQX3MidGray")));
        const double left = centre.x() + (plus ? 8 : 2);
        painter.drawText(QRectF(left, area.top(), area.right() - left, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         letters);
    }
}
