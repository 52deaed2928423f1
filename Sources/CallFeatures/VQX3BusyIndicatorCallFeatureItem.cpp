/*
 * Shows another extension's busy lamp as a panel row and keeps it current. The factory builds the
 * item and then subscribes it to changes at the lamp's button location. Each change swaps in the
 * new indicator and tells the row to update, and the row's texts and image are read from whichever
 * indicator is held.
 */
#include "VQX3BusyIndicatorCallFeatureItem.h"

#include "VQX3CallFeatureManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Services/KXBusyIndicator.h"

VQX3BusyIndicatorCallFeatureItem::VQX3BusyIndicatorCallFeatureItem(std::shared_ptr<KXBusyIndicator> indicator)
    : VQX3CallFeatureItem(VQX3CallFeatureManager::BusyIndicators), m_indicator(std::move(indicator)) {}

std::shared_ptr<VQX3BusyIndicatorCallFeatureItem>
VQX3BusyIndicatorCallFeatureItem::create(std::shared_ptr<KXBusyIndicator> indicator) {
    // The item needs an owning shared_ptr before observe runs, because observe takes
    // weak_from_this; subscribing in the constructor would give it an empty pointer.
    std::shared_ptr<VQX3BusyIndicatorCallFeatureItem> item(new VQX3BusyIndicatorCallFeatureItem(std::move(indicator)));
    item->observe(
        VQX3CallFeatureDidChangeBusyIndicatorNotification,
        [](VQX3CallFeatureItem& self, const Notification& n) {
            auto changed = n.userInfo.value(VQX3BusyIndicatorNotificationKey).value<std::shared_ptr<KXBusyIndicator>>();
            // A notification without an indicator leaves the last known state in place.
            if (!changed) {
                return;
            }
            static_cast<VQX3BusyIndicatorCallFeatureItem&>(self).m_indicator = changed;
            self.tellDelegateToUpdate();
        },
        qint64(item->m_indicator->buttonLocation()));
    return item;
}

QString VQX3BusyIndicatorCallFeatureItem::title() const { return m_indicator->destinationExtension(); }
QString VQX3BusyIndicatorCallFeatureItem::numberString() const { return m_indicator->destinationExtension(); }
bool VQX3BusyIndicatorCallFeatureItem::isBusy() const { return m_indicator->isBusy(); }

QString VQX3BusyIndicatorCallFeatureItem::stateTitle() const {
    return isBusy() ? VQX3LocalizedString("VQX3FeaturesManagerBusyLineTitle", "Busy")
                    : VQX3LocalizedString("VQX3FeaturesManagerIdleLineTitle", "Idle");
}

QString VQX3BusyIndicatorCallFeatureItem::stateImage() const {
    return isBusy() ? QStringLiteral("presence-on-a-call") : QStringLiteral("presence-available");
}
