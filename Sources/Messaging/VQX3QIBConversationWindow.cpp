// The messaging manager's side of the messaging window: opening conversations, the
// list of open conversations the window's tabs follow, and the service's refresh mode
// while the window shows a conversation.
#include "VQX3QIBConversationWindow.h"

#include "VQX3QIBMessagingManager.h"

#include "VQX3ParticipantContactCache.h"

#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QWidget>

#include <algorithm>

// Every path that goes on ends in openWindowForConversation, either at once or from the alert's
// answer. With a capture running this returns before anything is opened, so a caller can't count
// on the conversation being in the open list afterwards. Without a window manager both capture
// checks are skipped and the conversation still joins the list.
void VQX3QIBConversationWindow::openConversationWindowForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation) {
        return;
    }
    auto windows = windowManager();
    if (windows && windows->isMediaCaptureActive()) {
        // The recording stops before the user answers; the captured media is kept
        // until Continue.
        windows->stopRecording();
        // The answer can come after the manager is gone, so the callback holds it weakly and does
        // nothing if the lock fails. The conversation is captured as a shared pointer and stays
        // alive until the callback is released.
        const std::weak_ptr<VQX3QIBMessagingManager> weak = messagingManager().weak_from_this();
        messagingManager().alertHandler().showAlertWithMessage(
            VQX3LocalizedString("VQX3QIBRecordingMediaAlertTitle",
                                "You have captured media which will be lost. Continue anyway?"),
            VQX3AlertImageType::Caution,
            QStringList{VQX3LocalizedString("VQX3Common.cancel", "Cancel"),
                        VQX3LocalizedString("VQX3Common.Continue", "Continue")},
            VQX3MainWindowIdentifier, [weak, conversation](qint64 index) {
                auto self = weak.lock();
                // The index follows the order of the button list: 0 is Cancel, 1 is Continue.
                // Anything but 1 leaves the capture sheet and the open list as they are.
                if (!self || index != 1) {
                    return;
                }
                if (auto windows = self->windowManager()) {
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

void VQX3QIBConversationWindow::openConversationWindowForConversationId(const QString& conversationId) {
    VQX3Log::debug(QStringLiteral("[%@] Open conversation window for conversation ID: %@"),
                   VQX3QIBMessagingManager::ClassName, conversationId);
    // The lookup result goes through the full opening path, so the question about a running
    // capture is asked here too.
    if (auto conversation = messagingManager().conversationWithId(conversationId)) {
        openConversationWindowForConversation(conversation);
    }
}

// Does the opening itself without looking at captures; openConversationWindowForConversation has
// dealt with them before it calls this.
void VQX3QIBConversationWindow::openWindowForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] openWindowForConversation: conversationID: %@"),
                   VQX3QIBMessagingManager::ClassName, conversation->conversationId());
    // The old entry has to go first, because addOpenedConversation also matches by identifier and
    // would otherwise keep the search result out. With A, B, C open and a search result S that has
    // B's identifier, B is removed and S is put in front: S, A, C.
    if (conversation->searchActive()) {
        // A search result takes the place of the real conversation's tab.
        const auto removed = m_opened.removeIf([&](const auto& open) {
            return open != conversation && open->conversationId() == conversation->conversationId();
        });
        if (removed > 0) {
            messagingManager().clearUserContactsCache();
        }
    }
    // Comes after the possible clearing above, so the conversation is handed the cache as it
    // stands after the reset. It must also be in the list before the window is shown, since the
    // tabs follow that list.
    conversation->setParticipantAddressToContactCache(messagingManager().userContactsCache());
    addOpenedConversation(conversation);
    if (auto windows = windowManager()) {
        // shared_from_this needs the manager to be owned by a shared_ptr; otherwise it throws
        // std::bad_weak_ptr.
        windows->showConversationsWindowForMessagingManager(messagingManager().shared_from_this());
    }
    if (auto delegate = messagingManager().conversationDelegate()) {
        delegate->didOpenedConversationWindowForConversation(conversation);
    }
    changePolingInterval(0);
}

void VQX3QIBConversationWindow::addOpenedConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation) {
        return;
    }
    // Same object or same identifier counts as open, and such an entry keeps its position: opening
    // B again with A, B open leaves A, B. The entries are dereferenced here, so the list must
    // never hold a null pointer.
    const bool open = std::any_of(m_opened.begin(), m_opened.end(), [&](const auto& known) {
        return known == conversation || known->conversationId() == conversation->conversationId();
    });
    if (!open) {
        m_opened.prepend(conversation);
    }
}

