/*
 * Stands between the call-feature service and the rest of the program: queries are passed to the
 * current service, and the service's delegate callbacks come back out as NotificationCenter posts.
 * Only a little state is kept here: the availability and exclusion flags, a mask of own-extension
 * features already reported, and a cache of feature sets for other extensions. Each of these
 * belongs to one signed-in user, so changing the service must clear it. A manager has to come from
 * create, which registers it as the service's delegate. Queries cope with a missing service by
 * answering false, empty or null.
 */
#include "VQX3CallFeatureManager.h"

#include "VQX3IncomingCallFeatureSet.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/Services/KXAutodial.h"
#include "Platform/VornuKexcore/Services/KXBusyIndicator.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/Services/KXEnhancedCallForwardingStatus.h"
#include "Platform/VornuKexcore/Services/KXFeatureStatusParameters.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionHosts.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"

#include <mutex>

namespace {

// The bits of the own-extension features whose state was reported once.
const QHash<int, quint64>& featureMaskTable() {
    // The static starts empty and is filled in a separate step, so call_once is needed to keep two
    // first callers from filling it at the same time. The returned reference stays valid, as the
    // table lives until the program ends.
    static std::once_flag once;
    static QHash<int, quint64> table;
    std::call_once(once, [] {
        // Each feature has its own power of two, so several can be joined in one mask. The values
        // have to match the Mask constants below, which the delegate callbacks pass in.
        table = {{VQX3CallFeatureManager::CallForwarding, 1},
                 {VQX3CallFeatureManager::CallForwardingBusyNoAnswer, 2},
                 {VQX3CallFeatureManager::QV900, 4},
                 {VQX3CallFeatureManager::SendAllCalls, 8},
                 {VQX3CallFeatureManager::AutomaticCallback, 16}};
    });
    return table;
}

// A bit set here but absent from featureMaskTable would be recorded as reported, yet no
// notification would go out for it, because the feature types to post are looked up in that table.
constexpr quint64 MaskCallForwarding = 1;
constexpr quint64 MaskCallForwardingBusyNoAnswer = 2;
constexpr quint64 MaskQV900 = 4;
constexpr quint64 MaskSendAllCalls = 8;
constexpr quint64 MaskAutomaticCallback = 16;

void logCalled(const QString& method) {
    VQX3Log::debug("[%@] Called method: %@", VQX3CallFeatureManager::ClassName, method);
}

} // namespace

std::shared_ptr<VQX3CallFeatureManager> VQX3CallFeatureManager::create(std::shared_ptr<KXCallFeatureService> service,
                                                                       VQX3AlertHandler& alerts,
                                                                       VQX3AudioHelper& sounds,
                                                                       std::weak_ptr<VQX3CallsSession> session) {
    // Registration as delegate waits until the shared pointer exists, since an object cannot hand
    // out shared ownership of itself from inside its constructor.
    std::shared_ptr<VQX3CallFeatureManager> manager(
        new VQX3CallFeatureManager(std::move(service), alerts, sounds, std::move(session)));
    // A null service is accepted: the manager is still made and gives its no-service answers until
    // setCallFeatureService supplies one.
    if (manager->m_service) {
        manager->m_service->setDelegate(manager);
    }
    return manager;
}

// Only stores its arguments. An instance built without create would receive no service callbacks
// until setCallFeatureService runs.
VQX3CallFeatureManager::VQX3CallFeatureManager(std::shared_ptr<KXCallFeatureService> service, VQX3AlertHandler& alerts,
                                               VQX3AudioHelper& sounds, std::weak_ptr<VQX3CallsSession> session)
    : m_service(std::move(service)), m_alerts(alerts), m_sounds(sounds), m_session(std::move(session)) {}

// The session is held weakly, so it can be gone by now. The result is then null, which callers
// have to check, as lastForwardedDestination does.
std::shared_ptr<VQX3ConfigFactory> VQX3CallFeatureManager::configFactory() const {
    auto session = m_session.lock();
    return session ? session->configFactory() : nullptr;
}

// The service is shared and may outlive the manager, so the delegate is cleared rather than left
// pointing at an object that is going away.
VQX3CallFeatureManager::~VQX3CallFeatureManager() {
    if (m_service) {
        m_service->setDelegate({});
    }
}

