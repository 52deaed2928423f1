// Done: the re-sign-in decision and saving.

#include "VQX3ConfigurationViewController.h"
#include "VQX3SettingsHosts.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLClientIdentityManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLKeychainUtilities.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSection.h"
#include "Platform/VQXLibrary/VQXLXSDVideoConfiguration.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3ConfigSubitemsProvider.h"
#include "Sources/Configuration/VQX3SettingsModel.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3NexboardSettingsNotifications.h"
#include "Sources/SignIn/VQX3GimloAccountDiscoverer.h"

namespace {

// The user names and passwords whose change alone never asks for a new sign-in.
const char* const CredentialPaths[] = {
    "videoConfiguration.enableVideo",
    "autoConfiguration.autoConfigUsername",
    "autoConfiguration.autoConfigPassword",
    "qibConfiguration.esmUsername",
    "qibConfiguration.esmPassword",
    "ldapConfiguration.dirUsername",
    "ldapConfiguration.dirPassword",
    "conferenceConfiguration.unifiedPortalUsername",
    "conferenceConfiguration.unifiedPortalPassword",
    "vornuKexcoreConfiguration.vyrUsername",
    "vornuKexcoreConfiguration.vyrPassword",
    "sipConfiguration.sipPassword",
    "unifiedLoginConfiguration.ssoPassword",
};

} // namespace

void VQX3ConfigurationViewController::doneActionButton() {
    const auto data = m_settingsModel ? m_settingsModel->vqxlSettingsModel() : nullptr;
    const auto addon =
        data ? data->itemForKeyPath(QStringLiteral("desktopHttpServerInterfaceConfiguration.enableOutlookAddon"))
             : nullptr;
    if (addon && addon->updated()) {
        std::weak_ptr<VQX3ConfigurationViewController> weak = weak_from_this();
        showAlert(QString(),
                  addon->value().toBool()
                      ? VQX3LocalizedString("VQX3ConfigurationDesktopIntegration.outlookAlertEnable.title",
                                            "Outlook Add-In will be enabled once you restart your Outlook software")
                      : VQX3LocalizedString("VQX3ConfigurationDesktopIntegration.outlookAlertDisable.title",
                                            "Outlook Add-In will be disabled once you restart your Outlook software"),
                  {VQX3LocalizedString("VQX3Common.OK", "OK")}, QStringLiteral("VQX3ConfigurationWindowIdentifier"),
                  [weak](int) {
                      if (auto self = weak.lock()) {
                          self->doneAction();
                      }
                  });
        return;
    }
    doneAction();
}

void VQX3ConfigurationViewController::doneAction() {
    releaseDevices();
    const auto client = VQX3SettingsHosts::configuration().client();
    if (client && client->state() == VQXLClientState::SignedIn && settingsRequireRelogin()) {
        std::weak_ptr<VQX3ConfigurationViewController> weak = weak_from_this();
        VQX3SettingsHosts::application().reloginWithCustomDialog(
            VQX3LocalizedString("VQX3ConfigurationViewController.reloginRequired", "Relogin required"),
            VQX3LocalizedString("VQX3PresenceView.logoutCallAlertMessage", "All active calls will be disconnected"),
            VQX3LocalizedString("VQX3ConfigurationViewController.reloginAlertButton", "Relogin"),
            VQX3LocalizedString("VQX3Common.cancel", "Cancel"), [weak] {
                if (auto self = weak.lock()) {
                    self->saveSettings();
                }
            });
        // Posted as soon as the question is asked, whatever the answer will be.
        NotificationCenter::defaultCenter().post(VQX3ReloginAfterSaveSettingsNotification);
    } else {
        saveSettings();
        closeSettingsWindow();
        if (auto factory = VQX3SettingsHosts::configuration().configFactory()) {
            factory->reloadCurrentConfig();
        }
    }
    NotificationCenter::defaultCenter().post(QStringLiteral("VQX3ConfigDidChange"));
}

