#include "VQX3ApplicationHooks.h"

#include "Sources/App/VQX3CollaborationHooks.h"

#include "Sources/Messaging/VQX3ConversationListViewController.h"
#include "Sources/Messaging/VQX3LastConversationController.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3MessagingInstall.h"

#include <algorithm>
#include <QDesktopServices>

#include "VQX3AppDelegate.h"
#include "VQX3CallFeatureViewHooks.h"
#include "VQX3SettingsWindowHooks.h"
#include "VQX3ClientDelegate.h"
#include "Sources/ContactsUI/VQX3ContactContextAudioOrVideoMenuItemView.h"
#include "Sources/ContactsUI/VQX3ContactsUIInstall.h"
#include "Sources/CallHistory/VQX3CallHistoryInstall.h"
#include "Sources/MeetingsUI/VQX3MeetingsUIInstall.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Platform/VornuKexcore/Presence/KXPresence.h"
#include "Sources/CallHistory/VQX3CallLogMessaging.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallFeatures/VQX3CallForwardMenuItemView.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/Calls/VQX3CallsInstall.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactUtils.h"
#include "Sources/Calls/VQX3HeadsetCallEngine.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3GimloAccountDiscoverer.h"
#include "Sources/SignIn/VQX3LoginConfigurationUtils.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/ConferenceUI/VQX3ConferenceUIInstall.h"
#include "Sources/ConferenceUI/VQX3SingleParticipantContextMenuController.h"
#include "Sources/CallHistory/VQX3PresentationOnlyModeCallbackNumberViewController.h"
#include "Sources/Video/VQX3P2PCallStatisticsWindowController.h"
#include "Sources/Video/VQX3P2PVideoCallWindow.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Calls/VQX3VerdakMeetingInfo.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3UserDetails.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Presence/VQX3ConfigFollowersProvider.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Devices/VQX3EnhancedAudioDeviceInteractionController.h"
#include "Sources/Devices/VQX3HIDManager.h"
#include "Sources/Devices/VQX3MediaCaptureAuthorizationHandler.h"
#include "Sources/Calendar/VQX3EWSOutlookAddOnProvider.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3NotificationsInstall.h"
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"
#include "Sources/Notifications/VQX3ReadyMadeAlerts.h"
#include "Sources/Notifications/VQX3TooltipHandler.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Sources/CallUI/VQX3CallUIInstall.h"
#include "Sources/UserNotifications/VQX3UserNotificationsInstall.h"
#include "Sources/CallUI/VQX3DialBarViewController.h"
#include "Sources/ContactsUI/VQX3UnifiedSearchViewController.h"
#include "Sources/Configuration/VQXLXSDConfigurationData+Extensions.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowInstall.h"
#include "Sources/Settings/VQX3SettingsEnvironment.h"
#include "Sources/MainWindow/VQX3StagingAreaMessaging.h"
#include "Sources/Messaging/VQX3MessagingLimits.h"
#include "Sources/Messaging/VQX3QIBAddressesValidatorManager.h"
#include "Sources/DeviceUI/VQX3AudioVideoMainMenuController.h"
#include "Sources/DeviceUI/VQX3ConfigurationDevicesUpdater.h"
#include "Sources/Configuration/VQX3SettingsModel.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsWindow.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"

#include <QApplication>
#include <QWidget>

