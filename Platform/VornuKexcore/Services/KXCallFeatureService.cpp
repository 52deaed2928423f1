/*
 * Answers questions about a user's call features from the call server's state, and turns requests
 * and server events into callbacks on the main thread. Feature state is not cached here: each
 * getter reads the server anew under the user's address, and m_available decides whether a request
 * reaches the server. A request runs against the server at once, and finish postpones only the
 * report of its result code. Events travel the other way, from the server to
 * KXCallFeatureServerListener, then through the service's tell to the delegate. The listener has
 * to be attached by create before setAvailable registers it with the server.
 */
#include "KXCallFeatureService.h"

#include "KXAutodial.h"
#include "KXBusyIndicator.h"
#include "KXCallFeatureServiceDelegate.h"
#include "KXCallForwardingStatus.h"
#include "KXEnhancedCallForwardingStatus.h"
#include "KXFeatureParameters.h"
#include "KXFeatureStatusParameters.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedCallFeatures.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/User/KXUser.h"

using Denial = KXCapabilityDenialReason;

namespace {

// The arguments go by position, both flags first and then both destinations, internal before
// external in each pair. Swapping two of the same type would still compile.
std::shared_ptr<KXCallForwardingStatus> toKX(const SimulatedForwardingCondition& c) {
    return std::make_shared<KXCallForwardingStatus>(c.internalEnabled, c.externalEnabled, c.internalDestination,
                                                    c.externalDestination);
}

// The reverse of toKX for one condition. Unlike toKX it takes a pointer, so it has to cope with
// null.
SimulatedForwardingCondition fromKX(const std::shared_ptr<KXCallForwardingStatus>& c) {
    SimulatedForwardingCondition condition;
    // A null condition is not an error: it yields a default-constructed
    // SimulatedForwardingCondition, so a caller may leave out conditions it does not set.
    if (c) {
        condition.internalEnabled = c->enabledForInternalCalls();
        condition.externalEnabled = c->enabledForExternalCalls();
        condition.internalDestination = c->destinationForInternalCalls();
        condition.externalDestination = c->destinationForExternalCalls();
    }
    return condition;
}

// Wraps the three conditions separately, so a status built here has a non-null object for each of
// them. The owner is stored as given, and an empty one stays empty.
std::shared_ptr<KXEnhancedCallForwardingStatus> toKX(const SimulatedEnhancedForwarding& f, const QString& owner) {
    return std::make_shared<KXEnhancedCallForwardingStatus>(KXFeatureStatusWithFlag(f.enabled), owner, toKX(f.busy),
                                                            toKX(f.noReply), toKX(f.unconditional));
}

} // namespace

// Hears the call server on behalf of one service and hands what it hears to the
// service's delegate, later, on the main thread.
class KXCallFeatureServerListener : public SimulatedCallFeatureListener {
public:
    // Holds the service weakly because the service owns this listener through m_listener; a strong
    // pointer back would form a cycle and neither would be destroyed.
    explicit KXCallFeatureServerListener(std::weak_ptr<KXCallFeatureService> service) : m_service(std::move(service)) {}

