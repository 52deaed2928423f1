#pragma once

#include "Platform/VornuKexcore/Contacts/KXDirectoryConfiguration.h"

class VQXLCredentialCache;
class VQXLXSDConfigurationData;

namespace VQXLDirectoryConfiguration {

// The enterprise directory the signed-in user's contact service asks, made of the
// library configuration's directory items (enabled, server, search root, scope, server type) and the
// directory service's cached credentials (the configured account and password when the
// cache holds none). Without an enabled directory
// with a server address the deployment's own directory answers.
KXDirectoryConfiguration fromConfiguration(const VQXLXSDConfigurationData& data,
                                           const VQXLCredentialCache& credentials);

// "host" and "host:port" become "ldap://" addresses; an address with a scheme is taken
// as it is.
QString serverAddress(const QString& configured);

} // namespace VQXLDirectoryConfiguration