namespace {
// The first sign-in makes the manager; each later one hands it the user's service.
class ConnectionCallFeatures final : public VQX3ConnectionHosts::CallFeatures {
public:
    explicit ConnectionCallFeatures(std::shared_ptr<VQX3CallFeaturesSession> session) : m_session(std::move(session)) {}
    std::shared_ptr<VQX3CallFeatureManager>
    callFeatureManagerForService(const std::shared_ptr<VQX3CallFeatureManager>& existing,
                                 const std::shared_ptr<KXCallFeatureService>& service) override {
        // Keeping the existing manager means that code already holding it goes on working after
        // another sign-in. setCallFeatureService drops the previous user's state before the new
        // service is attached.
        if (existing) {
            existing->setCallFeatureService(service);
            return existing;
        }
        return VQX3CallFeatureManager::create(service, m_session->alertHandler(), m_session->sounds(), m_session);
    }
    void didIgnoreAllAlertingCalls(const std::shared_ptr<VQX3CallFeatureManager>& manager) override {
        if (manager) {
            manager->didIgnoreAllAlertingCalls();
        }
    }

private:
    // Held as the other installed answers hold it; the manager it makes holds it weakly.
    const std::shared_ptr<VQX3CallFeaturesSession> m_session;
};
} // namespace

// Null both when the session has no connection manager and when that connection manager has no
// call-feature manager yet, so the result needs a check.
std::shared_ptr<VQX3CallFeatureManager> VQX3CallFeatureManager::ofSession(VQX3CallsSession& session) {
    auto connection = session.connectionManager();
    return connection ? connection->callFeatureManager() : nullptr;
}

void VQX3CallFeatureManager::installInConnectionManager(const std::shared_ptr<VQX3CallFeaturesSession>& session) {
    // The session must not be null: ConnectionCallFeatures dereferences it unchecked when it makes
    // the manager. The assertion is active only in builds that keep Qt's assertions.
    Q_ASSERT(session);
    VQX3ConnectionHosts::install(std::make_shared<ConnectionCallFeatures>(session));
}

void VQX3CallFeatureManager::setCallFeatureService(std::shared_ptr<KXCallFeatureService> service) {
    // The old service is detached before anything is reset, so that it no longer reports to this
    // manager while the state is being prepared for the next user. Clearing the mask makes the new
    // service's first reports count as first ones again.
    if (m_service) {
        m_service->setDelegate({});
        m_initializedCallFeatures = 0;
    }
    // Stays false until the new service reports that it is available. This method posts no
    // notification itself; listeners hear of the change from the service's callbacks.
    m_available = false;
    // A request of the previous user cannot be cancelled by this one.
    m_extendActiveCallRequestPending = false;
    // Left set, this flag would keep isExtendActiveCallAllowed false for the next user until an
    // exclusion status of Off arrived.
    m_exclusionEnabled = false;
    // The extensions the previous user controlled are not the next user's.
    m_thirdPartyExtensions.reset();
    m_service = std::move(service);
    // weak_from_this yields a usable pointer only while a shared_ptr owns the manager, which
    // create ensures. A null service is valid here and simply leaves the manager without one.
    if (m_service) {
        m_service->setDelegate(weak_from_this());
    }
}

QString VQX3CallFeatureManager::description() const {
    return QStringLiteral("<%1 available: %2>")
        .arg(ClassName, m_available ? QStringLiteral("YES") : QStringLiteral("NO"));
}

Error VQX3CallFeatureManager::ownerGoneError() {
    return Error(VQX3CallFeatureManagerErrorDomain, OwnerGoneErrorCode,
                 QStringLiteral("The call features were reset before the server answered."));
}

// Uses the same domain and code as ownerGoneError, so a caller that compares codes cannot tell the
// two apart; only the message differs.
Error VQX3CallFeatureManager::noServiceError() {
    return Error(VQX3CallFeatureManagerErrorDomain, OwnerGoneErrorCode, QStringLiteral("No call-feature service."));
}

// --- Availability and capability ------------------------------------------------------------

bool VQX3CallFeatureManager::allowed(int featureType) const {
    // The null check comes first because the service is dereferenced right after it; without a
    // service nothing is allowed.
    return m_service && KXCapability::isAllowed(m_service->capabilityForFeature(featureType));
}

