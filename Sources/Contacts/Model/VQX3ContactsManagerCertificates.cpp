/*
 * Picks the certificate error source from the configuration: WUVO when vyrEnabled is true, vyrSrvr
 * is not empty and vyrPort reads as a non-zero number, otherwise QVJ, also when there is no
 * configuration data.
 */
#include "VQX3ContactsManager.h"

#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

VQX3CertificateErrorSource VQX3ContactsManager::certificateErrorSource() const {
    const auto data = configurationData();
    if (!data) {
        return VQX3CertificateErrorSource::QVJ;
    }
    const auto item = [&](const char* key) {
        return data->valueForKeyPath(QStringLiteral("vornuKexcoreConfiguration.") + QLatin1String(key));
    };
    const bool deviceServices =
        item("vyrEnabled").toBool() && !item("vyrSrvr").toString().isEmpty() && item("vyrPort").toInt() != 0;
    return deviceServices ? VQX3CertificateErrorSource::WUVO : VQX3CertificateErrorSource::QVJ;
}