    // The event carries no data, so a delegate that wants the new buttons has to ask the service
    // for them again.
    void featuresChanged() override {
        tell([](KXCallFeatureServiceDelegate& d, const auto& s) { d.callFeatureServiceDidChangeAvailableFeatures(s); });
    }
    void capabilityChanged(int featureType) override {
        tell([featureType](KXCallFeatureServiceDelegate& d, const auto& s) {
            d.callFeatureServiceDidChangeFeatureCapability(s, featureType);
        });
    }
    void sendAllCallsChanged(const QString& extension, bool enabled) override {
        // Captures by copy, since the lambda runs after this method has returned and a reference
        // to extension could dangle by then. The delegate takes enabled before extension, the
        // reverse of the order here.
        tell([=](KXCallFeatureServiceDelegate& d, const auto& s) {
            d.callFeatureServiceDidChangeSendAllCallsStatus(s, enabled, extension);
        });
    }
    void callForwardingChanged(const QString& extension, bool enabled, const QString& destination) override {
        tell([=](KXCallFeatureServiceDelegate& d, const auto& s) {
            d.callFeatureServiceDidChangeCallForwardingStatus(s, enabled, extension, destination);
        });
    }
    void callForwardingBusyNoAnswerChanged(const QString& extension, bool enabled,
                                           const QString& destination) override {
        tell([=](KXCallFeatureServiceDelegate& d, const auto& s) {
            d.callFeatureServiceDidChangeCallForwardingBusyNoAnswerStatus(s, enabled, extension, destination);
        });
    }
    // Only the extension is captured. The status itself is read from the server when the lambda
    // runs, so two quick changes may both report the later state.
    void enhancedCallForwardingChanged(const QString& extension) override {
        tell([=](KXCallFeatureServiceDelegate& d, const auto& s) {
            d.callFeatureServiceDidChangeEnhancedCallForwardingStatus(
                s, s->enhancedCallForwardingStatusForExtension(extension), extension);
        });
    }
    void qv900Changed(bool enabled) override {
        tell([=](KXCallFeatureServiceDelegate& d, const auto& s) {
            d.callFeatureServiceDidChangeQV900Status(s, enabled);
        });
    }
    void autoCallbackChanged(bool enabled) override {
        tell([=](KXCallFeatureServiceDelegate& d, const auto& s) {
            d.callFeatureServiceDidChangeAutoCallbackStatus(s, enabled);
        });
    }
    // Builds a full parameter object at the time of the event and queues it, so the delegate gets
    // the destination as it was when the event came in, not as it is on delivery.
    void featureStatusChanged(const SimulatedFeatureButton& button, int status) override {
        // The lock keeps the service alive while its server is read below; with the service gone
        // there is nobody to tell.
        auto service = m_service.lock();
        if (!service) {
            return;
        }
        const auto& features = service->m_server->callFeatures();
        QString destination;
        // The event brings only the button and a status, so the destination is looked up for the
        // two button types that have a single one. For other types it stays empty.
        if (button.featureType == KXCallFeatureService::CallForwarding) {
            destination = features.callForwarding(service->address(), button.ownerExtension);
        } else if (button.featureType == KXCallFeatureService::CallForwardingBusyNoAnswer) {
            destination = features.callForwardingBusyNoAnswer(service->address(), button.ownerExtension);
        }
        // The one destination fills both destination arguments, as in availableFeatures. The
        // enhanced status is passed as null even for an EnhancedCallForwarding button; the
        // separate enhancedCallForwardingChanged event supplies that one.
        auto parameters = std::make_shared<KXFeatureStatusParameters>(
            button.buttonLocation, button.featureType, KXFeatureStatus(status), button.ownerExtension, destination,
            destination, button.label, button.destinationEditable, nullptr, button.huntGroupNumber);
        tell([parameters](KXCallFeatureServiceDelegate& d, const auto& s) {
            d.callFeatureServiceDidChangeFeatureStatus(s, parameters);
        });
    }
    // Copies the indicator into an object of its own, because the reference need not outlive this
    // call while the delegate hears of it later.
    void busyIndicatorChanged(const SimulatedBusyIndicator& indicator) override {
        auto busy = std::make_shared<KXBusyIndicator>(indicator.buttonLocation, indicator.extension, indicator.busy);
        tell([busy](KXCallFeatureServiceDelegate& d, const auto& s) {
            d.callFeatureServiceDidChangeBusyIndicator(s, busy);
        });
    }
    // Reuses the feature status object to carry an alert: the status says what state the alert is
    // in, and the details travel in the attached args.
    void pickupAlert(const SimulatedPickupAlert& alert) override {
        auto args = std::make_shared<KXCallPickupAlertArgs>();
        args->alertingCallId = alert.callId;
        args->callingName = alert.callingName;
        args->callingNumber = alert.callingNumber;
        args->calledName = alert.calledName;
        args->calledNumber = alert.calledNumber;
        args->pickupRingerOn = alert.pickupRingerOn;
        args->enhancedPickupAlertOn = alert.enhancedPickupAlertOn;
        args->ringPattern = alert.ringPattern;
        args->ringType = alert.ringType;
        // No button stands behind this event, so the location and hunt group are 0 and the
        // extension, destinations and label are empty. Consumers should go by the GroupCallPickup
        // type and the args.
        auto parameters = std::make_shared<KXFeatureStatusParameters>(
            0, KXCallFeatureService::GroupCallPickup, KXFeatureStatus(alert.status), QString(), QString(), QString(),
            QString(), false, nullptr, 0);
        // Attached before the object is queued, so the delegate does not see an alert without its
        // details.
        parameters->setCallPickupAlertArgs(args);
        tell([parameters](KXCallFeatureServiceDelegate& d, const auto& s) {
            d.callFeatureServiceDidChangeCallPickupAlertStatus(s, parameters);
        });
    }

private:
    // Forwards to the service, which does the dispatch to the main thread and the availability
    // check. An event that arrives after the service has died is dropped here.
    void tell(KXCallFeatureService::Tell tell) {
        if (auto service = m_service.lock()) {
            service->tell(std::move(tell));
        }
    }
    std::weak_ptr<KXCallFeatureService> m_service;
};

