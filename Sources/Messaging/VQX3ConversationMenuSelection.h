#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class VQX3Contact;
class VQX3MenuNode;
class VQX3MessagingConversation;
class VQX3QIBMessagingManager;

// The messaging menu of a contact: its active one-to-one conversations first
// ("Continue an active conversation:", oldest first), then one row per messaging
// address ("Start a new conversation:") with the services that reach it. The lists
// ask for it with the row of the contact and get the menu's tree back later, once the
// manager has answered. Addresses are compared without regard to case, as the
// messaging servers treat them.
class VQX3ConversationMenuSelection : public std::enable_shared_from_this<VQX3ConversationMenuSelection> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConversationMenuSelection");
    inline static const QString ItemIdentifier =
        QStringLiteral("VQX3AutomationContactListContextMenuImNumberIdentifier");
    inline static const QString MessagingActionsKey = QStringLiteral("VQX3MenuNodeMessagingActionsSetKey");
    inline static const QString AvailableProvidersKey = QStringLiteral("VQX3MenuNodeAvailableMessagingProvidersSetKey");
    static constexpr qint64 NewConversationType = 11;
    static constexpr qint64 ExistingConversationType = 12;

    // The finished menu for the contact's row: its conversations and its tree.
    using MenuHandler = std::function<void(const QList<std::shared_ptr<VQX3MessagingConversation>>& conversations,
                                           const std::shared_ptr<VQX3MenuNode>& menu, qsizetype contactIndex)>;
    static std::shared_ptr<VQX3ConversationMenuSelection> create();

    void setDelegate(MenuHandler handler) { m_delegate = std::move(handler); }
    void setContactIndex(qsizetype index) { m_contactIndex = index; }
    qsizetype contactIndex() const { return m_contactIndex; }
    void configureWithMessagingManager(const std::shared_ptr<VQX3QIBMessagingManager>& manager,
                                       const std::shared_ptr<VQX3Contact>& contact, bool rightClick);
    // Asks the manager for the contact's conversations; the delegate hears the menu.
    void conversationListMenuSetup();

    // Whether a conversation of the manager's answer is offered for the address: one to
    // one, active, open, of two or more, with the address among its participants.
    static bool keepsConversation(const VQX3MessagingConversation& conversation, const QString& address);
    // Oldest latest entry first; on equal dates one without subject first.
    static QList<std::shared_ptr<VQX3MessagingConversation>>
    sortedConversations(QList<std::shared_ptr<VQX3MessagingConversation>> conversations);
    // The menu's tree for the conversations and the contact's messaging addresses.
    std::shared_ptr<VQX3MenuNode>
    createMenuNode(const QList<std::shared_ptr<VQX3MessagingConversation>>& conversations) const;

private:
    VQX3ConversationMenuSelection() = default;
    std::shared_ptr<VQX3QIBMessagingManager> m_manager;
    std::shared_ptr<VQX3Contact> m_contact;
    QString m_qibAddress;
    bool m_rightClick = false;
    qsizetype m_contactIndex = 0;
    MenuHandler m_delegate;
};
