/*
 * Chooses who answers the menu's questions: a non-empty extension gets the third-party
 * configuration, an empty or null one the own configuration.
 */
#include "VQX3CallFeatureMenuConfiguration.h"

#include "VQX3OwnCallFeatureMenuConfiguration.h"
#include "VQX3ThirdPartyCallFeatureMenuConfiguration.h"

std::shared_ptr<VQX3CallFeatureMenuConfiguration>
VQX3CallFeatureMenuConfiguration::configurationWithCallFeatureManager(std::shared_ptr<VQX3CallFeatureManager> manager,
                                                                      const QString& extension) {
    // The text is not trimmed, so a single space already counts as an extension.
    if (!extension.isEmpty()) {
        return std::make_shared<VQX3ThirdPartyCallFeatureMenuConfiguration>(std::move(manager), extension);
    }
    return std::make_shared<VQX3OwnCallFeatureMenuConfiguration>(std::move(manager));
}