// The only way to get a working service: it creates the object and then its listener. The server
// must not be null, as later calls dereference it without a check.
std::shared_ptr<KXCallFeatureService> KXCallFeatureService::create(std::weak_ptr<KXUser> user,
                                                                   std::shared_ptr<SimulatedCallServer> server) {
    // Plain new, because std::make_shared cannot reach the private constructor.
    std::shared_ptr<KXCallFeatureService> service(new KXCallFeatureService(std::move(user), std::move(server)));
    // Done after construction because the listener needs a weak pointer to the service, and none
    // exists until a shared_ptr owns the object.
    service->m_listener = std::make_shared<KXCallFeatureServerListener>(service);
    return service;
}

KXCallFeatureService::KXCallFeatureService(std::weak_ptr<KXUser> user, std::shared_ptr<SimulatedCallServer> server)
    : m_user(std::move(user)), m_server(std::move(server)) {}

KXCallFeatureService::~KXCallFeatureService() = default;

// Read from the user on each call rather than stored, so a changed address takes effect at once.
// It is empty when the user no longer exists.
QString KXCallFeatureService::address() const {
    auto user = m_user.lock();
    return user ? user->address() : QString();
}

void KXCallFeatureService::setAvailable(bool available) {
    // Repeating the current state does nothing, which keeps the listener from being added again
    // and the delegate from hearing the same news twice in a row.
    if (available == m_available) {
        return;
    }
    m_available = available;
    if (available) {
        // Registration uses the address of this moment, so the user's address has to be in place
        // before the service is made available.
        m_server->callFeatures().addListener(address(), m_listener);
    }
    std::weak_ptr<KXCallFeatureService> weak = weak_from_this();
    // Does not go through tell, which stays silent while m_available is false and would therefore
    // swallow the news that the service became unavailable. The flag is captured by value, so a
    // quick change to true and back queues one notice of each kind.
    dispatchMain([weak, available] {
        auto self = weak.lock();
        auto delegate = self ? self->delegate() : nullptr;
        if (delegate) {
            available ? delegate->callFeatureServiceDidBecomeAvailable(self)
                      : delegate->callFeatureServiceDidBecomeUnavailable(self);
        }
    });
}

// Queues a delegate call without extending the service's life: only a weak pointer is captured,
// and the call is dropped if the service has gone by then.
void KXCallFeatureService::tell(Tell tell) {
    std::weak_ptr<KXCallFeatureService> weak = weak_from_this();
    dispatchMain([weak, tell = std::move(tell)] {
        auto self = weak.lock();
        // Availability and delegate are both looked up on delivery, not on queuing. An event
        // queued while available is dropped if the service is unavailable when its turn comes, and
        // a delegate set in between receives it.
        auto delegate = self && self->m_available ? self->delegate() : nullptr;
        if (delegate) {
            tell(*delegate, self);
        }
    });
}

// Captures the handler and the code but nothing of the service, so a completion still arrives if
// the service is destroyed in the meantime.
void KXCallFeatureService::finish(KXCompletionHandler handler, int code) {
    // A caller that does not care about the result may pass an empty handler; calling an empty
    // std::function would throw.
    if (!handler) {
        return;
    }
    // Code 0 means success and reaches the handler as an empty optional; another code, say 5,
    // arrives as the error made by KXMakeError(5).
    dispatchMain(
        [handler = std::move(handler), code] { handler(code == 0 ? std::nullopt : std::optional(KXMakeError(code))); });
}