namespace {

std::shared_ptr<VQX3ClientDelegate> currentClientDelegate() {
    auto app = VQX3AppDelegate::instance();
    return app ? app->clientDelegate() : nullptr;
}

void installConfigurationEnvironment() {
    VQX3ConfigurationUtils::Environment& e = VQX3ConfigurationUtils::environment();
    fillIfEmpty(e.clientDelegate, []() -> std::shared_ptr<VQX3SignInFlags> { return currentClientDelegate(); });
    fillIfEmpty(e.showSignoutAlert,
                [](bool signout, bool reset, bool calls, VQX3ConfigurationUtils::ButtonHandler handler) {
                    VQX3ReadyMadeAlerts::showSignoutAlert(VQX3AlertHandler::sharedInstance(),
                                                          VQX3ConfigurationUtils::MainWindowIdentifier, signout, reset,
                                                          calls, std::move(handler));
                });
    // The client delegate wipes all data, then starts the client's initialisation again.
    fillIfEmpty(e.restartInteractiveConfiguration, [](VQX3ConfigurationUtils::Completion completion) {
        auto delegate = currentClientDelegate();
        auto client = defaultComponent<VQXLClient>();
        if (!delegate || !client) {
            if (completion) {
                dispatchMain(completion);
            }
            return;
        }
        delegate->restartInteractiveConfiguration(*client, completion);
    });
    // The mail add-in's settings item and the add-in leave the mailbox before a wipe.
    fillIfEmpty(e.wipeOutlookAddOnSettings, [](VQX3ConfigurationUtils::Completion completion) {
        VQX3OutlookAddOnProvider::sharedInstance()->wipeOutlookAddOnSettingsOnCompletion(std::move(completion));
    });
}

// The remote party of a call as the contact list knows it, for the headset's display.
std::optional<VQX3EnhancedAudioDeviceRemoteContact> headsetRemoteContact(const VQX3CallSession& session) {
    auto contacts = defaultComponent<VQX3ContactsManager>();
    const QString address = session.remoteAddress().isEmpty() ? session.remoteDisplayNumber() : session.remoteAddress();
    auto contact = contacts && !address.isEmpty() ? contacts->contactForPhoneNumberAddress(address) : nullptr;
    if (!contact) {
        return std::nullopt;
    }
    VQX3EnhancedAudioDeviceRemoteContact remote;
    remote.displayName = contact->displayName();
    remote.emailAddress = contact->emailAddress();
    for (const auto& endpoint : contact->callEndpoints()) {
        remote.callEndpoints.append({endpoint.typeName(), endpoint.address()});
    }
    return remote;
}

// The views and answers of the subsystems above the main window.
void installMainWindowHosts() {
    using namespace VQX3MainWindowHosts;
    // The call history's owner filter behind the dial bar's filter button.
    if (auto dialBar = bars().dialBar) {
        bars().dialBar = [dialBar](QWidget* parent) {
            QWidget* view = dialBar(parent);
            if (auto* bar = qobject_cast<VQX3DialBarViewController*>(view)) {
                bar->setCallLogOwnerFilterHandlers(
                    []() -> qint64 {
                        auto history = defaultComponent<VQX3CallLogsManager>();
                        return history ? history->callLogOwnerFilter() : 0;
                    },
                    [](qint64 filter) {
                        if (auto history = defaultComponent<VQX3CallLogsManager>()) {
                            history->setCallLogOwnerFilter(filter);
                        }
                    });
            }
            return view;
        };
    }
    Services& s = services();
    s.favoriteContactsAllowed = [] {
        auto contacts = defaultComponent<VQX3ContactsManager>();
        return !contacts || contacts->isFavoriteContactsAllowed();
    };
    s.draggedContacts = [] {
        QVariantList dragged;
        if (auto contacts = defaultComponent<VQX3ContactsManager>()) {
            for (const auto& contact : contacts->draggedContacts()) {
                dragged << QVariant::fromValue(contact);
            }
        }
        return dragged;
    };
    s.anyMessagingProviderEnabled = [] {
        auto client = defaultComponent<VQXLClient>();
        auto data =
            client && client->configurationManager() ? client->configurationManager()->configurationData() : nullptr;
        return data && VQX3VQXLXSDConfigurationDataExtensions::isAnyMessagingProviderEnabled(*data);
    };
    s.toggleDeviceSettings = [](QWidget* button) {
        // One popover for the main window, made at its first use.
        static QPointer<VQX3DeviceSettingsWindow> window;
        if (!window) {
            window = new VQX3DeviceSettingsWindow();
            window->setActivationButton(qobject_cast<QAbstractButton*>(button));
        }
        if (window->isVisible()) {
            window->closePopover();
        } else {
            window->showRelativeToRect(QRectF(button->rect()), button);
        }
    };
    // "Configure Other Phones..." of the device popover opens the settings window.
    VQX3DeviceSettingsViewController::setSettingsWindowOpener([](const QString& category, const QString& subcategory) {
        if (auto windows = defaultComponent<VQX3WindowManager>()) {
            windows->showConfigurationWindowWithSelectedCategoryKey(category, subcategory, std::nullopt, {});
        }
    });
    VQX3SettingsModel::setDoneHandler([] { VQX3ConfigurationDevicesUpdater::applyTemporaryDeviceChoices(); });
    s.fillAudioVideoMenu = [](QMenu* menu) {
        if (menu) {
            new VQX3AudioVideoMainMenuController(menu);
        }
    };
    s.signOutAndReconfigure = [](int method) {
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
    };
}

// The history offers messaging (which sits above it) through the signed-in user's
// messaging manager; only the manager's own operations are used.
std::shared_ptr<VQX3QIBMessagingManager> currentMessagingManager() {
    auto connection = defaultComponent<VQX3ConnectionManager>();
    return connection ? connection->messagingManager() : nullptr;
}

void installCallHistoryMessaging() {
    VQX3CallLogMessaging::Hooks hooks;
    hooks.isAnyMessagingProviderEnabled = [] {
        const auto& enabled = VQX3MainWindowHosts::services().anyMessagingProviderEnabled;
        return enabled && enabled();
    };
    hooks.isMessagingAvailable = [] {
        auto manager = currentMessagingManager();
        return manager && manager->isMessagingAvailable();
    };
    hooks.getAllConversationForContact = [](const std::shared_ptr<VQX3Contact>& contact,
                                            VQX3CallLogMessaging::ConversationsHandler handler) {
        auto manager = currentMessagingManager();
        QList<VQX3CallLogConversation> found;
        std::optional<Error> error;
        if (!manager || !contact) {
            error = KXMakeError(KXErrorNotAllowed);
        } else {
            const QStringList addresses = contact->allMessagingAddresses();
            for (const auto& conversation : manager->conversationsWithoutDrafts()) {
                const QStringList remote = conversation->remoteParticipantAddresses();
                const bool withContact = std::any_of(remote.cbegin(), remote.cend(), [&](const QString& address) {
                    return addresses.contains(address, Qt::CaseInsensitive);
                });
                if (withContact) {
                    found.append({conversation->conversationId(), conversation->latestEntryTimestamp(),
                                  conversation->conversationSubject()});
                }
            }
        }
        dispatchMain([handler, found, error] {
            if (handler) {
                handler(found, error);
            }
        });
    };
    hooks.openConversationWindowForConversationId = [](const QString& conversationId) {
        auto manager = currentMessagingManager();
        if (auto conversation = manager ? manager->conversationWithId(conversationId) : nullptr) {
            manager->openConversationWindowForConversation(conversation);
        }
    };
    hooks.createConversationForProviderType = [](unsigned providerType, const QString& address,
                                                 const std::shared_ptr<VQX3Contact>&) {
        auto manager = currentMessagingManager();
        if (!manager || address.isEmpty()) {
            return;
        }
        manager->startMessaging(providerType, {address});
    };
    // The last conversation with the party, as the messaging layer finds it.
    hooks.openLastConversation = [](const std::shared_ptr<VQX3Contact>& contact, const QString& address,
                                    unsigned providerType) -> std::shared_ptr<void> {
        auto controller = std::make_shared<VQX3LastConversationController>(contact);
        controller->setMessagingAddress(address);
        controller->setProviderType(providerType);
        controller->openLastConversation();
        return controller;
    };
    VQX3CallLogMessaging::setHooks(std::move(hooks));
}

// The online-meetings discovery signs out and in again through the client delegate.
void installGimloAccountDiscoverer() {
    VQX3GimloAccountDiscoverer::ClientDelegateHooks hooks;
    hooks.logoutWithCompletionHandler = [](std::function<void()> completion) {
        if (auto delegate = currentClientDelegate()) {
            delegate->logoutWithCompletionHandler(std::move(completion));
        }
    };
    hooks.relogin = [] {
        if (auto delegate = currentClientDelegate()) {
            delegate->relogin();
        }
    };
    VQX3GimloAccountDiscoverer::setClientDelegateHooks(std::move(hooks));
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

// What the call engine's layers ask of the windows: whether the main window shows and
// whether it is the active window, the user's attention drawn to it, and the voicemail
// alert's "Settings", which opens the settings window as the error list's rows do.
void installCallEngineWindows() {
    VQX3HIDManager::Environment& hid = VQX3HIDManager::environment();
    fillIfEmpty(hid.isMainWindowShown, [] {
        QWidget* main = VQX3NSWindowExtension::getMainWindow();
        return main && main->isVisible();
    });
    fillIfEmpty(hid.requestUserAttention, [] {
        if (QWidget* main = VQX3NSWindowExtension::getMainWindow()) {
            QApplication::alert(main);
        }
    });
    VQX3VoiceMailManager::setMainWindowActiveQuery([] {
        const QWidget* key = QApplication::activeWindow();
        return key && key->objectName() == VQX3MainWindowIdentifier;
    });
    VQX3VoiceMailManager::setSettingsOpener([] {
        const auto& services = VQX3ErrorCenterViewController::defaultServices();
        if (services.showConfigurationWindow) {
            services.showConfigurationWindow(QString());
        } else {
            VQX3Log::error("[%@] No settings window to open", VQX3VoiceMailManager::ClassName);
        }
    });
}

} // namespace

void VQX3ApplicationHooks::install() {
    // The engines' alerts show through the alert handler.
    VQX3NotificationsInstall::install();
    installGimloAccountDiscoverer();
    // The contacts' messaging endpoints follow the signed-in user's messaging providers.
    VQX3ContactUtils::setMessagingManagerSource([]() -> std::shared_ptr<VQX3MessagingAddressValidation> {
        auto manager = currentMessagingManager();
        return manager ? manager->addressValidation() : nullptr;
    });
    // A portal meeting without a name of its own is joined under the user's display name.
    VQX3VerdakMeetingInfo::setDisplayNameProvider([] {
        auto contacts = defaultComponent<VQX3ContactsManager>();
        auto provider = contacts ? contacts->userDetailsProvider() : nullptr;
        auto details = provider ? provider->userDetails() : nullptr;
        return details ? details->displayName() : QString();
    });
    // The connection manager makes the call-feature manager at the first sign-in.
    VQX3CallFeatureManager::installInConnectionManager();
    VQX3CallForwardMenuItemView::registerWithMenuItemViewFactory();
    installCallEngineWindows();
    VQX3CallsInstall::install();
    VQX3MainWindowInstall::install();
    VQX3CallUIInstall::install();
    VQX3UserNotificationsInstall::install();
    installMainWindowHosts();
    VQX3MessagingInstall::install();
    installRoomSystems();
    VQX3ConferenceUIInstall::install();
    installPresentationOnlyCallback();
    installCallHistoryMessaging();
    VQX3CollaborationHooks::install();
    // A two-party video call's window shows the call's video component.
    VQX3P2PVideoCallWindow::install();
    // The call menus' statistics entry shows the call's statistics window.
    VQX3P2PCallStatisticsWindowController::install();
    VQX3TooltipHandler::installAsToolkitPresenter();
    VQX3ConnectionManager::setUnifiedPortalManagerBuilder([](const std::shared_ptr<KXUnifiedPortalService>& service) {
        return std::static_pointer_cast<VQX3UnifiedPortalJoinService>(VQX3UnifiedPortalManager::create(service));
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
    VQX3EnhancedAudioDeviceInteractionController::setCallEngineProvider([] {
        return std::make_shared<VQX3HeadsetCallEngine>([] { return defaultComponent<VQX3CallSessionManager>(); },
                                                       headsetRemoteContact);
    });
    VQX3CallFeatureViewHooks::install();
    VQX3SettingsWindowHooks::install();
    VQX3CallHistoryInstall::install();
    VQX3MeetingsUIInstall::install();
    VQX3ContactsUIInstall::install();
    // The phone rows of a contact's full menu offer an audio and a video call.
    VQX3ContactContextAudioOrVideoMenuItemView::registerWithMenuItemViewFactory();
    // A dialled number was searched for too: the search over the field ends with the call.
    if (auto dialBar = VQX3MainWindowHosts::bars().dialBar) {
        VQX3MainWindowHosts::bars().dialBar = [dialBar](QWidget* parent) {
            QWidget* view = dialBar(parent);
            if (auto* bar = qobject_cast<VQX3DialBarViewController*>(view)) {
                QObject::connect(bar, &VQX3DialBarViewController::numberDialled, bar, [bar] {
                    if (auto* search = bar->findChild<VQX3UnifiedSearchViewController*>()) {
                        search->cancelSearchAction();
                    }
                });
            }
            return view;
        };
    }
    // A group's members are called together when a conference call can be started.
    ContactGroup::setConferencePossibleHook(&VQX3AudioFeatureManager::audioConferenceCallCanBeStarted);
    // The preferences hold the other-phones list as the rows of their "Other Phones"
    // section, reloaded whenever they set up their local items.
    VQX3Config::setLocalItemsSetup([](VQX3Config& config) {
        auto provider = VQX3OtherPhonesProvider::sharedInstance();
        config.setSubitemsProvider(VQX3OtherPhonesProvider::ConfigKey, provider);
        provider->reloadCurrentPhones();
        // The three follower lists of the presence settings, made once.
        static const auto following =
            VQX3ConfigFollowersProvider::providerForType(VQX3ConfigFollowersProvider::Allowed);
        static const auto blocked = VQX3ConfigFollowersProvider::providerForType(VQX3ConfigFollowersProvider::Blocked);
        static const auto pending = VQX3ConfigFollowersProvider::providerForType(VQX3ConfigFollowersProvider::Pending);
        config.setSubitemsProvider(VQX3ConfigFollowersProvider::FollowingMeConfigKey, following);
        config.setSubitemsProvider(VQX3ConfigFollowersProvider::BlockedByMeConfigKey, blocked);
        config.setSubitemsProvider(VQX3ConfigFollowersProvider::PendingByMeConfigKey, pending);
    });
    installConfigurationEnvironment();
}
