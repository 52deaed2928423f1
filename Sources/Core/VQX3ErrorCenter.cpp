#include "VQX3ErrorCenter.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Core/VQX3ValueToString.h"

#include <algorithm>
#include <cmath>

namespace {

// A credential service with stored user name and password in the configuration.
struct CredentialService {
    const char* service;
    const char* userKeyPath;
    const char* passwordKeyPath;
    qint64 rejected;
    qint64 missing;
};

constexpr CredentialService ConfiguredServices[] = {
    {"VornuAutoConfig", "autoConfiguration.autoConfigUsername", "autoConfiguration.autoConfigPassword", 2, 69},
    {"VornuSipService", "sipConfiguration.sipUsername", "sipConfiguration.sipPassword", 3, 70},
    {"VornuQibService", "qibConfiguration.esmUsername", "qibConfiguration.esmPassword", 4, 71},
    {"VornuVyrService", "vornuKexcoreConfiguration.vyrUsername", "vornuKexcoreConfiguration.vyrPassword", 5, 72},
    {"VornuLdapService", "ldapConfiguration.dirUsername", "ldapConfiguration.dirPassword", 6, 73},
    {"VornuEwsService", "ewsConfiguration.ewsUsername", "ewsConfiguration.ewsPassword", 16, 74},
    {"VornuUnifiedPortalService", "conferenceConfiguration.unifiedPortalUsername",
     "conferenceConfiguration.unifiedPortalPassword", 104, 68},
};

// Services whose password lives in the request's credential cache.
struct CacheService {
    const char* service;
    qint64 rejected;
    qint64 missing;
};
constexpr CacheService CacheServices[] = {{"VornuPrukService", 108, 107}, {"VornuOAuthService", 112, 111}};

QVariantList sortedSources(QVariantList sources) {
    std::sort(sources.begin(), sources.end(),
              [](const QVariant& a, const QVariant& b) { return a.toInt() < b.toInt(); });
    return sources;
}

QList<VQX3CertificateErrorSource> sourceList(const QVariantList& sources) {
    QList<VQX3CertificateErrorSource> result;
    for (const QVariant& source : sources) {
        result.append(static_cast<VQX3CertificateErrorSource>(source.toInt()));
    }
    return result;
}

bool isServerSource(VQX3CertificateErrorSource source) {
    const int value = static_cast<int>(source);
    return value >= 0 && value <= 9;
}

qint64 serverType(VQX3CertificateErrorSource source, VQX3CertificateErrorType type) {
    return VQX3ErrorNotificationTypes::serverCertificateError(source, type);
}

qint64 clientType(VQX3CertificateErrorType type) { return VQX3ErrorNotificationTypes::clientCertificateError(type); }

void cancelReplacedChallenge(const QVariant& oldData, const QVariant& newData) {
    if (oldData.metaType() != QMetaType::fromType<VQX3CredentialErrorDataPtr>()) {
        return;
    }
    const auto old = oldData.value<VQX3CredentialErrorDataPtr>();
    if (!old || !old->completionHandler) {
        return;
    }
    if (newData.metaType() == QMetaType::fromType<VQX3CredentialErrorDataPtr>()) {
        const auto replacement = newData.value<VQX3CredentialErrorDataPtr>();
        if (replacement && replacement->challenge == old->challenge) {
            return;
        }
    }
    // The earlier request waits on its handler; answer it so its service does not hang.
    auto handler = std::move(old->completionHandler);
    old->completionHandler = nullptr;
    handler(VQXLChallenge::ActionCancel, QString(), QString());
}

} // namespace

VQX3ErrorCenter::VQX3ErrorCenter()
    : m_reportUnavailable(&VQX3Analytics::reportServiceUnavailable),
      m_reportDuration(&VQX3Analytics::reportServiceUnavailableDuration) {}
VQX3ErrorCenter::~VQX3ErrorCenter() = default;

VQX3ErrorCenter& VQX3ErrorCenter::sharedInstance() {
    static SharedSlot<std::unique_ptr<VQX3ErrorCenter>> slot;
    return *slot.made([] { return std::make_unique<VQX3ErrorCenter>(); });
}

void VQX3ErrorCenter::post(const QString& name, const VQX3ErrorNotificationPtr& notification) {
    NotificationCenter::defaultCenter().post(
        name, QVariant::fromValue(static_cast<void*>(this)),
        {{VQX3ErrorCenterNotificationObjectKey, QVariant::fromValue(notification)}});
}

