#pragma once

#include "VQX3QIBConversationPopUpMenuViewController.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class VQX3Contact;
class VQX3MenuNode;
class VQX3MessagingConversation;
class VQX3QIBMessagingManager;

// Gathers a contact's active one-to-one conversations for its messaging menu: it asks
// the manager for them, keeps those really with this contact (oldest first, a
// subject-less one before one with a subject on equal dates) and hands its pop-up,
// ready to show, to the delegate with the contact's row. Addresses are compared
// without regard to case, as the messaging servers treat them.
class VQX3ConversationMenuSelection : public std::enable_shared_from_this<VQX3ConversationMenuSelection> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConversationMenuSelection");
    inline static const QString ItemIdentifier = VQX3QIBConversationPopUpMenuViewController::ItemIdentifier;
    inline static const QString MessagingActionsKey = VQX3QIBConversationPopUpMenuViewController::MessagingActionsKey;
    inline static const QString AvailableProvidersKey =
        VQX3QIBConversationPopUpMenuViewController::AvailableProvidersKey;
    static constexpr qint64 NewConversationType = VQX3QIBConversationPopUpMenuViewController::NewConversationType;
    static constexpr qint64 ExistingConversationType =
        VQX3QIBConversationPopUpMenuViewController::ExistingConversationType;

    // didCreateConversationsMenu:withContactIndex: — the pop-up (whose conversations are
    // those kept), its menu tree and the contact's row.
    using MenuHandler = std::function<void(const std::shared_ptr<VQX3QIBConversationPopUpMenuViewController>& popup,
                                           const std::shared_ptr<VQX3MenuNode>& menu, qsizetype contactIndex)>;
    // init: the pop-up is made with the selection.
    static std::shared_ptr<VQX3ConversationMenuSelection> create();

    void setDelegate(MenuHandler handler) { m_delegate = std::move(handler); }
    void setContactIndex(qsizetype index) { m_contactIndex = index; }
    qsizetype contactIndex() const { return m_contactIndex; }
    // Keeps the manager, the contact's default messaging address, the contact and the
    // flag, then gathers the conversations.
    void configureWithMessagingManager(const std::shared_ptr<VQX3QIBMessagingManager>& manager,
                                       const std::shared_ptr<VQX3Contact>& contact, bool rightClick);
    // Asks the manager for the contact's conversations; the delegate hears the pop-up.
    void conversationListMenuSetup();
    std::shared_ptr<VQX3QIBConversationPopUpMenuViewController> conversationPopupMenuViewController() const {
        return m_conversationPopupMenuViewController;
    }

    // Whether a conversation of the manager's answer is offered for the address: one to
    // one, active, open, of two or more, with the address among its participants.
    static bool keepsConversation(const VQX3MessagingConversation& conversation, const QString& address);
    static QList<std::shared_ptr<VQX3MessagingConversation>>
    sortedConversations(QList<std::shared_ptr<VQX3MessagingConversation>> conversations);

private:
    VQX3ConversationMenuSelection() = default;
    std::shared_ptr<VQX3QIBMessagingManager> m_manager;
    std::shared_ptr<VQX3Contact> m_contact;
    std::shared_ptr<VQX3QIBConversationPopUpMenuViewController> m_conversationPopupMenuViewController;
    QString m_qibAddress;
    bool m_rightClick = false;
    qsizetype m_contactIndex = 0;
    MenuHandler m_delegate;
};
