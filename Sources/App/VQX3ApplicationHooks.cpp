#include "VQX3ApplicationHooks.h"

#include "VQX3AppDelegate.h"
#include "VQX3ClientDelegate.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Configuration/SignIn/VQX3CloudManager.h"
#include "Sources/Configuration/SignIn/VQX3OAuthManager.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Devices/VQX3MediaCaptureAuthorizationHandler.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"
#include "Sources/Notifications/VQX3ReadyMadeAlerts.h"
#include "Sources/Notifications/VQX3TooltipHandler.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Sources/CallHistory/VQX3CallLogsListViewController.h"
#include "Sources/CallUI/VQX3CallStackViewController.h"
#include "Sources/CallUI/VQX3DialBarViewController.h"
#include "Sources/Configuration/VQXLXSDConfigurationData+Extensions.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Meetings/VQX3JoinMeetingViewController.h"
#include "Sources/Meetings/VQX3MeetingsViewController.h"

namespace {

template <class T>
std::shared_ptr<T> component() {
    return VQX3Container::defaultContainer()->component<T>();
}

template <class Member, class Value>
void fillIfEmpty(Member& member, Value&& value) {
    if (!member) {
        member = std::forward<Value>(value);
    }
}

std::shared_ptr<VQX3ClientDelegate> currentClientDelegate() {
    auto app = VQX3AppDelegate::instance();
    return app ? app->clientDelegate() : nullptr;
}

void installConfigurationEnvironment() {
    VQX3ConfigurationUtils::Environment& e = VQX3ConfigurationUtils::environment();
    fillIfEmpty(e.clientDelegate, []() -> std::shared_ptr<VQX3SignInFlags> { return currentClientDelegate(); });
    fillIfEmpty(e.logoutAffectingCallsExist, [] {
        auto sessions = component<VQX3CallSessionManager>();
        return sessions && sessions->logoutAffectingCallsExist();
    });
    fillIfEmpty(e.isSharedControlEnabled, [] { return VQX3ConnectionManager::isSharedControlEnabledForCurrentUser(); });
    fillIfEmpty(e.endAllCalls, [] {
        if (auto sessions = component<VQX3CallSessionManager>()) {
            sessions->endAllCalls();
        }
    });
    fillIfEmpty(e.showSignoutAlert,
                [](bool signout, bool reset, bool calls, VQX3ConfigurationUtils::ButtonHandler handler) {
                    VQX3ReadyMadeAlerts::showSignoutAlert(VQX3AlertHandler::sharedInstance(),
                                                          VQX3ConfigurationUtils::MainWindowIdentifier, signout, reset,
                                                          calls, std::move(handler));
                });
    // The client delegate wipes all data, then starts the client's initialisation again.
    fillIfEmpty(e.restartInteractiveConfiguration, [](VQX3ConfigurationUtils::Completion completion) {
        auto delegate = currentClientDelegate();
        auto client = component<VQXLClient>();
        if (!delegate || !client) {
            if (completion) {
                dispatchMain(completion);
            }
            return;
        }
        delegate->restartInteractiveConfiguration(*client, completion);
    });
}

bool cloudAccountExists() {
    auto cloud = component<VQX3CloudManager>();
    return cloud && cloud->accountExists();
}

void installErrorListServices() {
    VQX3ErrorCenterViewController::Services& services = VQX3ErrorCenterViewController::defaultServices();
    fillIfEmpty(services.cloudAuthentication, [](const std::shared_ptr<VQXLChallenge>& challenge, bool cancel,
                                                 VQX3ErrorCenterViewController::CredentialCompletion completion) {
        if (auto cloud = component<VQX3CloudManager>()) {
            cloud->requestAuthenticationForChallenge(challenge, cancel, std::move(completion));
        }
    });
    fillIfEmpty(services.oAuthAuthentication, [](const std::shared_ptr<VQXLChallenge>& challenge, bool cancel,
                                                 VQX3ErrorCenterViewController::CredentialCompletion completion) {
        if (auto oAuth = component<VQX3OAuthManager>()) {
            oAuth->requestAuthenticationForChallenge(challenge, cancel, std::move(completion));
        }
    });
    fillIfEmpty(services.cloudAccountExists, cloudAccountExists);
}

// The views and answers of the subsystems above the main window.
void installMainWindowHosts() {
    using namespace VQX3MainWindowHosts;
    setViewFactory(VQX3DialBarViewController::ClassName,
                   [](QWidget* parent) { return new VQX3DialBarViewController(parent); });
    setViewFactory(VQX3CallStackViewController::ClassName,
                   [](QWidget* parent) { return new VQX3CallStackViewController(parent); });
    setViewFactory(VQX3CallLogsListViewController::ClassName,
                   [](QWidget* parent) { return new VQX3CallLogsListViewController(parent); });
    setViewFactory(VQX3MeetingsViewController::ClassName,
                   [](QWidget* parent) { return new VQX3MeetingsViewController(parent); });
    setViewFactory(VQX3JoinMeetingViewController::ClassName,
                   [](QWidget* parent) { return new VQX3JoinMeetingViewController(parent); });
    Services& s = services();
    s.favoriteContactsAllowed = [] {
        auto contacts = component<VQX3ContactsManager>();
        return !contacts || contacts->isFavoriteContactsAllowed();
    };
    s.anyMessagingProviderEnabled = [] {
        auto client = component<VQXLClient>();
        auto data =
            client && client->configurationManager() ? client->configurationManager()->configurationData() : nullptr;
        return data && VQX3VQXLXSDConfigurationDataExtensions::isAnyMessagingProviderEnabled(*data);
    };
    s.signOutAndReconfigure = [](int method) {
        auto delegate = currentClientDelegate();
        if (!delegate) {
            return;
        }
        std::weak_ptr<VQX3ClientDelegate> weak = delegate;
        delegate->logoutWithRelogin(false, [weak, method] {
            auto self = weak.lock();
            auto client = component<VQXLClient>();
            if (!self || !client) {
                return;
            }
            self->setConfigurationCancellable(true);
            self->setLoginAfterCancelledConfiguration(true);
            self->startInteractiveConfiguration(*client, method);
        });
    };
}

} // namespace

