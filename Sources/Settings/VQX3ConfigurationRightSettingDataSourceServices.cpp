// The right pane's rules for service sign-in rows, the client identity and check for
// services.

#include "VQX3CellWithClientIdentityCertificate.h"
#include "VQX3CellWithCredentials.h"
#include "VQX3ConfigurationRightSettingDataSource.h"
#include "VQX3SettingsHosts.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLClientIdentityManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLEmailValidator.h"
#include "Platform/VQXLibrary/VQXLErrorDomains.h"
#include "Platform/VQXLibrary/VQXLKeychainUtilities.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemInt.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemString.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/SignIn/VQX3GimloAccountDiscoverer.h"

#include <QFileInfo>

namespace {

// Decides how sign-in service rows behave in the settings pane, lets the user pick and install a
// client certificate, and runs the check for a service by address. A table keyed by credentials
// type gives the service name and key paths; these feed the enabled checks, the challenge lookup
// and finally the row's state and disabled flag. A certificate file goes through import, an
// optional password prompt and a confirmation before it becomes the selection that the certificate
// cell shows. Alerts and discovery answer later through callbacks that hold weak references, so
// they do nothing once their target is gone.
struct ServiceRow {
    const char* service;
    // Null means the service has no switch of its own in the configuration, and such a service
    // counts as enabled.
    const char* enabledPath;
    // Null where no mode is kept. The six types walked by
    // someServiceEnabledIsUsingAuthorizationMode must have a path here, because it is used there
    // without a null check.
    const char* modePath;
};

// By credentials type: the service name, its switch and its authorization mode.
const ServiceRow* serviceRow(VQX3XSDConfigurationCredentialsType credentialsType) {
    const auto type = static_cast<int>(credentialsType);
    static const ServiceRow rows[] = {
        {nullptr, nullptr, nullptr},
        {"VornuSipService", "sipConfiguration.sipEnabled", "sipConfiguration.sipSso"},
        {"VornuQibService", "qibConfiguration.esmEnabled", "qibConfiguration.esmSso"},
        {"VornuLdapService", "ldapConfiguration.dirEnabled", "ldapConfiguration.dirSso"},
        {"VornuAutoConfig", nullptr, nullptr},
        {"VornuUnifiedLogin", "unifiedLoginConfiguration.ssoEnabled", nullptr},
        {"VornuVyrService", "vornuKexcoreConfiguration.vyrEnabled", "vornuKexcoreConfiguration.vyrSso"},
        {"VornuEwsService", "ewsConfiguration.ewsEnabled", "ewsConfiguration.ewsSso"},
        {"VornuUnifiedPortalService", "conferenceConfiguration.unifiedPortalEnabled",
         "conferenceConfiguration.unifiedPortalSso"},
        {"VornuPrukService", "prukConfiguration.enableVornuCloudAccounts", nullptr},
        {"VornuOAuthService", nullptr, nullptr},
    };
    // Values outside the table give null, so callers must test the row before using it. Value 0
    // does give a row, but one whose fields are all null.
    return type >= 0 && type <= 10 ? &rows[type] : nullptr;
}

// A missing item and an item of another kind both read as an empty string, so callers can test for
// emptiness without checking the item first.
QString stringValue(const std::shared_ptr<VQXLXSDConfigItem>& item) {
    return std::dynamic_pointer_cast<VQXLXSDConfigItemString>(item) ? item->value().toString() : QString();
}

} // namespace

// Without oAuthMode the name comes straight from the table. With it, the name is taken from the
// credential cache that the mediator returns for that service, which may carry a different name;
// the table's name is the fallback when there is no client, mediator or cache. An unknown type is
// logged and gives an empty string.
QString VQX3ConfigurationRightSettingDataSource::serviceNameForCredentialsType(VQX3XSDConfigurationCredentialsType type,
                                                                               bool oAuthMode) const {
    const ServiceRow* row = serviceRow(type);
    if (!row || !row->service) {
        VQX3Log::error("[%@] No service name for credentials type %ld", ClassName, static_cast<long>(type));
        return QString();
    }
    const QString name = QString::fromLatin1(row->service);
    if (!oAuthMode) {
        return name;
    }
    const auto c = client();
    const auto mediator = c ? c->credentialMediator() : nullptr;
    const auto cache = mediator ? mediator->credentialCacheForService(name) : nullptr;
    return cache ? cache->service() : name;
}

QString VQX3ConfigurationRightSettingDataSource::serviceNameForConfigurationItem(const VQX3XSDConfigurationItem& item,
                                                                                 bool oAuthMode) const {
    return serviceNameForCredentialsType(item.credentials().credentialsType(), oAuthMode);
}

