#include "VQX3ConfigurationMasterSettingDataSource.h"

#include "VQX3ConfigurationCellIdentifiers.h"
#include "VQX3SettingsHosts.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuTableCells.h"

std::shared_ptr<VQX3ConfigurationMasterSettingDataSource>
VQX3ConfigurationMasterSettingDataSource::create(std::weak_ptr<VQX3ConfigurationMasterSettingDataSourceDelegate> d) {
    std::shared_ptr<VQX3ConfigurationMasterSettingDataSource> source(
        new VQX3ConfigurationMasterSettingDataSource(std::move(d)));
    std::weak_ptr<VQX3ConfigurationMasterSettingDataSource> weak = source;
    for (const QString& name : {VQX3NotificationCallDidEstablish, VQX3CallDidEndNotification,
                                VQX3CallDidHoldNotification, VQX3CallDidUnholdNotification}) {
        source->m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
            name,
            guardedObserver(
                weak, &VQX3ConfigurationMasterSettingDataSource::updateCheckForServiceButtonAvailabilityAndTooltips)));
    }
    return source;
}

int VQX3ConfigurationMasterSettingDataSource::numberOfRowsInTableView(VQX3ConfigurationMenuTableView& table) {
    m_table = &table;
    return static_cast<int>(m_settings.size());
}

int VQX3ConfigurationMasterSettingDataSource::tableViewHeightOfRow(VQX3ConfigurationMenuTableView&, int row) {
    return row >= 0 && row < m_settings.size() && m_settings[row]->itemType() == VQX3XSDConfigurationItem::TypeButton
               ? 38
               : 28;
}

QWidget* VQX3ConfigurationMasterSettingDataSource::tableViewViewForRow(VQX3ConfigurationMenuTableView& table, int row) {
    if (row < 0 || row >= m_settings.size()) {
        return nullptr;
    }
    const ItemPtr item = m_settings[row];
    if (item->itemType() == VQX3XSDConfigurationItem::TypeButton) {
        auto* cell = table.makeViewWithIdentifier<VQX3MenuTableButtonCellView>(VQX3MenuTableButtonCellViewIdentifier);
        if (!cell) {
            return nullptr;
        }
        std::weak_ptr<VQX3XSDConfigurationItem> weak = item;
        cell->configureWithConfigurationItem(item->title(), [weak, cell] {
            if (auto i = weak.lock()) {
                i->buttonClicked(cell->button());
            }
        });
        cell->button()->setAccessibleName(item->title());
        item->listeners().setCategoryItemDelegate(shared_from_this());
        if (item->onClickActionType() == VQX3XSDConfigurationItem::ActionCheckForServices) {
            m_checkForServiceCellView = cell;
            updateCheckForServiceButtonAvailabilityAndTooltips();
        }
        return cell;
    }
    auto* cell = table.makeViewWithIdentifier<VQX3MenuTableCellView>(VQX3MenuTableCellViewIdentifier);
    if (!cell) {
        return nullptr;
    }
    cell->setObjectName(VQX3AutomationMenuTableCellViewIdentifier);
    cell->setMenuLabel(item->title());
    cell->menuItemLabel()->setObjectName(item->labelAccessibilityDescription());
    cell->setAccessibleName(item->title());
    cell->setLabelWidth(VQX3FontExtension::scaledLength(130));
    cell->setLabelLeading(7);
    cell->setCustomToolTip(item->tooltip());
    cell->setDescription(QString());
    cell->descriptionLabel()->setVisible(false);
    cell->setArrowVisibility(false);
    const bool selected = row == table.selectedRow();
    cell->setActive(selected);
    cell->setNormalBackgroundColor(
        VQX3ColorExtension::colorForKeyPath(selected ? QStringLiteral("VQX3BlueGray") : QStringLiteral("VQX3White")));
    return cell;
}

void VQX3ConfigurationMasterSettingDataSource::tableViewSelectionDidChange(VQX3ConfigurationMenuTableView& table) {
    for (int row = 0; row < table.numberOfRows() && row < m_settings.size(); ++row) {
        auto* cell = qobject_cast<VQX3MenuTableCellView*>(table.viewAtRow(row));
        if (!cell || m_settings[row]->itemType() != VQX3XSDConfigurationItem::TypeCategory) {
            continue;
        }
        const bool selected = row == table.selectedRow();
        cell->setNormalBackgroundColor(VQX3ColorExtension::colorForKeyPath(selected ? QStringLiteral("VQX3BlueGray")
                                                                                    : QStringLiteral("VQX3White")));
        cell->setActive(selected);
        cell->update();
    }
}

void VQX3ConfigurationMasterSettingDataSource::tableViewDidClickedRow(VQX3ConfigurationMenuTableView&, int row) {
    if (row < 0 || row >= m_settings.size() || m_settings[row]->itemType() == VQX3XSDConfigurationItem::TypeButton) {
        return;
    }
    if (auto d = m_delegate.lock()) {
        d->configurationMasterDataSourceDidClickedRow(row);
    }
}

void VQX3ConfigurationMasterSettingDataSource::configurationItemDidClickCheckForServiceButton(
    VQX3XSDConfigurationItem& item) {
    if (item.itemType() != VQX3XSDConfigurationItem::TypeButton) {
        return;
    }
    for (int row = 0; row < m_settings.size(); ++row) {
        if (m_settings[row].get() == &item) {
            if (auto d = m_delegate.lock()) {
                d->configurationMasterDataSourceDidClickedRow(row);
            }
            return;
        }
    }
}

void VQX3ConfigurationMasterSettingDataSource::updateCheckForServiceButtonAvailabilityAndTooltips() {
    const auto client = VQX3SettingsHosts::configuration().client();
    const bool allowed =
        client && client->configurationManager() && client->configurationManager()->isGimloCloudAllowed();
    const bool calls = VQX3SettingsHosts::calls().hasHeldCalls() || VQX3SettingsHosts::calls().hasActiveCall();
    if (!allowed) {
        m_tooltip = VQX3LocalizedString("VQX3ConfigurationViewController.checkForServiceCurrentlyUnavaiblable",
                                        "Check for Services is currently unavailable.");
    } else if (calls) {
        m_tooltip = VQX3LocalizedString("VQX3ConfigurationViewController.checkForServiceDisableOnCall",
                                        "Check for Services is disabled when on a call");
    } else {
        m_tooltip = QString(QLatin1String(""));
    }
    if (VQX3MenuTableButtonCellView* cell = m_checkForServiceCellView) {
        cell->setEnabled(allowed && !calls);
        const QString tooltip = m_tooltip;
        cell->setCustomTooltipMessageBlock([tooltip] { return tooltip; });
    }
}
