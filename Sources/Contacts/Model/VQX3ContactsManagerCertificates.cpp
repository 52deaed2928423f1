#include "VQX3ContactsManager.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Core/Container/VQX3Container.h"

VQX3CertificateErrorSource VQX3ContactsManager::certificateErrorSource() {
    const auto container = VQX3Container::defaultContainer();
    const auto client = container ? container->component<VQXLClient>() : nullptr;
    const auto manager = client ? client->configurationManager() : nullptr;
    const auto data = manager ? manager->configurationData() : nullptr;
    if (!data) {
        return VQX3CertificateErrorSource::QVJ;
    }
    const auto item = [&](const char* key) {
        return data->valueForKeyPath(QStringLiteral("vornuKexcoreConfiguration.") + QLatin1String(key));
    };
    const bool deviceServices =
        item("vyrEnabled").toBool() && !item("vyrSrvr").toString().trimmed().isEmpty() && item("vyrPort").toInt() != 0;
    return deviceServices ? VQX3CertificateErrorSource::WUVO : VQX3CertificateErrorSource::QVJ;
}
