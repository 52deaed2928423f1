#pragma once

#include "Sources/Core/VQX3CredentialErrorData.h"
#include "Sources/Core/VQX3CertificateError.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

using VQX3ErrorNotificationType = qint64;

// The numbered problems of the error center; an entry's type stays a signed 64-bit
// number (certificate entries fill the ranges named below), these name the rest.
namespace VQX3ErrorNotificationTypes {
enum : VQX3ErrorNotificationType {
    SIPConnectionLimited = 0,
    UnifiedLoginCredentials = 1,
    AutoConfigurationCredentialsRejected = 2,
    SIPCredentialsRejected = 3,
    QIBCredentialsRejected = 4,
    VyrCredentialsRejected = 5,
    LDAPCredentialsRejected = 6,
    SharedControlDeskPhoneLoggedOff = 7,
    SharedControlDeskPhoneUnavailable = 8,
    SharedControlConnectionLost = 9,
    SharedControlNoDeskPhone = 10,
    ReloginIsRequiredToApplyConfigurationUpdate = 11,
    CredentialsAreRequiredToCheckForConfigurationUpdate = 12,
    ContactServiceUnavailable = 13,
    LocalContactsLimited = 14,
    EnterpriseContactsLimited = 15,
    EwsCredentialsRejected = 16,
    EwsConfigurationError = 17,
    EwsClientError = 19,
    EwsServerError = 20,
    ExchangeVersionUnsupported = 21,
    NoInternetConnection = 22,
    ClientCertificateExpiresSoon = 23,
    PortalCredentialsMissing = 68,
    AutoConfigurationCredentialsMissing = 69,
    SIPCredentialsMissing = 70,
    QIBCredentialsMissing = 71,
    VyrCredentialsMissing = 72,
    LDAPCredentialsMissing = 73,
    EwsCredentialsMissing = 74,
    PortalCredentialsRejected = 104,
    MeetingServicesUnavailable = 105,
    CallHistoryUpdateFailed = 106,
    CloudCredentialsMissing = 107,
    CloudServiceProblem = 108,
    QIBConnectionProblem = 109,
    OAuthSignInRequired = 111,
    OAuthServiceProblem = 112,
};

// A client-certificate entry for each certificate error type, then a server-certificate
// entry for each certificate source and error type.
inline constexpr VQX3ErrorNotificationType FirstClientCertificateError = 24;
inline constexpr VQX3ErrorNotificationType FirstServerCertificateError = 28;
inline constexpr VQX3ErrorNotificationType LastServerCertificateError = 67;

constexpr bool isCertificateError(VQX3ErrorNotificationType type) {
    return type >= FirstClientCertificateError && type <= LastServerCertificateError;
}
constexpr VQX3ErrorNotificationType clientCertificateError(VQX3CertificateErrorType type) {
    return FirstClientCertificateError + static_cast<int>(type);
}
constexpr VQX3ErrorNotificationType serverCertificateError(VQX3CertificateErrorSource source,
                                                           VQX3CertificateErrorType type) {
    return FirstServerCertificateError + 4 * static_cast<int>(source) + static_cast<int>(type);
}
// Any server-certificate entry of the source.
constexpr bool isServerCertificateErrorOf(VQX3ErrorNotificationType type, VQX3CertificateErrorSource source) {
    return type >= serverCertificateError(source, VQX3CertificateErrorType::Expired) &&
           type <= serverCertificateError(source, VQX3CertificateErrorType::Problem);
}
// The credentials of a service were not given (the portal's up to the calendar's).
constexpr bool isCredentialMissing(VQX3ErrorNotificationType type) {
    return type >= PortalCredentialsMissing && type <= EwsCredentialsMissing;
}
// The credentials of a service were refused.
constexpr bool isCredentialRejected(VQX3ErrorNotificationType type) {
    return (type >= AutoConfigurationCredentialsRejected && type <= LDAPCredentialsRejected) ||
           type == EwsCredentialsRejected || type == PortalCredentialsRejected;
}
} // namespace VQX3ErrorNotificationTypes

inline const QString VQX3ReloginIsRequiredToApplyConfigurationUpdateNotificationCompletionHandlerKey =
    QStringLiteral("VQX3ReloginIsRequiredToApplyConfigurationUpdateNotificationCompletionHandlerKey");
inline const QString VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationCompletionHandlerKey =
    QStringLiteral("VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationCompletionHandlerKey");
inline const QString VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationOptionsKey =
    QStringLiteral("VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationOptionsKey");

// The answer to "a configuration update needs a new sign-in": apply it or not.
using VQX3ReloginAnswerCallback = std::function<void(bool apply)>;
// The answer to "credentials are needed to check for updates": cancelled, then what the
// credential prompt gave back (empty values when cancelled).
using VQX3CredentialsAnswerCallback =
    std::function<void(bool cancelled, const QVariant& value, const QVariant& detail)>;

// One entry of the error center: a problem of a numbered type and its details. The
// type is fixed; the data is replaced in place when the entry is updated, so every
// holder of the entry sees the new data.
class VQX3ErrorNotification {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ErrorNotification");

    VQX3ErrorNotification(VQX3ErrorNotificationType type, QVariant data);

    VQX3ErrorNotificationType type() const { return m_type; }
    const QVariant& data() const { return m_data; }
    void setData(const QVariant& data) { m_data = data; }
    // The credential request held as data, or nothing.
    VQX3CredentialErrorDataPtr credentialErrorData() const;

    // Whether the list offers an action for the entry.
    bool isUserActionable() const;
    // The types whose entry offers an action (showing its error) only with data.
    static bool isActionableWithDataOnly(VQX3ErrorNotificationType type);

private:
    VQX3ErrorNotificationType m_type;
    QVariant m_data;
};
using VQX3ErrorNotificationPtr = std::shared_ptr<VQX3ErrorNotification>;
Q_DECLARE_METATYPE(VQX3ErrorNotificationPtr)
Q_DECLARE_METATYPE(VQX3ReloginAnswerCallback)
Q_DECLARE_METATYPE(VQX3CredentialsAnswerCallback)