bool VQX3CallFeatureManager::isFeaturesCollectionAvailable() const {
    // One allowed capability out of these pickup and unpark ones is enough.
    return m_service && (KXCapability::isAllowed(m_service->pickupGroupCallCapability()) ||
                         KXCapability::isAllowed(m_service->pickupCallAtExtensionCapability()) ||
                         KXCapability::isAllowed(m_service->pickupCallForGroupCapability()) ||
                         KXCapability::isAllowed(m_service->unparkCallCapability()));
}

bool VQX3CallFeatureManager::isAnyCallFeatureAvailable() const {
    // For these three lists a single entry suffices and no capability is consulted. Own-extension
    // features do not count: if send-all-calls is the only thing allowed, the lists are empty and
    // isFeaturesCollectionAvailable is false, so the answer is false.
    if (!autodials().isEmpty() || !busyIndicators().isEmpty() || !huntGroups().isEmpty()) {
        return true;
    }
    return isFeaturesCollectionAvailable();
}

bool VQX3CallFeatureManager::callFeatureCapabilityAllowed(qint64 featureType) const {
    const quint64 type = quint64(featureType);
    // Types gated by the service are decided by its capability. The three types in the switch
    // below are instead judged by whether the service lists an entry, and a type in neither group
    // is refused.
    if (isServiceGatedFeatureType(type)) {
        return allowed(int(type));
    }
    switch (type) {
    case BusyIndicators:
        return !busyIndicators().isEmpty();
    case Autodials:
        return !autodials().isEmpty();
    case HuntGroupBusyPosition:
        return !huntGroups().isEmpty();
    default:
        return false;
    }
}

// Decides which features are tracked for other extensions. The list has to agree with the switch
// in capabilityForFeatureType: a type added only here would be tracked with a null capability.
bool VQX3CallFeatureManager::featureSupportThirdPartyControl(qint64 featureType) {
    switch (featureType) {
    case SendAllCalls:
    case CallForwarding:
    case CallForwardingBusyNoAnswer:
    case EnhancedCallForwarding:
        return true;
    default:
        return false;
    }
}

// Null means either that there is no service or that the type cannot be controlled for another
// extension. The extension is passed on unchanged, even when empty.
std::shared_ptr<KXCapability> VQX3CallFeatureManager::capabilityForFeatureType(qint64 featureType,
                                                                               const QString& extension) const {
    if (!m_service) {
        return nullptr;
    }
    switch (featureType) {
    case SendAllCalls:
        return m_service->sendAllCallsCapabilityForExtension(extension);
    case CallForwarding:
        return m_service->callForwardingCapabilityForExtension(extension);
    case CallForwardingBusyNoAnswer:
        return m_service->callForwardingBusyNoAnswerCapabilityForExtension(extension);
    case EnhancedCallForwarding:
        return m_service->enhancedCallForwardingCapabilityForExtension(extension);
    default:
        return nullptr;
    }
}

QList<std::shared_ptr<KXAutodial>> VQX3CallFeatureManager::autodials() const {
    return m_service ? m_service->availableAutodials() : QList<std::shared_ptr<KXAutodial>>();
}

QList<std::shared_ptr<KXBusyIndicator>> VQX3CallFeatureManager::busyIndicators() const {
    return m_service ? m_service->availableBusyIndicators() : QList<std::shared_ptr<KXBusyIndicator>>();
}

QList<std::shared_ptr<KXFeatureStatusParameters>> VQX3CallFeatureManager::huntGroups() const {
    return m_service ? m_service->availableHuntGroupBusyPositionFeatures()
                     : QList<std::shared_ptr<KXFeatureStatusParameters>>();
}

// --- State of the own extension ---------------------------------------------------------------

bool VQX3CallFeatureManager::isSendAllCallsAllowed() const { return allowed(SendAllCalls); }
bool VQX3CallFeatureManager::isSendAllCallsEnabled() const { return m_service && m_service->isSendAllCallsEnabled(); }
bool VQX3CallFeatureManager::isCallForwardingAllowed() const { return allowed(CallForwarding); }
bool VQX3CallFeatureManager::isCallForwardingEnabled() const {
    return m_service && m_service->isCallForwardingEnabled();
}
QString VQX3CallFeatureManager::callForwardingDestination() const {
    return m_service ? m_service->callForwardingDestination() : QString();
}
bool VQX3CallFeatureManager::isCallForwardingBusyNoAnswerAllowed() const { return allowed(CallForwardingBusyNoAnswer); }
bool VQX3CallFeatureManager::isCallForwardingBusyNoAnswerEnabled() const {
    return m_service && m_service->isCallForwardingBusyNoAnswerEnabled();
}
QString VQX3CallFeatureManager::callForwardingBusyNoAnswerDestination() const {
    return m_service ? m_service->callForwardingBusyNoAnswerDestination() : QString();
}
bool VQX3CallFeatureManager::isEnhancedCallForwardingAllowed() const { return allowed(EnhancedCallForwarding); }
bool VQX3CallFeatureManager::isEnhancedCallForwardingEnabled() const {
    // A missing service or a missing status reads as off, and so does every status other than On.
    auto status = m_service ? m_service->enhancedCallForwardingStatus() : nullptr;
    return status && status->status() == KXFeatureStatus::On;
}

