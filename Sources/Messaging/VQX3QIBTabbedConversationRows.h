#pragma once

#include "Sources/Toolkit/VQX3RowList.h"

#include <QPoint>
#include <QString>

#include <memory>

class VQX3MessagingConversation;
class VQX3MessagingParticipant;

// Who hears a tab's right click: the tab data provider.
class VQX3QIBTabbedConversationRowViewDelegate {
public:
    virtual ~VQX3QIBTabbedConversationRowViewDelegate() = default;
    // The point is in the coordinates of the tab's window.
    virtual void didRightClickOnConversation(const QPoint& windowPoint,
                                             const std::shared_ptr<VQX3MessagingConversation>& conversation) = 0;
};

// The tab of one open conversation, as its row is configured: the conversation, its
// one-to-one participant, the name last shown and the look of the name and of the
// unread badge. The row is drawn by VQX3QIBTabbedConversationRowDelegate from this
// state and from the conversation's and the participant's values as they stand, so
// the name, the type badge, the avatar and the presence dot follow them; rows are
// reused and every configuration replaces all of it.
class VQX3QIBTabbedConversationRowView {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QIBTabbedConversationRowView");
    inline static const QString DisplayedNameIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationsParticipantListDisplayedNameIdentifier");
    inline static const QString MessagesCounterIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationsParticipantListMessagesCounterIentifier");

    // The look of the name and the badge: colour key, point size, weight, badge image.
    struct TitleAttributes {
        QString colorKey;
        int pointSize = 12;
        bool bold = false;
        QString badgeImageName;
        bool operator==(const TitleAttributes&) const = default;
    };

    // The look rule of a tab. The first look at unread content since the last opening
    // (wasUpdated still off) notes it in both flags and shows it as new; afterwards
    // unread content is new on every tab but the selected one of the key window.
    enum class TitleLook { Opened, New };
    static TitleLook titleLook(bool unreadSinceLastAccess, bool& wasUpdated, bool& hasNewUnreadedMessage, bool selected,
                               bool windowIsKey);

    bool selected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    void setDelegate(std::weak_ptr<VQX3QIBTabbedConversationRowViewDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    // Fills the tab for the conversation; windowIsKey says whether the tab's window is
    // the key window (the look of a selected tab depends on it).
    void configureWithConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation, bool windowIsKey);
    void attributesForOppenedConversation();
    void attributesForNewConversation();
    // The given name, or "created conversation" for none, becomes the shown name.
    void updateConversationTitle(const QString& name);
    // A right click at the point of the tab's window.
    void rightMouseUp(const QPoint& windowPoint);

    std::shared_ptr<VQX3MessagingConversation> conversation() const { return m_conversation; }
    std::shared_ptr<VQX3MessagingParticipant> p2pMessagingParticipant() const { return m_p2pMessagingParticipant; }
    QString displayName() const { return m_displayName; }
    TitleAttributes conversationTitleAtribbutes() const { return m_conversationTitleAtribbutes; }
    // The unread badge: its text (the conversation's badge description, "99+" from 100
    // on), whether it shows, and its tooltip (only above 99 messages).
    QString messagesCountNumber() const { return m_messagesCountNumber; }
    bool messageBadgeHidden() const { return m_messageBadgeHidden; }
    QString badgeToolTip() const { return m_badgeToolTip; }
    // The presence dot is hidden for several people and while the participant has no contact.
    bool presenceHidden() const;
    bool isMultiParty() const { return m_multiParty; }

    // The tooltip of the unread badge for an unread count.
    static QString unreadTooltip(int unreadCount);
    static TitleAttributes openedAttributes();
    static TitleAttributes newAttributes();

private:
    std::shared_ptr<VQX3MessagingConversation> m_conversation;
    std::shared_ptr<VQX3MessagingParticipant> m_p2pMessagingParticipant;
    std::weak_ptr<VQX3QIBTabbedConversationRowViewDelegate> m_delegate;
    QString m_displayName;
    TitleAttributes m_conversationTitleAtribbutes = openedAttributes();
    QString m_messagesCountNumber;
    QString m_badgeToolTip;
    bool m_messageBadgeHidden = true;
    bool m_multiParty = false;
    bool m_selected = false;
};

// Paints the tabs of the messaging window, 34 points high: the round avatar (the group
// picture for several people) with the other party's presence dot, the badge of the
// conversation's type, the name in its look and the unread badge on its image, on
// "VQX3OffWhite" for the selected tab and "VQX3White" for the others. The badge's
// tooltip shows over the badge only.
class VQX3QIBTabbedConversationRowDelegate : public VQX3RowDelegate {
public:
    // The row's VQX3QIBTabbedConversationRowView, as a pointer the model keeps alive.
    enum Role { RowViewRole = Qt::UserRole + 10 };
    static constexpr int RowHeight = 34;
    static constexpr int AvatarSize = 24;
    static constexpr int PresenceSize = 9;
    static constexpr int TypeBadgeSize = 14;

    using VQX3RowDelegate::VQX3RowDelegate;
    int hoverViewKind(const QModelIndex&) const override { return -1; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where a tab draws its parts.
    struct Parts {
        QRect avatar;
        QRect presence;
        QRect typeBadge;
        QRect name;
        QRect badge;
    };
    static Parts partsForRow(const QRect& row, int badgeWidth, bool hasTypeBadge);
    static int badgeWidth(const QFontMetrics& metrics, const QString& text);
};
