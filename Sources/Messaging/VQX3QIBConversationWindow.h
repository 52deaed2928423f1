#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class VQX3ConversationsWindowManaging;
class VQX3MessagingConversation;
class VQX3QIBMessagingManager;

// The messaging manager's side of the messaging window: opening conversations, the
// list of open conversations the window's tabs follow, and the service's refresh mode
// while the window shows a conversation. The messaging manager derives from it.
class VQX3QIBConversationWindow {
public:
    QList<std::shared_ptr<VQX3MessagingConversation>> openedConversationArray() const { return m_opened; }
    // The one way to open a conversation: a capture in progress is stopped and the user
    // asked whether to drop it (a shown capture sheet is simply closed), then the
    // conversation's tab is added and the messaging window shows it.
    void openConversationWindowForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    // Nothing when no conversation has the identifier.
    void openConversationWindowForConversationId(const QString& conversationId);
    void openWindowForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    // Puts the conversation at the front of the open list when it is not open yet.
    void addOpenedConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    // Clears its callback address; when it is open, its tab goes and the window hears it.
    void closeConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    // Puts the registered conversation in the place of an open search result (or, when
    // none is registered and forcingKeepOpen, keeps the search result).
    void replaceSearchConversation(const std::shared_ptr<VQX3MessagingConversation>& searchConversation,
                                   bool forcingKeepOpen = false);
    void closeConversationWindow();
    // Whether the messaging window is visible and has the focus.
    bool isConversationWindowOpen() const;
    // Sets the service's refresh mode, only when a refresh is configured and the
    // service allows the change; a failure is only logged.
    void changePolingInterval(unsigned refreshMode);
    // The messaging window's end: no tab stays open.
    void removeAllOpenedConversations();
    // The window manager that owns the messaging window (nullptr once it ended, or where
    // none was given).
    std::shared_ptr<VQX3ConversationsWindowManaging> windowManager() const { return m_windows.lock(); }

protected:
    // The window manager is the application's, which outlives every messaging manager.
    explicit VQX3QIBConversationWindow(std::weak_ptr<VQX3ConversationsWindowManaging> windows)
        : m_windows(std::move(windows)) {}
    ~VQX3QIBConversationWindow() = default;

    QList<std::shared_ptr<VQX3MessagingConversation>> m_opened; // newest first

private:
    VQX3QIBMessagingManager& messagingManager();
    const VQX3QIBMessagingManager& messagingManager() const;

    const std::weak_ptr<VQX3ConversationsWindowManaging> m_windows;
};
