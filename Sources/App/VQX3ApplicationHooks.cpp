#include "VQX3ApplicationHooks.h"

#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3MessagingInstall.h"

#include <algorithm>
#include <QDesktopServices>

#include "VQX3AppDelegate.h"
#include "VQX3SettingsWindowHooks.h"
#include "VQX3UserSession.h"
#include "Sources/MainWindow/VQX3ClientDelegate.h"
#include "Sources/ContactsUI/VQX3ContactsUIInstall.h"
#include "Sources/CallHistory/VQX3CallHistoryInstall.h"
#include "Sources/MeetingsUI/VQX3MeetingsUIInstall.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/CallFeatures/VQX3CallFeaturesInstall.h"
#include "Sources/RoomSystems/VQX3RoomSystemsInstall.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Calls/VQX3CallsInstall.h"
#include "Sources/Calls/VQX3ConnectionHosts.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetails.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Meetings/VQX3MeetingsSession.h"
#include "Sources/SignIn/VQX3GimloAccountDiscoverer.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/ConferenceUI/VQX3AddParticipantWindowDataProvider.h"
#include "Sources/ConferenceUI/VQX3ConferenceUIInstall.h"
#include "Sources/ContactsUI/VQX3ContactWithNumberRowView.h"
#include "Sources/ConferenceUI/VQX3SingleParticipantContextMenuController.h"
#include "Sources/CallHistory/VQX3PresentationOnlyModeCallbackNumberViewController.h"
#include "Sources/Video/VQX3P2PCallStatisticsWindowController.h"
#include "Sources/Video/VQX3P2PVideoCallWindow.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Calendar/VQX3EWSOutlookAddOnProvider.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3NotificationsInstall.h"
#include "Sources/Notifications/VQX3ReadyMadeAlerts.h"
#include "Sources/Notifications/VQX3TooltipHandler.h"
#include "Sources/CallUI/VQX3CallUIInstall.h"
#include "Sources/Settings/VQX3SettingsInstall.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowInstall.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Windows/VQX3MainWindow.h"

#include <QApplication>
#include <QScreen>

