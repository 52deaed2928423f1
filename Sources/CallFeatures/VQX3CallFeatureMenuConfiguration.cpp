#include "VQX3CallFeatureMenuConfiguration.h"

#include "VQX3CallFeatureManager.h"
#include "VQX3IncomingCallFeatureSet.h"

#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"

std::shared_ptr<VQX3CallFeatureMenuConfiguration>
VQX3CallFeatureMenuConfiguration::configurationWithCallFeatureManager(std::shared_ptr<VQX3CallFeatureManager> manager,
                                                                      const QString& extension) {
    if (!extension.isEmpty()) {
        return std::make_shared<VQX3ThirdPartyCallFeatureMenuConfiguration>(std::move(manager), extension);
    }
    return std::make_shared<VQX3OwnCallFeatureMenuConfiguration>(std::move(manager));
}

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
    return {VQX3CallFeatureManagerDidChangeSendAllCallsNotification,
            VQX3CallFeatureManagerDidChangeCallForwardingNotification,
            VQX3CallFeatureManagerDidChangeCallForwardingBusyNoAnswerNotification,
            VQX3CallFeatureManagerDidChangeEnhancedCallForwardingNotification,
            VQX3CallFeatureManagerDidChangeQV900Notification};
}

const VQX3CallFeature* VQX3ThirdPartyCallFeatureMenuConfiguration::featureForType(int featureType) const {
    const auto& m = callFeatureManager();
    if (!m) {
        return nullptr;
    }
    auto set = m->thirdPartyExtensions().value(m_extension);
    return set ? set->featureForType(featureType) : nullptr;
}

bool VQX3ThirdPartyCallFeatureMenuConfiguration::isAvailableFeatureOfType(int featureType) const {
    const VQX3CallFeature* feature = featureForType(featureType);
    return feature && feature->available();
}

bool VQX3ThirdPartyCallFeatureMenuConfiguration::isEnabledFeatureOfType(int featureType) const {
    const VQX3CallFeature* feature = featureForType(featureType);
    return feature && feature->enabled();
}

QString VQX3ThirdPartyCallFeatureMenuConfiguration::destinationExtensionForFeatureOfType(int featureType) const {
    const VQX3CallFeature* feature = featureForType(featureType);
    return feature ? feature->destinationExtension() : QString();
}

QStringList VQX3ThirdPartyCallFeatureMenuConfiguration::featureStateAffectingNotificationNames() const {
    return {VQX3CallFeatureManagerDidChangeFeatureStatusNotification};
}
