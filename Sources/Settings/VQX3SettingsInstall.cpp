#include "VQX3SettingsInstall.h"

#include "VQX3SettingsHosts.h"
#include "VQX3SettingsSession.h"

void VQX3SettingsInstall::install(const std::shared_ptr<VQX3SettingsSession>& session) {
    Q_ASSERT(session);
    VQX3SettingsHosts::install(std::make_shared<VQX3SettingsHosts::DefaultConfiguration>(session));
    VQX3SettingsHosts::install(std::make_shared<VQX3SettingsHosts::DefaultCalls>(session));
    VQX3SettingsHosts::install(std::make_shared<VQX3SettingsHosts::DefaultDevices>(session));
    VQX3SettingsHosts::install(std::make_shared<VQX3SettingsHosts::DefaultContacts>(session));
    VQX3SettingsHosts::install(std::make_shared<VQX3SettingsHosts::DefaultAlerts>(session));
}
