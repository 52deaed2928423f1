#include "VQX3UserNotificationServices.h"

#include "Platform/Foundation/InstalledAnswers.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"

#include <utility>

namespace {

std::shared_ptr<VQX3CallFeatureManager> callFeatureManager() {
    auto connection = defaultComponent<VQX3ConnectionManager>();
    return connection ? connection->callFeatureManager() : nullptr;
}

} // namespace

std::optional<VQX3UserNotificationServices::FeatureState> VQX3UserNotificationServices::featureState() {
    const auto features = callFeatureManager();
    if (!features) {
        return std::nullopt;
    }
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
    if (auto features = callFeatureManager()) {
        features->pickupGroupCallWithCompletionHandler();
    }
}

void VQX3UserNotificationServices::dismissPickupAlert() {
    if (auto features = callFeatureManager()) {
        features->dismissPickupAlert();
    }
}

void VQX3UserNotificationServices::stopPickupAlerting() {
    if (auto features = callFeatureManager()) {
        features->stopPickupAlerting();
    }
}

bool VQX3UserNotificationServices::presenceServiceAvailable() {
    const auto presence = VQX3MainWindowHosts::ownUser().presenceManager();
    return presence && presence->isPresenceAvailable();
}

VQX3UserNotificationServices& VQX3UserNotificationServices::current() {
    return InstalledAnswers::current<VQX3UserNotificationServices, VQX3UserNotificationServices>();
}

std::shared_ptr<VQX3UserNotificationServices>
VQX3UserNotificationServices::install(std::shared_ptr<VQX3UserNotificationServices> services) {
    return InstalledAnswers::install(std::move(services));
}
