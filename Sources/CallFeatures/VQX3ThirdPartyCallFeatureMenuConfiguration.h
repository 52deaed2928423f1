#pragma once

#include "VQX3CallFeatureMenuConfiguration.h"

class VQX3CallFeature;

// Another user's extension, answered from the manager's feature sets of other
// extensions.
class VQX3ThirdPartyCallFeatureMenuConfiguration : public VQX3CallFeatureMenuConfiguration {
public:
    VQX3ThirdPartyCallFeatureMenuConfiguration(std::shared_ptr<VQX3CallFeatureManager> manager, QString extension)
        : VQX3CallFeatureMenuConfiguration(std::move(manager)), m_extension(std::move(extension)) {}
    QString extension() const { return m_extension; }
    bool isAvailableFeatureOfType(int featureType) const override;
    bool isEnabledFeatureOfType(int featureType) const override;
    QString destinationExtensionForFeatureOfType(int featureType) const override;
    QStringList featureStateAffectingNotificationNames() const override;

private:
    // The feature of the type in the extension's set; nothing for another type or an
    // extension without a set.
    const VQX3CallFeature* featureForType(int featureType) const;
    QString m_extension;
};
