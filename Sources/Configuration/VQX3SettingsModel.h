#pragma once

#include <QString>

#include <functional>
#include <memory>

class VQX3Config;
class VQX3SettingsBaseline;
class VQX3XSDConfigurationItem;
class VQXLClient;
class VQXLXSDConfigurationData;

// What one opening of the settings window shows and edits: the item tree, a private
// copy of the client's configuration data and a local preferences object read for the
// window, with the unified-login switches as they stood when it was built. Nothing
// reaches the client or the preferences file before saveChanges().
class VQX3SettingsModel {
public:
    inline static const QString ClassName = QStringLiteral("VQX3SettingsModel");

    VQX3SettingsModel();
    ~VQX3SettingsModel();

    std::shared_ptr<VQX3XSDConfigurationItem> viewModel() const { return m_viewModel; }
    void setViewModel(const std::shared_ptr<VQX3XSDConfigurationItem>& v) { m_viewModel = v; }
    std::shared_ptr<VQXLXSDConfigurationData> vqxlSettingsModel() const { return m_vqxlSettingsModel; }
    void setVqxlSettingsModel(const std::shared_ptr<VQXLXSDConfigurationData>& v) { m_vqxlSettingsModel = v; }
    std::shared_ptr<VQX3Config> localSettingsModel() const { return m_localSettingsModel; }
    void setLocalSettingsModel(const std::shared_ptr<VQX3Config>& v) { m_localSettingsModel = v; }
    std::shared_ptr<VQX3XSDConfigurationItem> unifiedLoginConfigurationItem() const {
        return m_unifiedLoginConfigurationItem;
    }
    void setUnifiedLoginConfigurationItem(const std::shared_ptr<VQX3XSDConfigurationItem>& v) {
        m_unifiedLoginConfigurationItem = v;
    }
    std::shared_ptr<VQX3SettingsBaseline> baseline() const { return m_baseline; }

    bool unifiedLoginEnabledSavedValue() const { return m_unifiedLoginEnabledSavedValue; }
    bool sipUnifiedLoginEnabledSavedValue() const { return m_sipUnifiedLoginEnabledSavedValue; }
    qint64 qibUnifiedLoginEnabledSavedValue() const { return m_qibUnifiedLoginEnabledSavedValue; }
    bool ldapUnifiedLoginEnabledSavedValue() const { return m_ldapUnifiedLoginEnabledSavedValue; }
    qint64 vyrUnifiedLoginEnabledSavedValue() const { return m_vyrUnifiedLoginEnabledSavedValue; }
    bool ewsUnifiedLoginEnabledSavedValue() const { return m_ewsUnifiedLoginEnabledSavedValue; }
    bool unifiedPortalUnifiedLoginEnabledSavedValue() const { return m_unifiedPortalUnifiedLoginEnabledSavedValue; }

    // Copies the unified-login values out of the configuration data.
    void saveUnifiedLoginValues();
    // Puts the saved unified-login values back and clears their updated marks.
    void restoreUnifiedConfigurationToDefaults();
    // The window's Done: saves the local preferences and hands the edited configuration
    // to the client. False when the preferences file could not be written (the client
    // still gets the configuration).
    bool saveChanges(VQXLClient& client);
    // Run by Done after the preferences are saved: the device page's temporary
    // choices go to the device model. Installed by the composition root.
    static void setDoneHandler(std::function<void()> handler);

private:
    std::shared_ptr<VQX3XSDConfigurationItem> m_viewModel;
    std::shared_ptr<VQXLXSDConfigurationData> m_vqxlSettingsModel;
    std::shared_ptr<VQX3Config> m_localSettingsModel;
    std::shared_ptr<VQX3XSDConfigurationItem> m_unifiedLoginConfigurationItem;
    std::shared_ptr<VQX3SettingsBaseline> m_baseline;
    bool m_unifiedLoginEnabledSavedValue = false;
    bool m_sipUnifiedLoginEnabledSavedValue = false;
    qint64 m_qibUnifiedLoginEnabledSavedValue = 0;
    bool m_ldapUnifiedLoginEnabledSavedValue = false;
    qint64 m_vyrUnifiedLoginEnabledSavedValue = 0;
    bool m_ewsUnifiedLoginEnabledSavedValue = false;
    bool m_unifiedPortalUnifiedLoginEnabledSavedValue = false;
};
