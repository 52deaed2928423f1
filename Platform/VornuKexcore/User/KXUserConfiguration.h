#pragma once

#include "Platform/PhoneNumbers/PhoneNumbers.h"
#include "Platform/VornuKexcore/Contacts/KXDirectoryConfiguration.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class KXCredentialProvider;

// How the SIP signalling reaches the registrar.
enum class KXSipTransport : int { UDP = 0, TCP = 1, TLS = 2 };

// One SIP server an account may register at.
struct KXSipServerAddress {
    QString host;
    int port = 0; // 0: the transport's default
    KXSipTransport transport = KXSipTransport::TLS;
    bool operator==(const KXSipServerAddress&) const = default;
};

// How the media of calls is protected: not at all, SRTP with keys in the offer (SDES),
// or SRTP with keys agreed over DTLS.
enum class KXMediaEncryption : int { None = 0, SRTP = 1, DTLS = 2 };

// What a provisioned SIP account gives the SDK user: who it is, where it registers,
// and how it proves it (a password, or a credential provider asked at each challenge
// when the password is null).
struct KXUserConfiguration {
    QString address; // "user@domain"; made of userName and domain when empty
    QString userName;
    QString domain;
    QString registrarAddress;
    QString proxyAddress;
    // The registrar's port (0: the transport's default) and transport.
    int registrarPort = 0;
    KXSipTransport transport = KXSipTransport::TLS;
    // Authorities trusted besides the system's for TLS (PEM; empty: none): the client
    // library's private trust store.
    QByteArray trustedCertificates;
    QString password;
    std::weak_ptr<KXCredentialProvider> credentialProvider;
    QString displayName;
    // Media encryption offered on calls; when mandatory, a call without it fails.
    KXMediaEncryption mediaEncryption = KXMediaEncryption::SRTP;
    bool mediaEncryptionMandatory = false;
    // NAT traversal: ICE candidates, the STUN server ("host" or "host:port") that finds
    // the public address, and the TURN server that relays when nothing else gets through.
    bool iceEnabled = false;
    QString stunServer;
    QString turnServer;
    QString turnUserName;
    QString turnPassword;
    // The XCAP root that keeps the user's presence authorization rules ("https://host/xcap-root");
    // empty: the SIP server keeps them on its own SIP port.
    QString presenceRulesRoot;
    // The account may send and receive messages; without it the messaging service of a
    // SIP account reports itself unavailable.
    bool messagingAllowed = true;
    // The enterprise directory of the user's contact service (the deployment's own
    // unless an LDAP server is configured).
    KXDirectoryConfiguration directory;
    // The provisioned dialing rules, applied to the calls created with applyDialingRules
    // while they are enabled.
    bool dialingRulesEnabled = false;
    PhoneNumbers::DialingRules dialingRules;
    // The account's further servers, in order: a registration that cannot reach the
    // registrar goes on to the next of them.
    QList<KXSipServerAddress> alternateRegistrars;
    // The account names its domain only: its SIP servers are looked up in the domain's
    // DNS service records before the first registration, and the registrar is
    // used when the domain has none.
    bool discoverRegistrars = false;

    QString addressOfRecord() const {
        if (!address.isEmpty()) {
            return address;
        }
        return domain.isEmpty() ? userName : userName + QLatin1Char('@') + domain;
    }
};
