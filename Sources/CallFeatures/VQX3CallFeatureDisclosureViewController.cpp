/*
 * Keeps a section's row widgets in step with the call-feature manager. A change notification, or
 * the first fill, leads to updateFeatureItems, which asks currentItems for keyed items, reuses the
 * widgets whose keys are still present, creates the missing ones and discards the rest. The
 * section for other extensions takes its own path there, matching by extension instead of item
 * key. Each path keeps two parallel lists, one of keys and one of widgets, which must change
 * together. A resize is passed on to the enclosing section, if there is one.
 */
#include "VQX3CallFeatureDisclosureViewController.h"

#include "VQX3CallFeatureItem.h"
#include "VQX3CallFeatureItemViewController.h"
#include "VQX3CallFeatureManager.h"
#include "VQX3CallFeaturesForThirdPartyExtensionViewController.h"
#include "VQX3IncomingCallFeatureSet.h"

#include "Platform/VornuKexcore/Services/KXAutodial.h"
#include "Platform/VornuKexcore/Services/KXBusyIndicator.h"
#include "Platform/VornuKexcore/Services/KXFeatureStatusParameters.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"

#include <QScrollArea>
#include <QVBoxLayout>

VQX3CallFeatureDisclosureViewController::VQX3CallFeatureDisclosureViewController(
    std::shared_ptr<VQX3CallFeaturesSession> session, const QString& title, VQX3FeaturePanelSection section,
    QWidget* parent)
    : VQX3DisclosureViewController(title, static_cast<qint64>(section), parent), m_session(std::move(session)) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationFeatureSectionIdentifier + QString::number(featureType()));
    scrollView()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel's background shows through the rows.
    scrollView()->viewport()->setAutoFillBackground(false);
    contentView()->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(contentView());
    m_rows->setContentsMargins(0, 0, 0, 10);
    m_rows->setSpacing(0);
    // The stretch stays last and pushes the rows to the top; rows are therefore inserted by index
    // and not appended.
    m_rows->addStretch(1);
    QPointer<VQX3CallFeatureDisclosureViewController> self(this);
    m_token = NotificationCenter::defaultCenter().addObserver(
        VQX3CallFeatureServiceDidChangeAvailableFeaturesNotification,
        guardedObserver(self, &VQX3CallFeatureDisclosureViewController::updateFeatureItems));
    // The subclass fills its rows once it is complete; a plain section does it now.
    if (section != VQX3FeaturePanelSection::Features) {
        // During this constructor a virtual call reaches only this class's version, so a
        // subclass's currentItems would not be used yet.
        updateFeatureItems();
    }
}

VQX3CallFeatureDisclosureViewController::~VQX3CallFeatureDisclosureViewController() = default;

// Rows whose widget has been destroyed are left out, so positions in the result need not match
// those in m_keys.
QList<VQX3CallFeatureItemViewController*> VQX3CallFeatureDisclosureViewController::featureItemViewControllers() const {
    QList<VQX3CallFeatureItemViewController*> rows;
    for (const auto& row : m_rowControllers) {
        if (row) {
            rows << row.data();
        }
    }
    return rows;
}

QList<QWidget*> VQX3CallFeatureDisclosureViewController::thirdPartyExtensionViewControllers() const {
    QList<QWidget*> rows;
    for (const auto& row : m_extensionRows) {
        if (row) {
            rows << row.data();
        }
    }
    return rows;
}

void VQX3CallFeatureDisclosureViewController::updateContentViewSizeWithAdditionalSizeUpdateBlock(Callback additional,
                                                                                                 Callback completion) {
    VQX3DisclosureViewController::updateContentViewSizeWithAdditionalSizeUpdateBlock(std::move(additional),
                                                                                     std::move(completion));
    // The outer section is resized by a separate call after this one, and neither callback is
    // passed on to it. A section that is not nested has no outer one.
    if (auto* outer = enclosedViewController()) {
        outer->updateContentViewSize();
    }
}

double VQX3CallFeatureDisclosureViewController::contentViewHeight() const {
    // Equals the bottom margin set on the layout in the constructor. Two rows of 30 give 10 + 30 +
    // 30 = 70.
    double height = 10;
    for (auto* row : thirdPartyExtensionViewControllers()) {
        height += row->height();
    }
    for (const auto& row : m_rowControllers) {
        if (row) {
            height += row->height();
        }
    }
    return height;
}

std::shared_ptr<VQX3CallFeatureManager> VQX3CallFeatureDisclosureViewController::callFeatureManager() const {
    // Asked for anew at each call and not stored, so callers must handle a null result.
    return VQX3CallFeatureManager::ofSession(*m_session);
}

