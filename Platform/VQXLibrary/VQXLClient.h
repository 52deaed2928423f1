#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class Error;
class KXClient;
class KXCredentialProvider;
class KXDownloadService;
class KXMediaServicesInstance;
class KXUser;
class VQXLChallenge;
class VQXLClientDelegate;
class VQXLClientIdentityManager;
class VQXLConfigurationManager;
class VQXLConfigurationProcessManager;
class VQXLConfigurationRetriever;
class VQXLConfigurationUpdateManager;
class VQXLCredentialMediator;
class VQXLDeviceData;
class VQXLDnsServiceDiscoverer;
class VQXLSignInFlow;
class VQXLUserData;
class VQXLXSDConfigurationData;

// Arguments of a configuration start.
inline const QString VQXLConfigurationWebAddressKey = QStringLiteral("VQXLConfigurationWebAddressKey");
inline const QString VQXLConfigurationEmailAddressKey = QStringLiteral("VQXLConfigurationEmailAddressKey");
inline const QString VQXLConfigurationForceNext = QStringLiteral("VQXLConfigurationForceNext");
inline const QString VQXLConfigurationBackAllowed = QStringLiteral("VQXLConfigurationBackAllowed");
inline const QString VQXLConfigurationAllowBackFromFirstStepKey =
    QStringLiteral("VQXLConfigurationAllowBackFromFirstStepKey");

// The client's sign-in state: 0 initial, 1 waiting for the first configuration input
// (a new configuration may start without asking), 2 configuring or signing in,
// 4 signed in.
enum class VQXLClientState : int { Initial = 0, AwaitingConfiguration = 1, Configuring = 2, SignedIn = 4 };

// The client library: runs sign-in (initialisation, configuration, login, logout,
// shutdown), asks its delegate for what it needs and holds the provisioned
// configuration. Delegate callbacks come later on the main thread.
class VQXLClient : public std::enable_shared_from_this<VQXLClient> {
public:
    inline static const QString ClassName = QStringLiteral("VQXLClient");

    using ApplicationMode = VQXLApplicationMode;
    static constexpr ApplicationMode ApplicationModeGuest = ApplicationMode::Guest;
    static constexpr ApplicationMode ApplicationModeNamedMeetingOnly = ApplicationMode::NamedMeetingOnly;
    static constexpr ApplicationMode ApplicationModeFull = ApplicationMode::Full;
    using SDKUserFactory = std::function<std::shared_ptr<KXUser>(const VQXLXSDConfigurationData&)>;
    using SDKClientFactory = std::function<std::shared_ptr<KXClient>()>;
    using LogoutCompletion = std::function<void(VQXLClient& client)>;

    explicit VQXLClient(std::shared_ptr<VQXLDeviceData> deviceData);
    ~VQXLClient();
    VQXLClient(const VQXLClient&) = delete;
    VQXLClient& operator=(const VQXLClient&) = delete;

    // Configures from the embedded demo deployment when no deployment is configured;
    // the program calls it once, before launch. With a demo user's name ("alice") every
    // sign-in step is answered for that user; without one the sign-in window asks, with
    // the demo settings address filled in. False for a name the demo does not have.
    static bool useEmbeddedDemoDeployment(const QString& signInAs = QString());
    // The demo users as "address  password" lines, for the person trying the demo.
    static QStringList embeddedDemoAccounts();
    static QString embeddedDemoSettingsAddress();
    // The demo's numbers as "number  what it does" lines, the colleagues' own lines
    // among them, and how to be called.
    static QStringList embeddedDemoNumbers();
    static QString logDirectoryPath();
    static QString crashDirectoryPath();
    static QString reportDirectoryPath();