namespace {

// While the headset vendor's own application has the headset, the application's own
// headset interactions stop.
struct HeadsetVendorAppInteractions final : VQX3ConnectionHosts::HeadsetVendorApp {
    void headsetVendorAppDidChangeRegistration(bool registered) override {
        if (auto delegate = VQX3AppDelegate::instance()) {
            registered ? delegate->stopEnhancedDeviceInteractions() : delegate->startEnhancedDeviceInteractions();
        }
    }
};

std::shared_ptr<VQX3ClientDelegate> currentClientDelegate() {
    auto app = VQX3AppDelegate::instance();
    return app ? app->clientDelegate() : nullptr;
}

using SessionPtr = std::shared_ptr<VQX3UserSession>;

// The one contact list: made at the first sign-in, handed each user's contact service,
// reloaded for the new user, naming the user, and losing the service at the sign-out.
class SignInContacts final : public VQX3ConnectionHosts::Contacts {
public:
    explicit SignInContacts(SessionPtr session) : m_session(std::move(session)) {}
    std::shared_ptr<VQX3ContactsManager>
    contactsManagerForService(const std::shared_ptr<VQX3ContactsManager>& existing,
                              const std::shared_ptr<KXContactService>& service) override {
        auto contacts =
            existing ? existing : std::make_shared<VQX3ContactsManager>(std::weak_ptr<VQX3ContactsSession>(m_session));
        contacts->setContactService(service);
        return contacts;
    }
    void clearContactList(const std::shared_ptr<VQX3ContactsManager>& contacts) override {
        if (contacts) {
            contacts->clearContactList();
        }
    }
    QString userDisplayName(const std::shared_ptr<VQX3ContactsManager>& contacts) override {
        auto provider = contacts ? contacts->userDetailsProvider() : nullptr;
        auto details = provider ? provider->userDetails() : nullptr;
        return details ? details->displayName() : QString();
    }
    void removeContactService(const std::shared_ptr<VQX3ContactsManager>& contacts) override {
        if (contacts) {
            contacts->endContactService();
        }
    }

private:
    const SessionPtr m_session;
};

// The one calendar provider: made at the first sign-in, started at each sign-in and
// stopped at each sign-out (a start asked while a stop is still going follows it).
class SignInCalendar final : public VQX3ConnectionHosts::Calendar {
public:
    explicit SignInCalendar(SessionPtr session) : m_session(std::move(session)) {}
    std::shared_ptr<VQX3EWSProvider> startMeetingsManager(const std::shared_ptr<VQX3EWSProvider>& existing) override {
        auto meetings =
            existing ? existing : std::make_shared<VQX3EWSProvider>(std::weak_ptr<VQX3MeetingsSession>(m_session));
        meetings->start();
        return meetings;
    }
    void stopMeetingsManager(const std::shared_ptr<VQX3EWSProvider>& meetings) override {
        if (meetings) {
            meetings->stop();
        }
    }

private:
    const SessionPtr m_session;
};

// The login item and the error of the last unexpected sign-out.
struct SignInApplication final : VQX3ConnectionHosts::Application {
    bool launchOnLogin() override {
        auto app = VQX3AppDelegate::instance();
        return app && app->launchOnLogin();
    }
    void setLaunchOnLogin(bool launch) override {
        if (auto app = VQX3AppDelegate::instance()) {
            app->setLaunchOnLogin(launch);
        }
    }
    void clearLastLogoutError() override {
        if (auto clientDelegate = currentClientDelegate()) {
            clientDelegate->setLastLogoutError(std::nullopt);
        }
    }
};

// The application's client delegate as the configuration operations and the online-meetings
// discovery ask for it, with the sign-out question over the main window and the mail
// add-in's wipe.
class ApplicationClientDelegate final : public VQX3ConfigurationUtils::Environment,
                                        public VQX3GimloAccountDiscoverer::ClientDelegate {
public:
    explicit ApplicationClientDelegate(SessionPtr session) : m_session(std::move(session)) {}
    std::shared_ptr<VQX3SignInFlags> clientDelegate() override { return currentClientDelegate(); }
    void showSignoutAlert(bool signout, bool reset, bool calls,
                          VQX3ConfigurationUtils::ButtonHandler handler) override {
        VQX3ReadyMadeAlerts::showSignoutAlert(m_session->alertHandler(), VQX3ConfigurationUtils::MainWindowIdentifier,
                                              signout, reset, calls, std::move(handler));
    }
    // The client delegate wipes all data, then starts the client's initialisation again.
    void restartInteractiveConfiguration(VQX3ConfigurationUtils::Completion completion) override {
        auto delegate = currentClientDelegate();
        auto client = m_session->client();
        if (!delegate || !client) {
            if (completion) {
                dispatchMain(completion);
            }
            return;
        }
        delegate->restartInteractiveConfiguration(*client, completion);
    }
    // The mail add-in's settings item and the add-in leave the mailbox before a wipe.
    void wipeOutlookAddOnSettings(VQX3ConfigurationUtils::Completion completion) override {
        if (const auto provider = m_session->outlookAddOnProvider()) {
            provider->wipeOutlookAddOnSettingsOnCompletion(std::move(completion));
        } else if (completion) {
            completion();
        }
    }
    void logoutWithCompletionHandler(std::function<void()> completion) override {
        if (auto delegate = currentClientDelegate()) {
            delegate->logoutWithCompletionHandler(std::move(completion));
        }
    }
    void relogin() override {
        if (auto delegate = currentClientDelegate()) {
            delegate->relogin();
        }
    }

private:
    const SessionPtr m_session;
};

// The error centre judges a refused or missing credential by the session's client
// library, asked at that moment (the first ask makes the client, as before).
void installErrorCenterClient(const SessionPtr& session) {
    session->errorCenter().setClientSource([weak = std::weak_ptr<VQX3UserSession>(session)] {
        const auto user = weak.lock();
        return user ? user->client() : nullptr;
    });
}

// The per-user defaults are kept under the SIP user name of the session's client's
// provisioned configuration, read fresh at each ask.
void installCurrentUser(const SessionPtr& session) {
    VQX3UserDefaultsUtil::setCurrentUserIdProvider([weak = std::weak_ptr<VQX3UserSession>(session)] {
        const auto user = weak.lock();
        const auto client = user ? user->client() : nullptr;
        const auto manager = client ? client->configurationManager() : nullptr;
        const auto data = manager ? manager->configurationData() : nullptr;
        return data ? data->valueForKeyPath(QStringLiteral("sipConfiguration.sipUsername")).toString() : QString();
    });
}

void installClientDelegateAnswers(const SessionPtr& session) {
    const auto answers = std::make_shared<ApplicationClientDelegate>(session);
    VQX3ConfigurationUtils::installEnvironment(answers);
    // The configuration operations work on the session's client, asked at each one.
    VQX3ConfigurationUtils::installClient(
        std::make_shared<VQX3ConfigurationUtils::Client>([weak = std::weak_ptr<VQX3UserSession>(session)] {
            const auto user = weak.lock();
            return user ? user->client() : nullptr;
        }));
    VQX3GimloAccountDiscoverer::installClientDelegate(answers);
}

// Leaving the guest session signs out without signing in again, then configures anew.
class GuestSession final : public VQX3MainWindowHosts::Session {
public:
    explicit GuestSession(SessionPtr session) : m_session(std::move(session)) {}
    void signOutAndReconfigure(int method) override {
        auto delegate = currentClientDelegate();
        if (!delegate) {
            return;
        }
        std::weak_ptr<VQX3ClientDelegate> weak = delegate;
        delegate->logoutWithRelogin(false, [weak, method, session = m_session] {
            auto self = weak.lock();
            auto client = session->client();
            if (!self || !client) {
                return;
            }
            self->setConfigurationCancellable(true);
            self->setLoginAfterCancelledConfiguration(true);
            self->startInteractiveConfiguration(*client, method);
        });
    }

private:
    const SessionPtr m_session;
};

// The views and answers of the subsystems above the main window.
// Switching back to computer mode from the other-phone alert, on the signed-in user's managers.
class AlertCallingMode final : public VQX3AlertHandler::CallingMode {
public:
    explicit AlertCallingMode(SessionPtr session) : m_session(std::move(session)) {}
    int numberOfCallsIncludingPreparativeCalls() override {
        auto sessions = m_session->callSessionManager();
        return sessions ? sessions->numberOfCallsIncludingPreparativeCalls(true) : 0;
    }
    QString tooltipForActiveCalls() override {
        auto provider = m_session->otherPhonesProviderIfMade();
        return provider ? provider->tooltipForActiveCalls() : QString();
    }
    bool isOtherPhoneActivated() override {
        auto manager = otherPhoneManager();
        return manager && manager->isOtherPhoneActivated();
    }
    void deactivateOtherPhoneMode() override {
        if (auto manager = otherPhoneManager()) {
            manager->deactivateOtherPhoneMode();
        }
    }
    bool isSharedControlEnabled() override {
        // The manager outlives a sign-out: the connection answers for a signed-in user only.
        auto connection = m_session->connectionManager();
        return connection && connection->isSharedControlEnabled();
    }
    void disableSharedControl() override {
        if (auto manager = sharedControlManager()) {
            manager->enableSharedControl(false);
        }
    }

private:
    std::shared_ptr<VQX3OtherPhoneManager> otherPhoneManager() const {
        auto connection = m_session->connectionManager();
        return connection ? connection->otherPhoneManager() : nullptr;
    }
    std::shared_ptr<VQX3SharedControlManager> sharedControlManager() const {
        auto connection = m_session->connectionManager();
        return connection ? connection->sharedControlManager() : nullptr;
    }
    const SessionPtr m_session;
};

void installMainWindowHosts(const SessionPtr& session) {
    VQX3MainWindowHosts::install(std::make_shared<GuestSession>(session));
}

// The roster's "Automatic Callback" of a presentation-only call asks for the number in
// the meetings' callback popover.
class PresentationOnlyCallbackPopover : public QObject, public VQX3PresentationOnlyModeCallbackViewControllerDelegate {
public:
    explicit PresentationOnlyCallbackPopover(std::function<void(const QString&)> call) : m_call(std::move(call)) {}
    void presentationOnlyModeCallBackDidCallActionWithCallbackNumber(const QString& number, const QVariant&) override {
        if (m_call) {
            m_call(number);
        }
    }
    std::unique_ptr<VQX3PresentationOnlyModeCallbackNumberViewController> controller;

private:
    std::function<void(const QString&)> m_call;
};

void installPresentationOnlyCallback() {
    VQX3SingleParticipantContextMenuController::setCallbackPopoverShower(
        [](const QString& description, const QRect& rect, QWidget* view,
           std::function<void(const QString&)> call) -> std::shared_ptr<QObject> {
            auto popover = std::make_shared<PresentationOnlyCallbackPopover>(std::move(call));
            popover->controller = std::make_unique<VQX3PresentationOnlyModeCallbackNumberViewController>(description);
            popover->controller->setPresentationOnlyModeDelegate(
                std::static_pointer_cast<VQX3PresentationOnlyModeCallbackViewControllerDelegate>(popover));
            if (view) {
                popover->controller->showCallbackPopoverRelativeToRect(rect, view);
            }
            return popover;
        });
}

// The add-someone window's table shows its contacts and the typed number in the
// contacts' own rows.
class ContactWithNumberRows final : public VQX3AddParticipantContactRowViews {
public:
    explicit ContactWithNumberRows(SessionPtr session) : m_session(std::move(session)) {}
    QWidget* rowForContact(const VQX3ContactPtr& contact, qint64 index, QWidget* parent) override {
        return (new VQX3ContactWithNumberRowView(m_session->contactsManager(), parent))
            ->configureWithContact(contact, index);
    }
    QWidget* rowForString(const QString& text, qint64 index, QWidget* parent) override {
        return (new VQX3ContactWithNumberRowView(m_session->contactsManager(), parent))
            ->configureWithString(text, index);
    }
    void setRowSelected(QWidget* row, bool selected) override {
        if (auto* view = qobject_cast<VQX3ContactWithNumberRowView*>(row)) {
            view->setSelected(selected);
            view->applyProperHighlight();
        }
    }
    QString preferedContactNumber(QWidget* row) override {
        auto* view = qobject_cast<VQX3ContactWithNumberRowView*>(row);
        return view ? view->preferedContactNumber() : QString();
    }

private:
    const SessionPtr m_session;
};

} // namespace

