#pragma once

#include <QPushButton>

#include <memory>

class KXParticipant;

inline const QString VQX3AutomationConferenceChatPublicTabIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatPublicTabIdentifier");
inline const QString VQX3AutomationConferenceChatPrivateTabIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatPrivateTabIdentifier");

// One tab of the conference chat: the public conversation (no participant) or a
// private one. Its title is centred a little above the middle, bold and orange with an
// orange line under it while it is the selected tab, plain and navy otherwise; a red
// dot at the title's end tells of unread messages. A private tab is 72 points wide and
// cuts its partner's name at the end (the whole name is its tooltip); the public tab
// is as wide as its title and 2 more.
class VQX3ConferenceChatTabBarButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int PrivateTabWidth = 72;
    static constexpr int PrivateTitleWidth = 68;
    static constexpr int TabHeight = 40;
    static constexpr int TitleHeight = 18;
    static constexpr int TitleVerticalOffset = -4;
    static constexpr int UnderlineHeight = 3;
    static constexpr int DotSize = 4;

    explicit VQX3ConferenceChatTabBarButton(std::shared_ptr<KXParticipant> participant, QWidget* parent = nullptr);

    std::shared_ptr<KXParticipant> itemParticipant() const { return m_participant; }
    void setItemParticipant(std::shared_ptr<KXParticipant> participant);
    QString participantId() const;
    bool hasUnreadMessage() const { return m_unread; }
    void setHasUnreadMessage(bool unread);
    bool participantAvailable() const { return m_available; }
    void setParticipantAvailable(bool available);
    // The selected tab ("enabled" in the tab bar's words).
    bool isSelectedTab() const { return isChecked(); }
    QString title() const { return m_title; }
    QFont titleFont() const;
    QColor titleColor() const;
    // The title's width and 2.
    int minimumRequiredWidth() const;
    // Where the parts lie in the tab: the title, the line under it and the dot.
    QRect titleRect() const;
    QRect underlineRect() const;
    QRect unreadDotRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateAccessibleDescription();
    int titleWidth() const;

    std::shared_ptr<KXParticipant> m_participant;
    QString m_title;
    bool m_unread = false;
    bool m_available = true;
};