// Matches on the plain table name, not the OAuth one, and returns the first pending challenge
// whose cache carries that name. Null means that nothing is pending or that there is no mediator
// to ask.
std::shared_ptr<VQXLChallenge>
VQX3ConfigurationRightSettingDataSource::challengeForConfigurationItem(const VQX3XSDConfigurationItem& item) const {
    const auto c = client();
    const auto mediator = c ? c->credentialMediator() : nullptr;
    if (!mediator) {
        return nullptr;
    }
    const QString service = serviceNameForConfigurationItem(item);
    for (const auto& challenge : mediator->pendingCredentialChallenges()) {
        if (challenge && challenge->credentialCache() && challenge->credentialCache()->service() == service) {
            return challenge;
        }
    }
    return nullptr;
}

// The caller picks the configuration to judge by: the local data holds the values of this pane,
// the global data those passed by serviceGloballyEnabledForConfigurationItem. Unknown is off, and
// OAuth ignores the data and depends on whether OAuth is in use.
bool VQX3ConfigurationRightSettingDataSource::serviceEnabledForCredentialsType(
    VQX3XSDConfigurationCredentialsType type, const VQXLXSDConfigurationData* data) const {
    if (type == VQX3XSDConfigurationCredentialsType::Unknown) {
        return false;
    }
    if (type == VQX3XSDConfigurationCredentialsType::OAuth) {
        return isUsingOAuth();
    }
    const ServiceRow* row = serviceRow(type);
    // A type without a switch, such as AutoConfiguration, is enabled even when data is null. For a
    // type with a switch, null data means disabled.
    if (!row || !row->enabledPath) {
        return true;
    }
    return data && data->valueForKeyPath(QString::fromLatin1(row->enabledPath)).toBool();
}

bool VQX3ConfigurationRightSettingDataSource::serviceLocallyEnabledForConfigurationItem(
    const VQX3XSDConfigurationItem& item) const {
    return serviceEnabledForCredentialsType(item.credentials().credentialsType(), localData().get());
}

bool VQX3ConfigurationRightSettingDataSource::serviceGloballyEnabledForConfigurationItem(
    const VQX3XSDConfigurationItem& item) const {
    return serviceEnabledForCredentialsType(item.credentials().credentialsType(), globalData().get());
}

// A missing flag, or one that is not a boolean item, counts as enabled, so a service is turned off
// here by an explicit false alone.
bool VQX3ConfigurationRightSettingDataSource::serviceEnabledFromVQXLServiceConfigForConfigurationItem(
    const VQX3XSDConfigurationItem& item) {
    const auto flag = std::dynamic_pointer_cast<VQXLXSDConfigItemBool>(item.credentials().vqxlServiceConfig());
    return !flag || flag->value().toBool();
}

// The group is hidden when no choice inside it is left to offer: it stays visible as soon as one
// sub-item is neither force-obscured nor switched off by its service flag. With two sub-items, one
// obscured and one flagged false, the loop finds nothing and the group is hidden. A group without
// sub-items is hidden as well.
bool VQX3ConfigurationRightSettingDataSource::configurationItemIsSigninServiceAndShouldBeHidden(
    const VQX3XSDConfigurationItem& item) const {
    // The group is the category of that title; the choice inside it shares the title key.
    if (item.titleKey() != QLatin1String("signinServiceTitleKey") ||
        item.itemType() != VQX3XSDConfigurationItem::TypeCategory) {
        return false;
    }
    for (const ItemPtr& sub : item.subItems()) {
        // An unset forceObscure counts as not obscured, so the item goes on to the flag test.
        if (sub->forceObscure().value_or(false)) {
            continue;
        }
        if (serviceEnabledFromVQXLServiceConfigForConfigurationItem(*sub)) {
            return false;
        }
    }
    return true;
}

// A service must be both switched on and set to the given mode in the same data. If SIP has mode 3
// but its switch is off, it is skipped, and asking for mode 3 gives true only if another enabled
// service in the list has it. Null data gives false.
bool VQX3ConfigurationRightSettingDataSource::someServiceEnabledIsUsingAuthorizationMode(
    int mode, const VQXLXSDConfigurationData* data) const {
    if (!data) {
        return false;
    }
    using Type = VQX3XSDConfigurationCredentialsType;
    // These are the types whose table rows have a mode path. UnifiedLogin, OAuth and Pruk have
    // none and would pass a null path to the lookup below.
    for (Type type : {Type::Sip, Type::Qib, Type::Ldap, Type::Vyr, Type::Ews, Type::UnifiedPortal}) {
        if (!serviceEnabledForCredentialsType(type, data)) {
            continue;
        }
        if (data->valueForKeyPath(QString::fromLatin1(serviceRow(type)->modePath)).toLongLong() == mode) {
            return true;
        }
    }
    return false;
}

