#include "VQX3ConfigurationUtils.h"

#include "VQX3XSDConfigurationItem.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBfcpTransportType.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemInt.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemLdapScope.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemLdapType.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemOpusProfileType.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemRevocationCheckType.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemVoipEnable.h"
#include "Platform/VQXLibrary/VQXLXSDSipControllerList.h"

#include <mutex>

namespace {

struct TitleRow {
    const char16_t* titleKey;
    const char16_t* localizationKey;
    const char16_t* english;
};

const char16_t EmergencyDisclaimerEnglish[] =
    u"Emergency Calling\n\nTHIRD PARTY EMERGENCY SERVICES, INCLUDING, BUT NOT LIMITED TO 911 AND E911 SERVICE, USED "
    u"WITH OR OTHERWISE MADE ACCESSIBLE USING THE VORNU PRODUCT/SERVICE MAY FUNCTION DIFFERENTLY OR MAY BE LIMITED OR "
    u"UNAVAILABLE AND VORNU AND ITS AFFILIATES, AND THEIR SUBCONTRACTORS AND SUPPLIERS, ARE NOT LIABLE IN ANY WAY FOR "
    u"ANY SUCH CALLS.";

// Title key, localisation key, English default; in table order.
const TitleRow TitleRows[] = {
    {u"settingsWindowTitleKey", u"VQX3Common.SettingsTitle", u"Settings"},
    {u"userPreferencesCategoryTitleKey", u"VQX3ConfigurationUtils.userPreferencesCategoryTitleKey",
     u"User Preferences"},
    {u"servicesCategoryTitleKey", u"VQX3ConfigurationUtils.servicesCategoryTitleKey", u"Services"},
    {u"accountsCategoryTitleKey", u"VQX3ConfigurationUtils.accountsCategoryTitleKey", u"Accounts"},
    {u"advancedCategoryTitleKey", u"VQX3ConfigurationUtils.advancedCategoryTitleKey", u"Advanced"},
    {u"supportCategoryTitleKey", u"VQX3ConfigurationUtils.supportCategoryTitleKey", u"Support"},
    {u"checkForServices", u"VQX3ConfigurationUtils.checkForServices.title", u"Check for services"},
    {u"generalCategoryTitleKey", u"VQX3ConfigurationUtils.generalCategoryTitleKey", u"General"},
    {u"contactsCategoryTitleKey", u"VQX3ConfigurationUtils.contactsCategoryTitleKey", u"Contacts"},
    {u"displayCategoryTitleKey", u"VQX3ConfigurationUtils.displayCategoryTitleKey", u"Display"},
    {u"audioVideoCategoryTitleKey", u"VQX3ConfigurationUtils.audioVideoCategoryTitleKey", u"Audio/Video"},
    {u"languageTitleKey", u"VQX3ConfigurationUtils.languageTitleKey", u"Language"},
    {u"presenceAutoAwayTitleKey", u"VQX3ConfigurationUtils.presenceAutoAwayTitleKey", u"Auto Set to Away"},
    {u"autoStartTitleKey", u"VQX3ConfigurationUtils.autoStartTitleKey", u"Auto Start/Login"},
    {u"0autoAwayTitleKey", u"VQX3ConfigurationUtils.0autoAwayTitleKey", u"Never"},
    {u"5autoAwayTitleKey", u"VQX3ConfigurationUtils.5autoAwayTitleKey", u"after 5 minutes"},
    {u"10autoAwayTitleKey", u"VQX3ConfigurationUtils.10autoAwayTitleKey", u"after 10 minutes"},
    {u"15autoAwayTitleKey", u"VQX3ConfigurationUtils.15autoAwayTitleKey", u"after 15 minutes"},
    {u"30autoAwayTitleKey", u"VQX3ConfigurationUtils.30autoAwayTitleKey", u"after 30 minutes"},
    {u"60autoAwayTitleKey", u"VQX3ConfigurationUtils.60autoAwayTitleKey", u"after 1 hour"},
    {u"90autoAwayTitleKey", u"VQX3ConfigurationUtils.90autoAwayTitleKey", u"after 1.5 hours"},
    {u"120autoAwayTitleKey", u"VQX3ConfigurationUtils.120autoAwayTitleKey", u"after 2 hours"},
    {u"dndSacLinkTitleKey", u"VQX3ConfigurationUtils.dndSacLinkTitleKey", u"Activate SAC When DND is Set"},
    {u"useVoipForCallsTitleKey", u"VQX3ConfigurationUtils.useVoipForCallsTitleKey", u"Use VoIP for Calls"},
    {u"alwaysUseVoipForCallsTitleKey", u"VQX3ConfigurationUtils.alwaysUseVoipForCallsTitleKey", u"Always"},
    {u"neverUseVoipForCallsTitleKey", u"VQX3ConfigurationUtils.neverUseVoipForCallsTitleKey", u"Never"},
    {u"qibNotificationSoundTitleKey", u"VQX3ConfigurationUtils.qibNotificationSoundTitleKey",
     u"QIB Notification Sound"},
    {u"pauseITunesDuringCallsTitleKey", u"VQX3ConfigurationUtils.pauseITunesDuringCallsTitleKey",
     u"Pause media players when making / receiving a call"},
    {u"defaultApplicationForTelephoneServicesTitleKey",
     u"VQX3DefaultApplicationForTelephoneServicesConfigurationTitleKey",
     u"Use Vornu Lorimel as default application for telephone services"},
    {u"nameDisplayOrderTitleKey", u"VQX3ConfigurationUtils.nameDisplayOrderTitleKey", u"Name Display Preferences"},
    {u"firstLastOrderTitleKey", u"VQX3ConfigurationUtils.firstLastOrderTitleKey", u"First, Last"},
    {u"lastFirstOrderTitleKey", u"VQX3ConfigurationUtils.lastFirstOrderTitleKey", u"Last, First"},
    {u"nameSortOrderTitleKey", u"VQX3ConfigurationUtils.nameSortOrderTitleKey", u"Name Sort Preferences"},
    {u"firstNameSortOrderTitleKey", u"VQX3ConfigurationUtils.firstNameSortOrder", u"First name"},
    {u"lastNameSortOrderTitleKey", u"VQX3ConfigurationUtils.lastNameSortOrder", u"Last name"},
    {u"contactDefaultNumberTitleKey", u"VQX3ConfigurationUtils.contactDefaultNumberTitleKey", u"Default number"},
    {u"contactDefaultNumberWorkMobileHomeTitleKey",
     u"VQX3ConfigurationUtils.contactDefaultNumberWorkMobileHomeTitleKey", u"Work, Mobile, Home"},
    {u"contactDefaultNumberWorkHomeMobileTitleKey",
     u"VQX3ConfigurationUtils.contactDefaultNumberWorkHomeMobileTitleKey", u"Work, Home, Mobile"},
    {u"contactDefaultNumberMobileWorkHomeTitleKey",
     u"VQX3ConfigurationUtils.contactDefaultNumberMobileWorkHomeTitleKey", u"Mobile, Work, Home"},
    {u"contactDefaultNumberMobileHomeWorkTitleKey",
     u"VQX3ConfigurationUtils.contactDefaultNumberMobileHomeWorkTitleKey", u"Mobile, Home ,Work"},
    {u"contactDefaultNumberHomeWorkMobileTitleKey",
     u"VQX3ConfigurationUtils.contactDefaultNumberHomeWorkMobileTitleKey", u"Home, Work ,Mobile"},
    {u"contactDefaultNumberHomeMobileWorkTitleKey",
     u"VQX3ConfigurationUtils.contactDefaultNumberHomeMobileWorkTitleKey", u"Home, Mobile, Work"},
    {u"useLocalContactsTitleKey", u"VQX3ConfigurationUtils.useLocalContactsTitleKey", u"Show Local Contacts"},
    {u"messagingAddressValidationTitleKey", u"VQX3ConfigurationUtils.messagingAddressValidationTitleKey",
     u"Messaging Address Validation"},
    {u"mainWindowCloseTitleKey", u"VQX3ConfigurationUtils.mainWindowCloseTitleKey", u"Main Window X Preferences"},
    {u"minimizeToDockTitleKey", u"VQX3ConfigurationUtils.minimizeToDockTitleKey", u"Minimize to the taskbar"},
    {u"exitApplicationTitleKey", u"VQX3ConfigurationUtils.exitApplicationTitleKey", u"Exit Application"},
    {u"qibWindowAppearanceTitleKey", u"VQX3ConfigurationUtils.qibWindowAppearanceTitleKey", u"QIB Window Preferences"},
    {u"consolidatedViewTitleKey", u"VQX3ConfigurationUtils.consolidatedViewTitleKey", u"Consolidated View"},
    {u"separateWindowsTitleKey", u"VQX3ConfigurationUtils.separateWindowsTitleKey", u"Separate Windows"},
    {u"engagementBarTitleKey", u"VQX3ConfigurationUtils.engagementBarTitleKey", u"Engagement Bar"},
    {u"showTitleKey", u"VQX3ConfigurationUtils.showTitleKey", u"Show"},
    {u"autohideTitleKey", u"VQX3ConfigurationUtils.autohideTitleKey", u"Autohide"},
    {u"hideTitleKey", u"VQX3ConfigurationUtils.hideTitleKey", u"Hide"},
    {u"microphoneTitleKey", u"VQX3ConfigurationUtils.microphoneTitleKey", u"Microphone"},
    {u"speakerTitleKey", u"VQX3ConfigurationUtils.speakerTitleKey", u"Speaker"},
    {u"ringerTitleKey", u"VQX3ConfigurationUtils.ringerTitleKey", u"Ringer"},
    {u"enableVideoTitleKey", u"VQX3ConfigurationUtils.enableVideoTitleKey", u"Video Calling"},
    {u"muteMicrophoneWhenJoiningMeetingTitleKey", u"VQX3ConfigurationUtils.muteMicrophoneWhenJoiningMeetingTitleKey",
     u"Mute my Microphone when Joining Meeting"},
    {u"muteSpeakerWhenJoiningMeetingTitleKey", u"VQX3ConfigurationUtils.muteSpeakerWhenJoiningMeetingTitleKey",
     u"Mute my Speaker when Joining Meeting"},
    {u"blockCameraWhenJoiningMeetingTitleKey", u"VQX3ConfigurationUtils.blockCameraWhenJoiningMeetingTitleKey",
     u"Block my Camera when Joining Meeting"},
    {u"cameraTitleKey", u"VQX3ConfigurationUtils.cameraTitleKey", u"Camera"},
    {u"autoConfigureCategoryTitleKey", u"VQX3ConfigurationUtils.autoConfigureCategoryTitleKey", u"Auto Configure"},
    {u"configureWithEmailTitleKey", u"VQX3ConfigurationUtils.configureWithEmailTitleKey", u"Use my Email"},
    {u"configureWithWebAddressTitleKey", u"VQX3ConfigurationUtils.configureWithWebAddressTitleKey",
     u"Use a Web Address"},
    {u"refreshConfigurationTitleKey", u"VQX3ConfigurationUtils.refreshConfigurationTitleKey",
     u"Refresh Auto Configuration"},
    {u"unifiedLoginCategoryTitleKey", u"VQX3ConfigurationUtils.unifiedLoginCategoryTitleKey", u"Unified Login"},
    {u"vornuAuthorizationTitleKey", u"VQX3ConfigurationUtils.vornuAuthorizationTitleKey", u"Vornu Authorization"},
    {u"manualTitleKey", u"VQX3ConfigurationUtils.manualTitleKey", u"Manual"},
    {u"signinServiceTitleKey", u"VQX3ConfigurationUtils.signinServiceTitleKey", u"Sign In Service"},
    {u"phoneServiceCategoryTitleKey", u"VQX3ConfigurationUtils.phoneServiceCategoryTitleKey", u"Phone Service"},
    {u"meetingsCategoryTitleKey", u"VQX3ConfigurationUtils.meetingsCategoryTitleKey", u"My Meeting Room"},
    {u"ldapCategoryTitleKey", u"VQX3ConfigurationUtils.ldapCategoryTitleKey", u"Enterprise Directory"},
    {u"qibCategoryTitleKey", u"VQX3ConfigurationUtils.qibCategoryTitleKey", u"Multimedia Messaging"},
    {u"prukCategoryTitleKey", u"VQX3ConfigurationUtils.prukCategoryTitleKey", u"Vornu Cloud Services"},
    {u"ewsCategoryTitleKey", u"VQX3ConfigurationUtils.ewsCategoryTitleKey", u"Exchange Calendar"},
    {u"voicemailCategoryTitleKey", u"VQX3ConfigurationUtils.voicemailCategoryTitleKey", u"Voicemail"},
    {u"unifiedLoginForTitleKey", u"VQX3ConfigurationUtils.unifiedLoginForTitleKey", u"Use Unified Login for..."},
    {u"serverAddressTitleKey", u"VQX3ConfigurationUtils.serverAddressTitleKey", u"Server Address"},
    {u"systemNumberTitleKey", u"VQX3ConfigurationUtils.systemNumberTitleKey", u"System Number"},
    {u"portTitleKey", u"VQX3ConfigurationUtils.portTitleKey", u"Server Port"},
    {u"useTlsTitleKey", u"VQX3ConfigurationUtils.useTlsTitleKey", u"Use TLS"},
    {u"transportTitleKey", u"VQX3ConfigurationUtils.transportTitleKey", u"Transport"},
    {u"udpTransportTitleKey", u"VQX3ConfigurationUtils.udpTransportTitleKey", u"UDP"},
    {u"tcpTransportTitleKey", u"VQX3ConfigurationUtils.tcpTransportTitleKey", u"TCP"},
    {u"tlsTransportTitleKey", u"VQX3ConfigurationUtils.tlsTransportTitleKey", u"TLS"},
    {u"authenticationNameTitleKey", u"VQX3ConfigurationUtils.authenticationNameTitleKey", u"Authentication Name"},
    {u"sipDisplayNameTitleKey", u"VQX3ConfigurationUtils.sipDisplayNameTitleKey", u"Display Name"},
    {u"portalAddressTitleKey", u"VQX3ConfigurationUtils.portalAddressTitleKey", u"Meeting Address"},
    {u"conferenceAccessNumberTitleKey", u"VQX3ConfigurationUtils.conferenceAccessNumberTitleKey",
     u"Conference Access Number"},
    {u"moderatorCodeTitleKey", u"VQX3ConfigurationUtils.moderatorCodeTitleKey", u"Moderator Code"},
    {u"participantCodeTitleKey", u"VQX3ConfigurationUtils.participantCodeTitleKey", u"Participant Code"},
    {u"participantUrlTitleKey", u"VQX3ConfigurationUtils.participantUrlTitleKey", u"Participant URL"},
    {u"virtualRoomIdTitleKey", u"VQX3ConfigurationUtils.virtualRoomIdTitleKey", u"Virtual Room ID"},
    {u"domainTitleKey", u"VQX3ConfigurationUtils.domainTitleKey", u"Domain"},
    {u"searchRootTitleKey", u"VQX3ConfigurationUtils.searchRootTitleKey", u"LDAP Search Base"},
    {u"deviceServicesCategoryTitleKey", u"VQX3ConfigurationUtils.deviceServicesCategoryTitleKey", u"Device Services"},
    {u"pollingIntervalTitleKey", u"VQX3ConfigurationUtils.pollingIntervalTitleKey", u"Polling Interval"},
    {u"continuousTitleKey", u"VQX3ConfigurationUtils.continuousTitleKey", u"Continuous"},
    {u"10pollingTitleKey", u"VQX3ConfigurationUtils.10pollingTitleKey", u"10 minutes"},
    {u"30pollingTitleKey", u"VQX3ConfigurationUtils.30pollingTitleKey", u"30 minutes"},
    {u"60pollingTitleKey", u"VQX3ConfigurationUtils.60pollingTitleKey", u"1 hour"},
    {u"extensionTitleKey", u"VQX3ConfigurationUtils.extensionTitleKey", u"Extension"},
    {u"passwordTitleKey", u"VQX3ConfigurationUtils.passwordTitleKey", u"Password"},
    {u"unifiedLoginCredentialsTitleKey", u"VQX3ConfigurationUtils.unifiedLoginCredentialsTitleKey", u"Lorimel"},
    {u"oauthCredentialsTitleKey", u"VQX3ConfigurationUtils.oauthCredentialsTitleKey", u"Vornu Authorization"},
    {u"rememberPasswordsTitleKey", u"VQX3ConfigurationUtils.rememberPasswordsTitleKey", u"Remember Password"},
    {u"signOutTitleKey", u"VQX3ConfigurationUtils.signOutTitleKey", u"SIGN OUT"},
    {u"dialingRulesTitleKey", u"VQX3ConfigurationUtils.dialingRulesTitleKey", u"Dialing Rules"},
    {u"phnolTitleKey", u"VQX3ConfigurationUtils.phnolTitleKey", u"Number to Dial Outside Line"},
    {u"phnccTitleKey", u"VQX3ConfigurationUtils.phnccTitleKey", u"Country Code"},
    {u"areaCityCodeTitleKey", u"VQX3ConfigurationUtils.areaCityCodeTitleKey", u"Area/City Code"},
    {u"pbxPrefixTitleKey", u"VQX3ConfigurationUtils.pbxPrefixTitleKey", u"PBX Main Prefix"},
    {u"phnldTitleKey", u"VQX3ConfigurationUtils.phnldTitleKey", u"Number to Dial Long Distance"},
    {u"phnicTitleKey", u"VQX3ConfigurationUtils.phnicTitleKey", u"Number to Dial International"},
    {u"dialPlanExtensionLengthListTitleKey", u"VQX3ConfigurationUtils.dialPlanExtensionLengthListTitleKey",
     u"Length of Internal Extensions"},
    {u"dialPlanNationalPhoneLengthListTitleKey", u"VQX3ConfigurationUtils.dialPlanNationalPhoneLengthListTitleKey",
     u"Length of National Numbers"},
    {u"removeAreaCityCodeTitleKey", u"VQX3ConfigurationUtils.removeAreaCityCodeTitleKey", u"Remove Area/City Code"},
    {u"sslCertificateCategoryTitleKey", u"VQX3ConfigurationUtils.SSLCertificateCategoryTitleKey", u"SSL Certificates"},
    {u"clientIdentityCertificateTitleKey", u"VQX3ConfigurationUtils.ClientIdentityCertificateTitleKey",
     u"Identity certificate"},
    {u"applyDialingRulesToPlusNumbersTitleKey", u"VQX3ConfigurationUtils.applyDialingRulesToPlusNumbersTitleKey",
     u"Apply Dialing Rules to + Numbers"},
    {u"reportAProblemTitleKey", u"VQX3ConfigurationUtils.reportAProblemTitleKey", u"Report a Problem"},
    {u"showTutorialTitleKey", u"VQX3ConfigurationUtils.showTutorialTitleKey", u"Show Tutorial"},
    {u"enableDiagnosticsTitleKey", u"VQX3ConfigurationUtils.enableDiagnosticsTitleKey", u"Enable Diagnostics"},
    {u"qualityImprovementTitleKey", u"VQX3ConfigurationUtils.qualityImprovementTitleKey", u"Quality Improvement"},
    {u"legalTitleKey", u"VQX3ConfigurationUtils.legalTitleKey", u"Legal"},
    {u"legalEulaTitleKey", u"VQX3ConfigurationUtils.legalEulaTitleKey", u"EULA"},
    {u"3rdPartyLicensingTitleKey", u"VQX3ConfigurationUtils.3rdPartyLicensingTitleKey", u"Third Party Licensing"},
    {u"emergencyDisclaimerTitleKey", u"VQX3ConfigurationUtils.emergencyDisclaimerTitleKey", u"Emergency Disclaimer"},
    {u"clearAllSettingsTitleKey", u"VQX3ConfigurationUtils.clearAllSettingsTitleKey", u"Reset Application"},
    {u"aboutCategoryTitleKey", u"VQX3ConfigurationUtils.aboutCategoryTitleKey", u"About"},
    {u"notificationsCategoryTitleKey", u"VQX3ConfigurationUtils.notificationsCategoryTitleKey", u"Notifications"},
    {u"callPickupNotificationTitleKey", u"VQX3ConfigurationUtils.callPickupNotificationTitleKey",
     u"Call Pickup Indication"},
    {u"noneTitleKey", u"VQX3ConfigurationUtils.noneTitleKey", u"None"},
    {u"visualTitleKey", u"VQX3ConfigurationUtils.visualTitleKey", u"Visual"},
    {u"audibleTitleKey", u"VQX3ConfigurationUtils.audibleTitleKey", u"Audible"},
    {u"bothTitleKey", u"VQX3ConfigurationUtils.bothTitleKey", u"Both"},
    {u"emergencyDisclaimerLabelTitleKey", u"VQX3ConfigurationUtils.emergencyDisclaimerEmergencyCallingLabelTitleKey",
     EmergencyDisclaimerEnglish},
    {u"maxVideoResolutionTitleKey", u"VQX3XMLSettingsProvider.maxVideoResolutionTitleKey", u"Video Max Resolution"},
    {u"autoTitleKey", u"VQX3XMLSettingsProvider.autoTitleKey", u"Auto"},
    {u"1080pTitleKey", u"VQX3XMLSettingsProvider.1080pTitleKey", u"1080p"},
    {u"720pTitleKey", u"VQX3XMLSettingsProvider.720pTitleKey", u"720p"},
    {u"480pTitleKey", u"VQX3XMLSettingsProvider.480pTitleKey", u"480p"},
    {u"360pTitleKey", u"VQX3XMLSettingsProvider.360pTitleKey", u"360p"},
    {u"240pTitleKey", u"VQX3XMLSettingsProvider.240pTitleKey", u"240p"},
    {u"180pTitleKey", u"VQX3XMLSettingsProvider.180pTitleKey", u"180p"},
    {u"adhocConferenceAddressTitleKey", u"VQX3XMLSettingsProvider.adhocConferenceAddressTitleKey",
     u"Adhoc Conference Address"},
    {u"lorimelConferenceTitleKey", u"VQX3XMLSettingsProvider.lorimelConferenceTitleKey", u"Lorimel Conference"},
    {u"vornuTuviConferenceTitleKey", u"VQX3XMLSettingsProvider.vornuTuviConferenceTitleKey", u"Vornu Tuvi Conference"},
    {u"checkApplicationUpdatesTitleKey", u"VQX3ConfigurationUtils.checkApplicationUpdatesTitleKey",
     u"Check for Updates"},
    {u"checkForServicesEmail", u"VQX3ConfigurationUtils.enterEmail.label", u"Enter email"},
    {u"continueCheckForServices", u"VQX3ConfigurationUtils.continue", u"Continue"},
    {u"desktopIntegrationCategoryTitleKey", u"VQX3ConfigurationDesktopIntegration.title", u"Desktop integration"},
    {u"outlookCategoryTitleKey", u"VQX3ConfigurationDesktopIntegration.outlookAddin.title", u"Outlook Add-In"},
    {u"outlookAddonTitleKey", u"VQX3ConfigurationDesktopIntegration.enableOutlookAddin.title",
     u"Enable Outlook Add-In"},
    {u"outlookCallContactTitleKey", u"VQX3ConfigurationDesktopIntegration.outlookCallContacts.title",
     u"Allow calls from Outlook contacts"},
    {u"presenceCategoryTitleKey", u"VQX3ConfigurationUtils.presenceCategoryTitleKey", u"Presence Followers"},
    {u"presenceFollowingMeCategoryTitleKey", u"VQX3ConfigurationUtils.presenceFollowingMeCategoryTitleKey",
     u"People Following Me"},
    {u"presenceBlockedCategoryTitleKey", u"VQX3ConfigurationUtils.presenceBlockedCategoryTitleKey",
     u"Blocked Followers"},
    {u"presencePendingCategoryTitleKey", u"VQX3ConfigurationUtils.presencePendingCategoryTitleKey",
     u"Pending Requests:"},
    {u"otherPhonesCategoryTitleKey", u"VQXConfigurationTC.title.otherPhones", u"Other Phones"},
    {u"emojiAnimationTitleKey", u"VQX3ConfigurationUtils.emojiAnimationTitleKey", u"Emoji Animation"},
    {u"messagingTitleKey", u"VQX3ConfigurationUtils.messagingTitleKey", u"Messaging"},
};

const TitleRow TooltipRows[] = {
    {u"userPreferencesCategoryTitleKey", u"VQX3ConfigurationUtils.userPreferencesCategoryTooltip",
     u"Customize your experience"},
    {u"servicesCategoryTitleKey", u"VQX3ConfigurationUtils.servicesCategoryTooltip",
     u"Autoconfigure or manually configure services"},
    {u"accountsCategoryTitleKey", u"VQX3ConfigurationUtils.accountsCategoryTooltip",
     u"Login credentials and sign out control"},
    {u"advancedCategoryTitleKey", u"VQX3ConfigurationUtils.advancedCategoryTooltip",
     u"Advanced configuration information"},
    {u"supportCategoryTitleKey", u"VQX3ConfigurationUtils.supportCategoryTooltip", u"App info and problem reporting"},
};

template <std::size_t N>
QHash<QString, QString> localizedTable(const TitleRow (&rows)[N]) {
    QHash<QString, QString> table;
    table.reserve(qsizetype(N));
    for (const TitleRow& row : rows) {
        table.insert(QString::fromUtf16(row.titleKey),
                     VQX3LocalizedString(QString::fromUtf16(row.localizationKey), QString::fromUtf16(row.english)));
    }
    return table;
}

void logNullKey() {
    VQX3Log::info("[%@] Key is nill. Returning empty string.. { Called from: %@ }", VQX3ConfigurationUtils::ClassName,
                  VQX3ConfigurationUtils::ClassName);
}

} // namespace