    std::shared_ptr<VQXLDeviceData> deviceData() const { return m_deviceData; }
    std::shared_ptr<VQXLClientDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<VQXLClientDelegate>& delegate) { m_delegate = delegate; }
    std::shared_ptr<VQXLClientIdentityManager> identityManager() const { return m_identityManager; }
    std::shared_ptr<VQXLConfigurationManager> configurationManager() const { return m_configurationManager; }
    std::shared_ptr<VQXLConfigurationProcessManager> configurationProcessManager() const { return m_processManager; }
    std::shared_ptr<VQXLConfigurationUpdateManager> configurationUpdateManager() const { return m_updateManager; }
    std::shared_ptr<VQXLCredentialMediator> credentialMediator() const { return m_mediator; }
    // Answers the calendar client's credential challenges with the account's calendar
    // credentials from the credential mediator, unless another one was installed.
    std::shared_ptr<KXCredentialProvider> ewsCredentialProviderProxy();
    void setEwsCredentialProviderProxy(std::shared_ptr<KXCredentialProvider> proxy) {
        m_ewsCredentialProviderProxy = std::move(proxy);
    }
    // Answers the video-meeting portal's challenges of named-user requests with the
    // account's portal credentials ("VornuUnifiedPortalService").
    std::shared_ptr<KXCredentialProvider> unifiedPortalCredentialProviderProxy();
    // The SDK's download service (the portal's branding archives).
    std::shared_ptr<KXDownloadService> downloadService();
    inline static const QString LastLogoutDateKey = QStringLiteral("VQXLLastLogoutDate");
    // Set by a sign-out, cleared by the next finished sign-in and by a wipe: while it is
    // set, the first initialisation of a client leaves the user signed out.
    inline static const QString SignedOutKey = QStringLiteral("VQXLSignedOut");

    // The SDK user is made at login from the provisioned SIP configuration and the SIP
    // credentials; a factory set here makes it instead (tests).
    void setSDKUserFactory(SDKUserFactory factory) { m_userFactory = std::move(factory); }
    // The SDK client is made at login through this factory; without one there is none.
    void setSDKClientFactory(SDKClientFactory factory) { m_sdkClientFactory = std::move(factory); }
    std::shared_ptr<KXClient> sdkClient() const { return m_sdkClient; }

    VQXLClientState state() const { return m_state; }
    ApplicationMode applicationMode() const;
    bool userSIPEnabled() const;
    // Kept in the library's user defaults, so it outlives the process.
    QDateTime lastLogoutDate() const;
    // Whether the user signed out and has not signed in since (kept like the date).
    static bool isSignedOut();
    // The SDK's media services (devices, renderers).
    std::shared_ptr<KXMediaServicesInstance> mediaServices() const;
    // The private trust store; empty means the system's.
    QList<QSslCertificate> certificates() const;

    // Valid in state 0: reads the stored configuration and signs in with it, or starts
    // the configuration with the process manager's method. When the user signed out and
    // has not signed in since, the first initialisation of this client signs nobody in:
    // it ends in state 0 with clientDidFinishLogout, and a later one (the user asking to
    // sign in) signs in with the stored configuration.
    void startInitializationWithUserData(const std::shared_ptr<VQXLUserData>& userData);
    void startInteractiveReconfigurationWithConfigurationMethod(int method, const QVariantMap& arguments = {});
    void initializeAsZRWithArguments(const QVariantMap& arguments);
    void startCloudGimloConfigurationWithEmailAddress(const QString& emailAddress, const QUrl& portalURL);
    void setConfigurationData(const std::shared_ptr<VQXLXSDConfigurationData>& data);
    void removeRazuRuNamedData();

    void logout();
    void logoutWithCompletionHandler(LogoutCompletion completion);
    void wipeConfigurationWithCompletionHandler(std::function<void()> completion);
    void shutdown();

    // Signs out and in again with the current configuration (a service-impacting update).
    void relogin();

    // --- For the library's own parts -------------------------------------------
    void setState(VQXLClientState state) { m_state = state; }
    // Calls the delegate later on the main thread, while client and delegate live.
    void notifyDelegate(std::function<void(VQXLClientDelegate&, VQXLClient&)> call);
    std::shared_ptr<VQXLUserData> userData() const { return m_userData; }
    void finishLogin();

private:
    void logoutInternal(LogoutCompletion completion, bool quiet);
    static void setSignedOut(bool signedOut);
    std::shared_ptr<KXUser> makeSDKUser(const VQXLXSDConfigurationData& data) const;
    void followDemoCalendarServer();
    void startDemoConfiguration(const QString& email);
    void shutdownSDKClient();

    std::shared_ptr<VQXLDeviceData> m_deviceData;
    std::weak_ptr<VQXLClientDelegate> m_delegate;
    std::shared_ptr<VQXLCredentialMediator> m_mediator;
    std::shared_ptr<KXCredentialProvider> m_ewsCredentialProviderProxy;
    std::shared_ptr<KXCredentialProvider> m_unifiedPortalCredentialProviderProxy;
    std::shared_ptr<KXDownloadService> m_downloadService;
    std::shared_ptr<VQXLConfigurationManager> m_configurationManager;
    std::shared_ptr<VQXLConfigurationProcessManager> m_processManager;
    std::shared_ptr<VQXLConfigurationUpdateManager> m_updateManager;
    std::shared_ptr<VQXLClientIdentityManager> m_identityManager;
    std::unique_ptr<VQXLSignInFlow> m_flow;
    std::shared_ptr<VQXLUserData> m_userData;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    SDKUserFactory m_userFactory;
    SDKClientFactory m_sdkClientFactory;
    std::shared_ptr<KXClient> m_sdkClient;
    // The SDK user of the current sign-in, stopped when the SDK client shuts down.
    std::weak_ptr<KXUser> m_sdkUser;
    VQXLClientState m_state = VQXLClientState::Initial;
    bool m_initializedBefore = false;
};