void VQX3ApplicationHooks::install() {
    installMainWindowHosts();
    VQX3TooltipHandler::installAsToolkitPresenter();
    VQX3Devices::setActiveCallQuery([] {
        auto sessions = component<VQX3CallSessionManager>();
        return sessions && sessions->findActiveCall() != nullptr;
    });
    VQX3Devices::setActiveCallSendsVideoQuery([] {
        auto sessions = component<VQX3CallSessionManager>();
        auto call = sessions ? sessions->findActiveCall() : nullptr;
        return call && call->callHasOutgoingVideo();
    });
    VQX3Devices::setAlertPresenter([](const QString& title, const QString& message) {
        VQX3AlertHandler::sharedInstance().showAlertWithTitle(title, message);
    });
    VQX3MediaCaptureAuthorizationHandler::setAlertPresenter([](const QString& title, const QString& message) {
        VQX3AlertHandler::sharedInstance().showAlertWithTitle(title, message);
    });
    VQX3AudioHelper::setPolicy({[] { return VQX3ConnectionManager::isSharedControlEnabledForCurrentUser(); },
                                [] { return VQX3AudioFeatureManager::isOtherPhoneActivated(); }});
    VQX3Analytics::setCallContextProvider([] {
        VQX3Analytics::CallContext context;
        context.sharedControl = VQX3ConnectionManager::isSharedControlEnabledForCurrentUser();
        auto devices = component<VQX3Devices>();
        if (auto speaker = devices ? devices->selectedSpeakerDevice() : nullptr) {
            context.speakerDeviceType = speaker->type();
        }
        return context;
    });
    VQX3ConnectionManager::setHeadsetVendorAppHandler([](bool registered) {
        if (auto delegate = VQX3AppDelegate::instance()) {
            if (registered) {
                delegate->stopEnhancedDeviceInteractions();
            } else {
                delegate->startEnhancedDeviceInteractions();
            }
        }
    });
    installConfigurationEnvironment();
    installErrorListServices();
    fillIfEmpty(VQX3XMLSettingsProvider::environment().cloudAccountExists, cloudAccountExists);
}
