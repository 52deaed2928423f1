#pragma once

#include "VQX3ConfigurationMasterSettingDataSource.h"
#include "VQX3ConfigurationRightSettingDataSource.h"
#include "VQX3ConfigurationWindow.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

inline const QString VQX3AutomationConfigurationBackButtonIdentifier =
    QStringLiteral("VQX3AutomationConfigurationBackButtonIdentifier");
inline const QString VQX3AutomationConfigurationDoneButtonIdentifier =
    QStringLiteral("VQX3AutomationConfigurationDoneButtonIdentifier");
inline const QString VQX3AutomationConfigurationLeftMenuTableViewIdentifier =
    QStringLiteral("VQX3AutomationConfigurationLeftMenuTableViewIdentifier");
inline const QString VQX3AutomationConfigurationRightMenuTableViewIdentifier =
    QStringLiteral("VQX3AutomationConfigurationRightMenuTableViewIdentifier");
inline const QString VQX3AutomationConfigurationTitleLabelIdentifier =
    QStringLiteral("VQX3AutomationConfigurationTitleLabelIdentifier");
inline const QString VQX3AutomationConfigurationViewIdentifier =
    QStringLiteral("VQX3AutomationConfigurationViewIdentifier");
inline const QString VQX3AutomationConfigurationViewWithSettingsIdentifier =
    QStringLiteral("VQX3AutomationConfigurationViewWithSettingsIdentifier");

class QLabel;
class VQX3SettingsModel;
class VQXLXSDConfigurationData;

// The result the settings window answers its opener with.
// Closed by itself (Done, Connect, factory reset, reconfiguration) the window answers 0,
// with the configuration it handed to the client when it saved and with no data when
// it did not (reset and reconfiguration discard the edits); closed by the user, 3.
enum class VQX3ConfigurationWindowResult : int {
    ClosedItself = 0,
    Closed = 3,
};

// The logic of the settings window: shows a settings model's categories and screens,
// goes back, decides on Done whether the edits need a new sign-in, saves, and carries
// out factory reset, reconfiguration and reconnect.
class VQX3ConfigurationViewController : public VQX3ConfigurationMasterSettingDataSourceDelegate,
                                        public VQX3ConfigurationRightSettingDataSourceDelegate,
                                        public std::enable_shared_from_this<VQX3ConfigurationViewController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationViewController");
    using CompletionHandler = std::function<void(VQX3ConfigurationWindowResult result,
                                                 const std::shared_ptr<VQXLXSDConfigurationData>& data)>;

    static std::shared_ptr<VQX3ConfigurationViewController> create(QWidget* parent);
    ~VQX3ConfigurationViewController() override;

    QWidget* view() const { return m_view; }
    VQX3ConfigurationMenuTableView* leftMenuTableView() const { return m_leftMenuTableView; }
    VQX3ConfigurationMenuTableView* rightMenuTableView() override { return m_rightMenuTableView; }
    std::shared_ptr<VQX3SettingsModel> settingsModel() override { return m_settingsModel; }
    std::shared_ptr<VQX3ConfigurationMasterSettingDataSource> masterSettingsDataSource() const { return m_master; }
    std::shared_ptr<VQX3ConfigurationRightSettingDataSource> rightSettingsDataSource() const { return m_right; }
    VQX3HoverButton* doneButton() const { return m_doneButton; }
    VQX3HoverButton* backButton() const { return m_backButton; }
    QLabel* configurationTitleLabel() const { return m_titleLabel; }
    VQX3ConfigurationViewWithSettings* configurationViewWithSettings() const;

    // A null handler keeps the one held (a refresh keeps the opener's answer).
    void showSettings(const std::shared_ptr<VQX3SettingsModel>& model, const QString& categoryKey,
                      const QString& subcategoryKey, CompletionHandler handler, bool keepHandler = false);
    void refreshTableViewsWithSelectedCategoryKey(const QString& categoryKey,
                                                  const QString& subcategoryKey = QString());
    void showMasterSettingsForRow(int row);
    void showSubSettingsForRow(int row);
    void backActionButton();
    void releaseDevices();
    void updatePresenceSettings(const std::shared_ptr<VQX3SettingsModel>& fresh);
    bool hasCompletionHandler() const { return static_cast<bool>(m_completionHandler); }
    CompletionHandler takeCompletionHandler() { return std::exchange(m_completionHandler, {}); }

    // Done.
    void doneActionButton();
    void doneAction();
    bool settingsRequireRelogin();
    void saveSettings();
    void closeSettingsWindow();
    // Whether the user changed anything since the settings were shown.
    bool hasUnsavedChanges() const;
    // The user closes the window (Escape, its close button) with changes not saved: asks
    // whether to save them (Save saves as Done does, Don't Save closes without them,
    // Cancel keeps the window) and answers true, the close to be held back. False when
    // there is nothing to lose or the window closes itself.
    bool askBeforeClosing();
    bool unifiedSettingsChanged() const;

    // Delegate of the two lists.
    void configurationMasterDataSourceDidClickedRow(int row) override;
    void configurationRightDataSourceDidClickedRow(int row) override;
    void configurationRightDataSourceDidToggleSection() override;
    void startClientReconfigurationWithMethod(int method) override;
    void performFactoryReset() override;
    void updateActiveRecordingState() override;
    void showInApplicationTutorial() override;
    void didClickConnectButton() override;

private:
    VQX3ConfigurationViewController() = default;
    void build(QWidget* parent);
    // Registers every kind of cell of the two lists under its identifier, once.
    void setupTableViewCell();
    void observe();
    void refreshVisibleCategory(const QString& key);
    void setupOutlookAddOnConfiguration();
    void setTitle(const QString& title);
    void showAlert(const QString& title, const QString& message, const QStringList& buttons, const QString& window,
                   std::function<void(int)> handler);
    void reconfigure(int method, bool signedIn);

    QPointer<QWidget> m_view;
    QPointer<VQX3ConfigurationMenuTableView> m_leftMenuTableView;
    QPointer<VQX3ConfigurationMenuTableView> m_rightMenuTableView;
    QPointer<QLabel> m_titleLabel;
    QPointer<VQX3ConfigurationViewWithSettings> m_header;
    QPointer<QWidget> m_lineView;
    QPointer<VQX3HoverButton> m_doneButton;
    QPointer<VQX3HoverButton> m_backButton;
    CompletionHandler m_completionHandler;
    std::shared_ptr<VQX3ConfigurationMasterSettingDataSource> m_master;
    std::shared_ptr<VQX3ConfigurationRightSettingDataSource> m_right;
    std::shared_ptr<VQX3SettingsModel> m_settingsModel;
    std::vector<ObserverToken> m_observers;
    QVariantMap m_localBaseline;
    bool m_closingItself = false;
};
