#pragma once

#include "VQX3MessagingURLParser.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"

#include <functional>
#include <memory>

class VQX3AlertHandler;
class VQX3MessagingConversation;
class VQX3QIBMessagingManager;

// Answers messaging links that reach the running application: it shows the user who
// the conversation is with (and the prepared text) and only after the user agrees
// hands the link to the messaging manager's direct messaging, which validates the
// addresses, picks the provider that reaches them and opens or creates the
// conversation with the text in its composer; nothing is sent for the user. When only
// some addresses can be reached the user is asked again whether to go on without the
// others; when none can, the user is told. A link that arrives before the
// conversation list has loaded waits for it.
class VQX3MessagingLinkHandler : public std::enable_shared_from_this<VQX3MessagingLinkHandler> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MessagingLinkHandler");
    inline static const QString& DidReceiveURLNotification = VQX3ProtocolHandlerDidReceiveURLNotification;
    inline static const QString URLKey = QStringLiteral("VQX3ProtocolHandlerDidReceiveURLNotificationURLKey");

    // Asks the user; the answer comes later, once.
    using Confirmation = std::function<void(const VQX3MessagingURLData& link, std::function<void(bool)> answer)>;
    // The messaging manager of the signed-in user, or none.
    using ManagerProvider = std::function<std::shared_ptr<VQX3QIBMessagingManager>()>;

    // Asks whether to go on without the unreachable addresses; the answer comes later, once.
    using PartialConfirmation = std::function<void(const QStringList& unreachable, std::function<void(bool)> answer)>;
    // Tells the user that no messaging provider reaches the addresses.
    using FailureReport = std::function<void(const QStringList& addresses)>;

    static std::shared_ptr<VQX3MessagingLinkHandler> create(ManagerProvider managers, Confirmation confirm,
                                                            PartialConfirmation confirmPartial,
                                                            FailureReport reportFailure);
    // Asks and tells through alerts on the given presenter.
    static std::shared_ptr<VQX3MessagingLinkHandler> create(ManagerProvider managers, VQX3AlertHandler& alerts);
    // Asks with an alert that names the participants, the prepared text and the web
    // site opened after sending; "Open Conversation" agrees, "Cancel" declines.
    static Confirmation alertConfirmation(VQX3AlertHandler& alerts);
    // The question the alert asks, as plain text.
    static QString confirmationText(const VQX3MessagingURLData& link);
    // The staging alert that lists the unreachable addresses; "OK" goes on without them.
    static PartialConfirmation alertPartialConfirmation(VQX3AlertHandler& alerts);
    // "Unable to send a message to" with the addresses, in the main window.
    static FailureReport alertFailureReport(VQX3AlertHandler& alerts);
    static QString unableToSendText(const QStringList& addresses);

    // Whether the link was a messaging link (and so is handled here).
    bool handleURL(const QUrl& url);
    // The links then come through handleURL only (from the main window's dispatch,
    // which asks the configuration parser first and the portal's after).
    void stopObservingLinks() { m_observer = ObserverToken(); }
    // The open conversation the last confirmed link started (once the manager opened it).
    std::shared_ptr<VQX3MessagingConversation> lastOpenedConversation() const;

    VQX3MessagingLinkHandler(ManagerProvider managers, Confirmation confirm, PartialConfirmation confirmPartial,
                             FailureReport reportFailure);

private:
    void confirmed(const VQX3MessagingURLData& link);
    void openLink(const std::shared_ptr<VQX3QIBMessagingManager>& manager, const VQX3MessagingURLData& link,
                  bool forceCreation, bool isRetry = false);
    void directMessagingAnswered(const VQX3MessagingURLData& link, bool forceCreation, bool isRetry, bool found,
                                 const QList<unsigned>& providerTypes, const QStringList& validAddresses);
    void openWaitingLink();

    ManagerProvider m_managers;
    Confirmation m_confirm;
    PartialConfirmation m_confirmPartial;
    FailureReport m_reportFailure;
    ObserverToken m_observer;
    ObserverToken m_listObserver;
    std::optional<VQX3MessagingURLData> m_waitingLink; // confirmed before the list loaded
    std::shared_ptr<ScheduledTimer> m_waitingTimeout;  // goes ahead without the list
    bool m_validationRetried = false;                  // a refused validation is asked once more
    // The addresses and subject of the last started link, to find its conversation.
    std::optional<VQX3MessagingURLData> m_startedLink;
    mutable std::weak_ptr<VQX3MessagingConversation> m_lastOpened;
};
