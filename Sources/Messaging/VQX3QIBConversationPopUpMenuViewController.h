#pragma once

#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class VQX3Contact;
class VQX3MenuNode;
class VQX3MessagingConversation;
class VQX3QIBMessagingManager;

// The messaging menu of a contact: its active one-to-one conversations first
// ("Continue an active conversation:"), then one row per messaging address ("Start a
// new conversation:") whose buttons name the services that reach it. The contact lists
// show its menu window like their own context menu; choosing an entry opens the
// conversation or starts a new one, and its closing is told to the lists.
class VQX3QIBConversationPopUpMenuViewController
    : public VQX3MenuFlowControlerDelegate,
      public std::enable_shared_from_this<VQX3QIBConversationPopUpMenuViewController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QIBConversationPopUpMenuViewController");
    inline static const QString WindowIdentifier =
        QStringLiteral("VQX3AutomationContactListContextMenuWindowIdentifier");
    inline static const QString ItemIdentifier =
        QStringLiteral("VQX3AutomationContactListContextMenuImNumberIdentifier");
    inline static const QString MessagingActionsKey = QStringLiteral("VQX3MenuNodeMessagingActionsSetKey");
    inline static const QString AvailableProvidersKey = QStringLiteral("VQX3MenuNodeAvailableMessagingProvidersSetKey");
    // The item view of a new-conversation row records the pressed button's action here
    // (a property of the row's view); none while the row itself was chosen.
    inline static const char* SelectedActionTypeProperty = "selectedActionType";
    inline static const QString MenuDidCloseNotification = QStringLiteral("VQX3ContactContextMenuDidCloseNotification");
    static constexpr qint64 NewConversationType = 11;
    static constexpr qint64 ExistingConversationType = 12;

    static std::shared_ptr<VQX3QIBConversationPopUpMenuViewController> create();
    ~VQX3QIBConversationPopUpMenuViewController() override;

    // The conversations to offer (in order) and the contact whose addresses follow.
    void configureForConversations(const QList<std::shared_ptr<VQX3MessagingConversation>>& conversations,
                                   const std::shared_ptr<VQX3Contact>& contact);
    // The messaging manager the entries act through (its maker's, held weakly: none once
    // it is gone).
    void setMessagingManager(std::weak_ptr<VQX3QIBMessagingManager> manager) { m_manager = std::move(manager); }
    QList<std::shared_ptr<VQX3MessagingConversation>> conversations() const { return m_conversations; }
    QList<VQX3ContactEndpoint> messagingEndpoints() const { return m_messagingEndpoints; }
    std::shared_ptr<VQX3Contact> contact() const { return m_contact; }
    qsizetype contactIndex() const { return m_contactIndex; }
    void setContactIndex(qsizetype index) { m_contactIndex = index; }

    // The menu's window with the tree built anew; the caller shows it.
    VQX3MenuWindow* menuWindow();
    std::shared_ptr<VQX3MenuNode> createMenuNode();
    QString validTypeNameForEndpoint(const VQX3ContactEndpoint& endpoint) const;
    bool isMenuOpen() const { return m_menuFlowController && m_menuFlowController->menuOpen(); }
    void setMenuOpen(bool open);
    void closeMenu();
    double menuWidth() const { return m_menuFlowController ? m_menuFlowController->widthOfView() : 0; }
    std::shared_ptr<VQX3MenuFlowController> menuFlowController() const { return m_menuFlowController; }

    // VQX3MenuFlowControlerDelegate: the lists hear that the menu closed.
    void menuDidClose() override;

private:
    VQX3QIBConversationPopUpMenuViewController() = default;
    std::shared_ptr<VQX3QIBMessagingManager> messagingManager() const;

    QList<std::shared_ptr<VQX3MessagingConversation>> m_conversations;
    QList<VQX3ContactEndpoint> m_messagingEndpoints;
    std::shared_ptr<VQX3Contact> m_contact;
    std::weak_ptr<VQX3QIBMessagingManager> m_manager;
    QPointer<VQX3MenuWindow> m_window;
    std::shared_ptr<VQX3MenuFlowController> m_menuFlowController;
    qsizetype m_contactIndex = 0;
};
