#include "VQX3ApplicationHooks.h"

#include "Sources/App/VQX3CollaborationHooks.h"

#include "Sources/Messaging/VQX3ConversationListViewController.h"
#include "Sources/Messaging/VQX3LastConversationController.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3QIBWindowController.h"

#include <algorithm>
#include <QDesktopServices>

#include "VQX3AppDelegate.h"
#include "VQX3CallFeatureViewHooks.h"
#include "VQX3SettingsWindowHooks.h"
#include "VQX3ClientDelegate.h"
#include "VQX3ContactListHooks.h"
#include "VQX3ContentNavigationHooks.h"
#include "VQX3NexboardSectionHooks.h"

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
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Windows/VQX3WindowIdentifiers.h"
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
#include "Sources/ConferenceUI/VQX3ConferenceModerationWindows.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowController.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowLeftPanelViewController.h"
#include "Sources/ConferenceUI/VQX3RosterPanel.h"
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
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"
#include "Sources/Notifications/VQX3ReadyMadeAlerts.h"
#include "Sources/Notifications/VQX3TooltipHandler.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Sources/CallHistory/VQX3CallLogsListViewController.h"
#include "Sources/CallUI/VQX3CallStackViewController.h"
#include "Sources/CallUI/VQX3DialBarViewController.h"
#include "Sources/ContactsUI/VQX3UnifiedSearchViewController.h"
#include "Sources/Configuration/VQXLXSDConfigurationData+Extensions.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Settings/VQX3SettingsEnvironment.h"
#include "Sources/MainWindow/VQX3StagingAreaMessaging.h"
#include "Sources/Messaging/VQX3MessagingLimits.h"
#include "Sources/Messaging/VQX3QIBAddressesValidatorManager.h"
#include "Sources/DeviceUI/VQX3AudioVideoMainMenuController.h"
#include "Sources/DeviceUI/VQX3ConfigurationDevicesUpdater.h"
#include "Sources/Configuration/VQX3SettingsModel.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsWindow.h"
#include "Sources/Meetings/VQX3PortalURLParser.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/MeetingsUI/VQX3JoinMeetingViewController.h"
#include "Sources/MeetingsUI/VQX3MeetingsCalendarFiltersViewController.h"
#include "Sources/MeetingsUI/VQX3MeetingsViewController.h"
#include "Sources/MeetingsUI/VQX3NexboardCalendarSectionDataProvider.h"
#include "Sources/MeetingsUI/VQX3NexboardMyMeetingRoomSectionDataProvider.h"

#include <QApplication>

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
    // The mail add-in's settings item and the add-in leave the mailbox before a wipe.
    fillIfEmpty(e.wipeOutlookAddOnSettings, [](VQX3ConfigurationUtils::Completion completion) {
        VQX3OutlookAddOnProvider::sharedInstance()->wipeOutlookAddOnSettingsOnCompletion(std::move(completion));
    });
}

bool cloudAccountExists() {
    auto cloud = component<VQX3CloudManager>();
    return cloud && cloud->accountExists();
}

