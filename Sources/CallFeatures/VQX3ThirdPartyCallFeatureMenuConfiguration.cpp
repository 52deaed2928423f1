/*
 * Looks up the extension's feature set in the manager at each query and reads the answer from the
 * feature found there. No feature, whether for want of a manager, a set or a matching type, reads
 * as unavailable, off and without a destination.
 */
#include "VQX3ThirdPartyCallFeatureMenuConfiguration.h"

#include "VQX3CallFeatureManager.h"
#include "VQX3IncomingCallFeatureSet.h"

const VQX3CallFeature* VQX3ThirdPartyCallFeatureMenuConfiguration::featureForType(int featureType) const {
    const auto& m = callFeatureManager();
    if (!m) {
        return nullptr;
    }
    auto set = m->thirdPartyExtensions().value(m_extension);
    // The pointer does not own the feature; the callers here read it at once and do not keep it.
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
    // The stored destination is given whether or not the feature is on.
    return feature ? feature->destinationExtension() : QString();
}

QStringList VQX3ThirdPartyCallFeatureMenuConfiguration::featureStateAffectingNotificationNames() const {
    return {VQX3CallFeatureManagerDidChangeFeatureStatusNotification};
}