// Asks whether the feature is provisioned, while allowedFor asks whether it is allowed; the two
// are separate questions to the server and may differ.
bool KXCallFeatureService::isFeatureAvailable(int featureType) const {
    return m_available && m_server->callFeatures().isFeatureProvisioned(address(), featureType);
}

// Shared by all the capability getters. Availability is tested first, so an unavailable service
// gives NotSignedIn whatever the feature or extension.
std::shared_ptr<KXCapability> KXCallFeatureService::allowedFor(int featureType, const QString& extension) const {
    if (!m_available) {
        return KXCapability::denied(Denial::NotSignedIn);
    }
    // The reason depends on whose feature it is: with an empty extension it is NotSupported, while
    // with a named one such as "4002" it is InsufficientPermission.
    return KXCapability::when(m_server->callFeatures().isFeatureAllowed(address(), featureType, extension),
                              extension.isEmpty() ? Denial::NotSupported : Denial::InsufficientPermission);
}

std::shared_ptr<KXCapability> KXCallFeatureService::capabilityForFeature(int featureType) const {
    return allowedFor(featureType);
}

// Takes a snapshot, one entry per feature button in the server's order. The objects in the list
// are new on each call, so compare them by content and not by pointer.
QList<std::shared_ptr<KXFeatureStatusParameters>> KXCallFeatureService::availableFeatures() const {
    QList<std::shared_ptr<KXFeatureStatusParameters>> list;
    if (!m_available) {
        return list;
    }
    const auto& features = m_server->callFeatures();
    // Read once so that all lookups of this snapshot use the same address.
    const QString me = address();
    for (const auto& button : features.featureButtons(me)) {
        const QString& ext = button.ownerExtension;
        // Off is the starting value and remains for types without a case below, such as CallPark,
        // which have no state to look up here.
        KXFeatureStatus status = KXFeatureStatus::Off;
        QString destination;
        std::shared_ptr<KXEnhancedCallForwardingStatus> enhanced;
        switch (button.featureType) {
        case SendAllCalls:
            status = KXFeatureStatusWithFlag(features.sendAllCalls(me, ext));
            break;
        case CallForwarding:
            destination = features.callForwarding(me, ext);
            // The server keeps no separate flag that is read here: a destination means on. With
            // destination "4100" the entry is On and carries "4100" twice; with an empty one it is
            // Off.
            status = KXFeatureStatusWithFlag(!destination.isEmpty());
            break;
        case CallForwardingBusyNoAnswer:
            destination = features.callForwardingBusyNoAnswer(me, ext);
            status = KXFeatureStatusWithFlag(!destination.isEmpty());
            break;
        case EnhancedCallForwarding:
            // Dereferenced without a check on the next line, which holds because
            // enhancedCallForwardingStatusForExtension builds a new object on each call. In
            // entries of other types this pointer stays null.
            enhanced = enhancedCallForwardingStatusForExtension(ext);
            status = enhanced->status();
            break;
        case QV900:
            // This state, like automatic callback and exclusion below, is looked up by user alone,
            // so the button's owner extension plays no part in it.
            status = KXFeatureStatusWithFlag(features.qv900(me));
            break;
        case AutomaticCallback:
            status = KXFeatureStatusWithFlag(features.autoCallback(me));
            break;
        case Exclusion:
            status = KXFeatureStatusWithFlag(features.exclusion(me));
            break;
        case HuntGroupBusyPosition:
            // The server's integer is cast as it is, so its values have to match those of
            // KXFeatureStatus. The hunt group number tells apart several buttons of this type.
            status = KXFeatureStatus(features.huntGroupStatus(me, button.huntGroupNumber));
            break;
        default:
            break;
        }
        list.append(std::make_shared<KXFeatureStatusParameters>(
            button.buttonLocation, button.featureType, status, ext, destination, destination, button.label,
            button.destinationEditable, enhanced, button.huntGroupNumber));
    }
    return list;
}

QList<std::shared_ptr<KXAutodial>> KXCallFeatureService::availableAutodials() const {
    QList<std::shared_ptr<KXAutodial>> list;
    // While unavailable the server is not asked and the list stays empty, so an empty result does
    // not tell "none provisioned" from "not available".
    if (m_available) {
        for (const auto& a : m_server->callFeatures().autodials(address())) {
            list.append(std::make_shared<KXAutodial>(a.buttonLocation, a.label, a.extension, a.extensionEditable));
        }
    }
    return list;
}

