#pragma once

#include <QPointer>
#include <QPushButton>
#include <QString>

#include <memory>

class QLabel;
class QWidget;
class VQX3MessagingConversation;
class VQX3MessagingParticipant;

inline const QString VQX3AutomationNexboardConversationRowViewIdentifier =
    QStringLiteral("VQX3AutomationNexboardConversationRowViewIdentifier");
inline const QString VQX3AutomationNexboardConversationBadgeLabelIdentifier =
    QStringLiteral("VQX3AutomationNexboardConversationBadgeLabelIdentifier");

// One conversation of the dashboard's messaging section: the other party's avatar and
// presence (or the multi-party avatar), the name, the last message, the date, the
// unread badge and the attachment and provider marks. Unread messages show by colour
// on the messaging server and by weight on the cloud service. The row is a button: a
// click, Space or its press action opens the conversation. Every configuration sets
// every element, so a row shown for another conversation keeps nothing of the last.
class VQX3NexboardConversationRowView : public QPushButton {
public:
    inline static const QString ClassName = QStringLiteral("VQX3NexboardConversationRowView");
    inline static const QString Identifier = QStringLiteral("VQX3NexboardConversationRowViewIdentifier");
    inline static const QString TitleIdentifier = QStringLiteral("VQX3AutomationNexboardConversationTitleIdentifier");
    inline static const QString LastMessageIdentifier =
        QStringLiteral("VQX3AutomationNexboardConversationLastMessageIdentifier");
    inline static const QString DateIdentifier = QStringLiteral("VQX3AutomationNexboardConversationDateIdentifier");
    inline static const QString BadgeIdentifier = QStringLiteral("VQX3AutomationNexboardConversationBadgeIdentifier");
    inline static const QString AttachmentIdentifier =
        QStringLiteral("VQX3AutomationNexboardConversationAttachmentIdentifier");
    inline static const QString AvatarIdentifier = QStringLiteral("VQX3AutomationNexboardConversationAvatarIdentifier");
    inline static const QString PresenceIdentifier =
        QStringLiteral("VQX3AutomationNexboardConversationPresenceIdentifier");
    inline static const QString TypeIdentifier = QStringLiteral("VQX3AutomationNexboardConversationTypeIdentifier");
    inline static const QString SeparatorIdentifier =
        QStringLiteral("VQX3AutomationNexboardConversationSeparatorIdentifier");
    static constexpr int AvatarSize = 28;

    explicit VQX3NexboardConversationRowView(QWidget* parent = nullptr);

    void configureWithConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation, qsizetype row,
                                   bool hideSeparator);
    // Reads the conversation's values again (they changed; the row stays its row).
    void refresh();
    std::shared_ptr<VQX3MessagingConversation> conversation() const { return m_conversation; }
    qsizetype row() const { return m_row; }

    // What the row's elements take from the conversation's flags.
    // Hidden while nothing is unread, and the attachment mark while there is no file.
    static bool badgeHidden(int unreadCount) { return unreadCount == 0; }
    static QString badgeImageName(bool unreadSinceLastAccess);
    static QString titleColorKey(unsigned providerType, bool unreadSinceLastAccess);
    static QString lastMessageColorKey(unsigned providerType, bool unreadSinceLastAccess);
    // Bold name and last message: the cloud service's way of showing unread messages.
    static bool boldForUnread(unsigned providerType, bool unreadSinceLastAccess);

    QLabel* titleTextField() const { return m_title; }
    QLabel* lastMessageTextField() const { return m_lastMessage; }
    QLabel* dateTextField() const { return m_date; }
    QWidget* badgeView() const { return m_badgeView; }
    QLabel* badgeLabel() const { return m_badgeLabel; }
    QLabel* attachmentsImageView() const { return m_attachments; }
    QLabel* avatarImageView() const { return m_avatar; }
    QLabel* presenceImageView() const { return m_presence; }
    QLabel* conversationTypeImageView() const { return m_type; }
    QWidget* separatorView() const { return m_separator; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<VQX3MessagingConversation> m_conversation;
    std::shared_ptr<VQX3MessagingParticipant> m_p2pMessagingParticipant;
    qsizetype m_row = -1;
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_lastMessage;
    QPointer<QLabel> m_date;
    QPointer<QLabel> m_badgeView;
    QPointer<QLabel> m_badgeLabel;
    QPointer<QLabel> m_attachments;
    QPointer<QLabel> m_avatar;
    QPointer<QLabel> m_presence;
    QPointer<QLabel> m_type;
    QPointer<QWidget> m_separator;
};
