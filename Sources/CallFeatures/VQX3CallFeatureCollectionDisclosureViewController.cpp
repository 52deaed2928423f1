#include "VQX3CallFeatureCollectionDisclosureViewController.h"

#include "VQX3CallFeatureItem.h"
#include "VQX3CallFeatureManager.h"

VQX3CallFeatureCollectionDisclosureViewController::VQX3CallFeatureCollectionDisclosureViewController(
    const QString& title, qint64 type, QWidget* parent)
    : VQX3CallFeatureDisclosureViewController(title, type, parent) {
    updateFeatureItems();
}

const QList<qint64>& VQX3CallFeatureCollectionDisclosureViewController::supportedFeatureTypes() {
    static const QList<qint64> types{
        VQX3CallFeatureManager::Unpark, VQX3CallFeatureManager::GroupCallPickup, VQX3CallFeatureManager::DirectedPickup,
        VQX3CallFeatureManager::ExtendedGroupPickup, VQX3CallFeatureManager::AutomaticCallback};
    return types;
}

QList<VQX3CallFeatureDisclosureViewController::KeyedItem>
VQX3CallFeatureCollectionDisclosureViewController::currentItems() const {
    QList<KeyedItem> items;
    auto manager = VQX3CallFeatureItem::callFeatureManager();
    if (!manager) {
        return items;
    }
    for (qint64 type : supportedFeatureTypes()) {
        if (manager->callFeatureCapabilityAllowed(type)) {
            if (auto item = VQX3CallFeatureItem::callFeatureItemWithType(type)) {
                items.append({QString::number(type), item});
            }
        }
    }
    return items;
}
