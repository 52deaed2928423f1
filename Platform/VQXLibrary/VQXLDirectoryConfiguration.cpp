#include "VQXLDirectoryConfiguration.h"

#include "VQXLCredentialCache.h"
#include "VQXLXSDConfigurationData.h"

#include "Platform/KXU/VQX3Log.h"

namespace VQXLDirectoryConfiguration {

namespace {
const QString DirectoryClassName = QStringLiteral("VQXLDirectoryConfiguration");

QVariant directoryItem(const VQXLXSDConfigurationData& data, const char* key) {
    return data.valueForKeyPath(QStringLiteral("ldapConfiguration.") + QLatin1String(key));
}
} // namespace

QString serverAddress(const QString& configured) {
    const QString address = configured.trimmed();
    if (address.isEmpty() || address.contains(QStringLiteral("://"))) {
        return address; // an address of another scheme is refused by the LDAP library
    }
    return QStringLiteral("ldap://") + address;
}

KXDirectoryConfiguration fromConfiguration(const VQXLXSDConfigurationData& data,
                                           const VQXLCredentialCache& credentials) {
    KXDirectoryConfiguration configuration;
    const QString address = serverAddress(directoryItem(data, "dirServerAddress").toString());
    if (!directoryItem(data, "dirEnabled").toBool() || address.isEmpty()) {
        return configuration;
    }
    configuration.type = KXDirectoryType::LDAP;
    configuration.serverAddress = address;
    // Plain LDAP only when asked for on purpose; an unset item keeps TLS.
    const QVariant useTls = directoryItem(data, "dirUseTls");
    configuration.requiresTls = !useTls.isValid() || useTls.toBool();
    configuration.searchBase = directoryItem(data, "dirSearchRoot").toString().trimmed();
    const int scope = directoryItem(data, "ldapScope").toInt();
    configuration.searchScope = scope >= 0 && scope <= 2 ? scope : 2;
    // Unknown kinds are searched as a generic server.
    const int kind = directoryItem(data, "ldapType").toInt();
    configuration.serverKind = kind >= 0 && kind <= 2 ? KXDirectoryServerKind(kind) : KXDirectoryServerKind::Generic;
    configuration.bindDn = credentials.account();
    if (configuration.bindDn.isEmpty()) {
        configuration.bindDn = directoryItem(data, "dirUsername").toString();
    }
    configuration.password = credentials.password();
    if (configuration.password.isEmpty()) {
        configuration.password = directoryItem(data, "dirPassword").toString();
    }
    VQX3Log::info(QStringLiteral("[%@] Contacts are searched in the configured LDAP directory (scope %d, type %d)."),
                  DirectoryClassName, configuration.searchScope, int(configuration.serverKind));
    return configuration;
}

} // namespace VQXLDirectoryConfiguration