QList<VQX3CallFeatureDisclosureViewController::KeyedItem>
VQX3CallFeatureDisclosureViewController::currentItems() const {
    QList<KeyedItem> items;
    auto manager = callFeatureManager();
    if (!manager) {
        return items;
    }
    switch (section()) {
    case VQX3FeaturePanelSection::Autodials:
        for (const auto& autodial : manager->autodials()) {
            // The key comes from the button location, so it stays the same when the manager
            // delivers a new object for that button; location 5 gives "20:5".
            items.append({QStringLiteral("20:%1").arg(autodial->buttonLocation()),
                          VQX3CallFeatureItem::autodialCallFeatureItem(manager, autodial)});
        }
        break;
    case VQX3FeaturePanelSection::BusyLines:
        for (const auto& indicator : manager->busyIndicators()) {
            items.append({QStringLiteral("19:%1").arg(indicator->buttonLocation()),
                          VQX3CallFeatureItem::busyIndicatorCallFeatureItem(manager, indicator)});
        }
        break;
    case VQX3FeaturePanelSection::HuntGroups:
        for (const auto& group : manager->huntGroups()) {
            items.append({QStringLiteral("21:%1").arg(group->huntGroupNumber()),
                          VQX3CallFeatureItem::huntGroupsCallFeatureItem(manager, group)});
        }
        break;
    // The other sections get no items here: other extensions are handled in updateFeatureItems,
    // and the own features come from a subclass's override.
    default:
        break;
    }
    return items;
}

void VQX3CallFeatureDisclosureViewController::updateFeatureItems() {
    if (section() == VQX3FeaturePanelSection::OtherExtensions) {
        // Matched by extension: an entry that stays keeps its menu.
        auto manager = callFeatureManager();
        QStringList extensions;
        if (manager) {
            extensions = manager->thirdPartyExtensions().keys();
        }
        // Sorting makes the comparison below independent of the order of the keys. The order is by
        // text, so "100" comes before "20".
        extensions.sort();
        // Only the set of extensions counts here; a change within one extension leaves its row
        // alone.
        if (extensions == m_extensions) {
            return;
        }
        QList<QPointer<QWidget>> rows;
        for (const QString& extension : std::as_const(extensions)) {
            const int existing = int(m_extensions.indexOf(extension));
            QWidget* row = nullptr;
            if (existing >= 0 && m_extensionRows.at(existing)) {
                row = m_extensionRows.at(existing).data();
                // Marks the widget as taken, so that the clean-up loop below does not delete it.
                m_extensionRows[existing] = nullptr;
            } else {
                // The manager cannot be null here, because without one the list of extensions is
                // empty and this loop does not run.
                row = new VQX3CallFeaturesForThirdPartyExtensionViewController(
                    m_session, manager->thirdPartyExtensions().value(extension), contentView());
            }
            rows << row;
        }
        for (const auto& gone : std::as_const(m_extensionRows)) {
            if (gone) {
                gone->hide();
                gone->deleteLater();
            }
        }
        // Both lists are replaced together, since the index of an extension is used to find its
        // row.
        m_extensionRows = rows;
        m_extensions = extensions;
        for (auto* row : thirdPartyExtensionViewControllers()) {
            m_rows->removeWidget(row);
        }
        int index = 0;
        for (auto* row : thirdPartyExtensionViewControllers()) {
            m_rows->insertWidget(index++, row);
        }
        updateContentViewSize();
        return;
    }
    const int before = int(m_rowControllers.size());
    QList<QPointer<VQX3CallFeatureItemViewController>> rows;
    QStringList keys;
    for (const auto& keyed : currentItems()) {
        // An item that could not be made gets neither a row nor a key, so a later update that does
        // yield it starts with a new row.
        if (!keyed.item) {
            continue;
        }
        const int existing = int(m_keys.indexOf(keyed.key));
        VQX3CallFeatureItemViewController* row = nullptr;
        if (existing >= 0 && m_rowControllers.at(existing)) {
            row = m_rowControllers.at(existing).data();
            // The widget stays but works with the newly built item from now on.
            row->setFeatureItem(keyed.item);
            // An emptied key means the row was reused. With old keys "19:1", "19:2" and new keys
            // "19:2", "19:3", the second old key is emptied, a row is made for "19:3", and the
            // loop below removes only the row of "19:1".
            m_keys[existing].clear();
        } else {
            row = new VQX3CallFeatureItemViewController(m_session, keyed.item, contentView());
        }
        rows << row;
        keys << keyed.key;
    }
    for (int i = 0; i < m_keys.size(); ++i) {
        if (!m_keys.at(i).isEmpty() && m_rowControllers.at(i)) {
            m_rowControllers.at(i)->deleteLater();
            // Deletion waits for the event loop, so hiding takes the row off the screen at once.
            m_rowControllers.at(i)->hide();
        }
    }
    m_rowControllers = rows;
    m_keys = keys;
    for (const auto& row : rows) {
        // All kept rows leave the layout first, so that each index below is the row's final place,
        // ahead of the stretch and anything else still in the layout.
        m_rows->removeWidget(row);
    }
    for (int i = 0; i < rows.size(); ++i) {
        m_rows->insertWidget(i, rows.at(i));
    }
    // One row gone and one added leaves the count equal, and then no resize is asked for.
    if (before != rows.size()) {
        updateContentViewSize();
    }
}