QList<std::shared_ptr<KXBusyIndicator>> KXCallFeatureService::availableBusyIndicators() const {
    QList<std::shared_ptr<KXBusyIndicator>> list;
    if (m_available) {
        for (const auto& b : m_server->callFeatures().busyIndicators(address())) {
            list.append(std::make_shared<KXBusyIndicator>(b.buttonLocation, b.extension, b.busy));
        }
    }
    return list;
}

// Filters a fresh availableFeatures snapshot, so it inherits its order and its empty result while
// unavailable, and does the lookups for the other buttons as well.
QList<std::shared_ptr<KXFeatureStatusParameters>> KXCallFeatureService::availableHuntGroupBusyPositionFeatures() const {
    QList<std::shared_ptr<KXFeatureStatusParameters>> list;
    for (const auto& feature : availableFeatures()) {
        if (feature->featureType() == HuntGroupBusyPosition) {
            list.append(feature);
        }
    }
    return list;
}

// Asks without an extension, so a refusal carries NotSupported. The same goes for the other
// capability getters that take no extension.
std::shared_ptr<KXCapability> KXCallFeatureService::pickupGroupCallCapability() const {
    return allowedFor(GroupCallPickup);
}
std::shared_ptr<KXCapability> KXCallFeatureService::pickupCallAtExtensionCapability() const {
    return allowedFor(DirectedCallPickup);
}
std::shared_ptr<KXCapability> KXCallFeatureService::pickupCallForGroupCapability() const {
    return allowedFor(ExtendedGroupCallPickup);
}
std::shared_ptr<KXCapability> KXCallFeatureService::unparkCallCapability() const { return allowedFor(CallUnpark); }

std::shared_ptr<KXCapability> KXCallFeatureService::parkCallCapability() const { return allowedFor(CallPark); }
std::shared_ptr<KXCapability> KXCallFeatureService::autoCallbackCapability() const {
    return allowedFor(AutomaticCallback);
}
// An empty extension asks about the user's own feature and also changes the denial reason, as
// chosen in allowedFor.
std::shared_ptr<KXCapability> KXCallFeatureService::sendAllCallsCapabilityForExtension(const QString& e) const {
    return allowedFor(SendAllCalls, e);
}
std::shared_ptr<KXCapability> KXCallFeatureService::callForwardingCapabilityForExtension(const QString& e) const {
    return allowedFor(CallForwarding, e);
}
std::shared_ptr<KXCapability>
KXCallFeatureService::callForwardingBusyNoAnswerCapabilityForExtension(const QString& e) const {
    return allowedFor(CallForwardingBusyNoAnswer, e);
}
std::shared_ptr<KXCapability>
KXCallFeatureService::enhancedCallForwardingCapabilityForExtension(const QString& e) const {
    return allowedFor(EnhancedCallForwarding, e);
}

bool KXCallFeatureService::isSendAllCallsEnabled() const {
    return m_available && m_server->callFeatures().sendAllCalls(address());
}
// Derived from the destination, so the two cannot disagree within one call. While unavailable the
// destination is empty and the answer is therefore false.
bool KXCallFeatureService::isCallForwardingEnabled() const { return !callForwardingDestination().isEmpty(); }
QString KXCallFeatureService::callForwardingDestination() const {
    return m_available ? m_server->callFeatures().callForwarding(address()) : QString();
}
bool KXCallFeatureService::isCallForwardingBusyNoAnswerEnabled() const {
    return !callForwardingBusyNoAnswerDestination().isEmpty();
}
QString KXCallFeatureService::callForwardingBusyNoAnswerDestination() const {
    return m_available ? m_server->callFeatures().callForwardingBusyNoAnswer(address()) : QString();
}
bool KXCallFeatureService::isQV900Enabled() const { return m_available && m_server->callFeatures().qv900(address()); }
bool KXCallFeatureService::isAutoCallbackEnabled() const {
    return m_available && m_server->callFeatures().autoCallback(address());
}

std::shared_ptr<KXEnhancedCallForwardingStatus> KXCallFeatureService::enhancedCallForwardingStatus() const {
    return enhancedCallForwardingStatusForExtension(QString());
}