std::shared_ptr<KXEnhancedCallForwardingStatus>
VQX3CallFeatureManager::enhancedCallForwardingStatusForExtension(const QString& extension) const {
    if (!m_service) {
        return nullptr;
    }
    // An empty extension stands for the user's own, which has a separate getter in the service.
    return extension.isEmpty() ? m_service->enhancedCallForwardingStatus()
                               : m_service->enhancedCallForwardingStatusForExtension(extension);
}

bool VQX3CallFeatureManager::isQV900Allowed() const { return allowed(QV900); }
bool VQX3CallFeatureManager::isQV900Enabled() const {
    // The enabled flag alone is not enough: the feature must also be available.
    // callFeatureServiceDidChangeQV900Status applies the same availability test before it posts.
    return m_service && m_service->isQV900Enabled() && m_service->isFeatureAvailable(QV900);
}
bool VQX3CallFeatureManager::isExclusionAllowed() const { return allowed(Exclusion); }
// While exclusion is on, extending a call is refused even if the capability allows it. The flag
// follows the exclusion statuses received in callFeatureServiceDidChangeFeatureStatus.
bool VQX3CallFeatureManager::isExtendActiveCallAllowed() const { return allowed(ExtendCall) && !m_exclusionEnabled; }
bool VQX3CallFeatureManager::isAutomaticCallbackAllowed() const {
    return m_service && KXCapability::isAllowed(m_service->autoCallbackCapability());
}
bool VQX3CallFeatureManager::isAutomaticCallbackEnabled() const {
    return m_service && m_service->isAutoCallbackEnabled();
}

QString VQX3CallFeatureManager::lastForwardedDestination() const {
    // Session, factory and config can each be missing, so each step is checked; the result is then
    // an empty string.
    auto factory = configFactory();
    auto config = factory ? factory->currentConfig() : nullptr;
    return config ? config->calls().lastCallForwardingDestination() : QString();
}

// --- Other extensions ---------------------------------------------------------------------------

const QHash<QString, std::shared_ptr<VQX3IncomingCallFeatureSet>>& VQX3CallFeatureManager::thirdPartyExtensions() {
    logCalled(QStringLiteral("thirdPartyExtensions"));
    // Built on first use and kept until setCallFeatureService or
    // callFeatureServiceDidChangeAvailableFeatures resets it. An empty result is cached too, for
    // instance when there is no service. The returned reference points into the cache, so it must
    // not be kept across a reset.
    if (!m_thirdPartyExtensions) {
        QHash<QString, std::shared_ptr<VQX3IncomingCallFeatureSet>> sets;
        const auto features =
            m_service ? m_service->availableFeatures() : QList<std::shared_ptr<KXFeatureStatusParameters>>();
        for (const auto& feature : features) {
            // Entries without an owner extension are left out, as the map is keyed by owner. A
            // lookup with an empty extension therefore finds nothing.
            if (!featureSupportThirdPartyControl(feature->featureType()) || feature->ownerExtension().isEmpty()) {
                continue;
            }
            // operator[] inserts a null pointer for an extension not seen before, and the
            // reference lets the next step fill it in place. With call forwarding and
            // send-all-calls both listed for extension 201, the first entry creates the set and
            // the second updates that same set.
            auto& set = sets[feature->ownerExtension()];
            if (!set) {
                set = std::make_shared<VQX3IncomingCallFeatureSet>(feature->ownerExtension());
            }
            set->updateFeatureStatus(feature, KXCapability::isAllowed(capabilityForFeatureType(
                                                  feature->featureType(), feature->ownerExtension())));
        }
        m_thirdPartyExtensions = std::move(sets);
        QStringList described;
        for (const auto& set : std::as_const(*m_thirdPartyExtensions)) {
            described << set->description();
        }
        // QHash iterates in no fixed order; sorting keeps the logged line the same for the same
        // content.
        described.sort();
        VQX3Log::info("[%@] thirdPartyExtensions = %@", ClassName, described.join(QStringLiteral(", ")));
    }
    return *m_thirdPartyExtensions;
}

