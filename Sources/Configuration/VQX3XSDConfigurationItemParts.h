#pragma once

#include "Sources/Configuration/VQX3XSDConfigurationNameTables.h"

#include <QString>

#include <memory>
#include <optional>

class VQX3XSDConfigurationItem;

class VQX3XSDConfigurationCategoryItemDelegate;
class VQX3XSDConfigurationItemDelegate;
class VQX3XSDConfigurationItemDevicesDelegate;
class VQXLXSDConfigItem;

// Parts of a settings item that own one concern each; the item holds one of each.

// What a credentials row binds: its kind, the library items of the password, the
// single sign-on switches and the service (by path as the layout names them), whether
// the row stands for a service, and whether the user changed the credentials since the
// last challenge.
class VQX3XSDConfigurationCredentials {
public:
    VQX3XSDConfigurationCredentialsType credentialsType() const { return m_credentialsType; }
    const QString& vqxlPasswordConfigItemPath() const { return m_vqxlPasswordConfigItemPath; }
    const QString& vqxlGlobalSsoConfigItemPath() const { return m_vqxlGlobalSsoConfigItemPath; }
    const QString& vqxlServiceSsoConfigItemPath() const { return m_vqxlServiceSsoConfigItemPath; }
    const QString& vqxlServiceConfigItemPath() const { return m_vqxlServiceConfigItemPath; }
    const QString& passwordLabelAccessibilityDescription() const { return m_passwordLabelAccessibilityDescription; }
    const QString& passwordControlAccessibilityDescription() const { return m_passwordControlAccessibilityDescription; }
    const std::shared_ptr<VQXLXSDConfigItem>& vqxlPasswordConfig() const { return m_vqxlPasswordConfig; }
    void setVqxlPasswordConfig(const std::shared_ptr<VQXLXSDConfigItem>& v) { m_vqxlPasswordConfig = v; }
    const std::shared_ptr<VQXLXSDConfigItem>& vqxlGlobalSsoConfig() const { return m_vqxlGlobalSsoConfig; }
    void setVqxlGlobalSsoConfig(const std::shared_ptr<VQXLXSDConfigItem>& v) { m_vqxlGlobalSsoConfig = v; }
    const std::shared_ptr<VQXLXSDConfigItem>& vqxlServiceSsoConfig() const { return m_vqxlServiceSsoConfig; }
    void setVqxlServiceSsoConfig(const std::shared_ptr<VQXLXSDConfigItem>& v) { m_vqxlServiceSsoConfig = v; }
    const std::shared_ptr<VQXLXSDConfigItem>& vqxlServiceConfig() const { return m_vqxlServiceConfig; }
    void setVqxlServiceConfig(const std::shared_ptr<VQXLXSDConfigItem>& v) { m_vqxlServiceConfig = v; }
    bool credentialsChanged() const { return m_credentialsChanged; }
    void setCredentialsChanged(bool v) { m_credentialsChanged = v; }
    bool isService() const { return m_isService; }
    bool shouldLockIfUnifiedLoginLocked() const { return m_shouldLockIfUnifiedLoginLocked; }

private:
    friend class VQX3XSDConfigurationItem;
    VQX3XSDConfigurationCredentialsType m_credentialsType = VQX3XSDConfigurationCredentialsType::Unknown;
    QString m_vqxlPasswordConfigItemPath;
    QString m_vqxlGlobalSsoConfigItemPath;
    QString m_vqxlServiceSsoConfigItemPath;
    QString m_vqxlServiceConfigItemPath;
    QString m_passwordLabelAccessibilityDescription;
    QString m_passwordControlAccessibilityDescription;
    std::shared_ptr<VQXLXSDConfigItem> m_vqxlPasswordConfig;
    std::shared_ptr<VQXLXSDConfigItem> m_vqxlGlobalSsoConfig;
    std::shared_ptr<VQXLXSDConfigItem> m_vqxlServiceSsoConfig;
    std::shared_ptr<VQXLXSDConfigItem> m_vqxlServiceConfig;
    bool m_credentialsChanged = false;
    bool m_isService = false;
    bool m_shouldLockIfUnifiedLoginLocked = false;
};

// Who the item tells about its edits: the settings screen, the device rows and the
// category list (all held weakly).
class VQX3XSDConfigurationItemListeners {
public:
    std::shared_ptr<VQX3XSDConfigurationItemDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<VQX3XSDConfigurationItemDelegate>& v) { m_delegate = v; }
    std::shared_ptr<VQX3XSDConfigurationItemDevicesDelegate> devicesDelegate() const {
        return m_devicesDelegate.lock();
    }
    void setDevicesDelegate(const std::shared_ptr<VQX3XSDConfigurationItemDevicesDelegate>& v) {
        m_devicesDelegate = v;
    }
    std::shared_ptr<VQX3XSDConfigurationCategoryItemDelegate> categoryItemDelegate() const {
        return m_categoryItemDelegate.lock();
    }
    void setCategoryItemDelegate(const std::shared_ptr<VQX3XSDConfigurationCategoryItemDelegate>& v) {
        m_categoryItemDelegate = v;
    }

private:
    friend class VQX3XSDConfigurationItem;
    std::weak_ptr<VQX3XSDConfigurationItemDelegate> m_delegate;
    std::weak_ptr<VQX3XSDConfigurationItemDevicesDelegate> m_devicesDelegate;
    std::weak_ptr<VQX3XSDConfigurationCategoryItemDelegate> m_categoryItemDelegate;
};

// What a text row accepts and how it shows it: the filter its text must match, the
// bounds and unit of a number, whether the input is hidden and whether it shows as a link.
class VQX3XSDConfigurationInputRules {
public:
    const QString& filterRegularExpression() const { return m_filterRegularExpression; }
    std::optional<bool> obscureInput() const { return m_obscureInput; }
    std::optional<bool> convertToHyperlink() const { return m_convertToHyperlink; }
    void setConvertToHyperlink(std::optional<bool> v) { m_convertToHyperlink = v; }
    std::optional<double> minValue() const { return m_minValue; }
    std::optional<double> maxValue() const { return m_maxValue; }
    qint64 unitType() const { return m_unitType; }

private:
    friend class VQX3XSDConfigurationItem;
    QString m_filterRegularExpression;
    std::optional<bool> m_obscureInput;
    std::optional<bool> m_convertToHyperlink;
    std::optional<double> m_minValue;
    std::optional<double> m_maxValue;
    qint64 m_unitType = 0; // VQX3XSDConfigurationItem::UnitUnknown
};