bool VQX3ConfigurationViewController::settingsRequireRelogin() {
    const auto factory = VQX3SettingsHosts::configuration().configFactory();
    const auto current = factory ? factory->currentConfig() : nullptr;
    const auto edited = m_settingsModel ? m_settingsModel->localSettingsModel() : nullptr;
    const auto data = m_settingsModel ? m_settingsModel->vqxlSettingsModel() : nullptr;
    const auto client = VQX3SettingsHosts::configuration().client();
    if (!edited || !data) {
        return false;
    }
    const bool contacts = current && current->contacts().useLocalContacts() != edited->contacts().useLocalContacts();
    const int bandwidth =
        data->valueForKeyPath(QStringLiteral("videoConfiguration.videoMaxBandwidthAnyNetwork")).toInt();
    // Both sides as the bandwidth admits them: a stored resolution above what the
    // bandwidth allows, left as it was, is no change.
    const bool resolution =
        current &&
        VQXLXSDVideoConfiguration::adjustVideoResolution(int(current->devices().maxVideoResolution()), bandwidth) !=
            VQXLXSDVideoConfiguration::adjustVideoResolution(int(edited->devices().maxVideoResolution()), bandwidth);
    const auto enableVideo = data->itemForKeyPath(QStringLiteral("videoConfiguration.enableVideo"));
    const bool video = enableVideo && enableVideo->updated() &&
                       VQX3SettingsHosts::calls().numberOfCallsIncludingPreparativeCalls(true) > 0 &&
                       !VQX3SettingsHosts::calls().isSharedControlEnabled();
    // Every other library change counts: set the credentials' marks aside, ask, put them back.
    QStringList paths;
    for (const char* path : CredentialPaths) {
        paths << QString::fromLatin1(path);
    }
    const auto active =
        client && client->configurationManager() ? client->configurationManager()->configurationData() : nullptr;
    const bool sipSso = active && active->valueForKeyPath(QStringLiteral("sipConfiguration.sipSso")).toBool();
    paths << (sipSso ? QStringLiteral("sipConfiguration.sipUsername")
                     : QStringLiteral("unifiedLoginConfiguration.ssoUserId"));
    QList<std::pair<std::shared_ptr<VQXLXSDConfigItem>, bool>> marks;
    for (const QString& path : paths) {
        if (auto item = data->itemForKeyPath(path)) {
            marks.append({item, item->updated()});
            item->setUpdated(false);
        }
    }
    const bool libraryChanges = data->updated();
    if (libraryChanges) {
        // The names of the changed settings (never their values).
        QStringList changed;
        for (const QString& sectionKey : data->sectionKeys()) {
            if (const auto section = data->section(sectionKey)) {
                for (const QString& key : section->configurationKeys()) {
                    if (const auto item = section->item(key); item && item->updated()) {
                        changed << sectionKey + QLatin1Char('.') + key;
                    }
                }
            }
        }
        VQX3Log::info("[%@] changed client settings: %@", ClassName, changed.join(QStringLiteral(", ")));
    }
    for (const auto& [item, mark] : marks) {
        item->setUpdated(mark);
    }
    bool identity = false;
    const QVariantMap chosen = m_right->selectedClientIdentity();
    const QVariantMap inUse =
        client && client->identityManager() ? client->identityManager()->identity() : QVariantMap();
    if (chosen.isEmpty() != inUse.isEmpty() ||
        (!chosen.isEmpty() && VQXLKeychainUtilities::compareIdentity(chosen, inUse) != 0)) {
        identity = true;
        VQX3Log::info("[%@] Client identity certificate changed from: %@ to: %@", ClassName,
                      inUse.value(VQXLKeychainUtilitiesIdentityCertificateCMKey).toString(),
                      chosen.value(VQXLKeychainUtilitiesIdentityCertificateCMKey).toString());
    }
    VQX3Log::info("[%@] relogin needed for contacts=%hhd resolution=%hhd video=%hhd library=%hhd identity=%hhd",
                  ClassName, contacts, resolution, video, libraryChanges, identity);
    return contacts || resolution || video || libraryChanges || identity;
}

