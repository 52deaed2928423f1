#include "VQX3DirectedPickupCallFeatureItem.h"

#include "VQX3CallFeatureManager.h"
#include "VQX3FeatureTexts.h"

#include "Platform/Foundation/Localization.h"

VQX3DirectedPickupCallFeatureItem::VQX3DirectedPickupCallFeatureItem()
    : VQX3CallFeatureItem(VQX3CallFeatureManager::DirectedPickup) {}

QString VQX3DirectedPickupCallFeatureItem::title() const {
    return VQX3LocalizedString("VQX3FeaturesManagerDirectedCallPickUpTitle", "Call Pickup Directed");
}

void VQX3DirectedPickupCallFeatureItem::pickupCallWithExtension(const QString& extension, Completion completion) {
    const QString at = VQX3FeatureTexts::extensionFromUserText(extension);
    auto manager = callFeatureManager();
    if (at.isEmpty() || !manager) {
        if (completion) {
            completion(Error(VQX3CallFeatureManagerErrorDomain, 3, QStringLiteral("Not an extension.")));
        }
        return;
    }
    manager->pickupCallAtExtension(at, std::move(completion));
}