// Returns an object in every case and does not consult m_available. The extension is also stored
// as the owner, so it is empty for the user's own status.
std::shared_ptr<KXEnhancedCallForwardingStatus>
KXCallFeatureService::enhancedCallForwardingStatusForExtension(const QString& extension) const {
    return toKX(m_server->callFeatures().enhancedForwarding(address(), extension), extension);
}

// --- Requests ---------------------------------------------------------------------------
// A request of a service that is not available fails at once (later, with the code the
// server would give a client that is not registered).

void KXCallFeatureService::setSendAllCallsEnabled(bool enabled, KXCompletionHandler h) {
    // The empty extension stands for the user's own and selects the longer overload, where the
    // work is done.
    setSendAllCallsEnabled(enabled, QString(), std::move(h));
}

void KXCallFeatureService::setSendAllCallsEnabled(bool enabled, const QString& extension, KXCompletionHandler h) {
    // The server call is made while the arguments are evaluated, so it has already returned when
    // finish queues the handler. If the service is unavailable the server is not touched and the
    // code is KXErrorNotRegistered. The other requests follow the same pattern.
    finish(std::move(h), m_available ? m_server->callFeatures().setSendAllCalls(address(), extension, enabled)
                                     : KXErrorNotRegistered);
}

void KXCallFeatureService::setCallForwardingEnabled(bool enabled, const QString& destination, KXCompletionHandler h) {
    setCallForwardingEnabled(enabled, QString(), destination, std::move(h));
}

void KXCallFeatureService::setCallForwardingEnabled(bool enabled, const QString& extension, const QString& destination,
                                                    KXCompletionHandler h) {
    // The destination goes to the server even when enabled is false; what to do with it then is
    // the server's decision.
    finish(std::move(h), m_available
                             ? m_server->callFeatures().setCallForwarding(address(), extension, enabled, destination)
                             : KXErrorNotRegistered);
}

void KXCallFeatureService::setCallForwardingBusyNoAnswerEnabled(bool enabled, const QString& destination,
                                                                KXCompletionHandler h) {
    setCallForwardingBusyNoAnswerEnabled(enabled, QString(), destination, std::move(h));
}

void KXCallFeatureService::setCallForwardingBusyNoAnswerEnabled(bool enabled, const QString& extension,
                                                                const QString& destination, KXCompletionHandler h) {
    finish(std::move(h), m_available ? m_server->callFeatures().setCallForwardingBusyNoAnswer(address(), extension,
                                                                                              enabled, destination)
                                     : KXErrorNotRegistered);
}

void KXCallFeatureService::setEnhancedCallForwardingStatus(
    const std::shared_ptr<KXEnhancedCallForwardingStatus>& status, KXCompletionHandler h) {
    setEnhancedCallForwardingStatus(status, QString(), std::move(h));
}

void KXCallFeatureService::setEnhancedCallForwardingStatus(
    const std::shared_ptr<KXEnhancedCallForwardingStatus>& status, const QString& extension, KXCompletionHandler h) {
    // Checked before availability, so a null status gives KXErrorInvalidParameter even while the
    // service is unavailable.
    if (!status) {
        finish(std::move(h), KXErrorInvalidParameter);
        return;
    }
    SimulatedEnhancedForwarding forwarding;
    // Only On counts as enabled; with another status the conditions are still sent, but with the
    // flag off.
    forwarding.enabled = status->status() == KXFeatureStatus::On;
    // Null conditions are accepted here, as fromKX turns them into defaults. All three are sent
    // together, so an omitted one is sent as a default and not as "leave unchanged".
    forwarding.busy = fromKX(status->busyCallForwardingStatus());
    forwarding.noReply = fromKX(status->noReplyCallForwardingStatus());
    forwarding.unconditional = fromKX(status->unconditionalCallForwardingStatus());
    finish(std::move(h), m_available ? m_server->callFeatures().setEnhancedForwarding(address(), extension, forwarding)
                                     : KXErrorNotRegistered);
}

void KXCallFeatureService::setQV900Enabled(bool enabled, KXCompletionHandler h) {
    finish(std::move(h), m_available ? m_server->callFeatures().setQV900(address(), enabled) : KXErrorNotRegistered);
}

