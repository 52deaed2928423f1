#include "VQX3ApplicationHooks.h"

#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3MessagingInstall.h"

#include <algorithm>
#include <QDesktopServices>

#include "VQX3AppDelegate.h"
#include "VQX3SettingsWindowHooks.h"
#include "Sources/MainWindow/VQX3ClientDelegate.h"
#include "Sources/ContactsUI/VQX3ContactsUIInstall.h"
#include "Sources/CallHistory/VQX3CallHistoryInstall.h"
#include "Sources/MeetingsUI/VQX3MeetingsUIInstall.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VQXLibrary/VQXLClient.h"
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
#include "Sources/SignIn/VQX3GimloAccountDiscoverer.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/ConferenceUI/VQX3ConferenceUIInstall.h"
#include "Sources/ConferenceUI/VQX3SingleParticipantContextMenuController.h"
#include "Sources/CallHistory/VQX3PresentationOnlyModeCallbackNumberViewController.h"
#include "Sources/Video/VQX3P2PCallStatisticsWindowController.h"
#include "Sources/Video/VQX3P2PVideoCallWindow.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Calendar/VQX3EWSOutlookAddOnProvider.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3NotificationsInstall.h"
#include "Sources/Notifications/VQX3ReadyMadeAlerts.h"
#include "Sources/Notifications/VQX3TooltipHandler.h"
#include "Sources/CallUI/VQX3CallUIInstall.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowInstall.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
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

template <class T>
std::shared_ptr<T> containerComponent() {
    auto container = VQX3Container::defaultContainer();
    return container ? container->component<T>() : nullptr;
}

// The contacts manager's side of a sign-in: the user's contact service, the list
// reloaded for the new user and the user's own display name.
struct SignInContacts final : VQX3ConnectionHosts::Contacts {
    void setContactService(const std::shared_ptr<KXContactService>& service) override {
        if (auto contacts = containerComponent<VQX3ContactsManager>()) {
            contacts->setContactService(service);
        }
    }
    void clearContactList() override {
        if (auto contacts = containerComponent<VQX3ContactsManager>()) {
            contacts->clearContactList();
        }
    }
    QString userDisplayName() override {
        auto contacts = containerComponent<VQX3ContactsManager>();
        auto provider = contacts ? contacts->userDetailsProvider() : nullptr;
        auto details = provider ? provider->userDetails() : nullptr;
        return details ? details->displayName() : QString();
    }
};