// The phone service signs in through the cloud account and is disconnected: cloud
// accounts enabled and connected, the cloud credential accepted, single sign-on 2
// for the phone service without a user name of its own, and the phone service
// disconnected.
bool sipConfiguredWithPrukAndDisconnected() {
    auto cloud = component<VQX3CloudManager>();
    auto client = component<VQXLClient>();
    auto connection = component<VQX3ConnectionManager>();
    if (!cloud || !client || !connection || !cloud->isEnabled() || !cloud->isConnected()) {
        return false;
    }
    auto mediator = client->credentialMediator();
    if (!mediator || mediator->credentialChallengeStates().value(VQXLCredentialServiceNames::Pruk) !=
                         VQXLCredentialMediator::StateAccepted) {
        return false;
    }
    auto manager = client->configurationManager();
    auto data = manager ? manager->configurationData() : nullptr;
    return data && data->valueForKeyPath(QStringLiteral("sipConfiguration.sipSso")).toInt() == 2 &&
           data->valueForKeyPath(QStringLiteral("sipConfiguration.sipUsername")).toString().isEmpty() &&
           connection->connectionState() == VQX3ConnectionState::Disconnected;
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
    fillIfEmpty(services.showConfigurationWindow, [](const QString& categoryKey) {
        if (auto windows = component<VQX3WindowManager>()) {
            windows->showConfigurationWindowWithSelectedCategoryKey(categoryKey, QString(), std::nullopt, {});
        } else {
            VQX3Log::error("[%@] No settings window to show for %@", VQX3ErrorCenterViewController::ClassName,
                           categoryKey);
        }
    });
    fillIfEmpty(services.oAuthReconnect, [] {
        if (auto oAuth = component<VQX3OAuthManager>()) {
            oAuth->tryToReconnect();
        }
    });
    // The credential prompt of the sign-in window; its answer goes back unchanged, and a
    // prompt that cannot show counts as cancelled.
    fillIfEmpty(services.showCredentialPrompt, [](const QVariantMap& options, VQX3CredentialsAnswerCallback answer) {
        auto once = std::make_shared<VQX3CredentialsAnswerCallback>(std::move(answer));
        auto windows = component<VQX3WindowManager>();
        const bool shown = windows && windows->showLoginConfigurationWindowWithType(
                                          VQX3LoginConfigurationUtils::Credentials, nullptr, options,
                                          [once](int code, const QVariantMap& values) {
                                              if (auto callback = std::exchange(*once, nullptr)) {
                                                  callback(code != 0, values.value(QStringLiteral("user")),
                                                           values.value(QStringLiteral("password")));
                                              }
                                          });
        if (!shown) {
            if (auto callback = std::exchange(*once, nullptr)) {
                callback(true, QVariant(), QVariant());
            }
        }
    });
    fillIfEmpty(services.sipConfiguredWithPrukAndDisconnected, sipConfiguredWithPrukAndDisconnected);
}

