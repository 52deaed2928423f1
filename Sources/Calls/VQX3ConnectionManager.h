#pragma once

#include <tuple>

#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Core/VQX3ConnectionState.h"
#include "Sources/Core/VQX3NetworkMonitor.h"

#include "Platform/Foundation/Error.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class VQX3CallEngineSettings;
class VQX3CallLogsManager;
class VQX3ContactsManager;
class VQX3EWSProvider;
class VQX3ErrorPosting;
class VQX3CallSessionManager;
class VQX3ConfigFactory;
class VQX3PresenceManager;
class VQX3QIBMessagingManager;
class KXSignalingServerGroup;
class KXCallLogService;
class KXUnifiedPortalService;
class VQX3UnifiedPortalJoinService;
class KXUser;
class VQXLClient;
class VQXLUserData;
class VQX3ConnectionNetworkObserver;
class VQX3ConnectionRegistrationObserver;
class KXCallFeatureService;
class VQX3CallFeatureManager;
class VQX3ConnectionStateManager;
class VQX3HIDManager;
class VQX3OtherPhoneManager;
class VQX3SharedControlManager;
class VQX3UserSignIn;
class VQX3VoiceMailManager;

inline const QString VQX3ConnectionStateChangeNotification = QStringLiteral("VQX3ConnectionStateChangeNotification");
inline const QString VQX3LoginStateDidChangeNotification = QStringLiteral("VQX3LoginStateDidChangeNotification");
inline const QString VQX3NetworkDidBecomeAvailableNotification =
    QStringLiteral("VQX3NetworkDidBecomeAvailableNotification");
inline const QString VQX3NetworkDidBecomeUnavailableNotification =
    QStringLiteral("VQX3NetworkDidBecomeUnavailableNotification");
inline const QString VQX3NetworkDidChangeAddressNotification =
    QStringLiteral("VQX3NetworkDidChangeAddressNotification");
inline const QString VQX3ConnectedToServer = QStringLiteral("VQX3ConnectedToServer");
inline const QString VQX3DisconnectedToServer = QStringLiteral("VQX3DisconnectedToServer");
inline const QString VQX3UserDidRegisterNotification = QStringLiteral("VQX3UserDidRegisterNotification");
inline const QString VQX3UserDidFailToRegisterNotification = QStringLiteral("VQX3UserDidFailToRegisterNotification");
inline const QString VQX3NotificationDisconnectedFromServerBecauseOfMDA =
    QStringLiteral("VQX3NotificationDisconnectedFromServerBecauseOfMDA");
inline const QString VQX3NotificationUnrecoverableServerConnectionFailure =
    QStringLiteral("VQX3NotificationUnrecoverableServerConnectionFailure");

// What the SDK user's registration callbacks report to the connection manager: the
// registration's progress with each server and with all of them, the server errors
// so far, and the requests to restart or to move to another server group.
class VQX3ConnectionRegistrationEvents {
public:
    virtual ~VQX3ConnectionRegistrationEvents() = default;
    virtual void didRegisterWithServer() = 0;
    virtual void didFailToRegisterWithServer(const QString& server, const Error& error) = 0;
    virtual void didRegisterWithAllServers() = 0;
    virtual void didFailToRegisterWithAllServers(bool willRetry) = 0;
    virtual void didStartUnregistration() = 0;
    virtual void didUnregisterWithServer() = 0;
    virtual void didCompleteUnregistrationWithAllServers() = 0;
    virtual QHash<QString, Error> serverConnectionErrors() const = 0;
    virtual void forceUpdateAndRestart() = 0;
    virtual void processSignalingServerGroupInfoReceived(const std::shared_ptr<KXSignalingServerGroup>& group) = 0;
    // Whether the user's configuration enables server groups (read afresh).
    virtual bool isMirrowelEnabled() const = 0;
};

