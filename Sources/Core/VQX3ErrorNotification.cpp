/*
 * Decides whether an entry offers the user an action and gives typed access to the credential
 * request in its data. isUserActionable() settles first the types that need no data, then those
 * that need any data, then those that need particular contents. Its answer can therefore change
 * when setData() replaces the data.
 */
#include "VQX3ErrorNotification.h"

VQX3ErrorNotification::VQX3ErrorNotification(VQX3ErrorNotificationType type, QVariant data)
    : m_type(type), m_data(std::move(data)) {}

VQX3CredentialErrorDataPtr VQX3ErrorNotification::credentialErrorData() const {
    // canConvert() also accepts a variant of another type that has a conversion; comparing the
    // meta types lets only the exact pointer type through.
    if (!m_data.canConvert<VQX3CredentialErrorDataPtr>() ||
        m_data.metaType() != QMetaType::fromType<VQX3CredentialErrorDataPtr>()) {
        return nullptr;
    }
    return m_data.value<VQX3CredentialErrorDataPtr>();
}

namespace {
namespace Type = VQX3ErrorNotificationTypes;
} // namespace

bool VQX3ErrorNotification::isActionableWithDataOnly(VQX3ErrorNotificationType type) {
    switch (type) {
    case Type::SIPConnectionLimited:
    case Type::ContactServiceUnavailable:
    case Type::LocalContactsLimited:
    case Type::EnterpriseContactsLimited:
    case Type::EwsClientError:
    case Type::EwsServerError:
    case Type::ExchangeVersionUnsupported:
    case Type::MeetingServicesUnavailable:
    case Type::CallHistoryUpdateFailed:
        return true;
    default:
        return false;
    }
}

bool VQX3ErrorNotification::isUserActionable() const {
    const qint64 t = m_type;
    if (t == Type::UnifiedLoginCredentials || Type::isCredentialRejected(t) || Type::isCredentialMissing(t) ||
        Type::isCertificateError(t) || t == Type::EwsConfigurationError || t == Type::ClientCertificateExpiresSoon ||
        t == Type::OAuthServiceProblem) {
        return true;
    }
    if (isActionableWithDataOnly(t)) {
        // A QVariant can be valid and still null, for example one holding nullptr, hence both
        // tests.
        return m_data.isValid() && !m_data.isNull();
    }
    switch (t) {
    case Type::ReloginIsRequiredToApplyConfigurationUpdate:
        // Data that is not a map turns into an empty map, so the answer is then false.
        return m_data.toMap().contains(VQX3ReloginIsRequiredToApplyConfigurationUpdateNotificationCompletionHandlerKey);
    case Type::CredentialsAreRequiredToCheckForConfigurationUpdate: {
        const QVariantMap map = m_data.toMap();
        return map.contains(VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationCompletionHandlerKey) &&
               map.contains(VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationOptionsKey);
    }
    case Type::CloudCredentialsMissing:
    case Type::OAuthSignInRequired: {
        const auto credential = credentialErrorData();
        return credential && credential->challenge && credential->completionHandler;
    }
    default:
        return false;
    }
}
