#include "VQX3AutomaticCallbackFeatureItem.h"

#include "VQX3CallFeatureManager.h"

#include "Platform/Foundation/Localization.h"

VQX3AutomaticCallbackFeatureItem::VQX3AutomaticCallbackFeatureItem()
    : VQX3CallFeatureItem(VQX3CallFeatureManager::AutomaticCallback) {}

std::shared_ptr<VQX3AutomaticCallbackFeatureItem> VQX3AutomaticCallbackFeatureItem::create() {
    std::shared_ptr<VQX3AutomaticCallbackFeatureItem> item(new VQX3AutomaticCallbackFeatureItem());
    item->observe(VQX3CallFeatureDidChangeAutomaticCallback,
                  [](VQX3CallFeatureItem& self, const Notification&) { self.tellDelegateToUpdate(); });
    return item;
}

QString VQX3AutomaticCallbackFeatureItem::title() const {
    return VQX3LocalizedString("VQX3IncomingCallFeaturesMenuFactory.autoCallback.prefix", "Automatic Callback");
}

bool VQX3AutomaticCallbackFeatureItem::isAutomaticCallbackEnabled() const {
    auto manager = callFeatureManager();
    return manager && manager->isAutomaticCallbackEnabled();
}

QString VQX3AutomaticCallbackFeatureItem::stateTitle() const {
    return isAutomaticCallbackEnabled() ? VQX3LocalizedString("VQX3FeaturesManager.cancelItem.title", "cancel")
                                        : QStringLiteral("");
}

QString VQX3AutomaticCallbackFeatureItem::stateImage() const {
    return isAutomaticCallbackEnabled() ? QStringLiteral("dd_tick_hover") : QString();
}

void VQX3AutomaticCallbackFeatureItem::automaticCallbackAction() {
    if (!isAutomaticCallbackEnabled()) {
        return;
    }
    if (auto manager = callFeatureManager()) {
        manager->enableAutomaticCallback(false);
    }
}
