#include "VQX3ConferenceChatTabBarButton.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QFontMetrics>
#include <QPainter>

VQX3ConferenceChatTabBarButton::VQX3ConferenceChatTabBarButton(std::shared_ptr<KXParticipant> participant,
                                                               QWidget* parent)
    : QPushButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setItemParticipant(std::move(participant));
    updateAccessibleDescription();
}

void VQX3ConferenceChatTabBarButton::setItemParticipant(std::shared_ptr<KXParticipant> participant) {
    m_participant = std::move(participant);
    if (m_participant) {
        m_title = m_participant->displayName();
        setObjectName(VQX3AutomationConferenceChatPrivateTabIdentifier + QLatin1Char('_') +
                      m_participant->participantId());
        setToolTip(m_participant->displayName());
    } else {
        m_title = VQX3LocalizedString("VQX3ConferenceChatPublicLabel", "Public");
        setObjectName(VQX3AutomationConferenceChatPublicTabIdentifier);
        setToolTip(QString());
    }
    setText(m_title);
    setAccessibleName(m_title);
    setFixedSize(sizeHint());
    update();
}

QString VQX3ConferenceChatTabBarButton::participantId() const {
    return m_participant ? m_participant->participantId() : QString();
}

QFont VQX3ConferenceChatTabBarButton::titleFont() const {
    QFont font = VQX3FontExtension::fontForKeys(isChecked() ? QStringLiteral("VQX3DefaultBoldFontName")
                                                            : QStringLiteral("VQX3HelveticaNeue"),
                                                QStringLiteral("VQX3DefaultFontSize"));
    // The theme's size read as a whole number.
    if (font.pointSizeF() > 0) {
        font.setPointSize(int(font.pointSizeF()));
    }
    return font;
}

QColor VQX3ConferenceChatTabBarButton::titleColor() const {
    return VQX3ColorExtension::colorForKeyPath(isChecked() ? QStringLiteral("VQX3MidOrange")
                                                           : QStringLiteral("VQX3NavyBlack"));
}

int VQX3ConferenceChatTabBarButton::titleWidth() const {
    if (m_participant) {
        return PrivateTitleWidth;
    }
    // The public title fits its text in either font.
    QFont bold = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                QStringLiteral("VQX3DefaultFontSize"));
    return QFontMetrics(bold).horizontalAdvance(m_title) + 2;
}

int VQX3ConferenceChatTabBarButton::minimumRequiredWidth() const { return titleWidth() + 2; }

QSize VQX3ConferenceChatTabBarButton::sizeHint() const {
    return QSize(m_participant ? PrivateTabWidth : minimumRequiredWidth(), TabHeight);
}

QRect VQX3ConferenceChatTabBarButton::titleRect() const {
    const int w = titleWidth();
    return QRect((width() - w) / 2, (height() - TitleHeight) / 2 + TitleVerticalOffset, w, TitleHeight);
}

QRect VQX3ConferenceChatTabBarButton::underlineRect() const {
    const QRect title = titleRect();
    return QRect(title.left() + 1, title.bottom() + 1 + 1, title.width() - 1, UnderlineHeight);
}

QRect VQX3ConferenceChatTabBarButton::unreadDotRect() const {
    const QRect title = titleRect();
    return QRect(title.right() + 1 - 5 - DotSize, 10, DotSize, DotSize);
}

void VQX3ConferenceChatTabBarButton::setHasUnreadMessage(bool unread) {
    if (m_unread == unread) {
        return;
    }
    m_unread = unread;
    updateAccessibleDescription();
    update();
}

void VQX3ConferenceChatTabBarButton::setParticipantAvailable(bool available) {
    if (m_available == available) {
        return;
    }
    m_available = available;
    updateAccessibleDescription();
    update();
}

void VQX3ConferenceChatTabBarButton::updateAccessibleDescription() {
    QStringList parts;
    if (m_unread) {
        parts << VQX3LocalizedString("VQX3ConferenceChat.tab.unread", "Unread messages");
    }
    if (!m_available) {
        parts << VQX3LocalizedString("VQX3ConferenceChat.tab.departed", "Has left the conference");
    }
    setAccessibleDescription(parts.join(QStringLiteral(", ")));
}

void VQX3ConferenceChatTabBarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect title = titleRect();
    painter.setFont(titleFont());
    painter.setPen(titleColor());
    // A private title is cut at its end; the public one wraps words should it ever need to.
    if (m_participant) {
        painter.drawText(title, Qt::AlignCenter,
                         QFontMetrics(painter.font()).elidedText(m_title, Qt::ElideRight, title.width()));
    } else {
        painter.drawText(title, Qt::AlignCenter | Qt::TextWordWrap, m_title);
    }
    if (isChecked()) {
        painter.fillRect(underlineRect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    }
    if (m_unread) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(Qt::red));
        painter.drawEllipse(unreadDotRect());
    }
    if (hasFocus()) {
        QPen focus(titleColor());
        focus.setStyle(Qt::DotLine);
        painter.setPen(focus);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(title.adjusted(-1, -1, 0, 0));
    }
}
