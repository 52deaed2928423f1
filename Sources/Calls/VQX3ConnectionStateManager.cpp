#include "VQX3ConnectionStateManager.h"

#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/VQX3CertificateError.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include "Platform/Foundation/Notifications.h"

#include <QVariant>

void VQX3ConnectionStateManager::connecting() { moveTo(VQX3ConnectionState::Connecting); }

void VQX3ConnectionStateManager::connected() { moveTo(VQX3ConnectionState::Connected); }

void VQX3ConnectionStateManager::disconnecting() { moveTo(VQX3ConnectionState::Disconnecting); }

void VQX3ConnectionStateManager::disconnected() { moveTo(VQX3ConnectionState::Disconnected); }

void VQX3ConnectionStateManager::moveTo(VQX3ConnectionState target) {
    if (m_state == target) {
        return;
    }
    m_state = target;
    sendStateChangeNotificationWithError(std::nullopt);
    updateErrorCenterNotificationWithError(std::nullopt);
}

void VQX3ConnectionStateManager::disconnectedWithError(const std::optional<Error>& error) {
    if (m_state != VQX3ConnectionState::Disconnected) {
        m_state = VQX3ConnectionState::Disconnected;
        sendStateChangeNotificationWithError(error);
    }
    updateErrorCenterNotificationWithError(error);
}

void VQX3ConnectionStateManager::sendStateChangeNotificationWithError(const std::optional<Error>& error) {
    QVariantMap userInfo;
    if (error) {
        userInfo.insert(QStringLiteral("VQXNotificationUserInfoErrorKey"), QVariant::fromValue(*error));
    }
    NotificationCenter::defaultCenter().post(VQX3ConnectionStateChangeNotification, static_cast<int>(m_state),
                                             userInfo);
}

void VQX3ConnectionStateManager::updateErrorCenterNotificationWithError(const std::optional<Error>& error) {
    auto& center = m_errors;
    if (error) {
        if (VQX3ErrorCenter::addCertificateErrorNotification(VQX3CertificateErrorSource::SIP, error)) {
            center.removeNotification(SIPConnectionErrorType);
        } else {
            center.addNotification(SIPConnectionErrorType, QVariant::fromValue(*error));
        }
        return;
    }
    VQX3ErrorCenter::removeCertificateErrorNotification(VQX3CertificateErrorSource::SIP);
    center.removeNotification(SIPConnectionErrorType);
}