void VQX3QIBConversationWindow::closeConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation) {
        return;
    }
    conversation->setMessageSentCallbackURL(QUrl());
    // Compares pointers, not identifiers, so another object with the same identifier stays open.
    // The cache is cleared and the delegate told only if an entry was really removed, while the
    // callback address above is dropped in either case.
    if (m_opened.removeAll(conversation) > 0) {
        messagingManager().clearUserContactsCache();
        if (auto delegate = messagingManager().conversationDelegate()) {
            delegate->didLeaveConversation();
        }
    }
}

void VQX3QIBConversationWindow::replaceSearchConversation(
    const std::shared_ptr<VQX3MessagingConversation>& searchConversation, bool forcingKeepOpen) {
    if (!searchConversation) {
        return;
    }
    // The position is taken before the removal so that the replacement lands in the same tab. With
    // A, S, C open, S is at 1; removing it leaves A, C, and inserting R at 1 gives A, R, C. A
    // search result that is not open changes nothing.
    const qsizetype position = m_opened.indexOf(searchConversation);
    if (position < 0) {
        return;
    }
    m_opened.removeAt(position);
    messagingManager().clearUserContactsCache();
    auto replacement = messagingManager().conversationWithId(searchConversation->conversationId());
    if (!replacement && forcingKeepOpen) {
        replacement = searchConversation;
    }
    if (replacement) {
        m_opened.insert(position, replacement);
        replacement->setParticipantAddressToContactCache(messagingManager().userContactsCache());
    }
    if (auto windows = windowManager()) {
        windows->showConversationsWindowForMessagingManager(messagingManager().shared_from_this());
    }
    if (auto delegate = messagingManager().conversationDelegate()) {
        delegate->didOpenedConversationWindowForConversation(replacement);
    }
}

void VQX3QIBConversationWindow::closeConversationWindow() {
    VQX3Log::debug(QStringLiteral("[%@] Close conversation window"), VQX3QIBMessagingManager::ClassName);
    if (auto windows = windowManager()) {
        windows->closeConversationsWindow();
    }
}

bool VQX3QIBConversationWindow::isConversationWindowOpen() const {
    auto windows = windowManager();
    auto controller = windows ? windows->conversationsWindowController() : nullptr;
    QWidget* window = controller ? controller->window() : nullptr;
    // A visible window that lies behind another active window counts as not open.
    return window && window->isVisible() && window->isActiveWindow();
}

void VQX3QIBConversationWindow::changePolingInterval(unsigned refreshMode) {
    VQX3Log::debug(QStringLiteral("[%@] Change poling interval: %lu"), VQX3QIBMessagingManager::ClassName,
                   qulonglong(refreshMode));
    const int configured = messagingManager().configuredRefreshValue();
    // The order matters: the service pointer is tested before its capability is asked for.
    if (configured == 0 || !messagingManager().messagingService() ||
        !messagingManager().messagingService()->updateRefreshModeCapability()->allowed()) {
        return;
    }
    // The callback captures nothing, so it does not depend on the manager still existing when the
    // service answers.
    messagingManager().messagingService()->setRefreshMode(refreshMode, [](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] Change poling interval error %@"), VQX3QIBMessagingManager::ClassName,
                           error->description());
        }
    });
}

void VQX3QIBConversationWindow::removeAllOpenedConversations() {
    // Unlike closeConversation, this neither tells the delegate nor resets the conversations'
    // callback addresses. An already empty list leaves the contacts cache untouched.
    if (!m_opened.isEmpty()) {
        m_opened.clear();
        messagingManager().clearUserContactsCache();
    }
}

VQX3QIBMessagingManager& VQX3QIBConversationWindow::messagingManager() {
    // The downcast is unchecked and holds only while every object of this class is the base part
    // of a VQX3QIBMessagingManager. It must not be used from this class's constructor or
    // destructor, when the derived part does not exist.
    return static_cast<VQX3QIBMessagingManager&>(*this);
}

const VQX3QIBMessagingManager& VQX3QIBConversationWindow::messagingManager() const {
    return static_cast<const VQX3QIBMessagingManager&>(*this);
}
