#include "VQX3MainWindowInstall.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/Presence/KXPresence.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Calls/VQX3ConnectionHosts.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3HeadsetCallEngine.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Devices/VQX3HIDManager.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3SettingsModel.h"
#include "Sources/Configuration/VQXLXSDConfigurationData+Extensions.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/DeviceUI/VQX3AudioVideoMainMenuController.h"
#include "Sources/DeviceUI/VQX3ConfigurationDevicesUpdater.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsWindow.h"
#include "Sources/Devices/VQX3EnhancedAudioDeviceInteractionController.h"
#include "Sources/Contacts/Presence/VQX3ConfigFollowersProvider.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/MainWindow/VQX3ClientDelegate.h"
#include "Sources/MainWindow/VQX3MainMenuController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"
#include "Sources/Settings/VQX3SettingsHosts.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3LoginConfigurationUtils.h"
#include "Sources/SignIn/VQX3OAuthManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <utility>

namespace {

using SessionPtr = std::shared_ptr<VQX3MainWindowSession>;

bool cloudAccountExists(VQX3MainWindowSession& session) {
    auto cloud = session.cloudManager();
    return cloud && cloud->accountExists();
}

// The phone service signs in through the cloud account and is disconnected: cloud
// accounts enabled and connected, the cloud credential accepted, single sign-on 2
// for the phone service without a user name of its own, and the phone service
// disconnected.
bool sipConfiguredWithPrukAndDisconnected(VQX3MainWindowSession& session) {
    auto cloud = session.cloudManager();
    auto client = session.client();
    auto connection = session.connectionManager();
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

// The error list's row actions: the cloud and OAuth managers' sign-ins, the settings
// window, the sign-in window's credential prompt and the account state.
class ErrorListServices final : public VQX3ErrorCenterViewController::Services {
public:
    explicit ErrorListServices(SessionPtr session) : m_session(std::move(session)) {}
    void showConfigurationWindow(const QString& categoryKey) override {
        if (auto windows = m_session->windowManager()) {
            windows->showConfigurationWindowWithSelectedCategoryKey(categoryKey, QString(), std::nullopt, {});
        } else {
            VQX3Log::error("[%@] No settings window to show for %@", VQX3ErrorCenterViewController::ClassName,
                           categoryKey);
        }
    }
    void cloudAuthentication(const std::shared_ptr<VQXLChallenge>& challenge, bool cancel,
                             VQX3ErrorCenterViewController::CredentialCompletion completion) override {
        if (auto cloud = m_session->cloudManager()) {
            cloud->requestAuthenticationForChallenge(challenge, cancel, std::move(completion));
        }
    }
    bool oAuthAuthentication(const std::shared_ptr<VQXLChallenge>& challenge, bool cancel,
                             VQX3ErrorCenterViewController::CredentialCompletion completion) override {
        if (auto oAuth = m_session->oAuthManager()) {
            oAuth->requestAuthenticationForChallenge(challenge, cancel, std::move(completion));
        }
        return true;
    }
    void oAuthReconnect() override {
        if (auto oAuth = m_session->oAuthManager()) {
            oAuth->tryToReconnect();
        }
    }
    // The credential prompt of the sign-in window; its answer goes back unchanged, and a
    // prompt that cannot show counts as cancelled.
    void showCredentialPrompt(const QVariantMap& options, VQX3CredentialsAnswerCallback answer) override {
        auto once = std::make_shared<VQX3CredentialsAnswerCallback>(std::move(answer));
        auto windows = m_session->windowManager();
        const bool shown = windows && windows->signInWindows().showLoginConfigurationWindowWithType(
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
    }
    bool sipConfiguredWithPrukAndDisconnected() override { return ::sipConfiguredWithPrukAndDisconnected(*m_session); }
    bool cloudAccountExists() override { return ::cloudAccountExists(*m_session); }

private:
    const SessionPtr m_session;
};

// A test that answers the list's actions itself keeps its answers.
void installErrorListServices(const SessionPtr& session) {
    if (!VQX3ErrorCenterViewController::hasInstalledServices()) {
        VQX3ErrorCenterViewController::install(std::make_shared<ErrorListServices>(session));
    }
}

// The remote party of a call as the contact list knows it, for the headset's display.
std::optional<VQX3EnhancedAudioDeviceRemoteContact> headsetRemoteContact(VQX3MainWindowSession& user,
                                                                         const VQX3CallSession& session) {
    auto contacts = user.contactsManager();
    const QString address = session.identity().remoteAddress().isEmpty() ? session.identity().remoteDisplayNumber()
                                                                         : session.identity().remoteAddress();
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

// The main window's answers from the contacts, the messaging settings and the devices.
class BarsContactsAndDevices final : public VQX3MainWindowHosts::ContactsAndDevices {
public:
    explicit BarsContactsAndDevices(SessionPtr session) : m_session(std::move(session)) {}
    bool favoriteContactsAllowed() override {
        auto contacts = m_session->contactsManager();
        return !contacts || contacts->isFavoriteContactsAllowed();
    }
    QVariantList draggedContacts() override {
        QVariantList dragged;
        if (auto contacts = m_session->contactsManager()) {
            for (const auto& contact : contacts->draggedContacts()) {
                dragged << QVariant::fromValue(contact);
            }
        }
        return dragged;
    }
    bool anyMessagingProviderEnabled() override {
        auto client = m_session->client();
        auto data =
            client && client->configurationManager() ? client->configurationManager()->configurationData() : nullptr;
        return data && VQX3VQXLXSDConfigurationDataExtensions::isAnyMessagingProviderEnabled(*data);
    }
    void toggleDeviceSettings(QWidget* button) override {
        // One popover for the main window, made at its first use over the session.
        auto& window = m_deviceSettingsWindow;
        if (!window) {
            window = new VQX3DeviceSettingsWindow(m_session, m_session->alertHandler());
            window->setActivationButton(qobject_cast<QAbstractButton*>(button));
        }
        if (window->isVisible()) {
            window->closePopover();
        } else {
            window->showRelativeToRect(QRectF(button->rect()), button);
        }
    }
    void fillAudioVideoMenu(QMenu* menu) override {
        if (menu) {
            new VQX3AudioVideoMainMenuController(menu, m_session, m_session->client(), m_session->alertHandler());
        }
    }

private:
    const SessionPtr m_session;
    QPointer<VQX3DeviceSettingsWindow> m_deviceSettingsWindow;
};

// The signed-in user of the dashboard strip and the status strip: the presence manager
// from sign-in to sign-out, the own presence, note and overall state as the server last
// reported them, and the user's name.
class SignedInUser final : public VQX3MainWindowHosts::OwnUser {
public:
    SignedInUser(const VQX3PresenceManagerPtr& presenceManager, const std::weak_ptr<KXUser>& user)
        : m_presenceManager(presenceManager), m_user(user) {}
    std::shared_ptr<VQX3PresenceManager> presenceManager() override { return m_presenceManager; }
    QString presenceNote() override {
        const auto presence = m_presenceManager ? m_presenceManager->currentPresence() : nullptr;
        return presence ? presence->note() : QString();
    }
    KXPresenceState presenceState() override {
        const auto presence = m_presenceManager ? m_presenceManager->currentPresence() : nullptr;
        return presence ? presence->overallState() : KXPresenceState::Unspecified;
    }
    std::pair<QString, QString> name() override {
        const auto user = m_user.lock();
        const QString name = user ? user->displayName().trimmed() : QString();
        const qsizetype space = name.indexOf(QLatin1Char(' '));
        return space < 0 ? std::pair{name, QString()} : std::pair{name.left(space), name.mid(space + 1)};
    }

private:
    const VQX3PresenceManagerPtr& m_presenceManager;
    const std::weak_ptr<KXUser>& m_user;
};

// The presence manager of the last sign-in: a new one at every sign-in, cleaned up at
// sign-out and kept, empty, until the next sign-in replaces it.
class SignedInPresence final : public VQX3ConnectionHosts::Presence {
public:
    SignedInPresence(VQX3PresenceManagerPtr& presenceManager, std::weak_ptr<KXUser>& user, SessionPtr session)
        : m_presenceManager(presenceManager), m_user(user), m_session(std::move(session)) {}
    std::shared_ptr<VQX3PresenceManager> presenceManagerForUser(const std::shared_ptr<KXUser>& user) override {
        m_presenceManager = user ? VQX3PresenceManager::create(user, m_session->client()) : nullptr;
        m_user = user;
        return m_presenceManager;
    }
    void cleanUpPresenceManager(const std::shared_ptr<VQX3PresenceManager>& manager) override {
        if (manager) {
            manager->cleanup();
        }
        if (manager == m_presenceManager) {
            m_user.reset();
        }
    }

private:
    VQX3PresenceManagerPtr& m_presenceManager;
    std::weak_ptr<KXUser>& m_user;
    const SessionPtr m_session;
};

void installContactAndDeviceAnswers(const SessionPtr& session) {
    VQX3MainWindowHosts::install(std::make_shared<BarsContactsAndDevices>(session));
    // "Configure Other Phones..." of the device popover opens the settings window.
    VQX3DeviceSettingsViewController::setSettingsWindowOpener(
        [session](const QString& category, const QString& subcategory) {
            if (auto windows = session->windowManager()) {
                windows->showConfigurationWindowWithSelectedCategoryKey(category, subcategory, std::nullopt, {});
            }
        });
    VQX3SettingsModel::setDoneHandler(
        [session] { VQX3ConfigurationDevicesUpdater::applyTemporaryDeviceChoices(*session); });
}

// The voicemail's "Settings" opens the settings window as the Preferences menu item
// does (through the main menu when the main window has one, else the window manager's
// same call); a new message posts nothing while the main window is the active one.
class VoiceMailWindows final : public VQX3VoiceMailManager::Windows {
public:
    explicit VoiceMailWindows(SessionPtr session) : m_session(std::move(session)) {}
    void openSettings() override {
        const auto windows = m_session->windowManager();
        if (!windows) {
            return;
        }
        const auto main = windows->mainWindowController();
        if (VQX3MainMenuController* menu = main ? main->mainMenuController() : nullptr) {
            menu->preferencesMenuItemSelected();
        } else {
            windows->showConfigurationWindow();
        }
    }
    bool isMainWindowActive() const override {
        const QWidget* key = QApplication::activeWindow();
        return key && key->objectName() == VQX3MainWindowIdentifier;
    }

private:
    const SessionPtr m_session;
};

// What the call engine's layers ask of the windows: whether the main window shows and
// whether it is the active window and the user's attention drawn to it.
class HeadsetWindows final : public VQX3HIDManager::Environment {
public:
    bool isMainWindowShown() override {
        QWidget* main = VQX3NSWindowExtension::getMainWindow();
        return main && main->isVisible();
    }
    void requestUserAttention() override {
        if (QWidget* main = VQX3NSWindowExtension::getMainWindow()) {
            QApplication::alert(main);
        }
    }
};

void installCallEngineWindows(const SessionPtr& session) {
    VQX3HIDManager::installEnvironment(std::make_shared<HeadsetWindows>());
    VQX3VoiceMailManager::install(std::make_shared<VoiceMailWindows>(session));
}

// What the settings window asks of the main window: the tutorial over it (with the
// cloud's pages when the cloud is on), the auto-away time, which the signed-in user's
// presence service takes (signed out there is none and the saved preference waits for
// the next sign-in), and the sign-in window and OAuth manager of the user's own update
// check, as the client delegate's checks have them.
class SettingsMainWindow final : public VQX3SettingsHosts::MainWindow {
public:
    explicit SettingsMainWindow(SessionPtr session) : m_session(std::move(session)) {}
    void showInApplicationTutorial() override {
        if (auto windows = m_session->windowManager()) {
            windows->showInApplicationTutorial(VQX3SettingsHosts::application().cloudEnabled());
        }
    }
    void setAutoAwayTimeout(qint64 seconds) override {
        const auto presence = VQX3MainWindowHosts::ownUser().presenceManager();
        if (const auto service = presence ? presence->presenceService() : nullptr) {
            service->setAutoAwayTimeout(double(seconds));
        }
    }
    void prepareConfigurationUpdateDelegate(VQX3ConfigurationUpdateDelegate& delegate) override {
        VQX3ClientDelegate::prepareConfigurationUpdateDelegate(delegate, m_session->windowManager(),
                                                               m_session->oAuthManager());
    }

private:
    const SessionPtr m_session;
};

} // namespace

void VQX3MainWindowInstall::install(const std::shared_ptr<VQX3MainWindowSession>& session) {
    Q_ASSERT(session);
    installErrorListServices(session);
    installCallEngineWindows(session);
    installContactAndDeviceAnswers(session);
    VQX3EnhancedAudioDeviceInteractionController::setCallEngineProvider([session] {
        return std::make_shared<VQX3HeadsetCallEngine>(
            [session] { return session->callSessionManager(); },
            [session](const VQX3CallSession& call) { return headsetRemoteContact(*session, call); });
    });
    // The preferences hold the other-phones list as the rows of their "Other Phones"
    // section, reloaded whenever they set up their local items.
    // The presence manager of the last sign-in; the follower lists of the settings read
    // the current one.
    static SharedSlot<VQX3PresenceManagerPtr> presenceManager;
    static SharedSlot<std::weak_ptr<KXUser>> signedInUser;
    VQX3Config::setLocalItemsSetup([session](VQX3Config& config) {
        auto provider = session->otherPhonesProvider();
        config.setSubitemsProvider(VQX3OtherPhonesProvider::ConfigKey, provider);
        provider->reloadCurrentPhones();
        // The three follower lists of the presence settings, made once.
        const auto current = [] { return *presenceManager; };
        static const auto following =
            VQX3ConfigFollowersProvider::providerForType(VQX3ConfigFollowersProvider::Allowed, current);
        static const auto blocked =
            VQX3ConfigFollowersProvider::providerForType(VQX3ConfigFollowersProvider::Blocked, current);
        static const auto pending =
            VQX3ConfigFollowersProvider::providerForType(VQX3ConfigFollowersProvider::Pending, current);
        config.setSubitemsProvider(VQX3ConfigFollowersProvider::FollowingMeConfigKey, following);
        config.setSubitemsProvider(VQX3ConfigFollowersProvider::BlockedByMeConfigKey, blocked);
        config.setSubitemsProvider(VQX3ConfigFollowersProvider::PendingByMeConfigKey, pending);
    });
    VQX3ConnectionHosts::install(std::make_shared<SignedInPresence>(*presenceManager, *signedInUser, session));
    VQX3MainWindowHosts::install(std::make_shared<SignedInUser>(*presenceManager, *signedInUser));
    VQX3SettingsHosts::install(std::make_shared<SettingsMainWindow>(session));
}
