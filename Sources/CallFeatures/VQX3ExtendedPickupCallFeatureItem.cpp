#include "VQX3ExtendedPickupCallFeatureItem.h"

#include "VQX3CallFeatureManager.h"
#include "VQX3FeatureTexts.h"

#include "Platform/Foundation/Localization.h"

VQX3ExtendedPickupCallFeatureItem::VQX3ExtendedPickupCallFeatureItem()
    : VQX3CallFeatureItem(VQX3CallFeatureManager::ExtendedGroupPickup) {}

QString VQX3ExtendedPickupCallFeatureItem::title() const {
    return VQX3LocalizedString("VQX3FeaturesManagerExtendedCallPickUpTitle", "Call Pickup Extended");
}

void VQX3ExtendedPickupCallFeatureItem::pickupCallWithExtension(const QString& extension, Completion completion) {
    bool number = false;
    const int group = VQX3FeatureTexts::extensionFromUserText(extension).toInt(&number);
    auto manager = callFeatureManager();
    if (!number || group <= 0 || !manager) {
        if (completion) {
            completion(Error(VQX3CallFeatureManagerErrorDomain, 3, QStringLiteral("Not a pickup group number.")));
        }
        return;
    }
    manager->pickupCallForGroup(group, std::move(completion));
}
