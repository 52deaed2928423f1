#pragma once

#include "KXContactTypes.h"

#include <QString>

// The kind of LDAP server, which decides the entries a search looks at and the
// attributes read from them: Active Directory's user entries (account name
// "sAMAccountName", "department", "thumbnailPhoto"), OpenLDAP's inetOrgPerson entries
// ("uid", "ou", "jpegPhoto"), or, for a server of another kind, every person entry
// with the attributes of either.
enum class KXDirectoryServerKind : int { Generic = 0, ActiveDirectory = 1, OpenLDAP = 2 };

// Where the contact service searches the enterprise directory. With type LDAP and a
// server address the service asks that server; otherwise the deployment's own
// directory answers. The password comes from the credential store, is kept in
// memory only and is never logged.
struct KXDirectoryConfiguration {
    KXDirectoryType type = KXDirectoryType::Simulated;
    QString serverAddress; // "ldap://host:port" or "ldaps://host:port"
    // Whether the bind goes only over TLS: StartTLS on an "ldap" address, TLS from the
    // start on an "ldaps" one. Off only when the configuration asks for plain LDAP on
    // purpose; the password then goes in the clear to a server that offers no TLS.
    bool requiresTls = true;
    QString searchBase;
    int searchScope = 2; // 0 base, 1 one level, 2 subtree
    KXDirectoryServerKind serverKind = KXDirectoryServerKind::Generic;
    QString bindDn;
    QString password;
    int timeoutSeconds = 10;
    // PEM certificates trusted beside the system's authorities (the configuration's own).
    QByteArray trustedCertificates;

    bool usesLdap() const { return type == KXDirectoryType::LDAP && !serverAddress.isEmpty(); }
};
