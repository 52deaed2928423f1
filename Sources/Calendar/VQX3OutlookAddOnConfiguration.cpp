#include "VQX3OutlookAddOnConfiguration.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

QVariant VQX3OutlookAddOnValue(const VQXLXSDConfigurationData& data, const char* section, const char* item) {
    return data.valueForKeyPath(QLatin1String(section) + u'.' + QLatin1String(item));
}

bool VQX3OutlookAddOnHasValue(const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return false;
    }
    if (value.typeId() == QMetaType::QStringList) {
        return !value.toStringList().isEmpty();
    }
    return !value.toString().isEmpty();
}

QJsonValue VQX3OutlookAddOnTextOrNull(const QVariant& value) {
    if (!VQX3OutlookAddOnHasValue(value)) {
        return QJsonValue::Null;
    }
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
        return value.toStringList().join(u',');
    }
    return value.toString();
}

int VQX3OutlookAddOnFlag(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool() ? 1 : 0;
    }
    return value.toLongLong() > 0 ? 1 : 0;
}

} // namespace

QString VQX3OutlookAddOnConfiguration::configurationJSONFrom(const VQXLXSDConfigurationData& data,
                                                             const QString& cloudLoginId) {
    QJsonObject object;
    const auto text = [&](const char* section, const char* item) {
        return VQX3OutlookAddOnTextOrNull(VQX3OutlookAddOnValue(data, section, item));
    };
    const auto flag = [&](const char* section, const char* item) {
        return VQX3OutlookAddOnFlag(VQX3OutlookAddOnValue(data, section, item));
    };
    const char* conference = "conferenceConfiguration";
    object.insert(QStringLiteral("VORNU_CLOUD_ACCOUNT_DISCOVERED"), QStringLiteral(""));
    object.insert(QStringLiteral("ADDITIONAL_CONFERENCE_ACCESS_NUMBER_LIST"),
                  text(conference, "additionalConferenceAccessNumberList"));
    object.insert(QStringLiteral("CONFERENCE_ACCESS_NUMBER"), text(conference, "conferenceAccessNumber"));
    object.insert(QStringLiteral("CONFERENCE_FQDN_SIP_DIAL_LIST"), text(conference, "conferenceFqdnSipDialList"));
    object.insert(QStringLiteral("CONFERENCE_MODERATOR_URL"), text(conference, "conferenceModeratorUrl"));
    object.insert(QStringLiteral("CONFERENCE_PARTICIPANT_CODE"), text(conference, "conferenceParticipantCode"));
    object.insert(QStringLiteral("CONFERENCE_PARTICIPANT_URL"), text(conference, "conferenceParticipantUrl"));
    const QVariant portal = VQX3OutlookAddOnValue(data, conference, "conferencePortalUri");
    if (VQX3OutlookAddOnHasValue(portal)) {
        object.insert(QStringLiteral("CONFERENCE_PORTAL_URI"), portal.toString());
    }
    object.insert(QStringLiteral("OUTLOOK_CALL_CONTACT"),
                  flag("desktopHttpServerInterfaceConfiguration", "outlookCallContact"));
    object.insert(QStringLiteral("SIP_ENABLED"), flag("sipConfiguration", "sipEnabled"));
    object.insert(QStringLiteral("VQXPENABLED"), flag(conference, "vqxpEnabled"));
    object.insert(QStringLiteral("UNIFIEDPORTALENABLED"), flag(conference, "unifiedPortalEnabled"));
    object.insert(QStringLiteral("UNIFIED_PORTAL_SSO"), flag(conference, "unifiedPortalSso"));
    QVariant portalUser = VQX3OutlookAddOnValue(data, conference, "unifiedPortalUsername");
    if (!VQX3OutlookAddOnHasValue(portalUser)) {
        portalUser = VQX3OutlookAddOnValue(data, "unifiedLoginConfiguration", "ssoUserId");
    }
    if (VQX3OutlookAddOnHasValue(portalUser)) {
        object.insert(QStringLiteral("UNIFIED_PORTAL_USERNAME"), portalUser.toString());
    }
    object.insert(QStringLiteral("ENABLE_PELQ"), flag("sipConfiguration", "enableMirrowel"));
    object.insert(QStringLiteral("ENABLE_VORNU_CLOUD_ACCOUNTS"), flag("prukConfiguration", "enableVornuCloudAccounts"));
    const auto address = [&](const char* item) {
        const QVariant value = VQX3OutlookAddOnValue(data, "prukConfiguration", item);
        return VQX3OutlookAddOnHasValue(value) ? QStringLiteral("https://") + value.toString() : QStringLiteral("");
    };
    object.insert(QStringLiteral("VORNU_CLOUD_ACCOUNTS_URI"), address("vornuCloudAccountsUri"));
    object.insert(QStringLiteral("VORNU_CLOUD_GLIMRA_URI"), address("vornuCloudGlimraUri"));
    object.insert(QStringLiteral("VORNU_CLOUD_LOGIN_ID"), cloudLoginId);
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    if (bytes.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] Serialization to JSON failed with error: Cannot create JSON string"),
                      ClassName);
        return {};
    }
    return QString::fromUtf8(bytes);
}

QString VQX3OutlookAddOnConfiguration::getVornuCloudUserName(const VQXLClient* client) {
    const auto mediator = client ? client->credentialMediator() : nullptr;
    const auto cache = mediator ? mediator->credentialCacheForService(QStringLiteral("VornuPrukService")) : nullptr;
    const QString account = cache ? cache->account() : QString();
    return account.isNull() ? QStringLiteral("") : account;
}
