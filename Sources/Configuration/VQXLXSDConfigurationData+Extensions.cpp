#include "VQXLXSDConfigurationData+Extensions.h"

#include "VQX3XSDConfigurationNameTables.h"

#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

namespace VQX3VQXLXSDConfigurationDataExtensions {

QSet<int> enabledProviderTypes(const VQXLXSDConfigurationData& configuration) {
    QSet<int> types;
    if (configuration.valueForKeyPath(QStringLiteral("qibConfiguration.esmEnabled")).toBool()) {
        types.insert(int(VQX3MessagingProviderType::Qib));
    }
    if (configuration.valueForKeyPath(QStringLiteral("prukConfiguration.enableVornuCloudAccounts")).toBool()) {
        types.insert(int(VQX3MessagingProviderType::Cloud));
    }
    return types;
}

bool isAnyMessagingProviderEnabled(const VQXLXSDConfigurationData& configuration) {
    return !enabledProviderTypes(configuration).isEmpty();
}

} // namespace VQX3VQXLXSDConfigurationDataExtensions
