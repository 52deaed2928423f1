/*
 * Fills the section of the user's own features and nests a section for other extensions inside it.
 * The base class does the row matching and calls back into currentItems for the list; this class
 * then adds, removes or repositions the nested section. The constructor runs the first fill
 * itself, because the base constructor leaves it out for the Features section.
 */
#include "VQX3CallFeatureCollectionDisclosureViewController.h"

#include "VQX3CallFeatureItem.h"
#include "VQX3CallFeatureManager.h"

#include "Platform/Foundation/Localization.h"

#include <QVBoxLayout>

VQX3CallFeatureCollectionDisclosureViewController::VQX3CallFeatureCollectionDisclosureViewController(
    std::shared_ptr<VQX3CallFeaturesSession> session, const QString& title, VQX3FeaturePanelSection section,
    QWidget* parent)
    : VQX3CallFeatureDisclosureViewController(std::move(session), title, section, parent) {
    updateFeatureItems();
}

// The order of this list is the order of the rows.
const QList<qint64>& VQX3CallFeatureCollectionDisclosureViewController::supportedFeatureTypes() {
    static const QList<qint64> types{
        VQX3CallFeatureManager::Unpark, VQX3CallFeatureManager::GroupCallPickup, VQX3CallFeatureManager::DirectedPickup,
        VQX3CallFeatureManager::ExtendedGroupPickup, VQX3CallFeatureManager::AutomaticCallback};
    return types;
}

QList<VQX3CallFeatureDisclosureViewController::KeyedItem>
VQX3CallFeatureCollectionDisclosureViewController::currentItems() const {
    QList<KeyedItem> items;
    auto manager = callFeatureManager();
    if (!manager) {
        return items;
    }
    for (qint64 type : supportedFeatureTypes()) {
        if (manager->callFeatureCapabilityAllowed(type)) {
            if (auto item = VQX3CallFeatureItem::callFeatureItemWithType(manager, type)) {
                // A type occurs once in the list, so its number alone is a unique key for matching
                // rows between updates.
                items.append({QString::number(type), item});
            }
        }
    }
    return items;
}

void VQX3CallFeatureCollectionDisclosureViewController::updateFeatureItems() {
    VQX3CallFeatureDisclosureViewController::updateFeatureItems();
    auto manager = callFeatureManager();
    // Without a manager the nested section goes too, just as currentItems then yields no rows.
    const bool wanted = manager && !manager->thirdPartyExtensions().isEmpty();
    if (wanted && !m_thirdPartySection) {
        m_thirdPartySection = new VQX3CallFeatureDisclosureViewController(
            m_session,
            VQX3LocalizedString("VQX3FeaturesManagerFeaturesForOtherExtensionsTitle", "Features for Other Extensions"),
            VQX3FeaturePanelSection::OtherExtensions, contentView());
        // Lets a change of height in the nested section resize this one as well.
        m_thirdPartySection->setEnclosedViewController(this);
        m_thirdPartySection->setSeparatorLineHidden(true);
        m_thirdPartySection->setViewsLeadingOffset(24);
        updateContentViewSize();
    } else if (!wanted && m_thirdPartySection) {
        m_thirdPartySection->hide();
        m_thirdPartySection->deleteLater();
        // Cleared before the resize, since deleteLater leaves the widget alive for now and
        // contentViewHeight would still count it.
        m_thirdPartySection = nullptr;
        updateContentViewSize();
    }
    if (m_thirdPartySection) {
        // Always the last row.
        rowsLayout()->removeWidget(m_thirdPartySection);
        // The last layout item is the base's stretch, so the section goes just before it: with
        // three rows and the stretch the count is 4 and the section lands at index 3.
        rowsLayout()->insertWidget(rowsLayout()->count() - 1, m_thirdPartySection);
    }
}

// The base adds up only the rows in its own lists, and the nested section is in neither of them.
double VQX3CallFeatureCollectionDisclosureViewController::contentViewHeight() const {
    double height = VQX3CallFeatureDisclosureViewController::contentViewHeight();
    if (m_thirdPartySection) {
        // Its header and line, and its content when open.
        height += 33 + (m_thirdPartySection->disclosed() ? 0 : m_thirdPartySection->contentViewHeight());
    }
    return height;
}
