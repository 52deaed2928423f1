/*
 * Builds configuration sections from one static table that lists each section's item keys, kinds,
 * defaults and credential names. makeSection looks a row up, creates an item per entry through
 * itemOfKind, applies the default and the password mark, then hands over the credential names. The
 * other lookups read the same table to answer which keys and item classes a section has, so
 * lookups and built sections agree. A second table links class names to kinds in both directions,
 * for itemClassName and makeItem. Both tables are built on first use and never change afterwards.
 */
#include "VQXLXSDConfigurationSchema.h"

#include "VQXLCredentialServiceNames.h"
#include "VQXLXSDAutomaticSoftwareUpdatesConfiguration.h"
#include "VQXLXSDConfigItemBfcpTransportType.h"
#include "VQXLXSDConfigItemBool.h"
#include "VQXLXSDConfigItemConferenceFqdnSipDialList.h"
#include "VQXLXSDConfigItemDialPlanLengthList.h"
#include "VQXLXSDConfigItemInt.h"
#include "VQXLXSDConfigItemLdapScope.h"
#include "VQXLXSDConfigItemLdapType.h"
#include "VQXLXSDConfigItemOpusProfileType.h"
#include "VQXLXSDConfigItemRevocationCheckType.h"
#include "VQXLXSDConfigItemString.h"
#include "VQXLXSDConfigItemVoipEnable.h"
#include "VQXLXSDSipControllerList.h"
#include "VQXLXSDVideoConfiguration.h"

#include <functional>
#include <vector>