// Turns a mask back into feature types. For example, 9 is 1 + 8 and gives CallForwarding and
// SendAllCalls, while 0, or a bit that the table lacks such as 32, adds nothing.
QSet<int> VQX3CallFeatureManager::featureTypesForFeatureMask(quint64 mask) {
    QSet<int> types;
    const auto& table = featureMaskTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (mask & it.value()) {
            types.insert(it.key());
        }
    }
    return types;
}

// --- Notifications --------------------------------------------------------------------------------

void VQX3CallFeatureManager::postNotification(const QString& name, const QVariantMap& userInfo) {
    NotificationCenter::defaultCenter().post(name, QVariant(), userInfo);
}

QVariantMap VQX3CallFeatureManager::generateUserInfo(bool enabled, const QString& extension, qint64 featureType) {
    QVariantMap userInfo{{VQX3FeatureTypeKey, featureType}, {VQX3FeatureEnabledKey, enabled}};
    // The owner key is left out, not set to an empty string, when no extension is given. Listeners
    // must treat its absence as meaning no owner was named.
    if (!extension.isEmpty()) {
        userInfo.insert(VQX3FeatureOwnerExtensionKey, extension);
    }
    return userInfo;
}

void VQX3CallFeatureManager::postFeatureStateChangeNotificationNamed(const QString& name, const QString& extension,
                                                                     qint64 featureType, bool enabled) {
    postNotification(name, generateUserInfo(enabled, extension, featureType));
}

void VQX3CallFeatureManager::sendCallFeatureNotificationWithName(const QString& name, const QString& extension,
                                                                 quint64 mask, bool enabled) {
    // The mask is read before the new bits are added, otherwise each report would look like a
    // repeat. A first report of off is only recorded, while on is posted at once. For
    // send-all-calls (8) starting from 0, a first off leaves 8 in the mask and posts nothing; a
    // second off finds 8 & 8 non-zero and is posted.
    const quint64 initialized = m_initializedCallFeatures;
    m_initializedCallFeatures |= mask;
    if (enabled || (mask & initialized) != 0) {
        for (int type : featureTypesForFeatureMask(mask)) {
            postFeatureStateChangeNotificationNamed(name, extension, type, enabled);
        }
    }
}

void VQX3CallFeatureManager::postHuntGroupStateChangedNotification(
    const QString& name, const std::shared_ptr<KXFeatureStatusParameters>& status) {
    // A status of None or a hunt group number of 0 does not identify a usable state or group, so
    // nothing is posted.
    if (!status || status->status() == KXFeatureStatus::None || status->huntGroupNumber() == 0) {
        return;
    }
    QVariantMap userInfo =
        generateUserInfo(status->status() == KXFeatureStatus::On, status->ownerExtension(), HuntGroupBusyPosition);
    // The enabled flag is true only for On, so the status itself is added for listeners that must
    // distinguish the other states. The group number tells them which hunt group changed.
    userInfo.insert(VQX3FeatureStatusKey, int(status->status()));
    userInfo.insert(VQX3FeatureHuntGroupNumberKey, status->huntGroupNumber());
    postNotification(name, userInfo);
}

// --- SDK delegate -------------------------------------------------------------------------------------

void VQX3CallFeatureManager::callFeatureServiceDidBecomeAvailable(const Service&) {
    logCalled(QStringLiteral("callFeatureServiceDidBecomeAvailable:"));
    // Set before posting, so a listener that reads the availability from its handler gets the new
    // value.
    m_available = true;
    postNotification(VQX3CallFeatureManagerDidBecomeAvailableNotification, {});
}

