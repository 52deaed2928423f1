#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/KXTypes.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureServiceDelegate.h"
#include "Sources/CallFeatures/VQX3CallFeaturesSession.h"
#include "Sources/Core/VQX3CallFeatureNotifications.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class KXAutodial;
class KXCallFeatureService;
struct KXCallPickupAlertArgs;
class VQX3AlertHandler;
class VQX3AudioHelper;
class KXCapability;
class KXEnhancedCallForwardingStatus;
class VQX3ConfigFactory;
class VQX3IncomingCallFeatureSet;

// User-info keys of the feature notifications.
inline const QString VQX3FeatureTypeKey = QStringLiteral("VQX3FeatureTypeKey");
inline const QString VQX3FeatureEnabledKey = QStringLiteral("VQX3FeatureEnabledKey");
inline const QString VQX3FeatureOwnerExtensionKey = QStringLiteral("VQX3FeatureOwnerExtensionKey");
inline const QString VQX3FeatureStatusKey = QStringLiteral("VQX3FeatureStatusKey");
inline const QString VQX3FeatureHuntGroupNumberKey = QStringLiteral("VQX3FeatureHuntGroupNumberKey");
inline const QString VQX3BusyIndicatorNotificationKey = QStringLiteral("VQX3BusyIndicatorNotificationKey");
inline const QString CallPickupAlertStatusNotificationKey = QStringLiteral("CallPickupAlertStatusNotificationKey");

// The error a caller's completion gets when the manager went away before the server
// answered.
inline const QString VQX3CallFeatureManagerErrorDomain = QStringLiteral("VQX3CallFeatureManagerErrorDomain");

