/*
 * Answers a menu's questions about one feature type by passing them on to the call feature
 * manager; nothing is cached here. Availability comes from the manager's call feature service,
 * while the on state and the destination come from the manager itself. With no manager the answers
 * are false or empty.
 */
#include "VQX3OwnCallFeatureMenuConfiguration.h"

#include "VQX3CallFeatureManager.h"

#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"

bool VQX3OwnCallFeatureMenuConfiguration::isAvailableFeatureOfType(int featureType) const {
    auto service = callFeatureManager() ? callFeatureManager()->callFeatureService() : nullptr;
    return service && service->isFeatureAvailable(featureType);
}

bool VQX3OwnCallFeatureMenuConfiguration::isEnabledFeatureOfType(int featureType) const {
    const auto& m = callFeatureManager();
    if (!m) {
        return false;
    }
    switch (featureType) {
    case VQX3CallFeatureManager::SendAllCalls:
        return m->isSendAllCallsEnabled();
    case VQX3CallFeatureManager::CallForwarding:
        return m->isCallForwardingEnabled();
    case VQX3CallFeatureManager::CallForwardingBusyNoAnswer:
        return m->isCallForwardingBusyNoAnswerEnabled();
    case VQX3CallFeatureManager::QV900:
        return m->isQV900Enabled();
    case VQX3CallFeatureManager::EnhancedCallForwarding:
        return m->isEnhancedCallForwardingEnabled();
    default:
        return false;
    }
}

QString VQX3OwnCallFeatureMenuConfiguration::destinationExtensionForFeatureOfType(int featureType) const {
    const auto& m = callFeatureManager();
    if (!m) {
        return QString();
    }
    // Just the two forwarding types carry a destination here; enhanced forwarding, for one, gives
    // an empty string even while it is on.
    switch (featureType) {
    case VQX3CallFeatureManager::CallForwarding:
        return m->callForwardingDestination();
    case VQX3CallFeatureManager::CallForwardingBusyNoAnswer:
        return m->callForwardingBusyNoAnswerDestination();
    default:
        return QString();
    }
}

QStringList VQX3OwnCallFeatureMenuConfiguration::featureStateAffectingNotificationNames() const {
    // One name for each type that isEnabledFeatureOfType handles, so a type added to that switch
    // needs its notification here as well.
    return {VQX3CallFeatureManagerDidChangeSendAllCallsNotification,
            VQX3CallFeatureManagerDidChangeCallForwardingNotification,
            VQX3CallFeatureManagerDidChangeCallForwardingBusyNoAnswerNotification,
            VQX3CallFeatureManagerDidChangeEnhancedCallForwardingNotification,
            VQX3CallFeatureManagerDidChangeQV900Notification};
}