// Holds the signed-in SDK user and its connection state; every change is posted with
// the state's number as the notification's object. It watches
// the machine's internet connection and reports its changes to the application.
class VQX3ConnectionManager : public VQX3NetworkMonitorDelegate,
                              public VQX3ConnectionRegistrationEvents,
                              public std::enable_shared_from_this<VQX3ConnectionManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConnectionManager");
    // The error-center entry shown while the internet cannot be reached.
    static constexpr qint64 NetworkUnavailableErrorType = 22;
    // Registration errors the SDK gives up on: the server ended the registration
    // (another device took the line) and too many registrations of the account.
    static constexpr qint64 ServerEndedErrorCode = 302;
    static constexpr qint64 MaxRegistrationsExceededErrorCode = 304;

    // The manager of the session given: the user's call sessions and the client library
    // come from it (the session owns the manager, so it is held weakly).
    explicit VQX3ConnectionManager(std::weak_ptr<VQX3CallsSession> session);
    ~VQX3ConnectionManager() override;

    // Wires the signed-in user's services to their managers, in a fixed order, and
    // begins the user's sign-in (its presence, voicemail and messaging managers); false
    // refuses it: no user, or a user already configured (logged; the earlier wiring stays).
    bool configureConnectionForUser(const std::shared_ptr<KXUser>& user, const QString& username,
                                    const std::shared_ptr<VQXLUserData>& userData);
    // Starts the user's registration with the call server.
    void connectToServer(bool reportTimeSinceLastRegistration, std::function<void(bool)> completion);
    // Undoes the per-user wiring at the logout's completion, in a fixed order, and ends
    // the user's sign-in; the managers that are re-targeted or replaced at the next
    // sign-in stay, and the connection state stays as the registration callbacks left it.
    void clearConfiguration();
    // Has the client library fetch the configuration again and sign in again (Mirrowel
    // deployments only); the administrator's reboot and reload requests end here.
    void forceUpdateAndRestart() override;
    // Asks the SDK user to unregister; the state follows through its callbacks.
    void disconnect();
    bool isConnectionConfigured() const;
    // Registered, and SIP provisioned for the user.
    bool sipIsAvailable() const;
    // Stores the primary and backup server of a well-formed group for the client
    // library; anything else is logged and ignored.
    void processSignalingServerGroupInfoReceived(const std::shared_ptr<KXSignalingServerGroup>& group) override;
    bool isMirrowelEnabled() const override;

    // The signed-in user (nullptr while signed out) and the name the last user signed
    // in with.
    std::shared_ptr<KXUser> user() const;
    QString username() const { return m_username; }
    std::shared_ptr<VQXLUserData> userData() const { return m_userData; }
    VQX3ConnectionState connectionState() const;
    std::shared_ptr<VQX3ConnectionStateManager> connectionStateManager() const { return m_connectionState; }
    std::shared_ptr<VQX3OtherPhoneManager> otherPhoneManager() const { return m_otherPhoneManager; }
    // The last signed-in user's voicemail box (nullptr before the first sign-in): a new
    // one at every sign-in, kept through the sign-out until the next one replaces it.
    std::shared_ptr<VQX3VoiceMailManager> voiceMailManager() const { return m_voiceMailManager; }
    // The last signed-in user's presence manager (the contacts layer makes it; nullptr
    // before the first sign-in): new at every sign-in, cleaned up at the logout's
    // completion and kept, empty, until the next sign-in replaces it.
    std::shared_ptr<VQX3PresenceManager> presenceManager() const { return m_presenceManager; }
    // The one call history, contact list and calendar provider of the process (nullptr
    // before the first sign-in): made at the first sign-in by the layers that own them,
    // handed each later user's services and started again. The sign-out takes the contact
    // and call-log services away, with all of the user's entries, and stops the calendar.
    std::shared_ptr<VQX3CallLogsManager> callLogsManager() const { return m_callLogsManager; }
    std::shared_ptr<VQX3ContactsManager> contactsManager() const { return m_contactsManager; }
    std::shared_ptr<VQX3EWSProvider> meetingsManager() const { return m_meetingsManager; }
    // The session's call sessions and client library, asked on every read.
    std::shared_ptr<VQX3CallSessionManager> callSessionManager() const;
    std::shared_ptr<VQXLClient> client() const;
    // The session's configuration, asked on every read.
    std::shared_ptr<VQX3ConfigFactory> configFactory() const;
    // The HID headset manager, made at the first sign-in and handed each later user's service.
    std::shared_ptr<VQX3HIDManager> hidManager() const { return m_hidManager; }
    bool shouldReportTimeSinceLastRegistration() const { return m_shouldReportTimeSinceLastRegistration; }
    QHash<QString, Error> serverConnectionErrors() const override { return m_serverConnectionErrors; }
    VQX3NetworkMonitor* networkMonitor() const { return m_networkMonitor.get(); }

    void networkDidBecomeAvailable() override;
    void networkDidBecomeUnavailable() override;
    void networkDidChangeAddress() override;
    // The desk-phone shared-control manager, made at the first sign-in and handed each
    // later user's service (nullptr before the first sign-in).
    std::shared_ptr<VQX3SharedControlManager> sharedControlManager() const { return m_sharedControlManager; }
    // Whether a user is signed in with shared control on, so that calls stay on the
    // desk phone.
    bool isSharedControlEnabled() const;

    // The one call-feature manager of the process (nullptr before the first sign-in),
    // as the call-feature library makes it at the first sign-in and hands it each later
    // user's service. At each sign-in and sign-out the layers above are told of the
    // user through the answers they installed (see VQX3ConnectionHosts).
    std::shared_ptr<VQX3CallFeatureManager> callFeatureManager() const { return m_callFeatureManager; }

    // The video-meeting portal manager of the signed-in user (nullptr before the first
    // sign-in), made anew at each sign-in from the user's portal service by the meetings
    // library and kept until the next one replaces it.
    std::shared_ptr<VQX3UnifiedPortalJoinService> unifiedPortalManager() const { return m_unifiedPortalManager; }
    // A manager in place of the built one (tests).
    void setUnifiedPortalManager(std::shared_ptr<VQX3UnifiedPortalJoinService> manager) {
        m_unifiedPortalManager = std::move(manager);
    }

    // The messaging manager of the signed-in user (nullptr while signed out), made at
    // each sign-in by the messaging library and ended with the sign-in.
    std::shared_ptr<VQX3QIBMessagingManager> messagingManager() const;

