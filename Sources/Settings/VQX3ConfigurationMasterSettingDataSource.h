#pragma once

#include "VQX3ConfigurationMenuTableView.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"
#include "Sources/Toolkit/VQX3MenuTableCells.h"

#include <QPointer>

#include <memory>
#include <vector>

inline const QString VQX3AutomationMenuTableCellViewIdentifier =
    QStringLiteral("VQX3AutomationMenuTableCellViewIdentifier");

class VQX3ConfigurationMasterSettingDataSourceDelegate {
public:
    virtual ~VQX3ConfigurationMasterSettingDataSourceDelegate() = default;
    virtual void configurationMasterDataSourceDidClickedRow(int row) = 0;
};

// The left list of the settings window: one row per category and the check-for-services
// button row. It never selects by itself; clicks go to the view controller.
class VQX3ConfigurationMasterSettingDataSource
    : public VQX3ConfigurationMenuTableDataSource,
      public VQX3XSDConfigurationCategoryItemDelegate,
      public std::enable_shared_from_this<VQX3ConfigurationMasterSettingDataSource> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationMasterSettingDataSource");
    using ItemPtr = std::shared_ptr<VQX3XSDConfigurationItem>;

    static std::shared_ptr<VQX3ConfigurationMasterSettingDataSource>
    create(std::weak_ptr<VQX3ConfigurationMasterSettingDataSourceDelegate> delegate);

    QList<ItemPtr> settings() const { return m_settings; }
    void setSettings(const QList<ItemPtr>& settings) { m_settings = settings; }
    void updateCheckForServiceButtonAvailabilityAndTooltips();
    VQX3MenuTableButtonCellView* checkForServiceCellView() const { return m_checkForServiceCellView; }
    QString checkForServiceTooltip() const { return m_tooltip; }

    int numberOfRowsInTableView(VQX3ConfigurationMenuTableView& table) override;
    int tableViewHeightOfRow(VQX3ConfigurationMenuTableView& table, int row) override;
    QWidget* tableViewViewForRow(VQX3ConfigurationMenuTableView& table, int row) override;
    void tableViewDidClickedRow(VQX3ConfigurationMenuTableView& table, int row) override;
    void tableViewSelectionDidChange(VQX3ConfigurationMenuTableView& table) override;
    void configurationItemDidClickCheckForServiceButton(VQX3XSDConfigurationItem& item) override;

private:
    explicit VQX3ConfigurationMasterSettingDataSource(std::weak_ptr<VQX3ConfigurationMasterSettingDataSourceDelegate> d)
        : m_delegate(std::move(d)) {}
    std::weak_ptr<VQX3ConfigurationMasterSettingDataSourceDelegate> m_delegate;
    QList<ItemPtr> m_settings;
    QPointer<VQX3MenuTableButtonCellView> m_checkForServiceCellView;
    QString m_tooltip;
    std::vector<ObserverToken> m_observers;
    QPointer<VQX3ConfigurationMenuTableView> m_table;
};