// A pending challenge with a location counts as OAuth use even when the application host does not
// yet report it.
bool VQX3ConfigurationRightSettingDataSource::isUsingOAuth() const {
    return VQX3SettingsHosts::application().oAuthInUse() || existsOAuthPendingChallengeWithLocation();
}

bool VQX3ConfigurationRightSettingDataSource::existsOAuthPendingChallengeWithLocation() const {
    const auto c = client();
    const auto mediator = c ? c->credentialMediator() : nullptr;
    if (!mediator) {
        return false;
    }
    for (const auto& challenge : mediator->pendingCredentialChallenges()) {
        // An OAuth challenge with an empty location does not count, and the search goes on to the
        // remaining challenges.
        if (challenge && challenge->credentialCache() &&
            challenge->credentialCache()->service() == QLatin1String("VornuOAuthService") &&
            !challenge->challenge().location().isEmpty()) {
            return true;
        }
    }
    return false;
}

// Checks that the fields are filled in, not that a server accepts them. The user name must never
// be empty, and the password item must exist even when allowEmptyPassword is true, since that flag
// excuses an empty value but not a missing item.
bool VQX3ConfigurationRightSettingDataSource::localCredentialsValidForConfigurationItem(
    const VQX3XSDConfigurationItem& item, bool allowEmptyPassword) {
    const auto user = std::dynamic_pointer_cast<VQXLXSDConfigItemString>(item.vqxlConfig());
    const auto password = std::dynamic_pointer_cast<VQXLXSDConfigItemString>(item.credentials().vqxlPasswordConfig());
    if (!user || user->value().toString().isEmpty() || !password) {
        return false;
    }
    return !password->value().toString().isEmpty() || allowEmptyPassword;
}

// Four things must hold together: the cloud is enabled and connected, the mediator has accepted
// the Pruk service, the local sipSso value is 2, and the item is the SIP one. The three methods
// after this one build on it and differ in connection state and in whether the credentials are
// filled in.
bool VQX3ConfigurationRightSettingDataSource::isSIPConfigurationItemAndConfiguredWithPruk(
    const VQX3XSDConfigurationItem& item) const {
    if (!VQX3SettingsHosts::application().cloudEnabled() || !VQX3SettingsHosts::application().cloudConnected()) {
        return false;
    }
    const auto c = client();
    const auto mediator = c ? c->credentialMediator() : nullptr;
    if (!mediator || mediator->credentialChallengeStates().value(QStringLiteral("VornuPrukService")) !=
                         VQXLCredentialMediator::StateAccepted) {
        return false;
    }
    const auto data = localData();
    if (!data || data->valueForKeyPath(QStringLiteral("sipConfiguration.sipSso")).toLongLong() != 2) {
        return false;
    }
    return item.credentials().credentialsType() == VQX3XSDConfigurationCredentialsType::Sip;
}

bool VQX3ConfigurationRightSettingDataSource::isConfigurationItemConfiguredWithPrukAndConnected(
    const VQX3XSDConfigurationItem& item) const {
    // The credentials count as missing when either the user name or the password is empty, so a
    // user name without a password still takes this path.
    return isSIPConfigurationItemAndConfiguredWithPruk(item) &&
           VQX3SettingsHosts::calls().connectionState() == VQX3ConnectionState::Connected &&
           (stringValue(item.vqxlConfig()).isEmpty() || stringValue(item.credentials().vqxlPasswordConfig()).isEmpty());
}

bool VQX3ConfigurationRightSettingDataSource::isConfigurationItemConfiguredWithSIPAndDisconnected(
    const VQX3XSDConfigurationItem& item) const {
    // Requires both user name and password, which makes this the exact complement of the next
    // method for a disconnected SIP item: of the two, one holds and the other does not.
    return isSIPConfigurationItemAndConfiguredWithPruk(item) &&
           VQX3SettingsHosts::calls().connectionState() == VQX3ConnectionState::Disconnected &&
           !stringValue(item.vqxlConfig()).isEmpty() && !stringValue(item.credentials().vqxlPasswordConfig()).isEmpty();
}

bool VQX3ConfigurationRightSettingDataSource::isConfigurationItemConfiguredWithPrukAndDisconnected(
    const VQX3XSDConfigurationItem& item) const {
    return isSIPConfigurationItemAndConfiguredWithPruk(item) &&
           VQX3SettingsHosts::calls().connectionState() == VQX3ConnectionState::Disconnected &&
           (stringValue(item.vqxlConfig()).isEmpty() || stringValue(item.credentials().vqxlPasswordConfig()).isEmpty());
}

