#include "VQX3ConversationMenuSelection.h"

#include "VQX3MessagingConversation.h"
#include "VQX3MessagingParticipant.h"
#include "VQX3QIBMessagingManager.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactUtils.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

#include <algorithm>

std::shared_ptr<VQX3ConversationMenuSelection> VQX3ConversationMenuSelection::create() {
    return std::shared_ptr<VQX3ConversationMenuSelection>(new VQX3ConversationMenuSelection());
}

void VQX3ConversationMenuSelection::configureWithMessagingManager(
    const std::shared_ptr<VQX3QIBMessagingManager>& manager, const std::shared_ptr<VQX3Contact>& contact,
    bool rightClick) {
    m_manager = manager;
    m_contact = contact;
    m_qibAddress = contact ? contact->defaultMessagingAddress() : QString();
    m_rightClick = rightClick;
}

bool VQX3ConversationMenuSelection::keepsConversation(const VQX3MessagingConversation& conversation,
                                                      const QString& address) {
    const auto sdk = conversation.conversation();
    if (conversation.isMultiParty() || !sdk || !sdk->isActive() || conversation.isClosed()) {
        return false;
    }
    const auto participants = conversation.participants();
    if (participants.size() < 2 || address.isEmpty()) {
        return false;
    }
    return std::any_of(participants.begin(), participants.end(), [&](const auto& participant) {
        return participant && participant->address().compare(address, Qt::CaseInsensitive) == 0;
    });
}

QList<std::shared_ptr<VQX3MessagingConversation>>
VQX3ConversationMenuSelection::sortedConversations(QList<std::shared_ptr<VQX3MessagingConversation>> conversations) {
    std::stable_sort(conversations.begin(), conversations.end(), [](const auto& a, const auto& b) {
        const QDateTime first = a->latestEntryTimestamp();
        const QDateTime second = b->latestEntryTimestamp();
        if (first != second) {
            return first < second;
        }
        return a->conversationSubject().isEmpty() && !b->conversationSubject().isEmpty();
    });
    return conversations;
}

void VQX3ConversationMenuSelection::conversationListMenuSetup() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("conversationListMenuSetup"));
    if (!m_manager || !m_contact) {
        return;
    }
    m_manager->getAllConversationForContact(
        m_contact,
        [weak = weak_from_this()](const std::optional<QList<std::shared_ptr<VQX3MessagingConversation>>>& conversations,
                                  const std::optional<Error>&) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            QList<std::shared_ptr<VQX3MessagingConversation>> kept;
            for (const auto& conversation :
                 conversations.value_or(QList<std::shared_ptr<VQX3MessagingConversation>>())) {
                if (conversation && keepsConversation(*conversation, self->m_qibAddress)) {
                    kept.append(conversation);
                }
            }
            kept = sortedConversations(kept);
            if (self->m_delegate) {
                self->m_delegate(kept, self->createMenuNode(kept), self->m_contactIndex);
            }
        });
}

std::shared_ptr<VQX3MenuNode> VQX3ConversationMenuSelection::createMenuNode(
    const QList<std::shared_ptr<VQX3MessagingConversation>>& conversations) const {
    auto root = std::make_shared<VQX3MenuNode>();
    QList<std::shared_ptr<VQX3MenuNode>> children;
    const QList<VQX3ContactEndpoint> endpoints =
        m_contact ? m_contact->validMessagingEndpoints() : QList<VQX3ContactEndpoint>();
    auto heading = [](const QString& title) {
        VQX3MenuNode::Values values;
        values.title = title;
        values.enabled = false;
        return VQX3MenuNode::make(values);
    };
    const auto manager = m_manager;
    if (!conversations.isEmpty()) {
        children.append(
            heading(VQX3LocalizedString("VQX3ContinueConversationTitle", "Continue an active conversation:")));
        const qsizetype providers = manager ? manager->prioritizedAvailableProviderTypes().size() : 0;
        for (const auto& conversation : conversations) {
            VQX3MenuNode::Values values;
            values.description = conversation->messagingConversationName();
            values.automationIdentifier = ItemIdentifier;
            values.type = ExistingConversationType;
            values.drawSeparator = !endpoints.isEmpty();
            values.onClickHandler = [manager,
                                     id = conversation->conversationId()](const std::shared_ptr<VQX3MenuNode>&) {
                if (manager) {
                    manager->openConversationWindowForConversationId(id);
                }
            };
            auto node = VQX3MenuNode::make(values);
            node->arguments().insert(
                MessagingActionsKey,
                QVariantList{conversation->isProviderType(VQX3MessagingProviderType::Qib) ? 0u : 1u});
            node->arguments().insert(AvailableProvidersKey, qlonglong(providers));
            children.append(node);
        }
    }
    if (!endpoints.isEmpty()) {
        children.append(heading(VQX3LocalizedString("VQX3StartNewConversationTitle", "Start a new conversation:")));
        const auto preferred = m_contact->defaultMessagingEndpoint();
        for (const auto& endpoint : endpoints) {
            VQX3MenuNode::Values values;
            values.title = endpoint.typeName().toUpper();
            values.description = endpoint.address();
            values.automationIdentifier = ItemIdentifier;
            values.type = NewConversationType;
            values.representedFeatureEnabled = preferred && preferred->address() == endpoint.address();
            const QString address = endpoint.address();
            values.onClickHandler = [manager, contact = m_contact, address](const std::shared_ptr<VQX3MenuNode>&) {
                if (!manager || !contact) {
                    return;
                }
                const QList<unsigned> types = contact->prioritizedAvailableProviderTypesForMessagingAddress(address);
                manager->startMessagingForProviderType(types.isEmpty() ? 0u : types.first(), QStringList{address},
                                                       {contact}, QString(), false, QString(), QUrl(), true);
            };
            auto node = VQX3MenuNode::make(values);
            QVariantList actions;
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
