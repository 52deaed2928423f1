#pragma once

#include <QSet>

class VQXLXSDConfigurationData;

// Operations the application adds to the client library's configuration data.
namespace VQX3VQXLXSDConfigurationDataExtensions {

// The messaging providers the configuration enables: 0 the messaging server
// (qibConfiguration.esmEnabled), 1 the cloud service (prukConfiguration.enableVornuCloudAccounts).
QSet<int> enabledProviderTypes(const VQXLXSDConfigurationData& configuration);
bool isAnyMessagingProviderEnabled(const VQXLXSDConfigurationData& configuration);

} // namespace VQX3VQXLXSDConfigurationDataExtensions
