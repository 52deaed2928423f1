#pragma once

#include "Sources/Core/VQX3CredentialErrorData.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"

#include "Platform/VQXLibrary/VQXLClientDelegate.h"
#include "Platform/VQXLibrary/VQXLClientIdentityManager.h"

#include "Platform/Foundation/Error.h"

#include <QString>

#include <functional>

#include <memory>
#include <optional>

class VQX3CallSessionManager;
class VQX3CloudManager;
class VQX3LogoutManager;
class VQX3OAuthManager;
class VQX3ProxyAuthenticationManager;
class VQX3ConfigFactory;
class VQX3ConfigurationStateManager;
class VQX3ConnectionManager;
class VQX3Devices;
class VQXLConfigurationUpdateDelegate;
class VQX3ConfigurationUpdateDelegate;
class VQXLConfigurationUpdateManager;
class VQX3WindowManager;
class VQXLUserData;
class KXUser;
enum class VQXLClientState : int;

inline const QString VQXLClientDidRequestCredentialNotification =
    QStringLiteral("VQXLClientDidRequestCredentialNotification");
inline const QString VQXLClientDidAcceptCredentialNotification =
    QStringLiteral("VQXLClientDidAcceptCredentialNotification");
inline const QString VQXLClientDidCancelCredentialNotification =
    QStringLiteral("VQXLClientDidCancelCredentialNotification");
inline const QString VQXLClientReceivedNewConfiguration = QStringLiteral("VQXLClientReceivedNewConfiguration");
inline const QString VQXLClientReceivedNewConfigurationSourceKey =
    QStringLiteral("VQXLClientReceivedNewConfigurationSourceKey");
inline const QString VQXLClientDidStartLoginNotification = QStringLiteral("VQXLClientDidStartLoginNotification");
inline const QString VQXLClientDidLoginNotification = QStringLiteral("VQXLClientDidLoginNotification");
inline const QString VQXLClientDidShutdownNotification = QStringLiteral("VQXLClientDidShutdownNotification");
inline const QString VQXLClientUserPreferencesAnalyticsOptOutKey = QStringLiteral("googleAnalyticsManualOptOut");

// What the libraries above the main window do as the user signs in and out: the
// collaboration follows the signed-in user's service, the meetings start and stop, and
// a restart of the sign-in wipes the application's data. The composition root answers
// it; without it none of this happens and a restart wipes nothing.
class VQX3ClientSessionHost {
public:
    virtual ~VQX3ClientSessionHost() = default;
    // The signed-in user (none once signed out), whose services the collaboration uses.
    virtual void signedInUserDidChange(const std::shared_ptr<KXUser>& user) = 0;
    virtual void startMeetings() = 0;
    virtual void stopMeetings() = 0;
    // Wipes the application's configuration and data; the completion says whether it did.
    virtual void wipeApplicationConfiguration(std::function<void(bool wiped)> completion) = 0;
};