void VQX3CallFeatureManager::callFeatureServiceDidBecomeUnavailable(const Service&) {
    logCalled(QStringLiteral("callFeatureServiceDidBecomeUnavailable:"));
    m_available = false;
    // Signed out: a request under way will not finish for this user, and nobody will
    // report the end of a pickup alert that is running.
    m_extendActiveCallRequestPending = false;
    // The flag is checked so that a dismissal happens only if an alert was running, and it is
    // cleared so that a second unavailable report does not dismiss again.
    if (m_callPickUpStatusAlerting) {
        m_callPickUpStatusAlerting = false;
        dismisCallPickupNotification();
    }
    postNotification(VQX3CallFeatureManagerDidBecomeUnavailableNotification, {});
    // After the next sign-in a first off report is again recorded without being posted.
    m_initializedCallFeatures = 0;
}

void VQX3CallFeatureManager::callFeatureServiceDidChangeFeatureCapability(const Service&, int) {
    logCalled(QStringLiteral("callFeatureService:didChangeFeatureCapability:"));
    postNotification(VQX3CallFeatureManagerDidChangeServiceAvailabilityNotification, {});
}

void VQX3CallFeatureManager::callFeatureServiceDidChangeAvailableFeatures(const Service&) {
    logCalled(QStringLiteral("callFeatureServiceDidChangeAvailableFeatures:"));
    // The cache is dropped before the post, so a listener that calls thirdPartyExtensions in
    // response gets sets built from the new list.
    m_thirdPartyExtensions.reset();
    postNotification(VQX3CallFeatureServiceDidChangeAvailableFeaturesNotification, {});
}

void VQX3CallFeatureManager::callFeatureServiceDidChangeFeatureStatus(const Service&, const Status& status) {
    logCalled(QStringLiteral("callFeatureService:didChangeFeatureStatus:"));
    if (!status) {
        return;
    }
    VQX3Log::debug("[%@] feature:'%ld' status did change:'%ld' for extension:%@, button location:'%ld'", ClassName,
                   qint64(status->featureType()), qint64(status->status()), status->ownerExtension(),
                   qint64(status->buttonLocation()));
    // Only Off and On move the flag; with any other status it keeps its last value.
    if (status->featureType() == Exclusion) {
        if (status->status() == KXFeatureStatus::Off) {
            m_exclusionEnabled = false;
        } else if (status->status() == KXFeatureStatus::On) {
            m_exclusionEnabled = true;
        }
    }
    // May build the cache at this point. value() is used instead of operator[] so that a status
    // for an unlisted extension does not add an empty entry. The set is updated before the posts
    // below, so listeners that read it find the new status.
    const auto& sets = thirdPartyExtensions();
    if (auto set = sets.value(status->ownerExtension());
        set && featureSupportThirdPartyControl(status->featureType())) {
        set->updateFeatureStatus(
            status, KXCapability::isAllowed(capabilityForFeatureType(status->featureType(), status->ownerExtension())));
    }
    // Hunt groups need the group number and status in the notification, so they take their own
    // path and return, which avoids a second, plainer post under the same name.
    if (status->featureType() == HuntGroupBusyPosition) {
        postHuntGroupStateChangedNotification(VQX3CallFeatureManagerDidChangeFeatureStatusNotification, status);
        return;
    }
    // This post bypasses the mask of reported features, so a first off status goes out here as
    // well. Statuses other than On are sent as not enabled.
    postFeatureStateChangeNotificationNamed(VQX3CallFeatureManagerDidChangeFeatureStatusNotification,
                                            status->ownerExtension(), status->featureType(),
                                            status->status() == KXFeatureStatus::On);
}

void VQX3CallFeatureManager::callFeatureServiceDidChangeSendAllCallsStatus(const Service&, bool enabled,
                                                                           const QString& extension) {
    logCalled(QStringLiteral("callFeatureService:didChangeSendAllCallsStatus:forExtension:"));
    VQX3Log::debug("[%@] callFeatureService did change send all calls to '%hhd' for extension '%@'.", ClassName,
                   enabled, extension);
    // A change for a named extension is only logged here; the stored sets of other extensions are
    // updated in callFeatureServiceDidChangeFeatureStatus.
    if (extension.isEmpty()) {
        sendCallFeatureNotificationWithName(VQX3CallFeatureManagerDidChangeSendAllCallsNotification, QString(),
                                            MaskSendAllCalls, enabled);
    }
}