// The order of the tests sets the priority. A service that is off in the global data, or a client
// that is not signed in, is Idle whatever else is true. Then an open challenge or portal failure
// outranks an accepted state, so a renewed request for credentials is not hidden behind Connected.
// The SIP cases with Pruk come last, as a fallback when the mediator has no accepted state for the
// item.
VQX3CredentialState VQX3ConfigurationRightSettingDataSource::credentialsStateForConfigurationItem(
    const VQX3XSDConfigurationItem& item) const {
    if (!serviceGloballyEnabledForConfigurationItem(item) || clientState() != VQXLClientState::SignedIn) {
        return VQX3CredentialState::Idle;
    }
    const auto c = client();
    const auto mediator = c ? c->credentialMediator() : nullptr;
    const auto challenge = challengeForConfigurationItem(item);
    const QString service = serviceNameForConfigurationItem(item);
    // The portal can report a failed sign-in through its last error code without a pending
    // challenge, so this stands in for one. It applies solely to the item whose service name
    // equals that of the portal's cache.
    bool portalFailure = false;
    if (mediator) {
        const auto portal = mediator->credentialCacheForService(QStringLiteral("VornuUnifiedPortalService"));
        portalFailure =
            portal && portal->service() == service && VQX3SettingsHosts::portal().unifiedPortalLastErrorCode() == 7;
    }
    if (challenge || portalFailure) {
        // Permission for an empty password comes from the challenge. With a portal failure and no
        // challenge it stays false, so an empty password then leads to CredentialsRequired.
        const bool allowEmpty =
            challenge && challenge->credentialCache() && challenge->credentialCache()->isEmptyPasswordAllowed();
        // Complete credentials that the user has changed since are worth another try; unchanged
        // ones are those already refused. For example, a filled user name with an empty password
        // gives ReadyToConnect or Rejected if the challenge allows empty passwords, and
        // CredentialsRequired otherwise.
        if (localCredentialsValidForConfigurationItem(item, allowEmpty)) {
            return item.credentials().credentialsChanged() ? VQX3CredentialState::ReadyToConnect
                                                           : VQX3CredentialState::Rejected;
        }
        return VQX3CredentialState::CredentialsRequired;
    }
    // The accepted state is looked up under the OAuth-mode name, because the cache's service name
    // may differ from the plain one used for the challenge above.
    if (mediator && mediator->credentialChallengeStates().value(serviceNameForConfigurationItem(item, true)) ==
                        VQXLCredentialMediator::StateAccepted) {
        return VQX3CredentialState::Connected;
    }
    if (isConfigurationItemConfiguredWithPrukAndConnected(item)) {
        return VQX3CredentialState::Connected;
    }
    if (isConfigurationItemConfiguredWithSIPAndDisconnected(item)) {
        return VQX3CredentialState::ReadyToConnect;
    }
    if (isConfigurationItemConfiguredWithPrukAndDisconnected(item)) {
        return VQX3CredentialState::CredentialsRequired;
    }
    return VQX3CredentialState::Idle;
}

