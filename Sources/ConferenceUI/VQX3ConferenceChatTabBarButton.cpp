#include "VQX3ConferenceChatTabBarButton.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QPainter>

VQX3ConferenceChatTabBarButton::VQX3ConferenceChatTabBarButton(std::shared_ptr<KXParticipant> participant,
                                                               QWidget* parent)
    : QPushButton(parent), m_participant(std::move(participant)) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    if (m_participant) {
        setText(m_participant->displayName());
        setObjectName(VQX3AutomationConferenceChatPrivateTabIdentifier + QLatin1Char('_') +
                      m_participant->participantId());
        setFixedWidth(PrivateTabWidth);
        setToolTip(m_participant->displayName());
    } else {
        setText(VQX3LocalizedString("VQX3ConferenceChatPublicLabel", "Public"));
        setObjectName(VQX3AutomationConferenceChatPublicTabIdentifier);
    }
    setAccessibleName(text());
    updateAccessibleDescription();
}

QString VQX3ConferenceChatTabBarButton::participantId() const {
    return m_participant ? m_participant->participantId() : QString();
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

void VQX3ConferenceChatTabBarButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!m_unread) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    painter.drawEllipse(QRectF(width() - 10, 3, 6, 6));
}