namespace {

// A video window without a stored place opens in the middle of the work area of the
// screen the main window is on (the main screen while there is none).
void installVideoWindowPlacement(const SessionPtr& session) {
    VQX3UserDefaultsUtil::setMainWindowScreenGeometryProvider([session]() -> QRect {
        const auto windows = session->windowManager();
        const auto controller = windows ? windows->mainWindowController() : nullptr;
        const QWidget* window = controller ? controller->mainWindow() : nullptr;
        QScreen* screen = window ? window->screen() : nullptr;
        if (!screen) {
            screen = QGuiApplication::primaryScreen();
        }
        return screen ? screen->availableGeometry() : QRect();
    });
}

} // namespace

void VQX3ApplicationHooks::install(const std::shared_ptr<VQX3UserSession>& session) {
    Q_ASSERT(session);
    // The libraries' own views and answers, bottom to top of the library graph (the
    // layer check holds this order); the engines' alerts show through the alert handler.
    // Each library that reaches the signed-in user's managers is handed the session.
    VQX3NotificationsInstall::install();
    VQX3TooltipHandler::installAsToolkitPresenter();
    session->alertHandler().setCallingMode(std::make_shared<AlertCallingMode>(session));
    VQX3CallsInstall::install(session);
    VQX3CallFeaturesInstall::install(session);
    VQX3SettingsInstall::install(session);
    VQX3MainWindowInstall::install(session);
    VQX3CallUIInstall::install(session, session);
    VQX3MessagingInstall::install(session);
    // A two-party video call's window shows the call's video component.
    VQX3P2PVideoCallWindow::install(session, session);
    // The call menus' statistics entry shows the call's statistics window.
    VQX3P2PCallStatisticsWindowController::install(session);
    VQX3RoomSystemsInstall::install();
    VQX3ConferenceUIInstall::install(session, session, session, session);
    VQX3CallHistoryInstall::install(session);
    VQX3MeetingsUIInstall::install(session);
    VQX3ContactsUIInstall::install(session);
    // What only the composition root can answer, across the libraries.
    installMainWindowHosts(session);
    installPresentationOnlyCallback();
    VQX3AddParticipantContactRowViews::install(std::make_shared<ContactWithNumberRows>(session));
    VQX3ConnectionHosts::install(std::make_shared<HeadsetVendorAppInteractions>());
    VQX3ConnectionHosts::install(std::make_shared<SignInContacts>(session));
    VQX3ConnectionHosts::install(std::make_shared<SignInCalendar>(session));
    VQX3ConnectionHosts::install(std::make_shared<SignInApplication>());
    VQX3SettingsWindowHooks::install(session);
    installClientDelegateAnswers(session);
    installVideoWindowPlacement(session);
    installErrorCenterClient(session);
    installCurrentUser(session);
}
