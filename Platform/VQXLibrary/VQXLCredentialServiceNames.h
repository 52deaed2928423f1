#pragma once

#include <QString>
#include <QStringList>

// The names under which the credential mediator keeps each service's credentials.
namespace VQXLCredentialServiceNames {

inline const QString Sip = QStringLiteral("VornuSipService");
inline const QString Qib = QStringLiteral("VornuQibService");
inline const QString Ldap = QStringLiteral("VornuLdapService");
inline const QString AutoConfig = QStringLiteral("VornuAutoConfig");
inline const QString UnifiedLogin = QStringLiteral("VornuUnifiedLogin");
inline const QString Vyr = QStringLiteral("VornuVyrService");
inline const QString Ews = QStringLiteral("VornuEwsService");
inline const QString UnifiedPortal = QStringLiteral("VornuUnifiedPortalService");
inline const QString Pruk = QStringLiteral("VornuPrukService");
inline const QString OAuth = QStringLiteral("VornuOAuthService");
inline const QString Proxy = QStringLiteral("VornuProxyService");

inline QStringList all() {
    return {Sip, Qib, Ldap, AutoConfig, UnifiedLogin, Vyr, Ews, UnifiedPortal, Pruk, OAuth, Proxy};
}

} // namespace VQXLCredentialServiceNames
