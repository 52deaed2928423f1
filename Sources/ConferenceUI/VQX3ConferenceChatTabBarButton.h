#pragma once

#include <QPushButton>

#include <memory>

class KXParticipant;

inline const QString VQX3AutomationConferenceChatPublicTabIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatPublicTabIdentifier");
inline const QString VQX3AutomationConferenceChatPrivateTabIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatPrivateTabIdentifier");

// One tab of the conference chat: the public conversation (no participant) or a
// private one, with a dot while it holds unread messages and greyed while its partner
// has left the meeting.
class VQX3ConferenceChatTabBarButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int PrivateTabWidth = 72;

    explicit VQX3ConferenceChatTabBarButton(std::shared_ptr<KXParticipant> participant, QWidget* parent = nullptr);

    std::shared_ptr<KXParticipant> itemParticipant() const { return m_participant; }
    QString participantId() const;
    bool hasUnreadMessage() const { return m_unread; }
    void setHasUnreadMessage(bool unread);
    bool participantAvailable() const { return m_available; }
    void setParticipantAvailable(bool available);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateAccessibleDescription();

    std::shared_ptr<KXParticipant> m_participant;
    bool m_unread = false;
    bool m_available = true;
};
