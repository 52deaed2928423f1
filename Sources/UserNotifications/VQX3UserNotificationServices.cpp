/*
 * Answers the notifications' questions about call features and presence by passing them on to the
 * managers that know. The call feature methods look their manager up again on each call, through
 * the session and its connection manager, so nothing here caches it. When a link of that chain is
 * null, the state query answers none and the actions do nothing. Presence takes another path,
 * through the main window hosts' own user.
 */
#include "VQX3UserNotificationServices.h"

#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"

#include <utility>

namespace {

// A null session or connection manager ends the chain with null, so callers have one result to
// check.
std::shared_ptr<VQX3CallFeatureManager> callFeatureManagerOf(VQX3CallsSession* session) {
    auto connection = session ? session->connectionManager() : nullptr;
    return connection ? connection->callFeatureManager() : nullptr;
}

} // namespace

VQX3UserNotificationServices::VQX3UserNotificationServices(std::shared_ptr<VQX3CallsSession> session)
    : m_session(std::move(session)) {}

std::optional<VQX3UserNotificationServices::FeatureState> VQX3UserNotificationServices::featureState() {
    const auto features = callFeatureManagerOf(m_session.get());
    if (!features) {
        return std::nullopt;
    }
    // The values are copied into a plain struct: a snapshot that does not follow later changes of
    // the features.
    FeatureState state;
    state.sendAllCallsEnabled = features->isSendAllCallsEnabled();
    state.callForwardingEnabled = features->isCallForwardingEnabled();
    state.callForwardingDestination = features->callForwardingDestination();
    state.callForwardingBusyNoAnswerEnabled = features->isCallForwardingBusyNoAnswerEnabled();
    state.callForwardingBusyNoAnswerDestination = features->callForwardingBusyNoAnswerDestination();
    state.qv900Enabled = features->isQV900Enabled();
    state.extendActiveCallAllowed = features->isExtendActiveCallAllowed();
    return state;
}

void VQX3UserNotificationServices::pickupGroupCall() {
    if (auto features = callFeatureManagerOf(m_session.get())) {
        features->pickupGroupCallWithCompletionHandler();
    }
}

void VQX3UserNotificationServices::dismissPickupAlert() {
    if (auto features = callFeatureManagerOf(m_session.get())) {
        features->dismissPickupAlert();
    }
}

void VQX3UserNotificationServices::stopPickupAlerting() {
    if (auto features = callFeatureManagerOf(m_session.get())) {
        features->stopPickupAlerting();
    }
}

// Does not depend on m_session; a null presence manager counts as unavailable.
bool VQX3UserNotificationServices::presenceServiceAvailable() {
    const auto presence = VQX3MainWindowHosts::ownUser().presenceManager();
    return presence && presence->isPresenceAvailable();
}