namespace {

// The kind decides which item class itemOfKind creates. Password has no class of its own: it
// yields the same text item as String and exists so that makeSection can mark the item as
// obscured. A new kind needs a case in itemOfKind and, if it has its own class, an entry in
// kindNames.
enum class Kind {
    String,
    Password,
    Int,
    Bool,
    SipList,
    DialPlan,
    FqdnList,
    Bfcp,
    LdapScope,
    LdapType,
    Opus,
    Revocation,
    Voip
};

struct ItemSchema {
    const char* key;
    Kind kind;
    // An empty {} in the table gives an invalid QVariant, meaning that no default is applied.
    // false and 0 are valid values and do get applied.
    QVariant initial;
};

struct SectionSchema {
    const char* key;
    std::vector<ItemSchema> items;
    // Rows that leave this out get an empty service and null key pointers, and makeSection then
    // sets no credential names. A row that names a service must give both keys as well, spelled
    // like the items that hold the account and the password.
    QString service;
    const char* accountKey = nullptr;
    const char* passwordKey = nullptr;
};

// The table is a function-local static, built once on the first call and kept until the program
// exits, so the row pointers from findSection stay valid. Row order matters: sectionKeys returns
// the sections in this order, and makeSection adds the items in the order listed here, which is
// also the order itemKeys reports.
const std::vector<SectionSchema>& sections() {
    using K = Kind;
    static const std::vector<SectionSchema> table = {
        {"sipConfiguration",
         {{"sipEnabled", K::Bool, true},
          {"sipUsername", K::String, {}},
          {"sipAuthUsername", K::String, {}},
          {"sipDisplayName", K::String, {}},
          {"sipPassword", K::Password, {}},
          {"sipDomain", K::String, {}},
          {"sipSso", K::Int, 0},
          {"enableMirrowel", K::Bool, false},
          {"sipControllerList", K::SipList, {}},
          // 0 none, 1 SRTP keyed in the offer, 2 SRTP keyed over DTLS.
          {"mediaEncryption", K::Int, 1},
          {"mediaEncryptionMandatory", K::Bool, false},
          {"iceEnabled", K::Bool, false},
          {"stunServer", K::String, {}},
          {"turnServer", K::String, {}},
          {"turnUsername", K::String, {}},
          {"turnPassword", K::Password, {}}},
         VQXLCredentialServiceNames::Sip,
         "sipUsername",
         "sipPassword"},
        {"autoConfiguration",
         {{"autoConfigUsername", K::String, {}}, {"autoConfigPassword", K::Password, {}}},
         VQXLCredentialServiceNames::AutoConfig,
         "autoConfigUsername",
         "autoConfigPassword"},
        {"userPreferences",
         {{"autoAwayTime", K::Int, 15},
          {"addressValidation", K::Bool, true},
          {"applicationAutoStart", K::Bool, false},
          {"phoneNumberPriority", K::Int, 1},
          {"nameSortOrder", K::Int, 1},
          {"nameDisplayOrder", K::Int, 1},
          {"applicationCloseWindow", K::Int, 1},
          {"blockCameraWhenJoiningMeeting", K::String, QStringLiteral("no")},
          {"muteMicWhenJoiningMeeting", K::String, QStringLiteral("no")},
          {"razuRuOnly", K::Bool, false},
          {"otherPhoneMode", K::Int, 0},
          {"dndSacLink", K::Bool, false}}},
        {"userPolicies", {{"disablePasswordStorage", K::Bool, false}}},
        {"administrationConfiguration",
         {{"analyticsEnabled", K::Bool, false},
          {"supportEmail", K::String, {}},
          {"supportUrl", K::String, {}},
          {"tlsVersion", K::Bool, true},
          {"settingsFileUrl", K::String, {}},
          {"revocationCheckType", K::Revocation, 0}}},
        {"automaticSoftwareUpdatesConfiguration",
         {{"appCastEnabled", K::Bool, false}, {"appCastUrl", K::String, {}}, {"appCastCheckInterval", K::Int, 1}}},
        {"prukConfiguration",
         {{"enableVornuCloudAccounts", K::Bool, false},
          {"vornuCloudAccountsUri", K::String, {}},
          {"vornuCloudGlimraUri", K::String, {}},
          {"vornuCloudUsername", K::String, {}},
          {"vornuCloudPassword", K::Password, {}}},
         VQXLCredentialServiceNames::Pruk,
         "vornuCloudUsername",
         "vornuCloudPassword"},
        {"qibConfiguration",
         {{"esmEnabled", K::Bool, false},
          {"esmSso", K::Int, 0},
          {"esmServerAddress", K::String, {}},
          {"esmUsername", K::String, {}},
          {"esmPassword", K::Password, {}},
          {"esmRefresh", K::Int, 0}},
         VQXLCredentialServiceNames::Qib,
         "esmUsername",
         "esmPassword"},
        {"conferenceConfiguration",
         {{"unifiedPortalEnabled", K::Bool, false},
          {"unifiedPortalSso", K::Int, 0},
          {"unifiedPortalUsername", K::String, {}},
          {"unifiedPortalPassword", K::Password, {}},
          {"lorimelMeetingAccountDiscoveryURL", K::String, {}},
          {"conferenceFqdnSipDialList", K::FqdnList, {}},
          {"httpUaEnabled", K::Bool, false},
          {"conferenceFactoryUri", K::String, {}},
          {"receiveOnlySharingEnabled", K::Bool, false},
          {"conferencePortalUri", K::String, {}},
          {"conferenceVirtualRoom", K::String, {}},
          {"conferenceAccessNumber", K::String, {}},
          {"additionalConferenceAccessNumberList", K::FqdnList, {}},
          {"conferenceModeratorCode", K::String, {}},
          {"conferenceModeratorUrl", K::String, {}},
          {"conferenceParticipantCode", K::String, {}},
          {"conferenceParticipantUrl", K::String, {}},
          {"vqxpEnabled", K::Bool, false},
          {"showLorimelMeetingPanelInNxb", K::Bool, true},
          {"bfcpTransportType", K::Bfcp, 0}},
         VQXLCredentialServiceNames::UnifiedPortal,
         "unifiedPortalUsername",
         "unifiedPortalPassword"},
        {"unifiedLoginConfiguration",
         {{"ssoEnabled", K::Bool, false}, {"ssoUserId", K::String, {}}, {"ssoPassword", K::Password, {}}},
         VQXLCredentialServiceNames::UnifiedLogin,
         "ssoUserId",
         "ssoPassword"},
        {"ldapConfiguration",
         {{"dirEnabled", K::Bool, false},
          {"dirSso", K::Int, 0},
          {"dirServerAddress", K::String, {}},
          {"dirUseTls", K::Bool, true},
          {"dirUsername", K::String, {}},
          {"dirPassword", K::Password, {}},
          {"dirSearchRoot", K::String, {}},
          {"ldapScope", K::LdapScope, 2},
          {"ldapType", K::LdapType, 0}},
         VQXLCredentialServiceNames::Ldap,
         "dirUsername",
         "dirPassword"},
        {"vornuKexcoreConfiguration",
         {{"vyrEnabled", K::Bool, false},
          {"vyrSrvr", K::String, {}},
          {"vyrPort", K::Int, 0},
          {"contactMatchingSearchLocation", K::Int, 0},
          {"vyrSso", K::Int, 0},
          {"vyrUsername", K::String, {}},
          {"vyrPassword", K::Password, {}}},
         VQXLCredentialServiceNames::Vyr,
         "vyrUsername",
         "vyrPassword"},
        {"ewsConfiguration",
         {{"ewsEnabled", K::Bool, false},
          {"ewsSso", K::Int, 0},
          {"ewsServerAddress", K::String, {}},
          {"ewsDomain", K::String, {}},
          {"ewsUsername", K::String, {}},
          {"ewsPassword", K::Password, {}}},
         VQXLCredentialServiceNames::Ews,
         "ewsUsername",
         "ewsPassword"},
        {"oAuthConfiguration",
         {{"oAuthEnabled", K::Bool, false}, {"oAuthUsername", K::String, {}}, {"oAuthToken", K::Password, {}}},
         VQXLCredentialServiceNames::OAuth,
         "oAuthUsername",
         "oAuthToken"},
        {"videoConfiguration",
         {{"enableVideo", K::Bool, true},
          {"videoMaxBandwidthAnyNetwork", K::Int, 1024},
          {"enableMssVideo", K::Bool, false}}},
        {"audioConfiguration", {{"opusProfile", K::Opus, 2}, {"voipEnable", K::Voip, 1}}},
        {"voiceMailConfiguration", {{"qv900VoicemailNumber", K::String, {}}, {"pstnVoicemailNumber", K::String, {}}}},
        {"dialingRulesConfiguration",
         {{"enhDialStat", K::Bool, false},
          {"applyDialingRulesToAutodials", K::Bool, false},
          {"dialPlanLengthList", K::DialPlan, {}},
          {"dialPlanNationalPhoneLengthList", K::DialPlan, {}},
          {"phnol", K::String, {}},
          {"phncc", K::String, {}},
          {"areaCityCode", K::String, {}},
          {"pbxPrefix", K::String, {}},
          {"phnld", K::String, {}},
          {"phnic", K::String, {}},
          {"removeAreaCityCode", K::Bool, false}}},
        {"desktopHttpServerInterfaceConfiguration",
         {{"enableOutlookAddon", K::Bool, false},
          {"outlookAddonHostUri", K::String, {}},
          {"outlookCallContact", K::Int, 0}}},
        {"presenceConfiguration", {{"presenceEnabled", K::Bool, true}}},
    };
    return table;
}

// Creates a new item on each call, without a default or the password mark; those are makeSection's
// job, because they depend on the table entry and not on the kind alone.
std::shared_ptr<VQXLXSDConfigItem> itemOfKind(Kind kind) {
    switch (kind) {
    case Kind::String:
    case Kind::Password:
        return std::make_shared<VQXLXSDConfigItemString>();
    case Kind::Int:
        return std::make_shared<VQXLXSDConfigItemInt>();
    case Kind::Bool:
        return std::make_shared<VQXLXSDConfigItemBool>();
    case Kind::SipList:
        return std::make_shared<VQXLXSDSipControllerList>();
    case Kind::DialPlan:
        return std::make_shared<VQXLXSDConfigItemDialPlanLengthList>();
    case Kind::FqdnList:
        return std::make_shared<VQXLXSDConfigItemConferenceFqdnSipDialList>();
    case Kind::Bfcp:
        return std::make_shared<VQXLXSDConfigItemBfcpTransportType>();
    case Kind::LdapScope:
        return std::make_shared<VQXLXSDConfigItemLdapScope>();
    case Kind::LdapType:
        return std::make_shared<VQXLXSDConfigItemLdapType>();
    case Kind::Opus:
        return std::make_shared<VQXLXSDConfigItemOpusProfileType>();
    case Kind::Revocation:
        return std::make_shared<VQXLXSDConfigItemRevocationCheckType>();
    case Kind::Voip:
        return std::make_shared<VQXLXSDConfigItemVoipEnable>();
    }
    // Reached only for a value outside the listed cases. makeSection uses the result without a
    // null check, so each kind that appears in the table must have a case above.
    return nullptr;
}

// Matches the key exactly, including case, and returns null when no row has it. Callers use that
// null to tell an unknown section from a known one. The pointer refers into the static table, so
// it must not be deleted.
const SectionSchema* findSection(const QString& key) {
    for (const SectionSchema& schema : sections()) {
        if (key == QLatin1String(schema.key)) {
            return &schema;
        }
    }
    return nullptr;
}

// The class name of each kind of item (a password is a text item).
const std::vector<std::pair<QString, Kind>>& kindNames() {
    // Password is left out because its class name would be the same as String's. That keeps each
    // name and each kind unique here, so a search in either direction has at most one match.
    static const std::vector<std::pair<QString, Kind>> kinds = {
        {VQXLXSDConfigItemString::ClassName, Kind::String},
        {VQXLXSDConfigItemInt::ClassName, Kind::Int},
        {VQXLXSDConfigItemBool::ClassName, Kind::Bool},
        {VQXLXSDSipControllerList::ClassName, Kind::SipList},
        {VQXLXSDConfigItemDialPlanLengthList::ClassName, Kind::DialPlan},
        {VQXLXSDConfigItemConferenceFqdnSipDialList::ClassName, Kind::FqdnList},
        {VQXLXSDConfigItemBfcpTransportType::ClassName, Kind::Bfcp},
        {VQXLXSDConfigItemLdapScope::ClassName, Kind::LdapScope},
        {VQXLXSDConfigItemLdapType::ClassName, Kind::LdapType},
        {VQXLXSDConfigItemOpusProfileType::ClassName, Kind::Opus},
        {VQXLXSDConfigItemRevocationCheckType::ClassName, Kind::Revocation},
        {VQXLXSDConfigItemVoipEnable::ClassName, Kind::Voip},
    };
    return kinds;
}

} // namespace