void VQX3ErrorCenter::addNotification(VQX3ErrorNotificationType type, const QVariant& data) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("addNotification:withData:"));
    VQX3Log::warn("[%@] Adding error notification of type: %li", ClassName, type);
    const auto related = credentialRelatedTypes();
    if (related.contains(type)) {
        removeNotification(related.value(type));
    }

    if (auto existing = findNotification(type)) {
        const QVariant& stored = existing->data();
        const bool same = (!stored.isValid() && !data.isValid()) || (stored.isValid() && stored == data);
        if (same) {
            VQX3Log::info("[%@] notification already existing for type: %li and data didn't change", ClassName, type);
            return;
        }
        cancelReplacedChallenge(stored, data);
        existing->setData(data);
        post(VQX3ErrorCenterDidUpdateNotification, existing);
        return;
    }

    auto entry = std::make_shared<VQX3ErrorNotification>(type, data);
    m_notificationsArray.append(entry);
    if (m_notificationsArray.size() == 1) {
        m_firstNotificationDate = Clock::current().now();
        if (m_reportUnavailable) {
            m_reportUnavailable(Error(QStringLiteral("VQX3ErrorNotificationType"), type, QVariantMap()));
        }
    }
    post(VQX3ErrorCenterDidAddNotification, entry);
}

void VQX3ErrorCenter::addNotification(VQX3ErrorNotificationType type, const VQX3CredentialErrorDataPtr& data) {
    addNotification(type, data ? QVariant::fromValue(data) : QVariant());
}

void VQX3ErrorCenter::removeNotification(VQX3ErrorNotificationType type) {
    removeNotificationObject(findNotification(type));
}

void VQX3ErrorCenter::removeNotificationObject(const VQX3ErrorNotificationPtr& entry) {
    const VQX3ErrorNotificationPtr notification = entry; // the caller's reference may point into the list
    if (!notification || !m_notificationsArray.contains(notification)) {
        return;
    }
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("removeNotificationObject:"));
    VQX3Log::warn("[%@] Removing error notification of type: %li", ClassName, notification->type());
    m_notificationsArray.removeOne(notification);
    if (m_notificationsArray.isEmpty() && m_reportDuration) {
        const double seconds = std::fabs(m_firstNotificationDate.msecsTo(Clock::current().now()) / 1000.0);
        m_reportDuration(seconds);
    }
    post(VQX3ErrorCenterDidRemoveNotification, notification);
}

bool VQX3ErrorCenter::hasNotification(VQX3ErrorNotificationType type) const {
    return findNotification(type) != nullptr;
}

VQX3ErrorNotificationPtr VQX3ErrorCenter::notification(VQX3ErrorNotificationType type) const {
    return findNotification(type);
}

VQX3ErrorNotificationPtr VQX3ErrorCenter::findNotification(VQX3ErrorNotificationType type) const {
    for (const auto& entry : m_notificationsArray) {
        if (entry->type() == type) {
            return entry;
        }
    }
    return nullptr;
}

QList<VQX3ErrorNotificationPtr> VQX3ErrorCenter::notifications() const { return m_notificationsArray; }

void VQX3ErrorCenter::clearNotifications() {
    while (!m_notificationsArray.isEmpty()) {
        removeNotificationObject(m_notificationsArray.last());
    }
}

bool VQX3ErrorCenter::errorNotificationIsInformational(const VQX3ErrorNotificationPtr& notification) {
    if (!notification) {
        return false;
    }
    namespace Type = VQX3ErrorNotificationTypes;
    switch (notification->type()) {
    case Type::ReloginIsRequiredToApplyConfigurationUpdate:
    case Type::CredentialsAreRequiredToCheckForConfigurationUpdate:
    case Type::PortalCredentialsMissing:
    case Type::SIPCredentialsMissing:
    case Type::QIBCredentialsMissing:
    case Type::VyrCredentialsMissing:
    case Type::LDAPCredentialsMissing:
    case Type::EwsCredentialsMissing:
    case Type::CloudServiceProblem:
        return true;
    default:
        return false;
    }
}

QHash<qint64, qint64> VQX3ErrorCenter::credentialRelatedTypes() {
    using namespace VQX3ErrorNotificationTypes;
    return {{AutoConfigurationCredentialsRejected, AutoConfigurationCredentialsMissing},
            {SIPCredentialsRejected, SIPCredentialsMissing},
            {QIBCredentialsRejected, QIBCredentialsMissing},
            {VyrCredentialsRejected, VyrCredentialsMissing},
            {LDAPCredentialsRejected, LDAPCredentialsMissing},
            {EwsCredentialsRejected, EwsCredentialsMissing},
            {PortalCredentialsRejected, PortalCredentialsMissing}};
}

bool VQX3ErrorCenter::errorNotificationTypeIsCredentialInvalidRelated(VQX3ErrorNotificationType type) {
    return credentialRelatedTypes().contains(type);
}

bool VQX3ErrorCenter::errorNotificationTypeIsCredentialMissingRelated(VQX3ErrorNotificationType type) {
    return VQX3ErrorNotificationTypes::isCredentialMissing(type);
}

