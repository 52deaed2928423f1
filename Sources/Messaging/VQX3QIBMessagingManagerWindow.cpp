// The messaging manager's side of the messaging window: opening conversations, the
// list of open conversations the window's tabs follow, and the service's refresh mode
// while the window shows a conversation.
#include "VQX3QIBMessagingManager.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3ParticipantContactCache.h"

#include "Sources/Windows/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QWidget>

#include <algorithm>

namespace {
std::function<std::shared_ptr<VQX3ConversationsWindowManaging>()>& windowManagerSource() {
    static SharedSlot<std::function<std::shared_ptr<VQX3ConversationsWindowManaging>()>> source;
    return *source;
}
} // namespace

void VQX3QIBMessagingManager::setWindowManagerSource(
    std::function<std::shared_ptr<VQX3ConversationsWindowManaging>()> source) {
    windowManagerSource() = std::move(source);
}

std::shared_ptr<VQX3ConversationsWindowManaging> VQX3QIBMessagingManager::windowManager() {
    return windowManagerSource() ? windowManagerSource()() : nullptr;
}

void VQX3QIBMessagingManager::openConversationWindowForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation) {
        return;
    }
    auto windows = windowManager();
    if (windows && windows->isMediaCaptureActive()) {
        // The recording stops before the user answers; the captured media is kept
        // until Continue.
        windows->stopRecording();
        const std::weak_ptr<VQX3QIBMessagingManager> weak = weak_from_this();
        VQX3AlertHandler::sharedInstance().showAlertWithMessage(
            VQX3LocalizedString("VQX3QIBRecordingMediaAlertTitle",
                                "You have captured media which will be lost. Continue anyway?"),
            VQX3AlertImageType::Caution,
            QStringList{VQX3LocalizedString("VQX3Common.cancel", "Cancel"),
                        VQX3LocalizedString("VQX3Common.Continue", "Continue")},
            VQX3MainWindowIdentifier, [weak, conversation](qint64 index) {
                auto self = weak.lock();
                if (!self || index != 1) {
                    return;
                }
                if (auto windows = windowManager()) {
                    windows->closeRecordingWindow();
                }
                self->openWindowForConversation(conversation);
            });
        return;
    }
    if (windows && windows->isRecordingWindowVisible()) {
        windows->closeRecordingWindow();
    }
    openWindowForConversation(conversation);
}

void VQX3QIBMessagingManager::openConversationWindowForConversationId(const QString& conversationId) {
    VQX3Log::debug(QStringLiteral("[%@] Open conversation window for conversation ID: %@"), ClassName, conversationId);
    if (auto conversation = m_conversations.value(conversationId)) {
        openConversationWindowForConversation(conversation);
    }
}

void VQX3QIBMessagingManager::openWindowForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] openWindowForConversation: conversationID: %@"), ClassName,
                   conversation->conversationId());
    if (conversation->searchActive()) {
        // A search result takes the place of the real conversation's tab.
        const auto removed = m_opened.removeIf([&](const auto& open) {
            return open != conversation && open->conversationId() == conversation->conversationId();
        });
        if (removed > 0) {
            clearUserContactsCache();
        }
    }
    conversation->setParticipantAddressToContactCache(userContactsCache());
    addOpenedConversation(conversation);
    if (auto windows = windowManager()) {
        windows->showConversationsWindowForMessagingManager(shared_from_this());
    }
    if (auto delegate = m_conversationDelegate.lock()) {
        delegate->didOpenedConversationWindowForConversation(conversation);
    }
    changePolingInterval(0);
}

void VQX3QIBMessagingManager::addOpenedConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation) {
        return;
    }
    const bool open = std::any_of(m_opened.begin(), m_opened.end(), [&](const auto& known) {
        return known == conversation || known->conversationId() == conversation->conversationId();
    });
    if (!open) {
        m_opened.prepend(conversation);
    }
}

void VQX3QIBMessagingManager::closeConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation) {
        return;
    }
    conversation->setMessageSentCallbackURL(QUrl());
    if (m_opened.removeAll(conversation) > 0) {
        clearUserContactsCache();
        if (auto delegate = m_conversationDelegate.lock()) {
            delegate->didLeaveConversation();
        }
    }
}

void VQX3QIBMessagingManager::replaceSearchConversation(
    const std::shared_ptr<VQX3MessagingConversation>& searchConversation, bool forcingKeepOpen) {
    if (!searchConversation) {
        return;
    }
    const qsizetype position = m_opened.indexOf(searchConversation);
    if (position < 0) {
        return;
    }
    m_opened.removeAt(position);
    clearUserContactsCache();
    auto replacement = m_conversations.value(searchConversation->conversationId());
    if (!replacement && forcingKeepOpen) {
        replacement = searchConversation;
    }
    if (replacement) {
        m_opened.insert(position, replacement);
        replacement->setParticipantAddressToContactCache(userContactsCache());
    }
    if (auto windows = windowManager()) {
        windows->showConversationsWindowForMessagingManager(shared_from_this());
    }
    if (auto delegate = m_conversationDelegate.lock()) {
        delegate->didOpenedConversationWindowForConversation(replacement);
    }
}

void VQX3QIBMessagingManager::closeConversationWindow() {
    VQX3Log::debug(QStringLiteral("[%@] Close conversation window"), ClassName);
    if (auto windows = windowManager()) {
        windows->closeConversationsWindow();
    }
}

bool VQX3QIBMessagingManager::isConversationWindowOpen() const {
    auto windows = windowManager();
    auto controller = windows ? windows->conversationsWindowController() : nullptr;
    QWidget* window = controller ? controller->window() : nullptr;
    return window && window->isVisible() && window->isActiveWindow();
}

void VQX3QIBMessagingManager::changePolingInterval(unsigned refreshMode) {
    VQX3Log::debug(QStringLiteral("[%@] Change poling interval: %lu"), ClassName, qulonglong(refreshMode));
    const int configured = configuredRefreshValue();
    if (configured == 0 || !m_service || !m_service->updateRefreshModeCapability()->allowed()) {
        return;
    }
    m_service->setRefreshMode(refreshMode, [](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] Change poling interval error %@"), ClassName, error->description());
        }
    });
}

void VQX3QIBMessagingManager::removeDraftConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation || !conversation->isDraft()) {
        return;
    }
    if (m_opened.removeAll(conversation) > 0) {
        clearUserContactsCache();
    }
    const auto known = m_conversations.value(conversation->conversationId());
    if (known == conversation) {
        m_conversations.remove(conversation->conversationId());
        NotificationCenter::defaultCenter().post(DidUpdateConversationsListNotification);
    }
}

std::shared_ptr<VQX3ParticipantContactCache> VQX3QIBMessagingManager::userContactsCache() {
    if (!m_userContactsCache) {
        m_userContactsCache = std::make_shared<VQX3ParticipantContactCache>();
    }
    return m_userContactsCache;
}

void VQX3QIBMessagingManager::clearUserContactsCache() {
    if (m_userContactsCache) {
        m_userContactsCache->removeAllObjects();
    }
}

void VQX3QIBMessagingManager::removeAllOpenedConversations() {
    if (!m_opened.isEmpty()) {
        m_opened.clear();
        clearUserContactsCache();
    }
}
