#pragma once

#include "VQX3MessagingURLParser.h"

#include "Platform/Foundation/Notifications.h"

#include <functional>
#include <memory>

class VQX3MessagingConversation;
class VQX3QIBMessagingManager;

// Answers messaging links that reach the running application: it shows the user who
// the conversation is with (and the prepared text) and only after the user agrees
// opens or creates the conversation, with the text in its composer; nothing is sent
// for the user. A link that arrives before the conversation list has loaded waits
// for it.
class VQX3MessagingLinkHandler : public std::enable_shared_from_this<VQX3MessagingLinkHandler> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MessagingLinkHandler");
    inline static const QString DidReceiveURLNotification =
        QStringLiteral("VQX3ProtocolHandlerDidReceiveURLNotification");
    inline static const QString URLKey = QStringLiteral("VQX3ProtocolHandlerDidReceiveURLNotificationURLKey");

    // Asks the user; the answer comes later, once.
    using Confirmation = std::function<void(const VQX3MessagingURLData& link, std::function<void(bool)> answer)>;
    // The messaging manager of the signed-in user, or none.
    using ManagerProvider = std::function<std::shared_ptr<VQX3QIBMessagingManager>()>;

    static std::shared_ptr<VQX3MessagingLinkHandler> create(ManagerProvider managers, Confirmation confirm);
    // Asks with an alert that names the participants, the prepared text and the web
    // site opened after sending; "Open Conversation" agrees, "Cancel" declines.
    static Confirmation alertConfirmation();
    // The question the alert asks, as plain text.
    static QString confirmationText(const VQX3MessagingURLData& link);

    // Whether the link was a messaging link (and so is handled here).
    bool handleURL(const QUrl& url);
    // The conversation the last confirmed link opened.
    std::shared_ptr<VQX3MessagingConversation> lastOpenedConversation() const { return m_lastOpened.lock(); }

    VQX3MessagingLinkHandler(ManagerProvider managers, Confirmation confirm);

private:
    void confirmed(const VQX3MessagingURLData& link);
    void openLink(const std::shared_ptr<VQX3QIBMessagingManager>& manager, const VQX3MessagingURLData& link);

    ManagerProvider m_managers;
    Confirmation m_confirm;
    ObserverToken m_observer;
    ObserverToken m_listObserver;
    std::optional<VQX3MessagingURLData> m_waitingLink; // confirmed before the list loaded
    std::weak_ptr<VQX3MessagingConversation> m_lastOpened;
};