// The user's meetings follow the signed-in user.
struct SignInCalendar final : VQX3ConnectionHosts::Calendar {
    void start() override {
        if (auto provider = containerComponent<VQX3EWSProvider>()) {
            provider->start();
        }
    }
    void stop() override {
        if (auto provider = containerComponent<VQX3EWSProvider>()) {
            provider->stop();
        }
    }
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
    std::shared_ptr<VQX3SignInFlags> clientDelegate() override { return currentClientDelegate(); }
    void showSignoutAlert(bool signout, bool reset, bool calls,
                          VQX3ConfigurationUtils::ButtonHandler handler) override {
        VQX3ReadyMadeAlerts::showSignoutAlert(VQX3AlertHandler::sharedInstance(),
                                              VQX3ConfigurationUtils::MainWindowIdentifier, signout, reset, calls,
                                              std::move(handler));
    }
    // The client delegate wipes all data, then starts the client's initialisation again.
    void restartInteractiveConfiguration(VQX3ConfigurationUtils::Completion completion) override {
        auto delegate = currentClientDelegate();
        auto client = defaultComponent<VQXLClient>();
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
        VQX3OutlookAddOnProvider::sharedInstance()->wipeOutlookAddOnSettingsOnCompletion(std::move(completion));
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
};

void installClientDelegateAnswers() {
    const auto answers = std::make_shared<ApplicationClientDelegate>();
    VQX3ConfigurationUtils::installEnvironment(answers);
    VQX3GimloAccountDiscoverer::installClientDelegate(answers);
}

// Leaving the guest session signs out without signing in again, then configures anew.
class GuestSession final : public VQX3MainWindowHosts::Session {
public:
    void signOutAndReconfigure(int method) override {
        auto delegate = currentClientDelegate();
        if (!delegate) {
            return;
        }
        std::weak_ptr<VQX3ClientDelegate> weak = delegate;
        delegate->logoutWithRelogin(false, [weak, method] {
            auto self = weak.lock();
            auto client = defaultComponent<VQXLClient>();
            if (!self || !client) {
                return;
            }
            self->setConfigurationCancellable(true);
            self->setLoginAfterCancelledConfiguration(true);
            self->startInteractiveConfiguration(*client, method);
        });
    }
};

// The views and answers of the subsystems above the main window.
// Switching back to computer mode from the other-phone alert, on the signed-in user's managers.
class AlertCallingMode final : public VQX3AlertHandler::CallingMode {
public:
    int numberOfCallsIncludingPreparativeCalls() override {
        auto sessions = defaultComponent<VQX3CallSessionManager>();
        return sessions ? sessions->numberOfCallsIncludingPreparativeCalls(true) : 0;
    }
    QString tooltipForActiveCalls() override {
        auto provider = VQX3OtherPhonesProvider::sharedInstanceIfMade();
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
        auto manager = sharedControlManager();
        return manager && manager->isSharedControlEnabled();
    }
    void disableSharedControl() override {
        if (auto manager = sharedControlManager()) {
            manager->enableSharedControl(false);
        }
    }

private:
    static std::shared_ptr<VQX3OtherPhoneManager> otherPhoneManager() {
        auto connection = defaultComponent<VQX3ConnectionManager>();
        return connection ? connection->otherPhoneManager() : nullptr;
    }
    static std::shared_ptr<VQX3SharedControlManager> sharedControlManager() {
        auto connection = defaultComponent<VQX3ConnectionManager>();
        return connection ? connection->sharedControlManager() : nullptr;
    }
};

void installMainWindowHosts() { VQX3MainWindowHosts::install(std::make_shared<GuestSession>()); }

// The history offers messaging (which sits above it) through the signed-in user's
// messaging manager; only the manager's own operations are used.
std::shared_ptr<VQX3QIBMessagingManager> currentMessagingManager() {
    auto connection = defaultComponent<VQX3ConnectionManager>();
    return connection ? connection->messagingManager() : nullptr;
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

} // namespace

std::shared_ptr<VQX3QIBMessagingManager> VQX3ApplicationHooks::signedInMessagingManager() {
    return currentMessagingManager();
}

namespace {

// A video window without a stored place opens in the middle of the work area of the
// screen the main window is on (the main screen while there is none).
void installVideoWindowPlacement() {
    VQX3UserDefaultsUtil::setMainWindowScreenGeometryProvider([]() -> QRect {
        const auto windows = defaultComponent<VQX3WindowManager>();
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

void VQX3ApplicationHooks::install() {
    // The libraries' own views and answers, bottom to top of the library graph (the
    // layer check holds this order); the engines' alerts show through the alert handler.
    VQX3NotificationsInstall::install();
    VQX3TooltipHandler::installAsToolkitPresenter();
    VQX3AlertHandler::sharedInstance().setCallingMode(std::make_shared<AlertCallingMode>());
    VQX3CallsInstall::install();
    VQX3CallFeaturesInstall::install();
    VQX3MainWindowInstall::install();
    VQX3CallUIInstall::install();
    VQX3MessagingInstall::install();
    // A two-party video call's window shows the call's video component.
    VQX3P2PVideoCallWindow::install();
    // The call menus' statistics entry shows the call's statistics window.
    VQX3P2PCallStatisticsWindowController::install();
    VQX3RoomSystemsInstall::install();
    VQX3ConferenceUIInstall::install();
    VQX3CallHistoryInstall::install();
    VQX3MeetingsUIInstall::install();
    VQX3ContactsUIInstall::install();
    // What only the composition root can answer, across the libraries.
    installMainWindowHosts();
    installPresentationOnlyCallback();
    VQX3ConnectionHosts::install(std::make_shared<HeadsetVendorAppInteractions>());
    VQX3ConnectionHosts::install(std::make_shared<SignInContacts>());
    VQX3ConnectionHosts::install(std::make_shared<SignInCalendar>());
    VQX3ConnectionHosts::install(std::make_shared<SignInApplication>());
    VQX3SettingsWindowHooks::install();
    installClientDelegateAnswers();
    installVideoWindowPlacement();
}
