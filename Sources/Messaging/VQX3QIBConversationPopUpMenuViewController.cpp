/*
 * Builds and shows the pop-up menu from which a user continues a conversation or starts a new one
 * with a contact. configureForConversations supplies the data and menuWindow turns it into a node
 * tree inside a window, so configuring comes first and a changed configuration shows after the
 * next menuWindow call. Clicks go through handlers stored in the nodes, which look up the
 * messaging manager at that moment. The manager is held weakly, so each use has to cope with its
 * absence.
 */
#include "VQX3QIBConversationPopUpMenuViewController.h"

#include "VQX3MessagingConversation.h"
#include "VQX3MessagingParticipant.h"
#include "VQX3QIBMessagingManager.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactUtils.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Toolkit/VQX3MenuItemViews.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

std::shared_ptr<VQX3QIBConversationPopUpMenuViewController> VQX3QIBConversationPopUpMenuViewController::create() {
    return std::shared_ptr<VQX3QIBConversationPopUpMenuViewController>(
        new VQX3QIBConversationPopUpMenuViewController());
}

VQX3QIBConversationPopUpMenuViewController::~VQX3QIBConversationPopUpMenuViewController() {
    if (m_menuFlowController) {
        // The delegate is cleared before closing, so the close has no delegate to report to while
        // this object is being torn down.
        m_menuFlowController->setDelegate({});
        m_menuFlowController->closeMenu();
    }
    if (m_window) {
        m_window->release();
    }
}

void VQX3QIBConversationPopUpMenuViewController::configureForConversations(
    const QList<std::shared_ptr<VQX3MessagingConversation>>& conversations,
    const std::shared_ptr<VQX3Contact>& contact) {
    m_conversations = conversations;
    // The endpoints are fetched here once and kept as they are until the next configuration. A
    // null contact leaves them empty, and createMenuNode relies on that: it dereferences the
    // contact wherever there are endpoints.
    m_messagingEndpoints = contact ? contact->validMessagingEndpoints() : QList<VQX3ContactEndpoint>();
    m_contact = contact;
}

std::shared_ptr<VQX3QIBMessagingManager> VQX3QIBConversationPopUpMenuViewController::messagingManager() const {
    return m_manager.lock();
}

VQX3MenuWindow* VQX3QIBConversationPopUpMenuViewController::menuWindow() {
    const auto root = createMenuNode();
    // The window and the flow controller are created together and then reused; later calls only
    // swap in the new tree. The destructor releases the window, so callers merely borrow the
    // pointer.
    if (m_window) {
        m_menuFlowController->updateMenuWithRootNode(root);
        return m_window;
    }
    // Has to exist before the window, whose constructor takes it.
    m_menuFlowController = VQX3MenuFlowController::make(weak_from_this());
    m_window = new VQX3MenuWindow(m_menuFlowController, root);
    m_window->setObjectName(WindowIdentifier);
    m_window->setPreferredArrowPosition(0.0);
    m_window->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
    m_window->setArrowWidth(0);
    m_window->setArrowHeight(0);
    return m_window;
}

QString
VQX3QIBConversationPopUpMenuViewController::validTypeNameForEndpoint(const VQX3ContactEndpoint& endpoint) const {
    const auto manager = m_manager.lock();
    const auto contacts = manager ? manager->contactsManager() : nullptr;
    // Without the contacts manager or a contact, the endpoint's own type name has to do.
    if (!contacts || !m_contact) {
        return endpoint.typeName();
    }
    // The whole endpoint list goes along, so the name is chosen with the contact's other endpoints
    // at hand.
    return contacts->validTypeNameForEndpoint(endpoint, m_contact->details().isExtendedContactDetailsAvailable(),
                                              m_messagingEndpoints);
}