void KXCallFeatureService::setAutoCallbackEnabled(bool enabled, KXCompletionHandler h) {
    finish(std::move(h),
           m_available ? m_server->callFeatures().setAutoCallback(address(), enabled) : KXErrorNotRegistered);
}

void KXCallFeatureService::setExclusionEnabled(bool enabled, KXCompletionHandler h) {
    finish(std::move(h),
           m_available ? m_server->callFeatures().setExclusion(address(), enabled) : KXErrorNotRegistered);
}

void KXCallFeatureService::extendCallWithCompletionHandler(KXCompletionHandler h) {
    finish(std::move(h), m_available ? m_server->callFeatures().extendCall(address()) : KXErrorNotRegistered);
}

void KXCallFeatureService::cancelExtendCallWithCompletionHandler(KXCompletionHandler h) {
    finish(std::move(h), m_available ? m_server->callFeatures().cancelExtendCall(address()) : KXErrorNotRegistered);
}

// The number selects the hunt group the user's busy position applies to; it is passed on
// unchecked, so a bad one has to be refused by the server's code.
void KXCallFeatureService::setHuntGroupBusyPositionEnabled(bool enabled, int huntGroup, KXCompletionHandler h) {
    finish(std::move(h), m_available ? m_server->callFeatures().setHuntGroupBusy(address(), huntGroup, enabled)
                                     : KXErrorNotRegistered);
}

void KXCallFeatureService::pickupGroupCallWithCompletionHandler(KXCompletionHandler h) {
    finish(std::move(h), m_available ? m_server->callFeatures().pickupGroupCall(address()) : KXErrorNotRegistered);
}

void KXCallFeatureService::pickupCallForGroup(int group, KXCompletionHandler h) {
    finish(std::move(h),
           m_available ? m_server->callFeatures().pickupCallForGroup(address(), group) : KXErrorNotRegistered);
}

void KXCallFeatureService::pickupCallAtExtension(const QString& extension, KXCompletionHandler h) {
    finish(std::move(h),
           m_available ? m_server->callFeatures().pickupCallAtExtension(address(), extension) : KXErrorNotRegistered);
}

void KXCallFeatureService::unparkCallWithCompletionHandler(KXCompletionHandler h) {
    // The empty extension means the user's own, which is also where parkCallWithCompletionHandler
    // puts a call.
    unparkCallAtExtension(QString(), std::move(h));
}

void KXCallFeatureService::parkCallWithCompletionHandler(KXCompletionHandler h) {
    finish(std::move(h), m_available ? m_server->callFeatures().park(address()) : KXErrorNotRegistered);
}

void KXCallFeatureService::unparkCallAtExtension(const QString& extension, KXCompletionHandler h) {
    finish(std::move(h), m_available ? m_server->callFeatures().unpark(address(), extension) : KXErrorNotRegistered);
}

void KXCallFeatureService::updateAutodial(const std::shared_ptr<KXAutodial>& autodial, KXCompletionHandler h) {
    if (!autodial) {
        finish(std::move(h), KXErrorInvalidParameter);
        return;
    }
    // Filled by position, in the same order as in availableAutodials: location, label, extension,
    // editable. The location goes along with the new content so that the server can tell which
    // button is meant.
    SimulatedAutodial changed{autodial->buttonLocation(), autodial->destinationLabel(),
                              autodial->destinationExtension(), autodial->isDestinationExtensionEditable()};
    finish(std::move(h),
           m_available ? m_server->callFeatures().updateAutodial(address(), changed) : KXErrorNotRegistered);
}

void KXCallFeatureService::setPersonalizedLabel(const QString& label,
                                                const std::shared_ptr<KXFeatureParameters>& feature,
                                                KXCompletionHandler h) {
    // Tested first because the arguments of the server call below dereference the feature.
    if (!feature) {
        finish(std::move(h), KXErrorInvalidParameter);
        return;
    }
    // The feature is named by its type, owner extension and hunt group number together, not by a
    // button location. The label is passed on as given, including an empty one.
    finish(std::move(h), m_available ? m_server->callFeatures().setPersonalizedLabel(address(), feature->featureType(),
                                                                                     feature->ownerExtension(),
                                                                                     feature->huntGroupNumber(), label)
                                     : KXErrorNotRegistered);
}
