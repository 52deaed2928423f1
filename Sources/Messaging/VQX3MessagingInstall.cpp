#include "VQX3MessagingInstall.h"

#include "VQX3LineOwnerServices.h"

#include "Platform/VornuKexcore/Presence/KXPresence.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3NexboardSections.h"
#include "Sources/MainWindow/VQX3StagingAreaMessaging.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"
#include "Sources/Messaging/VQX3ConversationListViewController.h"
#include "Sources/Messaging/VQX3MessagingConversation.h"
#include "Sources/Messaging/VQX3MessagingLimits.h"
#include "Sources/Messaging/VQX3NexboardMessagingSectionView.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Messaging/VQX3QIBAddressesValidatorManager.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3QIBWindowController.h"

#include <QDesktopServices>

#include <memory>

namespace {

using SessionPtr = std::shared_ptr<VQX3MainWindowSession>;

// Forwards to the full client's main window while one is made; the limited forms
// show no Messages tab.
class MainWindowMessagingDelegate : public VQX3QIBMessagingManagerDelegate {
public:
    explicit MainWindowMessagingDelegate(SessionPtr session) : m_session(std::move(session)) {}
    void didUpdateConversation() override {
        if (auto window = fullModeMainWindow()) {
            window->didUpdateConversation();
        }
    }
    void didSearchPhrase(const QString& phrase) override {
        if (auto window = fullModeMainWindow()) {
            window->didSearchPhrase(phrase);
        }
    }

private:
    std::shared_ptr<VQX3FullModeMainWindowController> fullModeMainWindow() const {
        auto windows = m_session->windowManager();
        return std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(windows ? windows->mainWindowController()
                                                                                   : nullptr);
    }
    const SessionPtr m_session;
};

// The staging area starts conversations (messaging sits above the main window)
// through the signed-in user's messaging manager and its address validator.
class StagingAreaMessaging final : public VQX3StagingAreaMessaging::Hooks {
public:
    explicit StagingAreaMessaging(SessionPtr session) : m_session(std::move(session)) {}
    QList<unsigned> prioritizedAvailableProviderTypes() const override {
        auto manager = m_session->messagingManager();
        return manager ? manager->prioritizedAvailableProviderTypes() : QList<unsigned>();
    }
    std::optional<unsigned> participantLimit(unsigned providerType) const override {
        auto manager = m_session->messagingManager();
        auto limits = manager ? manager->limitsForProviderType(providerType) : nullptr;
        if (limits && limits->participantCountLimited()) {
            return limits->maxParticipantCount();
        }
        return std::nullopt;
    }
    void validateContact(const VQX3ContactPtr& contact,
                         VQX3StagingAreaMessaging::ValidationCompletion done) const override {
        auto manager = m_session->messagingManager();
        if (auto validator = manager ? manager->qibAddressesValidatorManager() : nullptr) {
            validator->validateContact(contact, std::move(done));
        }
    }
    void validateAddress(const QString& address, VQX3StagingAreaMessaging::ValidationCompletion done) const override {
        auto manager = m_session->messagingManager();
        if (auto validator = manager ? manager->qibAddressesValidatorManager() : nullptr) {
            validator->validateAddress(address, std::move(done));
        }
    }
    void startMessagingForProviderType(unsigned providerType, const QStringList& addresses,
                                       const QList<VQX3ContactPtr>& contacts, bool preferCreateNew) const override {
        if (auto manager = m_session->messagingManager()) {
            manager->startMessagingForProviderType(providerType, addresses, contacts, QString(), false, QString(),
                                                   QUrl(), preferCreateNew);
        }
    }

private:
    const SessionPtr m_session;
};

// The main window's Messages badge, the messaging window it closes at sign-out, and
// the conversation a notification opens.
class MainWindowConversations final : public VQX3MainWindowHosts::Messaging {
public:
    explicit MainWindowConversations(SessionPtr session) : m_session(std::move(session)) {}
    std::optional<VQX3MainWindowHosts::UnreadConversations> unreadConversations() override {
        auto messaging = m_session->messagingManager();
        if (!messaging) {
            return VQX3MainWindowHosts::UnreadConversations{};
        }
        return VQX3MainWindowHosts::UnreadConversations{messaging->numberOfConversationsWithUnreadContent(),
                                                        messaging->isMessagingAvailable()};
    }
    void closeConversationWindow() override {
        if (auto messaging = m_session->messagingManager()) {
            messaging->closeConversationWindow();
        }
    }
    void openConversationWindow(const QString& conversationId) override {
        if (auto messaging = m_session->messagingManager()) {
            messaging->openConversationWindowForConversationId(conversationId);
        }
    }
    void updateMessagingManager(QWidget* conversationList) override {
        if (auto* list = dynamic_cast<VQX3ConversationListViewController*>(conversationList)) {
            list->updateMessagingManager(m_session->messagingManager());
        }
    }
    void setSearchActive(QWidget* conversationList, bool active) override {
        if (auto* list = dynamic_cast<VQX3ConversationListViewController*>(conversationList)) {
            list->setSearchActive(active);
        }
    }

private:
    const SessionPtr m_session;
};

} // namespace

void VQX3MessagingInstall::install(const std::shared_ptr<VQX3MainWindowSession>& session) {
    Q_ASSERT(session);
    VQX3StagingAreaMessaging::install(std::make_shared<StagingAreaMessaging>(session));
    VQX3LineOwnerServices::install(session);
    // The connection manager makes the messaging manager at every sign-in, over the
    // session's window manager, which owns the messaging window. The manager tells the
    // main window of changed conversations (the Messages badge) and of search phrases
    // for its search field, and reads the user's presence and cloud account from the
    // session.
    VQX3QIBMessagingManager::installInConnectionManager(
        session, [session] { return std::shared_ptr<VQX3ConversationsWindowManaging>(session->windowManager()); },
        std::make_shared<MainWindowMessagingDelegate>(session),
        std::make_shared<VQX3QIBMessagingManagerEnvironment>(session));
    // The program's own file chooser and call gates, one for every conversation view.
    auto environment = std::make_shared<VQX3ConversationViewEnvironment>(session->alertHandler());
    VQX3MainWindowHosts::tabScreens().conversations = [session, environment](QWidget* parent) {
        return new VQX3ConversationListViewController(session->messagingManager(), session, environment, parent);
    };
    VQX3MainWindowHosts::install(std::make_shared<MainWindowConversations>(session));
    // Sent messages open their web callback with the desktop's handler.
    VQX3MessagingConversation::setURLOpener([](const QUrl& url) { QDesktopServices::openUrl(url); });
    // The window manager owns the messaging window, which the messaging layer makes;
    // the messaging manager opens conversations through the window manager.
    VQX3WindowManager::setConversationsWindowFactory(
        [session, environment](const std::shared_ptr<VQX3QIBMessagingManager>& manager)
            -> std::shared_ptr<VQX3ConversationsWindowControlling> {
            return VQX3QIBWindowController::create(manager, session, environment);
        });
    // The dashboard's section of recent conversations.
    VQX3NexboardSections::setSectionFactory(
        VQX3NexboardSectionModel::MessagesSection,
        [session](const VQX3NexboardSectionModelPtr&, VQX3NexboardSectionHost*, QWidget* parent) -> QWidget* {
            return new VQX3NexboardMessagingSectionView([session] { return session->messagingManager(); }, parent);
        });
}
