#include "VQX3SettingsModel.h"

#include "VQX3ConfigSubitemsProvider.h"

#include "VQX3Config.h"
#include "VQX3SettingsBaseline.h"
#include "VQX3XSDConfigurationItem.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

namespace {

const char* const UnifiedLoginPath = "unifiedLoginConfiguration.ssoEnabled";
const char* const SipPath = "sipConfiguration.sipSso";
const char* const QibPath = "qibConfiguration.esmSso";
const char* const LdapPath = "ldapConfiguration.dirSso";
const char* const VyrPath = "vornuKexcoreConfiguration.vyrSso";
const char* const EwsPath = "ewsConfiguration.ewsSso";
const char* const PortalPath = "conferenceConfiguration.unifiedPortalSso";

} // namespace

VQX3SettingsModel::VQX3SettingsModel() : m_baseline(std::make_shared<VQX3SettingsBaseline>()) {}

VQX3SettingsModel::~VQX3SettingsModel() = default;

void VQX3SettingsModel::saveUnifiedLoginValues() {
    if (!m_vqxlSettingsModel) {
        return;
    }
    const auto value = [this](const char* path) { return m_vqxlSettingsModel->valueForKeyPath(QLatin1String(path)); };
    m_unifiedLoginEnabledSavedValue = value(UnifiedLoginPath).toBool();
    m_sipUnifiedLoginEnabledSavedValue = value(SipPath).toBool();
    m_qibUnifiedLoginEnabledSavedValue = value(QibPath).toLongLong();
    m_ldapUnifiedLoginEnabledSavedValue = value(LdapPath).toBool();
    m_vyrUnifiedLoginEnabledSavedValue = value(VyrPath).toLongLong();
    m_ewsUnifiedLoginEnabledSavedValue = value(EwsPath).toBool();
    m_unifiedPortalUnifiedLoginEnabledSavedValue = value(PortalPath).toBool();
}

void VQX3SettingsModel::restoreUnifiedConfigurationToDefaults() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("restoreUnifiedConfigurationToDefaults"));
    if (m_unifiedLoginConfigurationItem) {
        m_unifiedLoginConfigurationItem->setSectionExpanded(m_unifiedLoginEnabledSavedValue);
    }
    if (!m_vqxlSettingsModel) {
        return;
    }
    const auto restore = [this](const char* path, const QVariant& value) {
        auto item = m_vqxlSettingsModel->itemForKeyPath(QLatin1String(path));
        if (!item) {
            return;
        }
        // The items keep their own kinds: a flag for a boolean item, a number otherwise.
        if (!item->setValue(value)) {
            item->setValue(value.toLongLong());
        }
        item->setUpdated(false);
    };
    restore(UnifiedLoginPath, m_unifiedLoginEnabledSavedValue);
    restore(SipPath, m_sipUnifiedLoginEnabledSavedValue);
    restore(QibPath, m_qibUnifiedLoginEnabledSavedValue);
    restore(LdapPath, m_ldapUnifiedLoginEnabledSavedValue);
    restore(VyrPath, m_vyrUnifiedLoginEnabledSavedValue);
    restore(EwsPath, m_ewsUnifiedLoginEnabledSavedValue);
    restore(PortalPath, m_unifiedPortalUnifiedLoginEnabledSavedValue);
}

namespace {
std::function<void()>& doneHandler() {
    static SharedSlot<std::function<void()>> handler;
    return *handler;
}
} // namespace

void VQX3SettingsModel::setDoneHandler(std::function<void()> handler) { doneHandler() = std::move(handler); }

bool VQX3SettingsModel::saveChanges(VQXLClient& client) {
    if (m_localSettingsModel) {
        m_localSettingsModel->saveLocalVQXItems();
    }
    const bool saved = !m_localSettingsModel || m_localSettingsModel->save();
    if (m_vqxlSettingsModel) {
        client.setConfigurationData(m_vqxlSettingsModel->copy());
    }
    if (const auto& handler = doneHandler(); handler) {
        handler();
    }
    return saved;
}
