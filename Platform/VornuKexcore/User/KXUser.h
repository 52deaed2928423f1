#pragma once

#include "KXUserConfiguration.h"

#include "Platform/VornuKexcore/Presence/KXPresenceAccessControlList.h"

#include <QString>

#include <functional>
#include <memory>

class KXCallBackend;
class KXCallFeatureService;
class KXCallLogService;
class KXCallService;
class KXCollaborationService;
class KXContactService;
class KXHIDService;
class KXMessagingService;
class KXOtherPhoneService;
class KXPresenceService;
class KXSharedControlService;
class KXSignalingServer;
class KXUnifiedPortalService;
class KXUserAdminEventDelegate;
class KXUserExternalAppInterfaceDelegate;
class KXUserRegistrationDelegate;
class KXVoiceMessagingService;
class ScheduledTimer;
class SimulatedCallServer;
class KXSimulatedEndpoint;

// One signed-in user of the SDK: its telephony services and its registration with
// the call server. start() registers and stop() unregisters; both answer only
// through the registration delegate, later, on the main thread.
class KXUser : public std::enable_shared_from_this<KXUser> {
public:
    // A user of the account, talking to the given call server (the shared simulated
    // server when none is given), or to a real SIP server when the configuration's
    // registrar lies outside the simulated deployment.
    static std::shared_ptr<KXUser> create(const KXUserConfiguration& configuration,
                                          std::shared_ptr<SimulatedCallServer> server = nullptr);
    ~KXUser();
    // How long after a failure that may pass registering is tried again: 30 s unless a
    // test shortens it (0 restores that).
    static void setRegistrationRetryInterval(double seconds);
    KXUser(const KXUser&) = delete;
    KXUser& operator=(const KXUser&) = delete;

    const KXUserConfiguration& configuration() const { return m_configuration; }
    QString address() const { return m_address; }
    QString displayName() const;
    bool isRegistered() const { return m_registered; }

    std::shared_ptr<KXCallService> callService() const { return m_callService; }
    std::shared_ptr<KXCallFeatureService> callFeatureService() const { return m_callFeatureService; }
    std::shared_ptr<KXSharedControlService> sharedControlService() const { return m_sharedControlService; }
    std::shared_ptr<KXOtherPhoneService> otherPhoneService() const { return m_otherPhoneService; }
    std::shared_ptr<KXHIDService> hidService() const { return m_hidService; }
    std::shared_ptr<KXVoiceMessagingService> voiceMessagingService() const { return m_voiceMessagingService; }
    // The contact service of this user, made and started on first use.
    std::shared_ptr<KXContactService> contactService() const;
    // The call history of this user, made on first use; it lasts across restarts.
    std::shared_ptr<KXCallLogService> callLogService() const;
    // The presence service of this user, made and started on first use.
    std::shared_ptr<KXPresenceService> presenceService() const;
    // The messaging service of this user, made and connected on first use.
    std::shared_ptr<KXMessagingService> messagingService() const;
    // The video-meeting portal service of this user, made on first use.
    std::shared_ptr<KXUnifiedPortalService> unifiedPortalService() const;
    // The collaboration service of this user, made on first use.
    std::shared_ptr<KXCollaborationService> collaborationService() const;

    void start();
    void stop();
    // True from a stop of a registered user until the server has answered its
    // unregistration (or the unregistration failed).
    bool isUnregistering() const;

    void setRegistrationDelegate(std::weak_ptr<KXUserRegistrationDelegate> delegate);
    std::shared_ptr<KXUserRegistrationDelegate> registrationDelegate() const { return m_registrationDelegate.lock(); }
    void setExternalAppInterfaceDelegate(std::weak_ptr<KXUserExternalAppInterfaceDelegate> delegate);
    void setUserAdminDelegate(std::weak_ptr<KXUserAdminEventDelegate> delegate);

    // The registrar as registration reports it.
    std::shared_ptr<KXSignalingServer> signalingServer() const { return m_signalingServer; }

private:
    // Where the access list's answers go for a user of a real SIP server.
    KXPresenceAccessControlList::RulesServer presenceRulesServer() const;
    friend class KXSimulatedEndpoint;
    friend class KXCallService;
    friend class KXSharedControlService;
    friend class KXOtherPhoneService;
    friend class KXVoiceMessagingService;
    friend std::shared_ptr<KXCallBackend> KXCallBackendOfUser(const KXUser& user);
    KXUser(const KXUserConfiguration& configuration, std::shared_ptr<SimulatedCallServer> server);
    void setUp();
    void beginRegistration();
    void makeSignalingServer();
    // Has the SIP agent hand the texts it receives to the messaging service.
    void receiveTextMessages();
    // Registers at the account's server of that index from now on.
    void useRegistrar(int index);
    void registerWithPassword(const QString& password, bool fromProvider);
    void finishRegistration(int code, bool willRetry, bool fromProvider);
    void registrationEnded(int code);
    // The network dropped the registration: registering starts again after the retry
    // interval; the calls are gone unless their dialogs go on without the registrar.
    void registrationLost(int code, bool dropCalls = true);
    void externalAppChanged(const QString& appId, bool registered);
    // Later, on the main thread, to the administrator-event delegate of the moment.
    void adminEvent(std::function<void(KXUserAdminEventDelegate&, const std::shared_ptr<KXUser>&)> callback);
    void setServicesAvailable(bool available);

    KXUserConfiguration m_configuration;
    QString m_address;
    std::shared_ptr<SimulatedCallServer> m_server;
    std::shared_ptr<KXCallBackend> m_backend;
    std::shared_ptr<KXSimulatedEndpoint> m_endpoint;
    std::shared_ptr<KXSignalingServer> m_signalingServer;
    std::shared_ptr<KXCallService> m_callService;
    std::shared_ptr<KXCallFeatureService> m_callFeatureService;
    std::shared_ptr<KXSharedControlService> m_sharedControlService;
    std::shared_ptr<KXOtherPhoneService> m_otherPhoneService;
    std::shared_ptr<KXHIDService> m_hidService;
    std::shared_ptr<KXVoiceMessagingService> m_voiceMessagingService;
    mutable std::shared_ptr<KXContactService> m_contactService;
    mutable std::shared_ptr<KXCallLogService> m_callLogService;
    mutable std::shared_ptr<KXPresenceService> m_presenceService;
    mutable std::shared_ptr<KXMessagingService> m_messagingService;
    mutable std::shared_ptr<KXUnifiedPortalService> m_unifiedPortalService;
    mutable std::shared_ptr<KXCollaborationService> m_collaborationService;
    std::weak_ptr<KXUserRegistrationDelegate> m_registrationDelegate;
    std::weak_ptr<KXUserExternalAppInterfaceDelegate> m_externalAppDelegate;
    std::weak_ptr<KXUserAdminEventDelegate> m_adminDelegate;
    std::shared_ptr<void> m_localEvents;
    std::shared_ptr<ScheduledTimer> m_retryTimer;
    bool m_started = false;
    bool m_registered = false;
    bool m_unregistrationQueued = false;
    int m_attempt = 0;
    // Tries left to make soon after a lost registration.
    int m_quickRetries = 0;
    // The account's servers in the order they are tried, and the one in use.
    QList<KXSipServerAddress> m_registrars;
    int m_registrarIndex = 0;
    bool m_discoverRegistrars = false;
};