void VQX3CallFeatureManager::callFeatureServiceDidChangeCallForwardingStatus(const Service&, bool enabled,
                                                                             const QString& extension, const QString&) {
    logCalled(QStringLiteral("callFeatureService:didChangeCallForwardingStatus:forExtension:destination:"));
    // The destination is personal data: it stays out of the log.
    VQX3Log::debug("[%@] callFeatureService did change call forwarding to '%hhd' for extension '%@' to destination "
                   "'%@'.",
                   ClassName, enabled, extension, QStringLiteral("Data omitted due to privacy restrictions"));
    // The destination is not part of the notification either; a listener that needs it asks
    // callForwardingDestination.
    if (extension.isEmpty()) {
        sendCallFeatureNotificationWithName(VQX3CallFeatureManagerDidChangeCallForwardingNotification, QString(),
                                            MaskCallForwarding, enabled);
    }
}

void VQX3CallFeatureManager::callFeatureServiceDidChangeCallForwardingBusyNoAnswerStatus(const Service&, bool enabled,
                                                                                         const QString& extension,
                                                                                         const QString&) {
    logCalled(QStringLiteral("callFeatureService:didChangeCallForwardingBusyNoAnswerStatus:forExtension:destination:"));
    VQX3Log::debug("[%@] callFeatureService did change call forwarding busy no answer to '%hhd' for extension '%@' to "
                   "destination '%@'.",
                   ClassName, enabled, extension, QStringLiteral("Data omitted due to privacy restrictions"));
    if (extension.isEmpty()) {
        sendCallFeatureNotificationWithName(VQX3CallFeatureManagerDidChangeCallForwardingBusyNoAnswerNotification,
                                            QString(), MaskCallForwardingBusyNoAnswer, enabled);
    }
}

void VQX3CallFeatureManager::callFeatureServiceDidChangeEnhancedCallForwardingStatus(
    const Service&, const std::shared_ptr<KXEnhancedCallForwardingStatus>& status, const QString& extension) {
    logCalled(QStringLiteral("callFeatureService:didChangeEnhancedCallForwardingStatus:forExtension:"));
    // && binds tighter than ?:, so a null status is logged as off and never dereferenced.
    VQX3Log::debug("[%@] callFeatureService did change enhanced call forwarding to '%@' for extension '%@'.", ClassName,
                   status && status->status() == KXFeatureStatus::On ? QStringLiteral("on") : QStringLiteral("off"),
                   extension);
    // This feature has no bit in the mask table, so it is posted directly and even a first off
    // report reaches listeners.
    if (extension.isEmpty()) {
        postFeatureStateChangeNotificationNamed(VQX3CallFeatureManagerDidChangeEnhancedCallForwardingNotification,
                                                QString(), EnhancedCallForwarding,
                                                status && status->status() == KXFeatureStatus::On);
    }
}

void VQX3CallFeatureManager::callFeatureServiceDidChangeQV900Status(const Service&, bool enabled) {
    logCalled(QStringLiteral("callFeatureService:didChangeQV900Status:"));
    // While the feature is unavailable the report is only marked as seen. Once it becomes
    // available, the next report is therefore posted even if it says off.
    if (m_service && m_service->isFeatureAvailable(QV900)) {
        sendCallFeatureNotificationWithName(VQX3CallFeatureManagerDidChangeQV900Notification, QString(), MaskQV900,
                                            enabled);
    } else {
        m_initializedCallFeatures |= MaskQV900;
    }
}

void VQX3CallFeatureManager::callFeatureServiceDidChangeAutoCallbackStatus(const Service&, bool enabled) {
    logCalled(QStringLiteral("callFeatureService:didChangeAutoCallbackStatus:"));
    sendCallFeatureNotificationWithName(VQX3CallFeatureDidChangeAutomaticCallback, QString(), MaskAutomaticCallback,
                                        enabled);
}

void VQX3CallFeatureManager::callFeatureServiceDidChangeBusyIndicator(
    const Service&, const std::shared_ptr<KXBusyIndicator>& indicator) {
    logCalled(QStringLiteral("callFeatureService:didChangeBusyIndicator:"));
    if (!indicator) {
        return;
    }
    // The button location is the notification's object, so a receiver can tell which indicator
    // changed without unpacking the user info, which carries the indicator itself as a shared
    // pointer.
    NotificationCenter::defaultCenter().post(VQX3CallFeatureDidChangeBusyIndicatorNotification,
                                             qint64(indicator->buttonLocation()),
                                             {{VQX3BusyIndicatorNotificationKey, QVariant::fromValue(indicator)}});
}