// Tells whether the row's credentials should be locked. Local data is used for the switches, so an
// edit in the pane can take effect here before the global data agrees, while the Pruk case goes
// through credentialsStateForConfigurationItem and so through the global data.
bool VQX3ConfigurationRightSettingDataSource::credentialsDisabled(const VQX3XSDConfigurationItem& item) const {
    using Type = VQX3XSDConfigurationCredentialsType;
    const Type type = item.credentials().credentialsType();
    switch (type) {
    case Type::Unknown:
        VQX3Log::error("[%@] Credential configuration item has incorrect credential type!. { Called from: %@ }",
                       ClassName, ClassName);
        return true;
    // SIP credentials are not disabled by any single sign-on setting, unlike those of the services
    // below.
    case Type::Sip:
        return false;
    case Type::Qib:
    case Type::Ldap:
    case Type::AutoConfiguration:
    case Type::Vyr:
    case Type::Ews:
    case Type::UnifiedPortal: {
        // A missing or non-boolean global item reads as false, so single sign-on cannot lock the
        // row without an explicit true.
        const auto global = std::dynamic_pointer_cast<VQXLXSDConfigItemBool>(item.credentials().vqxlGlobalSsoConfig());
        const bool ssoEnabled = global && global->value().toBool();
        const auto serviceSso = item.credentials().vqxlServiceSsoConfig();
        bool serviceSsoEnabled = false;
        // The service's setting comes in two forms. A boolean item is used as it is, while any
        // other item is read as a number where 1 means single sign-on; a missing item leaves the
        // flag false.
        if (std::dynamic_pointer_cast<VQXLXSDConfigItemBool>(serviceSso)) {
            serviceSsoEnabled = serviceSso->value().toBool();
        } else if (serviceSso) {
            serviceSsoEnabled = serviceSso->value().toLongLong() == 1;
        }
        const bool oauthEnabled = isUsingOAuth();
        // The OAuth mode exists just in the numeric form, as value 3. The boolean test keeps a
        // plain on/off item from being read as a mode.
        const bool serviceOAuthEnabled = serviceSso && !std::dynamic_pointer_cast<VQXLXSDConfigItemBool>(serviceSso) &&
                                         serviceSso->value().toLongLong() == 3;
        const bool serviceEnabled = serviceLocallyEnabledForConfigurationItem(item);
        VQX3Log::debug("[%@] %@ credentialsDisabled values ssoEnabled=%hhd serviceSsoEnabled=%hhd oauthEnabled=%hhd "
                       "serviceOAuthEnabled=%hhd serviceEnabled=%hhd",
                       ClassName, item.titleKey(), ssoEnabled, serviceSsoEnabled, oauthEnabled, serviceOAuthEnabled,
                       serviceEnabled);
        // Single sign-on locks the row when both the global and the service setting agree. With
        // the global switch on and a service value of 3, this test fails and the OAuth test below
        // decides: locked if OAuth is in use, otherwise locked only if the service is off.
        if (ssoEnabled && serviceSsoEnabled) {
            return true;
        }
        return (serviceOAuthEnabled && oauthEnabled) || !serviceEnabled;
    }
    case Type::UnifiedLogin: {
        const auto own = std::dynamic_pointer_cast<VQXLXSDConfigItemBool>(item.credentials().vqxlServiceSsoConfig());
        // Locked when the own switch is explicitly off, or when no enabled service has mode 1 and
        // the shared login would have nothing to serve. A missing own switch does not lock it.
        return (own && !own->value().toBool()) || !someServiceEnabledIsUsingAuthorizationMode(1, localData().get());
    }
    case Type::Pruk:
        // Any state other than Connected locks the row, including Idle, which is what a signed-out
        // client gives.
        return credentialsStateForConfigurationItem(item) != VQX3CredentialState::Connected;
    case Type::OAuth:
        // Needs both OAuth in use and at least one enabled service set to mode 3; without either,
        // the row is locked.
        return !isUsingOAuth() || !someServiceEnabledIsUsingAuthorizationMode(3, localData().get());
    default:
        return false;
    }
}

// Updates the row in place if it has a credentials cell at the moment. With no delegate, table or
// matching cell there is nothing to do.
void VQX3ConfigurationRightSettingDataSource::configurationItemDidUpdateCredentials(VQX3XSDConfigurationItem& item) {
    auto d = m_delegate.lock();
    auto* table = d ? d->rightMenuTableView() : nullptr;
    const int row = rowForItem(&item);
    auto* cell = table ? dynamic_cast<VQX3CellWithCredentials*>(table->viewAtRow(row)) : nullptr;
    if (!cell) {
        return;
    }
    // The item must already be owned by a shared pointer, since shared_from_this throws
    // std::bad_weak_ptr otherwise.
    const ItemPtr shared = item.shared_from_this();
    configureCredentialsCell(*cell, shared, true);
    cell->setEnabled(!itemLocked(item));
}

// --- Client identity

void VQX3ConfigurationRightSettingDataSource::setSelectedClientIdentity(const QVariantMap& identity) {
    VQX3Log::debug("[%@] Changing selected identity to: .%@", ClassName,
                   identity.value(VQXLKeychainUtilitiesIdentityCertificateCMKey).toString());
    m_selectedClientIdentity = identity;
    refreshCellWithClientIdentityCertificate();
}

// Returns the selection to the identity the manager holds, dropping a choice made in the pane.
// Without a client or manager the selection becomes empty.
void VQX3ConfigurationRightSettingDataSource::resetClientIdentitySelection() {
    const auto c = client();
    setSelectedClientIdentity(c && c->identityManager() ? c->identityManager()->identity() : QVariantMap());
}

// Redraws from m_selectedClientIdentity and changes nothing itself, so it can be called at any
// time, also to undo what the cell shows after a cancelled install.
void VQX3ConfigurationRightSettingDataSource::refreshCellWithClientIdentityCertificate() {
    VQX3CellWithClientIdentityCertificate* cell = m_cellWithClientIdentityCertificate;
    if (!cell) {
        return;
    }
    VQX3Log::debug("[%@] Refreshing cell with client identity certificate", ClassName);
    const bool selected = !m_selectedClientIdentity.isEmpty();
    QString text;
    if (!selected) {
        text = VQX3LocalizedString("VQX3ClientCertificateNoIdentityCertificateIsInstalledLabel",
                                   "No identity certificate is installed");
    } else {
        text = m_selectedClientIdentity.value(VQXLKeychainUtilitiesIdentityCertificateCMKey).toString();
        // A certificate without a common name is still a selection, so it gets the text for an
        // unknown certificate instead of the one for none installed.
        if (text.isEmpty()) {
            text = VQX3LocalizedString("VQX3ClientCertificateUnknownIdentityCertificateIsInstalledLabel",
                                       "Unknown identity certificate is installed");
        }
    }
    cell->showInstalled(text, selected);
    QList<QVariantMap> identities;
    const auto c = client();
    if (c && c->identityManager()) {
        std::optional<Error> error;
        // A failed load is logged and leaves the list empty. The cell is still configured, with
        // the empty entry chosen, while the text set above keeps naming the selected certificate.
        if (auto loaded = c->identityManager()->loadIdentities(&error)) {
            identities = *loaded;
        } else {
            VQX3Log::error("[%@] Failed to load identities: %@", ClassName,
                           error ? error->localizedDescription() : QString());
        }
    }
    // The list shows the selection's entry (the first equal one), or its empty entry.
    cell->configureWithIdentities(identities,
                                  selected && !identities.isEmpty() ? m_selectedClientIdentity : QVariantMap());
}