bool VQX3ErrorCenter::stringIsNotEmpty(const QVariant& value) {
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

std::shared_ptr<VQXLClient> VQX3ErrorCenter::client() {
    if (!m_client && m_clientSource) {
        m_client = m_clientSource();
    }
    return m_client;
}

void VQX3ErrorCenter::setServiceUnavailableReporter(std::function<void(const Error&)> reporter) {
    m_reportUnavailable = std::move(reporter);
}

void VQX3ErrorCenter::setServiceUnavailableDurationReporter(std::function<void(double)> reporter) {
    m_reportDuration = std::move(reporter);
}

VQX3ErrorNotificationType
VQX3ErrorCenter::errorNotificationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge) {
    return errorNotificationForChallenge(challenge, QString());
}

VQX3ErrorNotificationType VQX3ErrorCenter::errorNotificationForChallenge(const VQXLChallenge& challenge) {
    return errorNotificationForChallenge(std::make_shared<VQXLChallenge>(challenge), QString());
}

void VQX3ErrorCenter::removeChallengeErrorNotification(const VQXLChallenge& challenge) {
    removeChallengeErrorNotification(std::make_shared<VQXLChallenge>(challenge));
}

VQX3ErrorNotificationType VQX3ErrorCenter::errorNotificationForCredentialService(const QString& service) {
    return errorNotificationForChallenge(nullptr, service);
}

VQX3ErrorNotificationType
VQX3ErrorCenter::errorNotificationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                               const QString& service) {
    const auto cache = challenge ? challenge->credentialCache() : nullptr;
    QString name = service;
    if (name.isNull() && cache) {
        name = cache->service();
    }
    for (const auto& entry : ConfiguredServices) {
        if (name != QLatin1String(entry.service)) {
            continue;
        }
        std::shared_ptr<VQXLXSDConfigurationData> data;
        if (auto library = client(); library && library->configurationManager()) {
            data = library->configurationManager()->configurationData();
        }
        const bool present = data && stringIsNotEmpty(data->valueForKeyPath(QLatin1String(entry.userKeyPath))) &&
                             stringIsNotEmpty(data->valueForKeyPath(QLatin1String(entry.passwordKeyPath)));
        return present ? entry.rejected : entry.missing;
    }
    for (const auto& entry : CacheServices) {
        if (name != QLatin1String(entry.service)) {
            continue;
        }
        return cache && !cache->password().isNull() ? entry.rejected : entry.missing;
    }
    return 1;
}

void VQX3ErrorCenter::removeChallengeErrorNotification(const std::shared_ptr<VQXLChallenge>& challenge) {
    const auto cache = challenge ? challenge->credentialCache() : nullptr;
    const QString service = cache ? cache->service() : QString();
    for (const auto& entry : ConfiguredServices) {
        if (service == QLatin1String(entry.service)) {
            removeNotification(entry.rejected);
            removeNotification(entry.missing);
        }
    }
    if (service == QLatin1String("VornuPrukService")) {
        removeNotification(108);
        removeNotification(107);
    }
    if (service == QLatin1String("VornuUnifiedLogin")) {
        removeNotification(1);
    }
    if (service == QLatin1String("VornuOAuthService")) {
        removeNotification(112);
        removeNotification(111);
    }
}

bool VQX3ErrorCenter::isCertificateError(const std::optional<Error>& error) {
    return VQX3ErrorTranslator::isCertificateError(error);
}

bool VQX3ErrorCenter::addCertificateErrorNotification(VQX3CertificateErrorSource source,
                                                      const std::optional<Error>& error) {
    bool entered = false;
    const QString code = VQX3ErrorTranslator::stringErrorCodeWithCertificateError(error);
    const QString errorText = error ? error->description() : QStringLiteral("(null)");
    if (auto type = VQX3ErrorTranslator::clientCertificateErrorTypeWithError(error)) {
        VQX3Log::debug("[%@] Adding client certificate error notification from source: '%@' error: %@", ClassName,
                       VQX3ValueToString::stringWithCertificateErrorSource(source), errorText);
        addClientCertificateErrorNotification(source, *type, code);
        entered = true;
    }
    if (auto type = VQX3ErrorTranslator::serverCertificateErrorTypeWithError(error)) {
        VQX3Log::debug("[%@] Adding server certificate error notification from source: '%@' error: %@", ClassName,
                       VQX3ValueToString::stringWithCertificateErrorSource(source), errorText);
        addServerCertificateErrorNotification(source, *type, code);
        entered = true;
    }
    return entered;
}