private:
    // The registration callbacks (see VQX3ConnectionRegistrationEvents).
    void didRegisterWithServer() override;
    void didFailToRegisterWithServer(const QString& server, const Error& error) override;
    void didRegisterWithAllServers() override;
    void didFailToRegisterWithAllServers(bool willRetry) override;
    void didStartUnregistration() override;
    void didUnregisterWithServer() override;
    void didCompleteUnregistrationWithAllServers() override;
    void updateCrashReporter(bool logged);
    bool sipEnabled() const;

    // What the session's configuration says now.
    std::shared_ptr<const VQX3CallEngineSettings> callEngineSettings() const;

    const std::weak_ptr<VQX3CallsSession> m_session;
    // The session's error centre, taken when the manager is made.
    VQX3ErrorPosting& m_errors;
    std::shared_ptr<VQX3ConnectionStateManager> m_connectionState;
    std::shared_ptr<VQX3SharedControlManager> m_sharedControlManager;
    std::shared_ptr<VQX3OtherPhoneManager> m_otherPhoneManager;
    std::shared_ptr<VQX3HIDManager> m_hidManager;
    std::shared_ptr<VQX3ContactsManager> m_contactsManager;
    std::shared_ptr<VQX3VoiceMailManager> m_voiceMailManager;
    std::shared_ptr<VQX3PresenceManager> m_presenceManager;
    std::shared_ptr<VQX3CallLogsManager> m_callLogsManager;
    std::shared_ptr<VQX3EWSProvider> m_meetingsManager;
    // The current sign-in (nullptr while signed out).
    std::shared_ptr<VQX3UserSignIn> m_signIn;
    std::shared_ptr<VQXLUserData> m_userData;
    QString m_username;
    QDateTime m_registrationDate;
    QHash<QString, Error> m_serverConnectionErrors;
    bool m_shouldReportTimeSinceLastRegistration = true;
    std::shared_ptr<VQX3UnifiedPortalJoinService> m_unifiedPortalManager;
    std::shared_ptr<VQX3ConnectionNetworkObserver> m_networkObserver;
    std::unique_ptr<VQX3NetworkMonitor> m_networkMonitor;
    std::function<void(bool)> m_completion;
    std::shared_ptr<VQX3CallFeatureManager> m_callFeatureManager;
};
