/*
 * Declares a menu configuration that adds no state of its own: it inherits the base's constructors
 * and overrides the queries for availability, on state, destination and change notifications.
 */
#pragma once

#include "VQX3CallFeatureMenuConfiguration.h"

// The user's own extension, answered by the manager's own-extension queries.
class VQX3OwnCallFeatureMenuConfiguration : public VQX3CallFeatureMenuConfiguration {
public:
    using VQX3CallFeatureMenuConfiguration::VQX3CallFeatureMenuConfiguration;
    bool isAvailableFeatureOfType(int featureType) const override;
    bool isEnabledFeatureOfType(int featureType) const override;
    QString destinationExtensionForFeatureOfType(int featureType) const override;
    QStringList featureStateAffectingNotificationNames() const override;
};