void VQX3ErrorCenter::addClientCertificateErrorNotification(VQX3CertificateErrorSource source,
                                                            VQX3CertificateErrorType type, const QString& code) {
    VQX3Log::debug("[%@] Adding client certificate error notification from source: '%@' type: %@ code: %@", ClassName,
                   VQX3ValueToString::stringWithCertificateErrorSource(source),
                   VQX3ValueToString::stringWithVQX3CertificateErrorType(type), code);
    auto& center = sharedInstance();
    QVariantMap data;
    if (auto existing = center.findNotification(clientType(type))) {
        data = existing->data().toMap();
    }
    QVariantList sources = data.value(VQX3ErrorCenterCertificateErrorSourcesKey).toList();
    if (!sources.isEmpty()) {
        if (!sources.contains(static_cast<int>(source))) {
            sources.append(static_cast<int>(source));
        }
    } else {
        data.insert(VQX3ErrorCenterCertificateErrorTypeKey, static_cast<int>(type));
        sources = {static_cast<int>(source)};
    }
    sources = sortedSources(sources);
    data.insert(VQX3ErrorCenterCertificateErrorSourcesKey, sources);
    if (!code.isEmpty()) {
        data.insert(VQX3ErrorCenterCertificateErrorCodeKey, code);
    } else {
        data.remove(VQX3ErrorCenterCertificateErrorCodeKey);
    }
    data.insert(VQX3ErrorCenterCertificateErrorTitleKey, VQX3ErrorTranslator::titleForClientCertificateError(type));
    data.insert(VQX3ErrorCenterCertificateErrorDescriptionKey,
                VQX3ErrorTranslator::descriptionForClientCertificateError(type, sourceList(sources), code));
    center.addNotification(clientType(type), data);
}

void VQX3ErrorCenter::addServerCertificateErrorNotification(VQX3CertificateErrorSource source,
                                                            VQX3CertificateErrorType type, const QString& code) {
    VQX3Log::debug("[%@] Adding server certificate error notification from source: '%@' type: %@ code: %@", ClassName,
                   VQX3ValueToString::stringWithCertificateErrorSource(source),
                   VQX3ValueToString::stringWithVQX3CertificateErrorType(type), code);
    if (!isServerSource(source)) {
        return;
    }
    QVariantMap data;
    data.insert(VQX3ErrorCenterCertificateErrorTypeKey, static_cast<int>(type));
    data.insert(VQX3ErrorCenterCertificateErrorTitleKey,
                VQX3ErrorTranslator::titleForServerCertificateError(type, source));
    data.insert(VQX3ErrorCenterCertificateErrorDescriptionKey,
                VQX3ErrorTranslator::descriptionForServerCertificateError(type, source, code));
    if (!code.isEmpty()) {
        data.insert(VQX3ErrorCenterCertificateErrorCodeKey, code);
    }
    sharedInstance().addNotification(serverType(source, type), data);
}

void VQX3ErrorCenter::removeCertificateErrorNotification(VQX3CertificateErrorSource source) {
    using Type = VQX3CertificateErrorType;
    for (const Type type : {Type::Expired, Type::Missing, Type::Revoked, Type::Problem}) {
        removeClientCertificateErrorNotification(source, type);
        removeServerCertificateErrorNotification(source, type);
    }
}

void VQX3ErrorCenter::removeClientCertificateErrorNotification(VQX3CertificateErrorSource source,
                                                               VQX3CertificateErrorType type) {
    VQX3Log::debug("[%@] Removing client certificate error notification from source: '%@' type: %@", ClassName,
                   VQX3ValueToString::stringWithCertificateErrorSource(source),
                   VQX3ValueToString::stringWithVQX3CertificateErrorType(type));
    auto& center = sharedInstance();
    auto existing = center.findNotification(clientType(type));
    if (!existing) {
        return;
    }
    QVariantMap data = existing->data().toMap();
    QVariantList sources = data.value(VQX3ErrorCenterCertificateErrorSourcesKey).toList();
    sources.removeAll(static_cast<int>(source));
    if (sources.isEmpty()) {
        center.removeNotificationObject(existing);
        return;
    }
    const QString code = data.value(VQX3ErrorCenterCertificateErrorCodeKey).toString();
    data.insert(VQX3ErrorCenterCertificateErrorSourcesKey, sources);
    data.insert(VQX3ErrorCenterCertificateErrorTitleKey, VQX3ErrorTranslator::titleForClientCertificateError(type));
    data.insert(VQX3ErrorCenterCertificateErrorDescriptionKey,
                VQX3ErrorTranslator::descriptionForClientCertificateError(type, sourceList(sources), code));
    center.addNotification(clientType(type), data);
}

void VQX3ErrorCenter::removeServerCertificateErrorNotification(VQX3CertificateErrorSource source,
                                                               VQX3CertificateErrorType type) {
    VQX3Log::debug("[%@] Removing server certificate error notification from source: '%@' type: %@", ClassName,
                   VQX3ValueToString::stringWithCertificateErrorSource(source),
                   VQX3ValueToString::stringWithVQX3CertificateErrorType(type));
    if (isServerSource(source)) {
        sharedInstance().removeNotification(serverType(source, type));
    }
}