void VQX3ConfigurationRightSettingDataSource::showInvalidCertificateAlert() {
    showAlert(VQX3LocalizedString("VQX3ClientCertificateErrorInvalidCertificate",
                                  "The file you are trying to use is corrupted or is not valid certificate"),
              {VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss")}, {}, true);
}

// The answer comes later, so the callback copies the identity and holds this object weakly;
// closing the pane in the meantime makes the answer a no-op. Index 0 is Install, from the order of
// the buttons.
void VQX3ConfigurationRightSettingDataSource::askToInstall(const QVariantMap& identity) {
    std::weak_ptr<VQX3ConfigurationRightSettingDataSource> weak = weak_from_this();
    showAlert(VQX3LocalizedString("VQX3ClientCertificateInstallConfirmationAlertText",
                                  "Do you want to install new identity certificate?"),
              {VQX3LocalizedString("VQX3ClientCertificateInstallConfirmationAlertInstallButtonText", "Install"),
               VQX3LocalizedString("VQX3ClientCertificateInstallConfirmationAlertCancelButtonTex", "Cancel")},
              [weak, identity](int index) {
                  auto self = weak.lock();
                  if (!self) {
                      return;
                  }
                  if (index != 0) {
                      // Nothing was stored for a staged identity: Cancel leaves the store as it was.
                      self->refreshCellWithClientIdentityCertificate();
                      return;
                  }
                  const auto c = self->client();
                  // An identity that is not staged needs no install step and becomes the selection
                  // directly.
                  if (!c || !c->identityManager() || !VQXLClientIdentityManager::isStaged(identity)) {
                      self->setSelectedClientIdentity(identity);
                      return;
                  }
                  // The install also finishes through a callback, which again takes the weak
                  // pointer and not self, so that a running install does not keep this object
                  // alive.
                  c->identityManager()->installStagedIdentity(
                      identity, [weak](const QList<QVariantMap>& installed, const std::optional<Error>& error) {
                          auto s = weak.lock();
                          if (!s) {
                              return;
                          }
                          // An empty result is the sign of failure here, whether or not an error
                          // comes with it. On success the first installed identity is selected,
                          // not the staged one, whose map described it before the install.
                          if (installed.isEmpty()) {
                              VQX3Log::error("[%@] Failed to import identities: %@", ClassName,
                                             error ? error->localizedDescription()
                                                   : QStringLiteral("No identities has been found!"));
                              s->showInvalidCertificateAlert();
                              return;
                          }
                          s->setSelectedClientIdentity(installed.first());
                      });
              });
}

// Forms a loop with importClientCertificateFromFile: a wrong password leads here, and the answer
// starts the import again until it succeeds, fails otherwise or is cancelled. An empty previous
// password means a first try, so a file opened without a password gets the prompt with its file
// name, and a wrong non-empty one gets the retry wording.
void VQX3ConfigurationRightSettingDataSource::askForPassword(const QString& path, const QString& previous) {
    VQX3SettingsPasswordPrompt prompt;
    prompt.retrying = !previous.isEmpty();
    prompt.preferredWindowIdentifier = QStringLiteral("VQX3ConfigurationWindowIdentifier");
    if (prompt.retrying) {
        prompt.message = VQX3LocalizedString("VQX3ClientCertificateInvalidPasswordAlertText",
                                             "Password is incorrect. Please try again.");
        prompt.completeButton =
            VQX3LocalizedString("VQX3ClientCertificateInvalidPasswordAlertCompleteButtonText", "Retry");
        prompt.cancelButton =
            VQX3LocalizedString("VQX3ClientCertificateInvalidPasswordAlertCancelButtonText", "Cancel");
        prompt.password = previous;
    } else {
        prompt.message = cocoaFormat(VQX3LocalizedString("VQX3ClientCertificatePasswordAlertText",
                                                         "Enter password for your identity certificate: %@"),
                                     QFileInfo(path).fileName());
        prompt.completeButton = VQX3LocalizedString("VQX3ClientCertificatePasswordAlertCompleteButtonText", "Next");
        prompt.cancelButton = VQX3LocalizedString("VQX3ClientCertificatePasswordAlertCancelButtonText", "Cancel");
    }
    std::weak_ptr<VQX3ConfigurationRightSettingDataSource> weak = weak_from_this();
    VQX3SettingsHosts::alerts().showPasswordPrompt(prompt, [weak, path](int index, const QString& password) {
        // Index 0 is the completing button, Next or Retry. Any other index ends the import without
        // changing the selection.
        if (auto self = weak.lock(); self && index == 0) {
            self->importClientCertificateFromFile(path, password);
        }
    });
}

// The file extension chooses the path: p12 and pfx are staged and may need a password, cer and crt
// are imported directly, and anything else is reported as invalid. No path selects an identity by
// itself; success leads to askToInstall.
void VQX3ConfigurationRightSettingDataSource::importClientCertificateFromFile(const QString& path,
                                                                              const std::optional<QString>& password) {
    // The password is masked here on purpose and must stay out of the log.
    VQX3Log::debug("[%@] Import client certificate from file: %@ with password: %@", ClassName, path,
                   QStringLiteral("*****"));
    // Takes the part after the last dot in lower case, so "My.Cert.P12" gives "p12" and matches
    // the tests below.
    const QString extension = QFileInfo(path).suffix().toLower();
    const auto c = client();
    const auto manager = c ? c->identityManager() : nullptr;
    if (!manager) {
        return;
    }
    if (extension == QLatin1String("p12") || extension == QLatin1String("pfx")) {
        std::optional<Error> error;
        // The first try passes an empty password when none was given. This opens files that have
        // no password without a prompt, and a file that needs one fails with the verify error
        // handled below.
        const QList<QVariantMap> staged =
            manager->stageIdentitiesFromPKCS12File(path, VQXLPasswordString(password.value_or(QString())), &error);
        if (!staged.isEmpty()) {
            // If the file holds several identities, the first one is offered and the others are
            // not used.
            askToInstall(staged.first());
        } else if (error && error->domain() == VQXLOSStatusErrorDomain &&
                   error->code() == VQXLOSStatusPKCS12VerifyFailure) {
            askForPassword(path, password.value_or(QString()));
        } else {
            VQX3Log::error("[%@] Failed to import identities: %@", ClassName,
                           error ? error->localizedDescription() : QStringLiteral("No identities has been found!"));
            showInvalidCertificateAlert();
        }
        return;
    }
    if (extension == QLatin1String("cer") || extension == QLatin1String("crt")) {
        std::optional<Error> error;
        const QVariantMap identity = manager->importIdentityFromCERFile(path, &error);
        if (!identity.isEmpty()) {
            askToInstall(identity);
            return;
        }
        VQX3Log::error("[%@] Failed to import identity: %@", ClassName,
                       error ? error->localizedDescription() : QStringLiteral("No identity has been found!"));
        // A certificate that is already in the keychain is not a broken file, so it gets its own
        // message.
        if (error && error->domain() == VQXLOSStatusErrorDomain && error->code() == VQXLOSStatusDuplicateItem) {
            showAlert(VQX3LocalizedString("VQX3ClientCertificateErrorCertificateDuplicate",
                                          "Selected certificate already exists in keychain"),
                      {VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss")}, {}, true);
        } else {
            showInvalidCertificateAlert();
        }
        return;
    }
    VQX3Log::error("[%@] Unsupported certificate file format: '.%@'", ClassName, extension);
    showInvalidCertificateAlert();
}

// --- Check for services

void VQX3ConfigurationRightSettingDataSource::validateCheckForServiceCell() {
    VQX3CellWithTextFieldAndButton* cell = m_checkForServiceCell;
    if (!cell) {
        return;
    }
    cell->setActionButtonEnabled(VQXLEmailValidator::isValidEmailAddress(cell->textFieldStringValue()) &&
                                 !VQX3SettingsHosts::calls().hasHeldCalls() &&
                                 !VQX3SettingsHosts::calls().hasActiveCall());
}

void VQX3ConfigurationRightSettingDataSource::cellWithTextFieldAndButtonDidChangeTextFieldValue(
    VQX3CellWithTextFieldAndButton& cell, const QString&) {
    // Cells are told apart by address, so events from other cells of the same type are ignored.
    if (&cell == m_checkForServiceCell) {
        validateCheckForServiceCell();
    }
}

void VQX3ConfigurationRightSettingDataSource::cellWithTextFieldAndButtonDidClickedButton(
    VQX3CellWithTextFieldAndButton& cell) {
    if (&cell == m_checkForServiceCell) {
        continueCheckForServices();
    }
}

// Shows a progress alert, starts the discovery and turns its answer into one of three outcomes: an
// offer to configure, a notice that nothing was found, or the general error handling. Starting
// again replaces the member, which makes the answer of the earlier check stale.
void VQX3ConfigurationRightSettingDataSource::continueCheckForServices() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("continueCheckForServices"));
    VQX3CellWithTextFieldAndButton* cell = m_checkForServiceCell;
    if (!cell) {
        return;
    }
    const QString address = cell->textFieldStringValue();
    m_gimloAccountDiscoverer = std::make_shared<VQX3GimloAccountDiscoverer>(address, client());
    std::weak_ptr<VQX3ConfigurationRightSettingDataSource> weak = weak_from_this();
    // The member is the lasting owner of the discoverer. The callbacks hold it weakly, so they
    // neither prolong its life nor act on one that a newer check has replaced and released.
    std::weak_ptr<VQX3GimloAccountDiscoverer> discoverer = m_gimloAccountDiscoverer;
    // Cancel on the progress alert ends this check: its answer is dropped.
    struct Progress {
        // Tells the two ways the alert can end apart: closed because the answer has come, or
        // cancelled while the check is running.
        bool finished = false;
        std::function<void()> close;
    };
    auto progress = std::make_shared<Progress>();
    // The close function must be stored before the discovery starts, so that the handler finds it
    // even if the answer comes at once.
    progress->close = VQX3SettingsHosts::alerts().showProgressAlert(
        VQX3LocalizedString("VQX3ConfigurationViewController.checkForService", "Checking for service"),
        QStringLiteral("VQX3ConfigurationWindowIdentifier"), [progress, discoverer] {
            if (auto running = discoverer.lock(); running && !progress->finished) {
                running->cancelDiscovery();
            }
        });
    m_gimloAccountDiscoverer->discoverAccountWithCompletionHandler(
        [weak, discoverer, progress](std::optional<Error> error) {
            // Set before the alert is closed, so that if closing runs the cancel callback, it does
            // not cancel a discovery that is already done.
            progress->finished = true;
            // Taking the function out of the shared state means it runs once at most and is
            // released afterwards along with whatever it holds.
            if (const auto close = std::exchange(progress->close, {})) {
                close();
            }
            auto self = weak.lock();
            // The progress alert is closed before this test, so even a stale check does not leave
            // its alert on screen. The answer is then used only if its discoverer is still the
            // current one.
            if (!self || discoverer.lock() != self->m_gimloAccountDiscoverer) {
                return;
            }
            VQX3SettingsAlert alert;
            alert.preferredWindowIdentifier = QStringLiteral("VQX3ConfigurationWindowIdentifier");
            // No error means that a service was found for the address.
            if (!error) {
                alert.title =
                    VQX3LocalizedString("VQX3ConfigurationViewController.newServiceFound.title", "New Service Found!");
                alert.message = VQX3LocalizedString("VQX3ConfigurationViewController.newServiceFound.messsage",
                                                    "Vornu Lorimel need to signout to configure your service.");
                alert.buttons = {VQX3LocalizedString("VQX3Configure", "Configure"),
                                 VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")};
                // Configure signs out, then configures the service found for the address.
                VQX3SettingsHosts::alerts().showAlert(alert, [discoverer](int index) {
                    if (index != 0) {
                        VQX3Log::info("[%@] Cancel button clicked", ClassName);
                        return;
                    }
                    VQX3Log::info("[%@] Logging out and start gimlo configuration", ClassName);
                    // If another check has replaced this discoverer while the alert was open, the
                    // lock gives null and Configure does nothing.
                    if (auto found = discoverer.lock()) {
                        found->configure();
                    }
                });
                return;
            }
            // These two codes are shown as nothing found, which the user can answer with another
            // address; the remaining codes go to the general error handler below.
            if (error->code() == 2 || error->code() == 3) {
                alert.title = VQX3LocalizedString("VQX3ConfigurationWindowController.error.gmiloDiscoverer.errorTitle",
                                                  "No New Services Found");
                alert.message = VQX3LocalizedString("VQX3ConfigurationWindowController.error.gmiloDiscoverer.notFound",
                                                    "Please try again or enter a different address.");
                alert.buttons = {VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss")};
                // What the discovery cached of an online-meetings configuration goes with it.
                VQX3SettingsHosts::alerts().showAlert(alert, [discoverer](int) {
                    if (auto done = discoverer.lock()) {
                        done->removeGimloCache();
                    }
                });
                return;
            }
            VQX3SettingsHosts::alerts().handleError(*error, QStringLiteral("VQX3ConfigurationWindowIdentifier"));
        });
}