// The signed-in user's call features over the SDK call-feature service: whether each
// is offered and allowed, its state, the feature sets of other extensions the user
// controls, the switching operations, pickup and the pickup alert. The connection
// manager makes one at the first sign-in and hands it each later user's service, so
// listeners of its notifications subscribe once. Everything runs on the main thread.
class VQX3CallFeatureManager : public KXCallFeatureServiceDelegate,
                               public std::enable_shared_from_this<VQX3CallFeatureManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallFeatureManager");
    static constexpr qint64 OwnerGoneErrorCode = 1;
    // The pickup-alert counter once several ringing calls were announced.
    static constexpr quint64 SeveralCallsAlerting = ~quint64(0);

    enum FeatureType : int {
        SendAllCalls = 1,
        CallForwarding = 2,
        CallForwardingBusyNoAnswer = 3,
        Exclusion = 4,
        QV900 = 5,
        ExtendCall = 6,
        Unpark = 8,
        AutomaticCallback = 9,
        GroupCallPickup = 11,
        ExtendedGroupPickup = 12,
        DirectedPickup = 16,
        EnhancedCallForwarding = 18,
        BusyIndicators = 19,
        Autodials = 20,
        HuntGroupBusyPosition = 21,
        // The one type past the lists above that the service still gates by capability.
        ServiceGatedExtraFeature = 22,
    };

    using Completion = std::function<void(const std::optional<Error>& error)>;

    // Over the session's calls (the active call that an extension moves) and
    // configuration (the last forwarding destination).
    // The failures of its requests are shown through the alert presenter it is given,
    // and the pickup alert's ring plays through the sounds it is given.
    static std::shared_ptr<VQX3CallFeatureManager> create(std::shared_ptr<KXCallFeatureService> service,
                                                          VQX3AlertHandler& alerts, VQX3AudioHelper& sounds,
                                                          std::weak_ptr<VQX3CallsSession> session);
    ~VQX3CallFeatureManager() override;
    VQX3CallFeatureManager(const VQX3CallFeatureManager&) = delete;
    VQX3CallFeatureManager& operator=(const VQX3CallFeatureManager&) = delete;

    // The connection manager makes the manager at the first sign-in, over the session,
    // and re-targets it at every later one; installed at launch (and by tests).
    static void installInConnectionManager(const std::shared_ptr<VQX3CallFeaturesSession>& session);
    // The session's manager now (its connection makes one at each sign-in; nullptr
    // while signed out).
    static std::shared_ptr<VQX3CallFeatureManager> ofSession(VQX3CallsSession& session);

    // A later user's service: the first-report rule and the pending flags start again.
    void setCallFeatureService(std::shared_ptr<KXCallFeatureService> service);
    std::shared_ptr<KXCallFeatureService> callFeatureService() const { return m_service; }

    // --- Availability and capability --------------------------------------------------
    bool isCallFeatureServiceAvailable() const { return m_available; }
    bool isFeaturesCollectionAvailable() const;
    bool isAnyCallFeatureAvailable() const;
    bool callFeatureCapabilityAllowed(qint64 featureType) const;
    static bool featureSupportThirdPartyControl(qint64 featureType);
    std::shared_ptr<KXCapability> capabilityForFeatureType(qint64 featureType, const QString& extension) const;
    QList<std::shared_ptr<KXAutodial>> autodials() const;
    QList<std::shared_ptr<KXBusyIndicator>> busyIndicators() const;
    QList<std::shared_ptr<KXFeatureStatusParameters>> huntGroups() const;

    // --- State of the own extension -----------------------------------------------------
    bool isSendAllCallsAllowed() const;
    bool isSendAllCallsEnabled() const;
    bool isCallForwardingAllowed() const;
    bool isCallForwardingEnabled() const;
    QString callForwardingDestination() const;
    bool isCallForwardingBusyNoAnswerAllowed() const;
    bool isCallForwardingBusyNoAnswerEnabled() const;
    QString callForwardingBusyNoAnswerDestination() const;
    bool isEnhancedCallForwardingAllowed() const;
    bool isEnhancedCallForwardingEnabled() const;
    std::shared_ptr<KXEnhancedCallForwardingStatus> enhancedCallForwardingStatusForExtension(const QString& ext) const;
    bool isQV900Allowed() const;
    bool isQV900Enabled() const;
    bool isExclusionAllowed() const;
    bool isExclusionEnabled() const { return m_exclusionEnabled; }
    bool isExtendActiveCallAllowed() const;
    bool isExtendActiveCallRequestPending() const { return m_extendActiveCallRequestPending; }
    bool isAutomaticCallbackAllowed() const;
    bool isAutomaticCallbackEnabled() const;
    QString lastForwardedDestination() const;

    // --- Other extensions -------------------------------------------------------------------
    // Built on first read, dropped when the server's list of features changes.
    const QHash<QString, std::shared_ptr<VQX3IncomingCallFeatureSet>>& thirdPartyExtensions();

    static QSet<int> featureTypesForFeatureMask(quint64 mask);

    // --- Switching -------------------------------------------------------------------------
    // An empty extension means the user's own. Every completion given is called exactly
    // once: with the server's answer, or with an error when the manager went away.
    void enableSendAllCalls(bool enable, const QString& extension = QString(), Completion completion = {});
    void enableCallForwarding(bool enable, const QString& extension, const QString& destination,
                              Completion completion = {});
    void enableCallForwardingBusyNoAnswer(bool enable, const QString& extension, const QString& destination,
                                          Completion completion = {});
    void setEnhancedCallForwardingStatus(const std::shared_ptr<KXEnhancedCallForwardingStatus>& status,
                                         const QString& extension, Completion completion = {});
    void enableQV900(bool enable, Completion completion = {});
    void enableAutomaticCallback(bool enable, Completion completion = {});
    void enableExclusion(bool enable, Completion completion = {});
    void extendActiveCall();
    void cancelExtendingActiveCall();
    void changeStatusAsBusy(bool busy, int huntGroupNumber, std::function<void(bool success)> completion);

    // --- Pickup -------------------------------------------------------------------------------
    void pickupGroupCallWithCompletionHandler(Completion completion = {});
    void pickupCallForGroup(int groupNumber, Completion completion);
    void pickupCallAtExtension(const QString& extension, Completion completion);

    bool callPickUpStatusAlerting() const { return m_callPickUpStatusAlerting; }
    bool pickupAlertDismissed() const { return m_pickupAlertDismissed; }
    quint64 callPickupAlertsCounter() const { return m_callPickupAlertsCounter; }
    QVariantMap pickupAlertingDictionary() const { return m_pickupAlertingDictionary; }
    void stopPickupAlerting();
    void dismissPickupAlert();
    void dismisCallPickupNotification();
    void didIgnoreAllAlertingCalls();

    // --- SDK delegate -----------------------------------------------------------------------
    void callFeatureServiceDidBecomeAvailable(const Service&) override;
    void callFeatureServiceDidBecomeUnavailable(const Service&) override;
    void callFeatureServiceDidChangeFeatureCapability(const Service&, int featureType) override;
    void callFeatureServiceDidChangeAvailableFeatures(const Service&) override;
    void callFeatureServiceDidChangeFeatureStatus(const Service&, const Status& status) override;
    void callFeatureServiceDidChangeSendAllCallsStatus(const Service&, bool enabled, const QString& extension) override;
    void callFeatureServiceDidChangeCallForwardingStatus(const Service&, bool enabled, const QString& extension,
                                                         const QString& destination) override;
    void callFeatureServiceDidChangeCallForwardingBusyNoAnswerStatus(const Service&, bool enabled,
                                                                     const QString& extension,
                                                                     const QString& destination) override;
    void callFeatureServiceDidChangeEnhancedCallForwardingStatus(
        const Service&, const std::shared_ptr<KXEnhancedCallForwardingStatus>& status,
        const QString& extension) override;
    void callFeatureServiceDidChangeQV900Status(const Service&, bool enabled) override;
    void callFeatureServiceDidChangeAutoCallbackStatus(const Service&, bool enabled) override;
    void callFeatureServiceDidChangeBusyIndicator(const Service&,
                                                  const std::shared_ptr<KXBusyIndicator>& indicator) override;
    void callFeatureServiceDidChangeCallPickupAlertStatus(const Service&, const Status& status) override;

    QString description() const;
    // The answer to a request made while the manager has no call-feature service.
    static Error noServiceError();

