#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The provisioning side of the simulated deployment: its domains and users, the
// settings files it serves, the discovery it answers and the credentials it checks.
// It answers in process, without a network. Tests script it through the control
// operations; the demo deployment is what an unconfigured run signs in to.
struct SimulatedServiceCredential {
    QString account;
    QString password;
};

struct SimulatedDiscoveryProfile {
    QString name;
    // "section.item" → value, on top of the domain's settings.
    QVariantMap settings;
};

struct SimulatedUser {
    QString email;
    QString displayName;
    // Credentials by service name ("VornuAutoConfig", "VornuSipService", ...).
    QHash<QString, SimulatedServiceCredential> credentials;
    // "section.item" → value, on top of the domain's and the profile's settings.
    QVariantMap settings;
    QSet<QString> lockedKeyPaths;
    // Settings published at the next update check.
    QVariantMap pendingSettings;
    // Days until the user's client certificate expires; none when it has none.
    std::optional<int> certificateExpiresInDays;
};

struct SimulatedDomain {
    QString name;
    QVariantMap settings;
    QList<SimulatedDiscoveryProfile> profiles;
    bool asksApplicationMode = false;
    // The application mode the deployment provisions whatever the user would choose
    // (0 guest meeting-only, 1 named meeting-only, 2 full); -1 leaves it to the steps.
    int provisionedApplicationMode = -1;
    bool requiresClientIdentity = false;
    // Where the online-meetings portal of the domain lives; empty when it has none.
    QString gimloPortalUrl;
    // The web sign-in page of a domain whose settings are fetched with an OAuth code or
    // token instead of a password; empty for a password domain.
    QUrl oAuthAuthorizeUrl;
    // An authenticating proxy in front of the domain's settings: its host and the one
    // account it lets through; no proxy when the host is empty.
    QString proxyHost;
    SimulatedServiceCredential proxyCredential;
    // The web sign-in of the domain's cloud account, asked for after the settings; none when empty.
    QUrl cloudAccountUrl;
};

// What a call server needs to register one user.
struct SimulatedSipAccount {
    QString email;
    QString serverAddress;
    int port = 5061;
    QString userName;
    QString password;
    QString domain;
    QString displayName;
};

class SimulatedProvisioning {
public:
    struct Response {
        int status = 404;
        QByteArray body;
    };

    inline static const QString AutoConfigService = QStringLiteral("VornuAutoConfig");
    inline static const QString SipService = QStringLiteral("VornuSipService");
    inline static const QString UnifiedPortalService = QStringLiteral("VornuUnifiedPortalService");
    inline static const QString DemoDomain = QStringLiteral("demo.lorimel.test");

    // The deployment of this process; it starts as the demo deployment.
    static SimulatedProvisioning& shared();

    // Back to the demo deployment, or to nothing at all.
    void reset();
    void clear();

    // --- Control API -----------------------------------------------------------
    void addDomain(const SimulatedDomain& domain);
    void addUser(const SimulatedUser& user);
    SimulatedDomain* domain(const QString& name);
    SimulatedUser* user(const QString& email);
    QStringList userEmails() const;
    void setPassword(const QString& email, const QString& service, const QString& password);
    void setItem(const QString& email, const QString& keyPath, const QVariant& value);
    void lockItem(const QString& email, const QString& keyPath, bool locked = true);
    // A change that the next update check of the user finds.
    void setPendingUpdate(const QString& email, const QString& keyPath, const QVariant& value);
    bool hasPendingUpdate(const QString& email) const;
    void setCertificateExpiry(const QString& email, std::optional<int> days);
    // Every user's SIP registration data, for the call server.
    QList<SimulatedSipAccount> sipAccounts() const;

    // --- What the client library asks ------------------------------------------
    bool servesHost(const QString& host) const;
    // Where the settings of a domain (and profile) are served.
    QUrl settingsUrl(const QString& domain, const QString& profile = QString()) const;
    // The discovery profiles of the e-mail address's domain; none when the domain is unknown.
    std::optional<QList<QPair<QString, QUrl>>> discover(const QString& emailAddress) const;
    // 200 with the user's settings file, 401 without or with wrong credentials, 404 otherwise.
    // Publishes the user's pending settings first when asked to.
    Response settingsFile(const QUrl& url, const QString& account, const QString& password,
                          bool publishPending = false);
    bool verifyCredential(const QString& domain, const QString& service, const QString& account,
                          const QString& password) const;
    // A code or token the identity provider handed out for a user (by e-mail address).
    void addOAuthCode(const QString& code, const QString& emailAddress) { m_oAuthCodes.insert(code, emailAddress); }
    // The web sign-in page of the domain of a settings address; empty for a password domain.
    QUrl oAuthAuthorizeUrlForSettings(const QUrl& settingsUrl) const;
    // The domain behind a settings address, when the simulation serves it.
    const SimulatedDomain* domainForSettings(const QUrl& settingsUrl) const;
    // The online-meetings portal of the e-mail address's domain, when it has one.
    QString gimloPortalForEmail(const QString& emailAddress) const;
    bool verifyGimloCredential(const QUrl& portal, const QString& account, const QString& password) const;
    // Days until the certificate of the user with this account expires.
    std::optional<int> certificateExpiryForAccount(const QString& account) const;

private:
    SimulatedProvisioning();
    const SimulatedUser* userForAccount(const QString& domain, const QString& service, const QString& account) const;
    static QString domainOfEmail(const QString& emailAddress);

    QHash<QString, SimulatedDomain> m_domains;
    QList<SimulatedUser> m_users;
    QHash<QString, QString> m_oAuthCodes;
};