namespace {

// What the edited preferences change against the saved ones that needs more than the file.
struct SavedSettingsChanges {
    bool sort = false;
    bool away = false;
    bool validation = false;
    bool handler = false;
    bool camera = false;
};

SavedSettingsChanges savedSettingsChanges(const VQX3Config& saved, const VQX3Config& edited) {
    SavedSettingsChanges changes;
    changes.sort = saved.contacts().contactSortOrder() != edited.contacts().contactSortOrder() ||
                   saved.contacts().contactDisplayOrder() != edited.contacts().contactDisplayOrder() ||
                   saved.contacts().contactDefaultNumber() != edited.contacts().contactDefaultNumber();
    changes.away = saved.application().autoAwayTime() != edited.application().autoAwayTime();
    changes.validation =
        saved.contacts().messagingAddressValidation() != edited.contacts().messagingAddressValidation();
    changes.handler = saved.application().isDefaultApplicationForTelephoneServices() !=
                      edited.application().isDefaultApplicationForTelephoneServices();
    changes.camera = saved.blockCameraWhenJoiningMeeting() != edited.blockCameraWhenJoiningMeeting();
    return changes;
}

// Registers the program for the telephone schemes, or not, and says when that failed.
void applyTelephoneServicesHandler(bool enable) {
    VQX3SettingsHosts::telephoneServices().setDefaultApplicationForTelephoneServices(enable, [](bool ok) {
        if (ok) {
            return;
        }
        VQX3SettingsAlert alert;
        alert.title = VQX3LocalizedString("VQX3ErrorHandler.unexpectedError", "Unexpected error");
        alert.message = VQX3LocalizedString("VQX3DefaultApplicationForTelephoneServicesError",
                                            "Failed to set Vornu Lorimel as the default application for "
                                            "telephone services.");
        alert.buttons = {VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss")};
        alert.preferredWindowIdentifier = QStringLiteral("VQX3MainWindowIdentifier");
        VQX3SettingsHosts::alerts().showAlert(alert, {});
    });
}

// Hands the changed preferences to the parts of the program that keep them.
void applySavedSettingsChanges(const VQX3Config& edited, const SavedSettingsChanges& changes) {
    if (changes.handler) {
        applyTelephoneServicesHandler(edited.application().isDefaultApplicationForTelephoneServices());
    }
    if (changes.away) {
        VQX3SettingsHosts::mainWindow().setAutoAwayTimeout(edited.application().autoAwayTime() * 60);
    }
    if (changes.sort) {
        VQX3SettingsHosts::contacts().reloadContacts();
    }
    if (changes.validation) {
        VQX3SettingsHosts::reporting().setQibAddressValidationManualOptOut(
            !edited.contacts().messagingAddressValidation());
        NotificationCenter::defaultCenter().post(VQX3ConfigDidChangeQIBAddressValidationNotification);
    }
    if (changes.camera) {
        NotificationCenter::defaultCenter().post(VQX3NexboardSettingsDidChangeVideoCallingNotification);
    }
}

// Analytics stays off until the user turns it on: a setting without a value opts out.
void applyAnalyticsOptOut(const VQXLXSDConfigurationData& data) {
    const auto analytics = data.itemForKeyPath(QStringLiteral("administrationConfiguration.analyticsEnabled"));
    if (!analytics || !analytics->updated()) {
        return;
    }
    const bool hasValue = analytics->value().isValid() && !analytics->value().isNull();
    const bool optOut = !hasValue || !analytics->value().toBool();
    VQX3Log::info("[%@] analyticsEnabled was updated and changed to '%hhd'. Setting manualOptOut to '%hhd'.",
                  VQX3ConfigurationViewController::ClassName, hasValue && analytics->value().toBool(), optOut);
    VQX3SettingsHosts::reporting().setAnalyticsManualOptOut(optOut);
}

// The edited library configuration goes to the client, or the client in configuration
// hears that it is complete.
void applyLibraryConfiguration(VQXLClient& client, const std::shared_ptr<VQXLXSDConfigurationData>& data) {
    if (data->updated()) {
        client.configurationManager()->setConfigurationData(data->copy());
    } else if (client.state() == VQXLClientState::Configuring) {
        client.configurationManager()->notifyConfigurationUpdated();
    }
}

// The chosen client identity replaces the one in use; none chosen removes it.
void applyClientIdentity(VQXLClient& client, const QVariantMap& chosen) {
    VQX3Log::info("[%@] Changing client identity to: %@", VQX3ConfigurationViewController::ClassName,
                  chosen.value(VQXLKeychainUtilitiesIdentityCertificateCMKey).toString());
    if (!chosen.isEmpty()) {
        std::optional<Error> error;
        if (!client.identityManager()->setIdentity(chosen, true, &error)) {
            VQX3Log::error("[%@] Failed to set client identity: %@", VQX3ConfigurationViewController::ClassName,
                           error ? error->localizedDescription() : QString());
        }
    } else if (!client.identityManager()->identity().isEmpty()) {
        client.identityManager()->removeIdentity();
    }
}

} // namespace

void VQX3ConfigurationViewController::saveSettings() {
    VQX3Log::info("[%@] saving new settings.", ClassName);
    m_right->removeAllSettingsScreenConfigurationItems();
    const auto edited = m_settingsModel ? m_settingsModel->localSettingsModel() : nullptr;
    const auto data = m_settingsModel ? m_settingsModel->vqxlSettingsModel() : nullptr;
    const auto factory = VQX3SettingsHosts::configuration().configFactory();
    const auto client = VQX3SettingsHosts::configuration().client();
    if (edited) {
        // The lists the preferences share with the program (the other phones) are saved.
        edited->saveLocalVQXItems();
    }
    const auto saved = factory ? factory->savedConfig() : nullptr;
    const SavedSettingsChanges changes =
        edited && saved ? savedSettingsChanges(*saved, *edited) : SavedSettingsChanges();
    if (edited) {
        edited->save();
    }
    if (factory) {
        factory->reloadCurrentConfig();
    }
    VQX3SettingsHosts::devices().saveDevicesSettings();
    if (edited) {
        applySavedSettingsChanges(*edited, changes);
    }
    if (data) {
        applyAnalyticsOptOut(*data);
        // The cloud account's password stays in the secret store; the configuration is not given a copy.
    }
    if (edited && VQX3SettingsHosts::application().launchOnLogin() != edited->application().applicationAutoStart()) {
        VQX3Log::info("[%@] launch on login was changed manually to '%hhd'", ClassName,
                      edited->application().applicationAutoStart());
        VQX3SettingsHosts::application().setLaunchOnLogin(edited->application().applicationAutoStart());
    }
    if (client && client->configurationManager() && data) {
        applyLibraryConfiguration(*client, data);
    }
    if (client && client->identityManager()) {
        applyClientIdentity(*client, m_right->selectedClientIdentity());
    }
}