// The application's answer to the client library: turns its requests into sign-in
// steps, routes credential requests by service, republishes its events and hands
// the signed-in user to the connection manager.
class VQX3ClientDelegate : public VQXLClientDelegate,
                           public VQXLClientIdentityManagerDelegate,
                           public VQX3SignInFlags,
                           public std::enable_shared_from_this<VQX3ClientDelegate> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ClientDelegate");
    // Sign-in step types of the window manager. The manual configuration step gets no
    // completion: the settings window answers it.
    enum LoginStep {
        StepProfile = 0,
        StepCredentials = 1,
        StepWebAddress = 2,
        StepEmailAddress = 3,
        StepClientIdentity = 4,
        StepManualConfiguration = 7,
        StepApplicationMode = 8,
        StepOnlineMeetingsSuccess = 9,
    };

    VQX3ClientDelegate(std::shared_ptr<VQX3WindowManager> windowsManager,
                       std::shared_ptr<VQX3ConnectionManager> connectionManager, std::shared_ptr<VQXLUserData> userData,
                       std::shared_ptr<VQX3MainWindowSession> session,
                       std::shared_ptr<VQX3ConfigurationStateManager> configurationState,
                       std::shared_ptr<VQX3ClientSessionHost> host = nullptr);

    void clientDidStartInitialization(VQXLClient& client) override;
    void clientDidFinishInitialization(VQXLClient& client) override;
    void clientDidStopInitialization(VQXLClient& client, const Error& error) override;
    void clientDidStartConfiguration(VQXLClient& client) override;
    void clientDidRequestProfile(VQXLClient& client, const QList<std::shared_ptr<VQXLAutoDiscoveryProfile>>& profiles,
                                 const QString& lastProfileName, ProfileCompletion completion) override;
    void clientDidRequestCredential(VQXLClient& client, std::shared_ptr<VQXLChallenge> challenge,
                                    CredentialCompletion completion) override;
    void clientDidAcceptCredential(VQXLClient& client, std::shared_ptr<VQXLChallenge> challenge) override;
    void clientDidCancelCredential(VQXLClient& client, std::shared_ptr<VQXLChallenge> challenge) override;
    void clientDidRequestWebAddress(VQXLClient& client, const QString& lastWebAddress, const QVariantMap& options,
                                    AddressCompletion completion) override;
    void clientDidRequestEmailAddress(VQXLClient& client, const QString& lastEmailAddress, const QVariantMap& options,
                                      AddressCompletion completion) override;
    void clientDidRequestClientIdentity(VQXLClient& client, const QVariantMap& lastIdentity, const Error* error,
                                        IdentityCompletion completion) override;
    void clientDidRequestManualConfiguration(VQXLClient& client, ManualConfigurationCompletion completion) override;
    void clientDidRequestApplicationMode(VQXLClient& client, BoolCompletion completion) override;
    void clientDidRequestSuccessConfirmation(VQXLClient& client, CodeCompletion completion) override;
    void clientDidRequestUserPreferences(VQXLClient& client, PreferencesCompletion completion) override;
    void clientDidRequestRelogin(VQXLClient& client, BoolCompletion completion) override;
    void clientDidRequestPermissionToSaveConfiguration(VQXLClient& client, const QVariantMap& arguments,
                                                       BoolCompletion completion) override;
    void clientDidChangeConfiguration(VQXLClient& client, std::shared_ptr<VQXLXSDConfigurationData> configuration,
                                      int source) override;
    void clientDidReceiveConfigurationProcessError(VQXLClient& client, const Error& error) override;
    void clientDidFinishConfiguration(VQXLClient& client, std::shared_ptr<VQXLXSDConfigurationData> data) override;
    void clientDidStopConfiguration(VQXLClient& client, const Error& error) override;
    void clientDidCancelConfiguration(VQXLClient& client) override;
    void clientDidStartLogin(VQXLClient& client) override;
    void clientDidFinishLogin(VQXLClient& client, std::shared_ptr<KXUser> user) override;
    void clientDidStopLogin(VQXLClient& client, const Error& error) override;
    void clientDidStartLogout(VQXLClient& client) override;
    void clientDidFinishLogout(VQXLClient& client) override;
    void clientDidStartShutdown(VQXLClient& client) override;
    void clientDidFinishShutdown(VQXLClient& client) override;
    void clientDidCreateKXClient(VQXLClient& client, std::shared_ptr<KXClient> sdkClient) override;
    void clientWillShutdownKXClient(VQXLClient& client, std::shared_ptr<KXClient> sdkClient) override;

    bool prukAccountExists() override;
    bool oAuthAccountExists() override;

    void clientIdentityManagerClientIdentityWillExpireInDays(VQXLClientIdentityManager& manager, int days) override;
    void clientIdentityManagerDidChangeClientIdentity(VQXLClientIdentityManager& manager) override;
    void clientIdentityManagerDidRemoveClientIdentity(VQXLClientIdentityManager& manager) override;

    // The window manager shows the OAuth and cloud sign-ins' browser, reads the sign-in
    // flags here, and signs out through this delegate; nothing without a window manager.
    void connectWindows();
    void publishLoginNotification();
    // Wipes all data and starts the sign-in from the beginning; the handler runs
    // afterwards on the main queue in every case.
    void restartInteractiveConfiguration(VQXLClient& client, std::function<void()> completionHandler = {});
    // A new interactive configuration of the given method (the client library's numbers).
    void startInteractiveConfiguration(VQXLClient& client, int configurationMethod);
    // The bundle's "CFBundleVersion".
    static QString currentBundleVersion();
    // Gives an update check's delegate the sign-in window's steps (through the window
    // manager) and the OAuth manager: the automatic and upgrade checks of the client
    // delegate and the settings window's own check alike.
    static void prepareConfigurationUpdateDelegate(VQX3ConfigurationUpdateDelegate& delegate,
                                                   const std::shared_ptr<VQX3WindowManager>& windowManager,
                                                   std::shared_ptr<VQX3OAuthManager> oAuthManager);
    // Starts the forced configuration check after an application upgrade; false when
    // the bundle version is the stored previous one (nothing to check).
    bool runAutoconfigOnUpgrade(const std::shared_ptr<VQXLConfigurationUpdateManager>& updateManager);
    // Library user preferences into the local preferences (full reset of mirrored items).
    void initializeUserPreferencesWithConfigurationData(const std::shared_ptr<VQXLXSDConfigurationData>& data);
    void closeWindows();
    void showLogoutWindow(bool relogin);
    void reportInvalidConfiguration(VQXLClient& client, const Error& error);

    // The session's, asked on every call.
    std::shared_ptr<VQX3ConfigFactory> configFactory() const;
    std::shared_ptr<VQX3Devices> devices() const;
    std::shared_ptr<VQX3CallSessionManager> callSessionManager() const;
    std::shared_ptr<VQX3CloudManager> cloudManager() const;
    std::shared_ptr<VQX3OAuthManager> oAuthManager() const;
    std::shared_ptr<VQX3ProxyAuthenticationManager> proxyAuthenticationManager() const;

    // Sign-out and sign-in again, through the logout manager of the last finished
    // sign-in; before the first sign-in nothing happens.
    void relogin();
    void reloginWithCustomDialogTitle(const QString& title, const QString& message, const QString& positiveButtonName,
                                      const QString& negativeButtonName, std::function<void()> completionHandler);
    void logout();
    void logoutWithCompletionHandler(std::function<void()> completionHandler);
    void logoutWithRelogin(bool relogin, std::function<void()> logoutCompletionHandler);
    std::shared_ptr<VQX3LogoutManager> logoutManager() const { return m_logoutManager; }

    bool autoConfigurationAuthenticationRequired() const { return m_autoConfigurationAuthenticationRequired; }
    void setAutoConfigurationAuthenticationRequired(bool value) { m_autoConfigurationAuthenticationRequired = value; }
    std::optional<Error> lastLogoutError() const { return m_lastLogoutError; }
    void setLastLogoutError(std::optional<Error> error) { m_lastLogoutError = std::move(error); }

    std::shared_ptr<VQX3WindowManager> windowManager() const { return m_windowManager; }
    std::shared_ptr<VQX3ConnectionManager> connectionManager() const { return m_connectionManager; }
    std::shared_ptr<VQXLUserData> userData() const { return m_userData; }