const QHash<QString, QString>& VQX3ConfigurationUtils::titlesDictionary() {
    static const QHash<QString, QString> table = localizedTable(TitleRows);
    return table;
}

const QHash<QString, QString>& VQX3ConfigurationUtils::tooltipsDictionary() {
    static const QHash<QString, QString> table = localizedTable(TooltipRows);
    return table;
}

QString VQX3ConfigurationUtils::titleForKey(const QString& key) {
    if (key.isNull()) {
        logNullKey();
        return QStringLiteral("");
    }
    return titlesDictionary().value(key, key);
}

QString VQX3ConfigurationUtils::tooltipForKey(const QString& key) {
    if (key.isNull()) {
        logNullKey();
        return QStringLiteral("");
    }
    return tooltipsDictionary().value(key);
}

bool VQX3ConfigurationUtils::isEnumerationItem(const VQXLXSDConfigItem& item) {
    const QString kind = item.className();
    return kind == VQXLXSDConfigItemBfcpTransportType::ClassName || kind == VQXLXSDConfigItemLdapScope::ClassName ||
           kind == VQXLXSDConfigItemLdapType::ClassName || kind == VQXLXSDConfigItemOpusProfileType::ClassName ||
           kind == VQXLXSDConfigItemRevocationCheckType::ClassName || kind == VQXLXSDConfigItemVoipEnable::ClassName;
}

