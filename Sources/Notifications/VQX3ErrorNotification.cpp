#include "VQX3ErrorNotification.h"

VQX3ErrorNotification::VQX3ErrorNotification(VQX3ErrorNotificationType type, QVariant data)
    : m_type(type), m_data(std::move(data)) {}

VQX3CredentialErrorDataPtr VQX3ErrorNotification::credentialErrorData() const {
    if (!m_data.canConvert<VQX3CredentialErrorDataPtr>() ||
        m_data.metaType() != QMetaType::fromType<VQX3CredentialErrorDataPtr>()) {
        return nullptr;
    }
    return m_data.value<VQX3CredentialErrorDataPtr>();
}

bool VQX3ErrorNotification::isActionableWithDataOnly(VQX3ErrorNotificationType type) {
    switch (type) {
    case 0:
    case 13:
    case 14:
    case 15:
    case 19:
    case 20:
    case 21:
    case 105:
    case 106:
        return true;
    default:
        return false;
    }
}

bool VQX3ErrorNotification::isUserActionable() const {
    const qint64 t = m_type;
    if ((t >= 1 && t <= 6) || t == 16 || t == 17 || (t >= 23 && t <= 74) || t == 104 || t == 112) {
        return true;
    }
    if (isActionableWithDataOnly(t)) {
        return m_data.isValid() && !m_data.isNull();
    }
    switch (t) {
    case 11:
        return m_data.toMap().contains(VQX3ReloginIsRequiredToApplyConfigurationUpdateNotificationCompletionHandlerKey);
    case 12: {
        const QVariantMap map = m_data.toMap();
        return map.contains(VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationCompletionHandlerKey) &&
               map.contains(VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationOptionsKey);
    }
    case 107:
    case 111: {
        const auto credential = credentialErrorData();
        return credential && credential->challenge && credential->completionHandler;
    }
    default:
        return false;
    }
}