std::shared_ptr<VQX3MenuNode> VQX3QIBConversationPopUpMenuViewController::createMenuNode() {
    auto root = std::make_shared<VQX3MenuNode>();
    QList<std::shared_ptr<VQX3MenuNode>> children;
    const auto heading = [](const QString& title) {
        VQX3MenuNode::Values values;
        values.title = title;
        // Headings are disabled entries without a click handler.
        values.enabled = false;
        values.type = 0;
        return VQX3MenuNode::make(std::move(values));
    };
    // The nodes' handlers capture this weak pointer; a strong one would let the menu tree keep the
    // controller alive.
    const std::weak_ptr<VQX3QIBConversationPopUpMenuViewController> weak = weak_from_this();
    const auto manager = messagingManager();
    if (!m_conversations.isEmpty()) {
        children.append(
            heading(VQX3LocalizedString("VQX3ContinueConversationTitle", "Continue an active conversation:")));
        // Counted once for all the rows, and 0 when the manager is gone.
        const qsizetype providers = manager ? manager->prioritizedAvailableProviderTypes().size() : 0;
        for (const auto& conversation : m_conversations) {
            VQX3MenuNode::Values values;
            values.description = conversation->messagingConversationName();
            values.automationIdentifier = ItemIdentifier;
            values.type = ExistingConversationType;
            values.enabled = true;
            values.representedFeatureEnabled = false;
            // Conversation rows get a separator just when the section for new conversations
            // follows.
            values.drawSeparator = !m_messagingEndpoints.isEmpty();
            // Captures the id by value, not the conversation, so the node does not keep the
            // conversation alive.
            values.onClickHandler = [weak, id = conversation->conversationId()](const std::shared_ptr<VQX3MenuNode>&) {
                auto self = weak.lock();
                if (const auto current = self ? self->messagingManager() : nullptr) {
                    current->openConversationWindowForConversationId(id);
                }
            };
            auto node = VQX3MenuNode::make(std::move(values));
            node->arguments().insert(
                MessagingActionsKey,
                QVariantList{conversation->isProviderType(VQX3MessagingProviderType::Qib) ? 0u : 1u});
            node->arguments().insert(AvailableProvidersKey, qlonglong(providers));
            children.append(node);
        }
    }
    if (!m_messagingEndpoints.isEmpty()) {
        children.append(heading(VQX3LocalizedString("VQX3StartNewConversationTitle", "Start a new conversation:")));
        const auto preferred = m_contact->defaultMessagingEndpoint();
        for (const auto& endpoint : m_messagingEndpoints) {
            VQX3MenuNode::Values values;
            values.title = validTypeNameForEndpoint(endpoint).toUpper();
            values.description = endpoint.address();
            values.automationIdentifier = ItemIdentifier;
            values.type = NewConversationType;
            values.enabled = true;
            // Marks the contact's default endpoint. The match goes by address, so endpoints
            // sharing that address are all marked; with no default, none is.
            values.representedFeatureEnabled = preferred && preferred->address() == endpoint.address();
            const QString address = endpoint.address();
            values.onClickHandler = [weak, address](const std::shared_ptr<VQX3MenuNode>& node) {
                auto self = weak.lock();
                const auto current = self ? self->messagingManager() : nullptr;
                // The menu can outlive the manager, and the click then does nothing.
                if (!current || !self->m_contact) {
                    return;
                }
                // The pressed button's service, else the first that reaches the address.
                const QVariant chosen =
                    node && node->holderView() ? node->holderView()->property(SelectedActionTypeProperty) : QVariant();
                // Has to be tested before the action is mapped to a provider type, since action 2
                // starts no conversation and is just logged.
                if (chosen.isValid() && chosen.toUInt() == 2) {
                    VQX3Log::error(QStringLiteral("[%@] Contact messaging context menu: chosen option 'send glimra "
                                                  "invite' is not supported!. { Called from: %@ }"),
                                   ClassName, QStringLiteral("createMenuNode"));
                    return;
                }
                unsigned providerType = 0;
                if (chosen.isValid()) {
                    providerType = VQX3ContactUtils::providerTypeForMessagingAction(chosen.toUInt());
                } else {
                    const QList<unsigned> types =
                        self->m_contact->prioritizedAvailableProviderTypesForMessagingAddress(address);
                    // When no button was chosen, available types of {1, 0} give 1, the first by
                    // priority; an empty list falls back to 0.
                    providerType = types.isEmpty() ? 0u : types.first();
                }
                current->startMessagingForProviderType(providerType, QStringList{address}, {self->m_contact}, QString(),
                                                       false, QString(), QUrl(), true);
            };
            auto node = VQX3MenuNode::make(std::move(values));
            QVariantList actions;
            // The actions offered depend on the address as well as the contact, so two rows of one
            // contact can differ.
            for (unsigned action : VQX3ContactUtils::messagingActionsForContactAddress(address, *m_contact)) {
                actions.append(action);
            }
            node->arguments().insert(MessagingActionsKey, actions);
            children.append(node);
        }
    }
    root->setChildren(children);
    return root;
}

void VQX3QIBConversationPopUpMenuViewController::setMenuOpen(bool open) {
    // Before the first menuWindow call there is no flow controller, and opening or closing does
    // nothing.
    if (m_menuFlowController) {
        m_menuFlowController->setMenuOpen(open);
    }
}

void VQX3QIBConversationPopUpMenuViewController::closeMenu() {
    if (m_menuFlowController) {
        m_menuFlowController->closeMenu();
    }
}

void VQX3QIBConversationPopUpMenuViewController::menuDidClose() {
    // The notification carries this object's plain address, which lets observers tell whose menu
    // closed but does not keep the controller alive.
    NotificationCenter::defaultCenter().post(MenuDidCloseNotification, QVariant::fromValue(static_cast<void*>(this)));
}