std::optional<qint64> VQX3ConfigurationUtils::numberFromConfigValue(const std::shared_ptr<VQXLXSDConfigItem>& item) {
    if (!item) {
        return std::nullopt;
    }
    const QString kind = item->className();
    if (kind == VQXLXSDConfigItemInt::ClassName || kind == VQXLXSDConfigItemBool::ClassName ||
        isEnumerationItem(*item)) {
        const QVariant value = item->value();
        if (!value.isValid() || value.isNull()) {
            return std::nullopt;
        }
        return value.toLongLong();
    }
    if (auto list = std::dynamic_pointer_cast<VQXLXSDSipControllerList>(item)) {
        const auto servers = list->values();
        if (servers.isEmpty()) {
            return std::nullopt;
        }
        return servers.first().transportType;
    }
    return std::nullopt;
}

void VQX3ConfigurationUtils::setConfigItem(const std::shared_ptr<VQXLXSDConfigItem>& item, qint64 number) {
    if (!item) {
        return;
    }
    const QString kind = item->className();
    if (kind == VQXLXSDConfigItemBool::ClassName) {
        item->setValue(number != 0);
    } else if (kind == VQXLXSDConfigItemInt::ClassName || isEnumerationItem(*item)) {
        item->setValue(number);
    } else if (auto list = std::dynamic_pointer_cast<VQXLXSDSipControllerList>(item)) {
        auto servers = list->values();
        if (!servers.isEmpty()) {
            servers.first().transportType = int(number);
            list->setValues(servers);
        }
    }
}

std::shared_ptr<VQX3XSDConfigurationItem>
VQX3ConfigurationUtils::configItemWithTitle(const QString& titleKey,
                                            const QList<std::shared_ptr<VQX3XSDConfigurationItem>>& items) {
    for (const auto& item : items) {
        if (item && item->titleKey() == titleKey) {
            return item;
        }
    }
    return nullptr;
}