// The remote party of a call as the contact list knows it, for the headset's display.
std::optional<VQX3EnhancedAudioDeviceRemoteContact> headsetRemoteContact(const VQX3CallSession& session) {
    auto contacts = component<VQX3ContactsManager>();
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
    setViewFactory(VQX3DialBarViewController::ClassName, [](QWidget* parent) {
        auto* bar = new VQX3DialBarViewController(parent);
        VQX3DialBarViewController::Handlers handlers;
        handlers.dial = [guard = QPointer<VQX3DialBarViewController>(bar)](const QString& number) {
            if (auto sessions = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>()) {
                sessions->startCallWithNumber(number);
            }
            // The number typed was searched for too: the search over the field ends with the call.
            if (auto* search = guard ? guard->findChild<VQX3UnifiedSearchViewController*>() : nullptr) {
                search->cancelSearchAction();
            }
        };
        // A typed name or number searches the contacts, shown in the Contacts list.
        handlers.search = [](const QString& phrase) {
            auto windows = component<VQX3WindowManager>();
            if (auto main = windows ? windows->mainWindowController() : nullptr) {
                main->didStartSearch();
            }
            if (auto contacts = component<VQX3ContactsManager>()) {
                contacts->searchPhrase(phrase);
            }
        };
        handlers.cancelSearch = [] {
            if (auto contacts = component<VQX3ContactsManager>()) {
                contacts->cancelSearch();
            }
        };
        handlers.addContact = [] {
            auto windows = component<VQX3WindowManager>();
            if (auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(
                    windows ? windows->mainWindowController() : nullptr)) {
                full->didClickAddButton();
            }
        };
        handlers.callLogOwnerFilter = []() -> qint64 {
            auto history = component<VQX3CallLogsManager>();
            return history ? history->callLogOwnerFilter() : 0;
        };
        handlers.setCallLogOwnerFilter = [](qint64 filter) {
            if (auto history = component<VQX3CallLogsManager>()) {
                history->setCallLogOwnerFilter(filter);
            }
        };
        handlers.hasBridgedLines = [] {
            auto sessions = component<VQX3CallSessionManager>();
            return sessions && !sessions->bridgedLineAppearanceGroups().isEmpty();
        };
        bar->setHandlers(std::move(handlers));
        return bar;
    });
    setViewFactory(VQX3CallStackViewController::ClassName,
                   [](QWidget* parent) { return new VQX3CallStackViewController(parent); });
    setViewFactory(VQX3CallLogsListViewController::ClassName,
                   [](QWidget* parent) { return new VQX3CallLogsListViewController(parent); });
    setViewFactory(VQX3MeetingsViewController::ClassName, [](QWidget* parent) {
        auto* meetings = new VQX3MeetingsViewController(parent);
        meetings->setCalendarFilterHandler([] {
            if (auto windows = component<VQX3WindowManager>(); windows && windows->mainWindowController()) {
                windows->mainWindowController()->shouldOpenMeetingsCalendarFilter();
            }
        });
        return meetings;
    });
    setViewFactory(VQX3MeetingsCalendarFiltersViewController::ClassName,
                   [](QWidget* parent) { return new VQX3MeetingsCalendarFiltersViewController(parent); });
    setViewFactory(VQX3NexboardMyMeetingRoomSectionDataProvider::ClassName,
                   [](QWidget* parent) { return new VQX3NexboardMyMeetingRoomSectionDataProvider(parent); });
    setViewFactory(VQX3NexboardCalendarSectionDataProvider::ClassName,
                   [](QWidget* parent) { return new VQX3NexboardCalendarSectionDataProvider(0, parent); });
    setViewFactory(VQX3JoinMeetingViewController::ClassName,
                   [](QWidget* parent) { return new VQX3JoinMeetingViewController(parent); });
    setViewFactory(VQX3ConversationListViewController::ClassName, [](QWidget* parent) {
        auto connection = component<VQX3ConnectionManager>();
        return new VQX3ConversationListViewController(connection ? connection->messagingManager() : nullptr, parent);
    });
    Services& s = services();
    s.favoriteContactsAllowed = [] {
        auto contacts = component<VQX3ContactsManager>();
        return !contacts || contacts->isFavoriteContactsAllowed();
    };
    s.draggedContacts = [] {
        QVariantList dragged;
        if (auto contacts = component<VQX3ContactsManager>()) {
            for (const auto& contact : contacts->draggedContacts()) {
                dragged << QVariant::fromValue(contact);
            }
        }
        return dragged;
    };
    s.unreadConversations = []() -> std::pair<qint64, bool> {
        auto connection = component<VQX3ConnectionManager>();
        auto messaging = connection ? connection->messagingManager() : nullptr;
        return messaging ? std::pair<qint64, bool>(messaging->numberOfConversationsWithUnreadContent(),
                                                   messaging->isMessagingAvailable())
                         : std::pair<qint64, bool>(0, false);
    };
    s.closeConversationWindow = [] {
        auto connection = component<VQX3ConnectionManager>();
        if (auto messaging = connection ? connection->messagingManager() : nullptr) {
            messaging->closeConversationWindow();
        }
    };
    s.callLogActionFilter = [] {
        auto history = component<VQX3CallLogsManager>();
        return history ? history->callLogActionFilter() : qint64(-1);
    };
    s.setCallLogActionFilter = [](qint64 filter) {
        if (auto history = component<VQX3CallLogsManager>()) {
            history->setCallLogActionFilter(filter);
        }
    };
    s.removeCallLogAllowed = [] {
        auto history = component<VQX3CallLogsManager>();
        return history && history->removeCallLogAllowed();
    };
    s.removeAllCallLogs = [] {
        if (auto history = component<VQX3CallLogsManager>()) {
            history->removeAllCallLogs();
        }
    };
    s.anyMessagingProviderEnabled = [] {
        auto client = component<VQXLClient>();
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
        if (auto windows = component<VQX3WindowManager>()) {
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

// The history offers messaging (which sits above it) through the signed-in user's
// messaging manager; only the manager's own operations are used.
std::shared_ptr<VQX3QIBMessagingManager> currentMessagingManager() {
    auto connection = component<VQX3ConnectionManager>();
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

// The staging area starts conversations (messaging sits above the main window)
// through the signed-in user's messaging manager and its address validator.
void installStagingAreaMessaging() {
    VQX3StagingAreaMessaging::Hooks hooks;
    hooks.prioritizedAvailableProviderTypes = [] {
        auto manager = currentMessagingManager();
        return manager ? manager->prioritizedAvailableProviderTypes() : QList<unsigned>();
    };
    hooks.participantLimit = [](unsigned providerType) -> std::optional<unsigned> {
        auto manager = currentMessagingManager();
        auto limits = manager ? manager->limitsForProviderType(providerType) : nullptr;
        if (limits && limits->participantCountLimited()) {
            return limits->maxParticipantCount();
        }
        return std::nullopt;
    };
    hooks.validateContact = [](const VQX3ContactPtr& contact, VQX3StagingAreaMessaging::ValidationCompletion done) {
        auto manager = currentMessagingManager();
        if (auto validator = manager ? manager->qibAddressesValidatorManager() : nullptr) {
            validator->validateContact(contact, std::move(done));
        }
    };
    hooks.validateAddress = [](const QString& address, VQX3StagingAreaMessaging::ValidationCompletion done) {
        auto manager = currentMessagingManager();
        if (auto validator = manager ? manager->qibAddressesValidatorManager() : nullptr) {
            validator->validateAddress(address, std::move(done));
        }
    };
    hooks.startMessagingForProviderType = [](unsigned providerType, const QStringList& addresses,
                                             const QList<VQX3ContactPtr>& contacts, bool preferCreateNew) {
        if (auto manager = currentMessagingManager()) {
            manager->startMessagingForProviderType(providerType, addresses, contacts, QString(), false, QString(),
                                                   QUrl(), preferCreateNew);
        }
    };
    VQX3StagingAreaMessaging::setHooks(std::move(hooks));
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

} // namespace

std::shared_ptr<VQX3QIBMessagingManager> VQX3ApplicationHooks::signedInMessagingManager() {
    return currentMessagingManager();
}

void VQX3ApplicationHooks::install() {
    installGimloAccountDiscoverer();
    // The contacts' messaging endpoints follow the signed-in user's messaging providers.
    VQX3ContactUtils::setMessagingManagerSource([]() -> std::shared_ptr<VQX3MessagingAddressValidation> {
        auto manager = currentMessagingManager();
        return manager ? manager->addressValidation() : nullptr;
    });
    // A portal meeting without a name of its own is joined under the user's display name.
    VQX3VerdakMeetingInfo::setDisplayNameProvider([] {
        auto contacts = component<VQX3ContactsManager>();
        auto provider = contacts ? contacts->userDetailsProvider() : nullptr;
        auto details = provider ? provider->userDetails() : nullptr;
        return details ? details->displayName() : QString();
    });
    // The connection manager makes the call-feature manager at the first sign-in.
    VQX3CallFeatureManager::installInConnectionManager();
    VQX3CallForwardMenuItemView::registerWithMenuItemViewFactory();
    installMainWindowHosts();
    installStagingAreaMessaging();
    // ... and the messaging manager at every sign-in; sent messages open their web
    // callback with the desktop's handler.
    VQX3QIBMessagingManager::installInConnectionManager();
    installMainWindowMessaging();
    installCallStack();
    installRoomSystems();
    // The recording row, the conference window's moderation dialogs and the add-someone
    // window of merged conferences.
    VQX3ConferenceModerationWindows::install();
    installCallHistoryMessaging();
    VQX3CollaborationHooks::install();
    VQX3MessagingConversation::setURLOpener([](const QUrl& url) { QDesktopServices::openUrl(url); });
    // The window manager owns the messaging window, which the messaging layer makes;
    // the messaging manager opens conversations through the window manager.
    VQX3WindowManager::setConversationsWindowFactory([](const std::shared_ptr<VQX3QIBMessagingManager>& manager)
                                                         -> std::shared_ptr<VQX3ConversationsWindowControlling> {
        return VQX3QIBWindowController::create(manager);
    });
    // The window manager makes each conference window through the conference layer.
    VQX3WindowManager::setConferenceWindowFactory(
        [](const std::shared_ptr<VQX3CallSession>& session) -> std::shared_ptr<VQX3ConferenceWindowControlling> {
            return VQX3ConferenceWindowController::initWithConferenceCallSession(session);
        });
    // A two-party video call's window shows the call's video component.
    VQX3P2PVideoCallWindow::install();
    // The call menus' statistics entry shows the call's statistics window.
    VQX3P2PCallStatisticsWindowController::install();
    // Its left panel lists the participants in the conference roster.
    VQX3ConferenceWindowLeftPanelViewController::setParticipantListFactory(
        [](const std::shared_ptr<VQX3CallSession>& session, QWidget* parent) -> QWidget* {
            return new VQX3RosterPanel(session, parent);
        });
    VQX3QIBMessagingManager::setWindowManagerSource(
        []() -> std::shared_ptr<VQX3ConversationsWindowManaging> { return component<VQX3WindowManager>(); });
    VQX3TooltipHandler::installAsToolkitPresenter();
    // Alerts about a conference go over its window, made when the call has none yet;
    // without a window the alert handler picks the next host.
    VQX3CallWindowServices& callWindows = VQX3CallWindowServices::shared();
    if (!callWindows.conferenceWindowIdentifierForCallId) {
        callWindows.conferenceWindowIdentifierForCallId = [](qint64 callId) {
            auto windows = component<VQX3WindowManager>();
            return windows && windows->conferenceWindowControllerForCallId(callId) ? VQX3ConferenceWindowIdentifier
                                                                                   : QString();
        };
    }
    // A conference that asks for a passcode asks over the main window, once at a time.
    if (!callWindows.showPasscodeWindowForCallSession) {
        callWindows.showPasscodeWindowForCallSession = [](const std::shared_ptr<VQX3CallSession>& session) {
            if (auto windows = component<VQX3WindowManager>()) {
                windows->showPasscodeWindowForCallSession(session);
            }
        };
    }
    // A portal meeting that demands a one-time PIN asks over the main window.
    if (!callWindows.showOneTimePinWindow) {
        callWindows.showOneTimePinWindow = [](std::function<void(const QString&, bool)> completion) {
            if (auto windows = component<VQX3WindowManager>()) {
                windows->showOneTimePinWindowWithCompletionHandler(std::move(completion));
            } else if (completion) {
                completion(QString(), true);
            }
        };
    }
    if (!callWindows.showOneTimePinConferenceDenial) {
        callWindows.showOneTimePinConferenceDenial = [](std::function<void(qint64)> handler) {
            if (auto windows = component<VQX3WindowManager>()) {
                windows->showOneTimePinConferenceDenialWithButtonHandler(std::move(handler));
            } else if (handler) {
                handler(1);
            }
        };
    }
    if (!callWindows.isPasscodePopoverVisible) {
        callWindows.isPasscodePopoverVisible = [] {
            auto windows = component<VQX3WindowManager>();
            return windows && windows->isPasscodePopoverVisible();
        };
    }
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
    VQX3ConnectionManager::setUnifiedPortalManagerBuilder([](const std::shared_ptr<KXUnifiedPortalService>& service) {
        return std::static_pointer_cast<VQX3UnifiedPortalJoinService>(VQX3UnifiedPortalManager::create(service));
    });
    VQX3ConnectionManager::setCallLogServiceHandler([](const std::shared_ptr<KXCallLogService>& service) {
        if (auto history = component<VQX3CallLogsManager>()) {
            history->updateCallLogService(service);
        }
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
        return std::make_shared<VQX3HeadsetCallEngine>([] { return component<VQX3CallSessionManager>(); },
                                                       headsetRemoteContact);
    });
    VQX3HIDManager::Environment& hid = VQX3HIDManager::environment();
    fillIfEmpty(hid.isMainWindowShown, [] {
        QWidget* main = VQX3NSWindowExtension::getMainWindow();
        return main && main->isVisible();
    });
    fillIfEmpty(hid.isSharedControlEnabled,
                [] { return VQX3ConnectionManager::isSharedControlEnabledForCurrentUser(); });
    fillIfEmpty(hid.isOtherPhoneActivated, [] { return VQX3AudioFeatureManager::isOtherPhoneActivated(); });
    fillIfEmpty(hid.showHIDDeviceLockedAlert, [] { VQX3AlertHandler::sharedInstance().showHIDDeviceLockedAlert(); });
    fillIfEmpty(hid.requestUserAttention, [] {
        if (QWidget* main = VQX3NSWindowExtension::getMainWindow()) {
            QApplication::alert(main);
        }
    });
    // "Settings" of the voicemail alert opens the settings window, as the error list's
    // rows do.
    VQX3VoiceMailManager::setSettingsOpener([] {
        const auto& services = VQX3ErrorCenterViewController::defaultServices();
        if (services.showConfigurationWindow) {
            services.showConfigurationWindow(QString());
        } else {
            VQX3Log::error("[%@] No settings window to open", VQX3VoiceMailManager::ClassName);
        }
    });
    VQX3CallFeatureViewHooks::install();
    VQX3SettingsWindowHooks::install();
    VQX3ContentNavigationHooks::install();
    VQX3NexboardSectionHooks::install();
    VQX3ContactListHooks::install();
    // A group's members are called together when a conference call can be started.
    ContactGroup::setConferencePossibleHook(&VQX3AudioFeatureManager::audioConferenceCallCanBeStarted);
    // The presence manager lives from sign-in to sign-out; the follower lists of the
    // settings read the current one.
    static SharedSlot<VQX3PresenceManagerPtr> presenceManager;
    static SharedSlot<std::weak_ptr<KXUser>> signedInUser;
    VQX3ConnectionManager::setSignedInUserHandler([](const std::shared_ptr<KXUser>& user) {
        if (*presenceManager) {
            (*presenceManager)->cleanup();
        }
        *presenceManager = user ? VQX3PresenceManager::create(user) : nullptr;
        *signedInUser = user;
    });
    // The user popup of the dashboard strip: the presence, the name and the sign-out the
    // settings window offers.
    // Portal links: read by the parser, the client information sent by the signed-in
    // user's portal manager, the meeting joined through the portal dialer.
    VQX3MainWindowHosts::services().portalURLData = [](const QUrl& url) {
        const auto data = VQX3PortalURLParser::parse(url);
        return data ? data->dictionary() : QVariantMap();
    };
    VQX3MainWindowHosts::services().sendClientInfo = [](const QVariantMap& data) {
        if (const auto portal = VQX3UnifiedPortalManager::current()) {
            portal->sendClientInfo(VQX3PortalURLData::fromDictionary(data));
        }
    };
    VQX3MainWindowHosts::services().joinMeetingWithPortalData = [](const QVariantMap& data) {
        return VQX3VerdakDialer::defaultDialer()->joinMeetingWithPortalData(VQX3PortalURLData::fromDictionary(data));
    };
    VQX3MainWindowHosts::services().ownPresenceManager = [] { return *presenceManager; };
    VQX3MainWindowHosts::services().ownName = [] {
        const auto user = signedInUser->lock();
        const QString name = user ? user->displayName().trimmed() : QString();
        const qsizetype space = name.indexOf(QLatin1Char(' '));
        return space < 0 ? std::pair{name, QString()} : std::pair{name.left(space), name.mid(space + 1)};
    };
    VQX3MainWindowHosts::services().signOut = [] {
        if (const auto& logout = VQX3SettingsEnvironment::current().logoutWithCompletionHandler) {
            logout([] {});
        }
    };
    VQX3ConfigFollowersProvider::setPresenceManagerSource([] { return *presenceManager; });
    // New-message notifications are held back while the own presence is Do Not Disturb.
    VQX3QIBMessagingManager::setOwnPresenceSource(
        [] { return *presenceManager ? (*presenceManager)->currentPresence() : nullptr; });
    // Cloud connection failures are filed only for a user with a cloud account.
    VQX3QIBMessagingManager::setCloudAccountSource(cloudAccountExists);
    // The main window's header and status strip show the own presence, note and overall
    // state, as the server last reported it to the presence manager.
    VQX3MainWindowHosts::services().ownPresenceNote = [] {
        const auto presence = *presenceManager ? (*presenceManager)->currentPresence() : nullptr;
        return presence ? presence->note() : QString();
    };
    VQX3MainWindowHosts::services().ownPresenceState = [] {
        const auto presence = *presenceManager ? (*presenceManager)->currentPresence() : nullptr;
        return presence ? presence->overallState() : KXPresenceState::Unspecified;
    };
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
    installErrorListServices();
    fillIfEmpty(VQX3XMLSettingsProvider::environment().cloudAccountExists, cloudAccountExists);
    fillIfEmpty(VQX3XMLSettingsProvider::environment().allowOtherPhones, &VQX3OtherPhonesProvider::allowOtherPhones);
}
