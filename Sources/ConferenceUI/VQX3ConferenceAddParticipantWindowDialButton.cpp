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

QRectF VQX3ConferenceAddParticipantWindowDialButton::titleRect(int type, const QRectF& area, int titleOffset) {
    const QPointF centre = area.center();
    const double star = type == VQX3DialPadHelper::StarButtonType ? 4 : 0;
    return QRectF(centre.x() - titleOffset - 20, centre.y() - 20 - TitleBaselineOffset / 2.0 + star, 40, 40);
}

QRectF VQX3ConferenceAddParticipantWindowDialButton::subtitleRect(int type, const QRectF& area) {
    const double left = area.center().x() + (type == VQX3DialPadHelper::ZeroButtonType ? 8 : 2);
    return QRectF(left, area.top() - SubtitleBaselineOffset / 2.0, area.right() - left, area.height());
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

    painter.setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                   star ? QStringLiteral("VQX3AsteriskSize")
                                                        : QStringLiteral("VQX3DefaultButtonFontSize")));
    painter.setPen(colorForKeyPath(QStringLiteral("VQX3White")));
    const QString title = VQX3DialPadHelper::stringForDialButtonType(key);
    painter.drawText(titleRect(key, area, m_titleOffset), Qt::AlignCenter, title);

    const QString letters = VQX3DialPadHelper::subtitleForDialButtonType(key).toLower();
    if (!letters.isEmpty() && !isSubtitleHidden()) {
        const bool plus = key == VQX3DialPadHelper::ZeroButtonType;
        painter.setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                       plus ? QStringLiteral("VQX3PlusSize")
                                                            : QStringLiteral("VQX3DefaultFontSize")));
        painter.setPen(colorForKeyPath(QStringLiteral("VQX3MidGray")));
        painter.drawText(subtitleRect(key, area), Qt::AlignLeft | Qt::AlignVCenter, letters);
    }
}