namespace VQXLXSDConfigurationSchema {

// Returns the keys in table order.
QStringList sectionKeys() {
    QStringList keys;
    for (const SectionSchema& schema : sections()) {
        keys.append(QLatin1String(schema.key));
    }
    return keys;
}

// The two sections with their own subclass are tested first, and any other key found in the table
// uses the general class. An unknown key gives a null string. The tests must stay in step with the
// branches in makeSection, or the reported class would differ from the one actually created.
QString sectionClassName(const QString& sectionKey) {
    if (sectionKey == VQXLXSDAutomaticSoftwareUpdatesConfiguration::SectionKey) {
        return VQXLXSDAutomaticSoftwareUpdatesConfiguration::ClassName;
    }
    if (sectionKey == VQXLXSDVideoConfiguration::SectionKey) {
        return VQXLXSDVideoConfiguration::ClassName;
    }
    return findSection(sectionKey) ? VQXLXSDConfigurationSection::ClassName : QString();
}

std::shared_ptr<VQXLXSDConfigurationSection> makeSection(const QString& sectionKey) {
    const SectionSchema* schema = findSection(sectionKey);
    // This test comes before the subclass branches, so a subclass's SectionKey must also be
    // spelled as a key in the table; otherwise no section is built for it.
    if (!schema) {
        return nullptr;
    }
    std::shared_ptr<VQXLXSDConfigurationSection> section;
    // The subclasses are created without a key argument, while the general class has to be told
    // which section it stands for. Its key is what configurationKeys later uses to find the
    // schema's items again.
    if (sectionKey == VQXLXSDAutomaticSoftwareUpdatesConfiguration::SectionKey) {
        section = std::make_shared<VQXLXSDAutomaticSoftwareUpdatesConfiguration>();
    } else if (sectionKey == VQXLXSDVideoConfiguration::SectionKey) {
        section = std::make_shared<VQXLXSDVideoConfiguration>();
    } else {
        section = std::make_shared<VQXLXSDConfigurationSection>(sectionKey);
    }
    for (const ItemSchema& itemSchema : schema->items) {
        auto item = itemOfKind(itemSchema.kind);
        // Without a default the item keeps the state its constructor gave it. For example, in
        // userPreferences autoAwayTime is set to 15 and razuRuOnly to false, while in
        // sipConfiguration sipUsername is left untouched.
        if (itemSchema.initial.isValid()) {
            item->setValue(itemSchema.initial);
        }
        // The class cannot tell a password from other text, so the mark is set here from the
        // table's kind. In oAuthConfiguration, oAuthToken is marked and oAuthUsername is not.
        item->setObscured(itemSchema.kind == Kind::Password);
        section->setItem(QLatin1String(itemSchema.key), item);
    }
    // Guards the conversion of the key pointers, which are null in rows without a service. For
    // ldapConfiguration it passes the Ldap service name with dirUsername and dirPassword; for
    // audioConfiguration the call is skipped.
    if (!schema->service.isEmpty()) {
        section->setCredentialKeys(schema->service, QLatin1String(schema->accountKey),
                                   QLatin1String(schema->passwordKey));
    }
    return section;
}

// Gives the keys the schema knows, whether or not a particular section object currently holds
// items for them.
QStringList itemKeys(const QString& sectionKey) {
    QStringList keys;
    if (const SectionSchema* schema = findSection(sectionKey)) {
        for (const ItemSchema& item : schema->items) {
            keys.append(QLatin1String(item.key));
        }
    }
    return keys;
}

// Works in two steps: the table gives the item's kind, then kindNames gives the class name of that
// kind. A null string means that the section or the item is unknown, and
// VQXLXSDConfigurationSection relies on it to fall back to the item it holds.
QString itemClassName(const QString& sectionKey, const QString& itemKey) {
    if (const SectionSchema* schema = findSection(sectionKey)) {
        for (const ItemSchema& item : schema->items) {
            if (itemKey != QLatin1String(item.key)) {
                continue;
            }
            // kindNames has no Password entry, so the search needs String instead. For sipPassword
            // in sipConfiguration, Password becomes String and the text item's class name is
            // returned; without this step the result would be null.
            const Kind wanted = item.kind == Kind::Password ? Kind::String : item.kind;
            for (const auto& [name, kind] : kindNames()) {
                if (kind == wanted) {
                    return name;
                }
            }
        }
    }
    return QString();
}

// Goes from a class name back to a kind and creates an item of it. The text item's name leads to
// String, so an item made here for a password does not get the mark that makeSection sets; a class
// name carries no such information.
std::shared_ptr<VQXLXSDConfigItem> makeItem(const QString& className) {
    for (const auto& [name, kind] : kindNames()) {
        if (name == className) {
            return itemOfKind(kind);
        }
    }
    return nullptr;
}

// Chooses by the variant's stored type, not by its content: the text "5" gives a text item and the
// number 5 an integer item. The value itself is not put into the item, so the caller still has to
// set it.
std::shared_ptr<VQXLXSDConfigItem> makeItemForValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return std::make_shared<VQXLXSDConfigItemBool>();
    case QMetaType::Int:
    case QMetaType::LongLong:
    // Whole numbers can arrive as doubles, as they do from Qt's JSON values, so a double is also
    // given an integer item.
    case QMetaType::Double:
        return std::make_shared<VQXLXSDConfigItemInt>();
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return std::make_shared<VQXLXSDConfigItemConferenceFqdnSipDialList>();
    // Every other type ends up here, including an invalid variant, so the function never returns
    // null.
    default:
        return std::make_shared<VQXLXSDConfigItemString>();
    }
}

} // namespace VQXLXSDConfigurationSchema
