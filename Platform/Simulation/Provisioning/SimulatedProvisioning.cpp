/*
 * Keeps the domains and users of a simulated deployment in memory and answers the client's
 * questions about them: which settings addresses belong to an email address, what the settings
 * file contains, and whether a credential is right. A client's path runs from discover, which
 * yields settings addresses, to settingsFile, which checks the sign-in and merges the layers of
 * settings into one JSON document. Domains are looked up by lower-case name, and a user belongs to
 * the domain after the @ of the email address. The setters change the same records that the
 * answers are built from, so the next request sees the change.
 */
#include "SimulatedProvisioning.h"

#include "SimulatedDemoDeployment.h"

#include "Platform/Foundation/SharedInstances.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

const QString ProvisioningHostPrefix = QStringLiteral("provisioning.");
const QString SettingsPathPrefix = QStringLiteral("/lorimel/settings");

// "section.item" → value maps into the settings-file form, with the locked flags.
QByteArray settingsDocument(const QList<const QVariantMap*>& layers, const QSet<QString>& locked) {
    // Later layers win, because an item replaces the entry an earlier layer wrote under the same
    // key. For example, videoConfiguration.enableVideo set to true becomes the entry enableVideo,
    // holding the value true, in the section videoConfiguration. Only the first dot separates, so
    // a.b.c is item b.c of section a.
    QJsonObject sections;
    for (const QVariantMap* layer : layers) {
        for (auto it = layer->begin(); it != layer->end(); ++it) {
            const int dot = it.key().indexOf(QLatin1Char('.'));
            // Skips a key with no dot and one that starts with a dot, since neither names a
            // section.
            if (dot <= 0) {
                continue;
            }
            const QString sectionKey = it.key().left(dot);
            // This is a copy of the section as built so far, empty the first time. It has to be
            // inserted again below or the new item would be lost.
            QJsonObject section = sections.value(sectionKey).toObject();
            QJsonObject entry{{QStringLiteral("value"), QJsonValue::fromVariant(it.value())}};
            // The lock depends on the key alone, so it also marks a value that comes from the
            // domain or the profile.
            if (locked.contains(it.key())) {
                entry.insert(QStringLiteral("locked"), true);
            }
            section.insert(it.key().mid(dot + 1), entry);
            sections.insert(sectionKey, section);
        }
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("lorimelSettings"), 1}, {QStringLiteral("sections"), sections}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

SimulatedProvisioning& SimulatedProvisioning::shared() {
    // The callback given to the slot brings back the demo deployment instead of leaving the object
    // empty.
    static SharedSlot<SimulatedProvisioning> slot(std::shared_ptr<SimulatedProvisioning>(new SimulatedProvisioning()),
                                                  [](SimulatedProvisioning& provisioning) { provisioning.reset(); });
    return *slot;
}

SimulatedProvisioning::SimulatedProvisioning() { reset(); }

void SimulatedProvisioning::reset() {
    clear();
    SimulatedDemoDeployment::install(*this);
}

// Pointers obtained from domain, user and the other lookups point into these containers and must
// not be used after this.
void SimulatedProvisioning::clear() {
    m_domains.clear();
    m_users.clear();
}

// A domain whose name differs only in case replaces the earlier one.
void SimulatedProvisioning::addDomain(const SimulatedDomain& domain) {
    m_domains.insert(domain.name.toLower(), domain);
}

// Replaces the whole record of a user with the same email, including pending settings and locks,
// and keeps the position in the list. Lookups return the first match, so that position matters
// when two users share an account name.
void SimulatedProvisioning::addUser(const SimulatedUser& user) {
    for (SimulatedUser& existing : m_users) {
        if (existing.email.compare(user.email, Qt::CaseInsensitive) == 0) {
            existing = user;
            return;
        }
    }
    m_users.append(user);
}

SimulatedDomain* SimulatedProvisioning::domain(const QString& name) {
    auto it = m_domains.find(name.toLower());
    return it == m_domains.end() ? nullptr : &it.value();
}

SimulatedUser* SimulatedProvisioning::user(const QString& email) {
    for (SimulatedUser& existing : m_users) {
        if (existing.email.compare(email, Qt::CaseInsensitive) == 0) {
            return &existing;
        }
    }
    return nullptr;
}

QStringList SimulatedProvisioning::userEmails() const {
    QStringList emails;
    for (const SimulatedUser& existing : m_users) {
        emails.append(existing.email);
    }
    return emails;
}

// An unknown email changes nothing. A known user without this service gets a new credential entry
// that holds just the password.
void SimulatedProvisioning::setPassword(const QString& email, const QString& service, const QString& password) {
    if (SimulatedUser* found = user(email)) {
        found->credentials[service].password = password;
    }
}

void SimulatedProvisioning::setItem(const QString& email, const QString& keyPath, const QVariant& value) {
    if (SimulatedUser* found = user(email)) {
        found->settings.insert(keyPath, value);
    }
}

void SimulatedProvisioning::lockItem(const QString& email, const QString& keyPath, bool locked) {
    if (SimulatedUser* found = user(email)) {
        if (locked) {
            found->lockedKeyPaths.insert(keyPath);
        } else {
            found->lockedKeyPaths.remove(keyPath);
        }
    }
}

// The value stays apart from the user's settings until settingsFile is called with publishPending;
// until then the served file shows the old value.
void SimulatedProvisioning::setPendingUpdate(const QString& email, const QString& keyPath, const QVariant& value) {
    if (SimulatedUser* found = user(email)) {
        found->pendingSettings.insert(keyPath, value);
    }
}

bool SimulatedProvisioning::hasPendingUpdate(const QString& email) const {
    for (const SimulatedUser& existing : m_users) {
        if (existing.email.compare(email, Qt::CaseInsensitive) == 0) {
            return !existing.pendingSettings.isEmpty();
        }
    }
    return false;
}

void SimulatedProvisioning::setCertificateExpiry(const QString& email, std::optional<int> days) {
    if (SimulatedUser* found = user(email)) {
        found->certificateExpiresInDays = days;
    }
}

// Lists only users with a SIP credential. The server address is derived from the email's domain
// and not read from the settings, so a changed controller list does not affect it.
QList<SimulatedSipAccount> SimulatedProvisioning::sipAccounts() const {
    QList<SimulatedSipAccount> accounts;
    for (const SimulatedUser& existing : m_users) {
        const auto credential = existing.credentials.find(SipService);
        if (credential == existing.credentials.end()) {
            continue;
        }
        const QString domainName = domainOfEmail(existing.email);
        SimulatedSipAccount account;
        account.email = existing.email;
        account.domain = domainName;
        account.serverAddress = QStringLiteral("sip.") + domainName;
        account.userName = credential->account;
        account.password = credential->password;
        account.displayName = existing.displayName;
        accounts.append(account);
    }
    return accounts;
}

// For provisioning.example.test the prefix is cut off and example.test is looked up. Callers rely
// on a true answer to mean that the domain exists.
bool SimulatedProvisioning::servesHost(const QString& host) const {
    const QString lower = host.toLower();
    return lower.startsWith(ProvisioningHostPrefix) && m_domains.contains(lower.mid(ProvisioningHostPrefix.size()));
}

QUrl SimulatedProvisioning::settingsUrl(const QString& domain, const QString& profile) const {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(ProvisioningHostPrefix + domain.toLower());
    url.setPath(SettingsPathPrefix);
    if (!profile.isEmpty()) {
        url.setQuery(QUrlQuery{{QStringLiteral("profile"), profile}});
    }
    return url;
}

// An unknown domain gives no value at all, whereas a known one gives at least one entry.
std::optional<QList<QPair<QString, QUrl>>> SimulatedProvisioning::discover(const QString& emailAddress) const {
    const QString domainName = domainOfEmail(emailAddress);
    const auto it = m_domains.find(domainName);
    if (it == m_domains.end()) {
        return std::nullopt;
    }
    QList<QPair<QString, QUrl>> profiles;
    // A domain without profiles is offered as a single entry under its own name, with an address
    // that has no profile query.
    if (it->profiles.isEmpty()) {
        profiles.append({it->name, settingsUrl(it->name)});
    }
    for (const SimulatedDiscoveryProfile& profile : it->profiles) {
        profiles.append({profile.name, settingsUrl(it->name, profile.name)});
    }
    return profiles;
}

SimulatedProvisioning::Response SimulatedProvisioning::settingsFile(const QUrl& url, const QString& account,
                                                                    const QString& password, bool publishPending) {
    Response response;
    // A foreign host or path gets the default Response, as does an unknown profile further down;
    // neither reaches the credential check.
    if (!servesHost(url.host()) || url.path() != SettingsPathPrefix) {
        return response;
    }
    const QString domainName = url.host().toLower().mid(ProvisioningHostPrefix.size());
    // The lookup cannot add an empty domain, because servesHost has just confirmed the name.
    const SimulatedDomain& domainEntry = m_domains[domainName];
    const QString profileName = QUrlQuery(url).queryItemValue(QStringLiteral("profile"));
    const SimulatedDiscoveryProfile* profile = nullptr;
    for (const SimulatedDiscoveryProfile& candidate : domainEntry.profiles) {
        if (candidate.name == profileName) {
            profile = &candidate;
        }
    }
    // An address without a profile is accepted even if the domain has profiles; the file then
    // lacks a profile layer.
    if (!profileName.isEmpty() && !profile) {
        return response;
    }
    SimulatedUser* found = nullptr;
    // The code arrives in the password argument with an empty account. It is mapped to an email,
    // whose user must also belong to this domain; a request that names an account is refused with
    // 401.
    if (domainEntry.oAuthAuthorizeUrl.isValid()) {
        // An OAuth domain takes the code or token its identity provider handed out.
        const QString email = account.isEmpty() ? m_oAuthCodes.value(password) : QString();
        for (SimulatedUser& existing : m_users) {
            if (!email.isEmpty() && existing.email.compare(email, Qt::CaseInsensitive) == 0 &&
                domainOfEmail(existing.email) == domainName) {
                found = &existing;
            }
        }
        if (!found) {
            response.status = 401;
            return response;
        }
    } else if (!verifyCredential(domainName, AutoConfigService, account, password)) {
        response.status = 401;
        return response;
    }
    // Finds the user whose password was just verified, using the same matching and order as
    // userForAccount, so found is set after the loop. In the OAuth case it is set already and the
    // loop ends at once.
    for (SimulatedUser& existing : m_users) {
        if (found) {
            break;
        }
        const auto credential = existing.credentials.find(AutoConfigService);
        if (domainOfEmail(existing.email) == domainName && credential != existing.credentials.end() &&
            credential->account.compare(account, Qt::CaseInsensitive) == 0) {
            found = &existing;
        }
    }
    // Pending values move into the settings before the document is built, so this very response
    // carries them, and hasPendingUpdate is false afterwards.
    if (publishPending && !found->pendingSettings.isEmpty()) {
        for (auto it = found->pendingSettings.begin(); it != found->pendingSettings.end(); ++it) {
            found->settings.insert(it.key(), it.value());
        }
        found->pendingSettings.clear();
    }
    // These values go in as the last layer, so the file reports the address it was fetched from
    // even if another layer sets that key.
    QVariantMap identity{{QStringLiteral("administrationConfiguration.settingsFileUrl"), url.toString()}};
    if (domainEntry.asksApplicationMode) {
        identity.insert(QStringLiteral("administrationConfiguration.applicationModeSelectable"), true);
    }
    const QVariantMap empty;
    response.status = 200;
    // The order is domain, profile, user, identity. If the domain sets an item to true, the
    // profile to false and the user not at all, the file says false.
    response.body =
        settingsDocument({&domainEntry.settings, profile ? &profile->settings : &empty, &found->settings, &identity},
                         found->lockedKeyPaths);
    return response;
}

// An empty domain searches the users of all domains, and the first match wins. The account is the
// one for the given service, which may differ from the email, as a SIP extension does.
const SimulatedUser* SimulatedProvisioning::userForAccount(const QString& domain, const QString& service,
                                                           const QString& account) const {
    for (const SimulatedUser& existing : m_users) {
        if (!domain.isEmpty() && domainOfEmail(existing.email) != domain.toLower()) {
            continue;
        }
        const auto credential = existing.credentials.find(service);
        if (credential != existing.credentials.end() &&
            credential->account.compare(account, Qt::CaseInsensitive) == 0) {
            return &existing;
        }
    }
    return nullptr;
}

bool SimulatedProvisioning::verifyCredential(const QString& domain, const QString& service, const QString& account,
                                             const QString& password) const {
    // An empty account is refused before the search, so it cannot match a credential whose account
    // was never filled in.
    if (account.isEmpty()) {
        return false;
    }
    const SimulatedUser* found = userForAccount(domain, service, account);
    return found && found->credentials.value(service).password == password;
}

QString SimulatedProvisioning::gimloPortalForEmail(const QString& emailAddress) const {
    const auto it = m_domains.find(domainOfEmail(emailAddress));
    return it == m_domains.end() ? QString() : it->gimloPortalUrl;
}

// Only the host of the portal address is compared; scheme, port and path play no part. The first
// domain with that host decides the result.
bool SimulatedProvisioning::verifyGimloCredential(const QUrl& portal, const QString& account,
                                                  const QString& password) const {
    for (const SimulatedDomain& entry : m_domains) {
        if (!entry.gimloPortalUrl.isEmpty() && QUrl(entry.gimloPortalUrl).host() == portal.host()) {
            return verifyCredential(entry.name, UnifiedPortalService, account, password);
        }
    }
    return false;
}

// The account may belong to any service of the user. No value comes back both for an unknown
// account and for a user without an expiry set.
std::optional<int> SimulatedProvisioning::certificateExpiryForAccount(const QString& account) const {
    for (const SimulatedUser& existing : m_users) {
        for (const SimulatedServiceCredential& credential : existing.credentials) {
            if (credential.account.compare(account, Qt::CaseInsensitive) == 0) {
                return existing.certificateExpiresInDays;
            }
        }
    }
    return std::nullopt;
}

QString SimulatedProvisioning::domainOfEmail(const QString& emailAddress) {
    const int at = emailAddress.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? emailAddress.toLower() : emailAddress.mid(at + 1).toLower();
}

// An invalid address means password sign-in: settingsFile makes the same distinction by testing
// whether the domain's authorize address is valid.
QUrl SimulatedProvisioning::oAuthAuthorizeUrlForSettings(const QUrl& settingsUrl) const {
    if (!servesHost(settingsUrl.host())) {
        return QUrl();
    }
    const QString domainName = settingsUrl.host().toLower().mid(ProvisioningHostPrefix.size());
    const auto it = m_domains.find(domainName);
    return it == m_domains.end() ? QUrl() : it->oAuthAuthorizeUrl;
}

// The result points into the stored domains, so it must not be kept across a change to them.
const SimulatedDomain* SimulatedProvisioning::domainForSettings(const QUrl& settingsUrl) const {
    if (!servesHost(settingsUrl.host())) {
        return nullptr;
    }
    const auto it = m_domains.find(settingsUrl.host().toLower().mid(ProvisioningHostPrefix.size()));
    return it == m_domains.end() ? nullptr : &*it;
}