private:
    VQX3CallFeatureManager(std::shared_ptr<KXCallFeatureService> service, VQX3AlertHandler& alerts,
                           VQX3AudioHelper& sounds, std::weak_ptr<VQX3CallsSession> session);
    std::shared_ptr<VQX3ConfigFactory> configFactory() const;
    void storeLastForwardingDestination(const QString& destination);
    // The types whose capability comes from the service itself: its own list
    // (up to enhanced call forwarding) and the one extra type.
    static bool isServiceGatedFeatureType(quint64 type) {
        return type <= quint64(EnhancedCallForwarding) || type == quint64(ServiceGatedExtraFeature);
    }
    // The feature notifications this manager posts.
    void postNotification(const QString& name, const QVariantMap& userInfo);
    static QVariantMap generateUserInfo(bool enabled, const QString& extension, qint64 featureType);
    void postFeatureStateChangeNotificationNamed(const QString& name, const QString& extension, qint64 featureType,
                                                 bool enabled);
    // The first report of a feature after the service became usable is announced only
    // when it is on.
    void sendCallFeatureNotificationWithName(const QString& name, const QString& extension, quint64 mask, bool enabled);
    void postHuntGroupStateChangedNotification(const QString& name,
                                               const std::shared_ptr<KXFeatureStatusParameters>& status);

    // The pickup alert's sound.
    void toogleAudio(bool on, qint64 ringPattern, qint64 ringType);
    static int callbackTypeForFeatureParams(const std::shared_ptr<KXCallPickupAlertArgs>& args);
    // The call-progress sound of a pickup ring pattern and ring type; 0 for none.
    static int pickupToneForRing(qint64 ringPattern, qint64 ringType);
    bool allowed(int featureType) const;
    // What a switching request does when the server answers.
    struct SwitchResult {
        int analyticsFeature = -1; // -1: no analytics report
        bool enable = false;
        std::function<void(VQX3CallFeatureManager&)> onSuccess;
        std::function<void()> logSuccess;
        std::function<void(const Error&)> logFailure;
    };
    KXCompletionHandler switchCompletion(SwitchResult result, Completion completion);
    // Sends request to the feature service with the switch's completion; without a
    // service the switch fails with noServiceError().
    void requestSwitch(SwitchResult result, Completion completion,
                       const std::function<void(KXCallFeatureService&, const KXCompletionHandler&)>& request);
    void extendCallNow();
    static Error ownerGoneError();
    // Forwarding of all calls, or on busy and no answer only.
    void switchForwarding(bool busyNoAnswer, bool enable, const QString& extension, const QString& destination,
                          Completion completion);

    std::shared_ptr<KXCallFeatureService> m_service;
    // Weak: the session owns the connection manager that keeps this manager.
    VQX3AlertHandler& m_alerts;
    VQX3AudioHelper& m_sounds;
    const std::weak_ptr<VQX3CallsSession> m_session;
    bool m_available = false;
    quint64 m_initializedCallFeatures = 0;
    std::optional<QHash<QString, std::shared_ptr<VQX3IncomingCallFeatureSet>>> m_thirdPartyExtensions;
    bool m_exclusionEnabled = false;
    bool m_extendActiveCallRequestPending = false;
    bool m_callPickUpStatusAlerting = false;
    bool m_pickupAlertDismissed = false;
    quint64 m_callPickupAlertsCounter = 0;
    QVariantMap m_pickupAlertingDictionary;
    // The calls of the current pickup alert, by the server's call id (or their details).
    QSet<QString> m_alertingCalls;
};