private:
    void logCalled(const char* method) const;
    void configurationUpdateTimerDidStart(VQXLClient& client,
                                          const std::shared_ptr<VQXLConfigurationUpdateManager>& updates,
                                          const std::optional<Error>& error);
    // False when no sign-in window can show the step; its completion is then never called.
    bool showStep(VQXLClient& client, int type, const QVariantMap& options,
                  std::function<void(int, const QVariantMap&)> completion);
    void requestOAuthCredential(VQXLClientState state, const std::shared_ptr<VQXLChallenge>& challenge,
                                const CredentialCompletion& completion);
    void showAddressStep(VQXLClient& client, int type, const QString& lastAddress, const QVariantMap& options,
                         AddressCompletion completion);
    bool m_autoConfigurationAuthenticationRequired = false;
    std::shared_ptr<VQX3WindowManager> m_windowManager;
    std::shared_ptr<VQX3ConnectionManager> m_connectionManager;
    std::shared_ptr<VQXLUserData> m_userData;
    std::shared_ptr<VQX3ClientSessionHost> m_host;
    // The signed-in user's session the managers come from (non-null).
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    // What the install manager is told of the configuration (the process's one).
    const std::shared_ptr<VQX3ConfigurationStateManager> m_configurationState;
    std::optional<Error> m_lastLogoutError;
    std::shared_ptr<VQXLConfigurationUpdateDelegate> m_automaticConfigurationUpdateDelegate;
    std::shared_ptr<VQXLConfigurationUpdateDelegate> m_upgradeConfigurationUpdateDelegate;
    std::shared_ptr<VQX3LogoutManager> m_logoutManager;
};
