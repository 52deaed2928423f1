/*
 * Builds the group pickup item and ties it to the pickup alert: an alert's status is passed on to
 * the delegate, and pickupCall asks the manager to pick up the group's call. Without a delegate or
 * a manager the step is skipped.
 */
#include "VQX3PickupCallFeatureItem.h"

#include "VQX3CallFeatureItemViewDelegate.h"
#include "VQX3CallFeatureManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Services/KXFeatureStatusParameters.h"

VQX3PickupCallFeatureItem::VQX3PickupCallFeatureItem() : VQX3CallFeatureItem(VQX3CallFeatureManager::GroupCallPickup) {}

std::shared_ptr<VQX3PickupCallFeatureItem> VQX3PickupCallFeatureItem::create() {
    // make_shared could not reach the protected constructor, so the item is made with new.
    std::shared_ptr<VQX3PickupCallFeatureItem> item(new VQX3PickupCallFeatureItem());
    item->observe(
        VQX3CallFeatureDidChangeCallPickupAlertStatusNotification,
        [](VQX3CallFeatureItem& self, const Notification& n) {
            // A notification without this key yields a null status, which the delegate still
            // receives.
            const auto status = n.userInfo.value(CallPickupAlertStatusNotificationKey)
                                    .value<std::shared_ptr<KXFeatureStatusParameters>>();
            if (auto d = self.delegate()) {
                d->updateCallPickUpFeature(status);
            }
        },
        qint64(VQX3CallFeatureManager::GroupCallPickup));
    return item;
}

QString VQX3PickupCallFeatureItem::title() const {
    return VQX3LocalizedString("VQX3FeaturesManagerBasicCallPickUpTitle", "Call Pickup");
}

void VQX3PickupCallFeatureItem::pickupCall() {
    if (auto manager = callFeatureManager()) {
        manager->pickupGroupCallWithCompletionHandler();
    }
}
