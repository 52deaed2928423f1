#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Services/KXSharedControlDelegate.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3ErrorDomains.h"

#include <QString>

#include <memory>
#include <optional>

class KXControllableEndpoint;
class KXSharedControlService;
class ObserverToken;
class ScheduledTimer;
class VQX3Config;
class VQX3ConfigFactory;
class VQX3ErrorPosting;

inline const QString VQX3SharedControlManagerDidConnectToEndpointNotification =
    QStringLiteral("VQX3SharedControlManagerDidConnectToEndpointNotification");
inline const QString VQX3SharedControlManagerDidFailToConnectToEndpointNotification =
    QStringLiteral("VQX3SharedControlManagerDidFailToConnectToEndpointNotification");
inline const QString VQX3SharedControlManagerDidDisconnectFromEndpointNotification =
    QStringLiteral("VQX3SharedControlManagerDidDisconnectFromEndpointNotification");
inline const QString VQX3SharedControlManagerWillShowReminderNotification =
    QStringLiteral("VQX3SharedControlManagerWillShowReminderNotification");
// VQX3SharedControlErrorDomain is the error domains table's (Sources/Core/VQX3ErrorDomains.h).

// Desk-phone shared control of the signed-in user: calls are placed and answered on
// the desk phone while this computer controls it. The user's choice lives in the local
// preferences; the manager connects to the desk phone the SDK offers, reconnects after
// the machine sleeps, and reports errors as alerts and error-center entries.
class VQX3SharedControlManager : public KXSharedControlDelegate,
                                 public std::enable_shared_from_this<VQX3SharedControlManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3SharedControlManager");
    // The local preferences' shared-control mode that puts calls on the desk phone.
    static constexpr quint64 ComputerMode = 0;
    static constexpr quint64 DeskPhoneMode = 1;
    static constexpr quint64 OtherPhoneMode = 2;
    static constexpr qint64 NoEndpointsErrorCode = 1;
    static constexpr double EndpointWaitSeconds = 5.0;
    // Error-center entries of shared control.
    static constexpr qint64 EndpointInUseErrorType = 7;
    static constexpr qint64 EndpointUnavailableErrorType = 8;
    static constexpr qint64 ConnectionLostErrorType = 9;
    static constexpr qint64 NoEndpointErrorType = 10;

    // Made through create() so that the SDK and the notifications can hold it weakly;
    // the mode chosen is kept in the configuration.
    // Its error-centre entries go to the errors given.
    static std::shared_ptr<VQX3SharedControlManager> create(std::shared_ptr<KXSharedControlService> service,
                                                            std::shared_ptr<VQX3ConfigFactory> configFactory,
                                                            VQX3ErrorPosting& errors);
    ~VQX3SharedControlManager() override;

    std::shared_ptr<KXSharedControlService> sharedControlService() const { return m_service; }
    // A new user's service: every flag starts again.
    void setSharedControlService(std::shared_ptr<KXSharedControlService> service);

    void enableSharedControl(bool enable);
    // True when the current local preferences put calls on the desk phone.
    bool isSharedControlEnabled() const;
    // True while the desk phone is connected and under this client's control.
    bool isConnectedToEndpoint() const { return m_connectedToEndpoint; }
    bool isActiveControllableEndpointAvailable() const { return m_activeControllableEndpoint != nullptr; }
    std::shared_ptr<KXControllableEndpoint> activeControllableEndpoint() const { return m_activeControllableEndpoint; }
    bool disconnectedOnSystemSleep() const { return m_disconnectedOnSystemSleep; }
    void showSharedControlReminderNotification();

    // The machine goes to sleep and wakes; the desktop's logind reports both.
    void systemWillSleep();
    void systemDidWake();

    void sharedControlServiceDidFindControllableEndpoints(const Service&, const QList<Endpoint>& endpoints) override;
    void sharedControlServiceDidUpdateControllableEndpoints(const Service&, const QList<Endpoint>& endpoints) override;
    void sharedControlServiceDidDetectAllControllableEndpointsUnavailable(const Service&) override;
    void sharedControlServiceDidConnectToEndpoint(const Service&, const Endpoint& endpoint) override;
    void sharedControlServiceDidDisconnectFromEndpoint(const Service&, const Endpoint& endpoint,
                                                       const Error& error) override;
    void sharedControlServiceDidFailToConnectToEndpoint(const Service&, const Endpoint& endpoint,
                                                        const Error& error) override;

private:
    struct Internal {};

public:
    VQX3SharedControlManager(Internal, std::shared_ptr<KXSharedControlService> service,
                             std::shared_ptr<VQX3ConfigFactory> configFactory, VQX3ErrorPosting& errors);

private:
    void observe();
    void setSharedControlModePreference(quint64 mode);
    void updateWithNewEndpoints(const QList<Endpoint>& endpoints);
    bool shouldEnableSharedControlOnNewEndpoints() const;
    void connectToActiveEndpoint();
    void handleError(const std::optional<Error>& error, bool wasConnectedToEndpoint);
    void showModeSwitchAlertForError(const Error& error);
    void throwNoEndpointsAvailableError();
    void showErrorCenterNotificaitonsForError(const std::optional<Error>& error);
    void connectionStateDidChange(const QVariant& state);
    void startEndpointTimer();
    void stopEndpointTimer();

    std::shared_ptr<VQX3Config> preferences() const;

    std::shared_ptr<KXSharedControlService> m_service;
    const std::shared_ptr<VQX3ConfigFactory> m_configFactory;
    VQX3ErrorPosting& m_errors;
    std::shared_ptr<KXControllableEndpoint> m_activeControllableEndpoint;
    std::shared_ptr<ScheduledTimer> m_endpointUnavailabilityTimer;
    std::shared_ptr<void> m_sleepSubscription;
    std::unique_ptr<ObserverToken> m_connectionStateObserver;
    bool m_connectedToEndpoint = false;
    bool m_connectingToEndpoint = false;
    bool m_willAutomaticallyReconnectToEndpoint = false;
    bool m_disconnectedOnSystemSleep = false;
    bool m_shouldAttemptEnableAfterWakeUp = false;
};
