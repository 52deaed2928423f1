#pragma once

#include "Platform/VornuKexcore/Contacts/KXDirectoryConfiguration.h"

#include <QString>

#include <memory>

class KXCredentialProvider;

// What a provisioned SIP account gives the SDK user: who it is, where it registers,
// and how it proves it (a password, or a credential provider asked at each challenge
// when the password is null).
struct KXUserConfiguration {
    QString address; // "user@domain"; made of userName and domain when empty
    QString userName;
    QString domain;
    QString registrarAddress;
    QString proxyAddress;
    QString password;
    std::weak_ptr<KXCredentialProvider> credentialProvider;
    QString displayName;
    // The enterprise directory of the user's contact service (the deployment's own
    // unless an LDAP server is configured).
    KXDirectoryConfiguration directory;

    QString addressOfRecord() const {
        if (!address.isEmpty()) {
            return address;
        }
        return domain.isEmpty() ? userName : userName + QLatin1Char('@') + domain;
    }
};
