/*
 * Declares the concrete error poster behind VQX3ErrorPosting: it keeps entries in a list, maps
 * credential challenges and services to entry types, and has callbacks for reporting how long
 * trouble lasted. Engines can post through the base interface, while code that needs lookups, the
 * certificate helpers or the client uses the class itself. The certificate helpers are static and
 * take no center, whereas the entries, the first date and the client are state of one object. The
 * client and the reporters come from outside through setters.
 */
#pragma once

#include "VQX3ErrorNotification.h"
#include "VQX3ErrorPosting.h"

#include "Sources/Core/VQX3CertificateError.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// Error may stay incomplete here because std::optional<Error> appears only in function
// declarations; a caller that builds one needs the full type.
class Error;
class VQXLChallenge;
class VQXLClient;

// As inline variables these names are one shared QString each across all files that include the
// header, not a copy per file.
inline const QString VQX3ErrorCenterDidAddNotification = QStringLiteral("VQX3ErrorCenterDidAddNotification");
inline const QString VQX3ErrorCenterDidUpdateNotification = QStringLiteral("VQX3ErrorCenterDidUpdateNotification");
inline const QString VQX3ErrorCenterDidRemoveNotification = QStringLiteral("VQX3ErrorCenterDidRemoveNotification");
inline const QString VQX3ErrorCenterNotificationObjectKey = QStringLiteral("VQX3ErrorCenterNotificationObjectKey");

inline const QString VQX3ErrorCenterCertificateErrorSourcesKey =
    QStringLiteral("VQX3ErrorCenterCertificateErrorSourcesKey");
inline const QString VQX3ErrorCenterCertificateErrorTypeKey = QStringLiteral("VQX3ErrorCenterCertificateErrorTypeKey");
inline const QString VQX3ErrorCenterCertificateErrorCodeKey = QStringLiteral("VQX3ErrorCenterCertificateErrorCodeKey");
inline const QString VQX3ErrorCenterCertificateErrorTitleKey =
    QStringLiteral("VQX3ErrorCenterCertificateErrorTitleKey");
inline const QString VQX3ErrorCenterCertificateErrorDescriptionKey =
    QStringLiteral("VQX3ErrorCenterCertificateErrorDescriptionKey");

// The process-wide list of the problems that currently stand in the way of the user,
// at most one entry per type. Every change is posted synchronously on the default
// notification centre with the center as object and the entry under
// VQX3ErrorCenterNotificationObjectKey. Main thread only.
class VQX3ErrorCenter final : public VQX3ErrorPosting {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ErrorCenter");
    // Client certificate entries are 24 + certificate error type; server ones
    // 28 + 4 * source + certificate error type.
    static constexpr qint64 ClientCertificateBaseType = VQX3ErrorNotificationTypes::FirstClientCertificateError;
    // Each source takes four numbers: source 0 has 28 to 31 and source 9 has 64 to 67. An eleventh
    // source would start at 68, which is already PortalCredentialsMissing.
    static constexpr qint64 ServerCertificateBaseType = VQX3ErrorNotificationTypes::FirstServerCertificateError;

    VQX3ErrorCenter();
    ~VQX3ErrorCenter() override;
    // A copy would share the entry pointers but keep its own list and date, so the two centers
    // would drift apart at the first change.
    VQX3ErrorCenter(const VQX3ErrorCenter&) = delete;
    VQX3ErrorCenter& operator=(const VQX3ErrorCenter&) = delete;

    static VQX3ErrorCenter& sharedInstance();

    // Default arguments follow the static type of the call, so this one repeats the base's: a call
    // through either type then passes the same empty QVariant.
    void addNotification(VQX3ErrorNotificationType type, const QVariant& data = QVariant()) override;
    void addNotification(VQX3ErrorNotificationType type, const VQX3CredentialErrorDataPtr& data);
    void removeNotification(VQX3ErrorNotificationType type) override;
    void removeNotificationObject(const VQX3ErrorNotificationPtr& notification);
    bool hasNotification(VQX3ErrorNotificationType type) const;
    VQX3ErrorNotificationPtr notification(VQX3ErrorNotificationType type) const;
    VQX3ErrorNotificationPtr findNotification(VQX3ErrorNotificationType type) const;
    QList<VQX3ErrorNotificationPtr> notifications() const;
    void clearNotifications();
    // Invalid until a date has been stored, so check isValid() before computing a duration from
    // it.
    QDateTime firstNotificationDate() const { return m_firstNotificationDate; }

    static bool errorNotificationIsInformational(const VQX3ErrorNotificationPtr& notification);
    static bool errorNotificationTypeIsCredentialInvalidRelated(VQX3ErrorNotificationType type);
    static bool errorNotificationTypeIsCredentialMissingRelated(VQX3ErrorNotificationType type);
    static QHash<qint64, qint64> credentialRelatedTypes();
    static bool stringIsNotEmpty(const QVariant& value);

    VQX3ErrorNotificationType errorNotificationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge);
    VQX3ErrorNotificationType errorNotificationForCredentialService(const QString& service) override;
    VQX3ErrorNotificationType errorNotificationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                                            const QString& service);
    void removeChallengeErrorNotification(const std::shared_ptr<VQXLChallenge>& challenge);
    // The same for a challenge held elsewhere.
    VQX3ErrorNotificationType errorNotificationForChallenge(const VQXLChallenge& challenge);
    void removeChallengeErrorNotification(const VQXLChallenge& challenge);

    // The client library object whose configuration says whether a service's
    // credentials are set: the one set, else the source's, asked until it answers one
    // (none until the application gives its session's).
    using ClientSource = std::function<std::shared_ptr<VQXLClient>()>;
    std::shared_ptr<VQXLClient> client();
    // Takes a strong reference: the client stays alive at least until another one, or null, is set
    // here.
    void setClient(std::shared_ptr<VQXLClient> client) { m_client = std::move(client); }
    // Stores the callable only. A client that is already set stays in place and keeps precedence
    // over this source.
    void setClientSource(ClientSource source) { m_clientSource = std::move(source); }

    // Where the warning-triangle analytics go: the service-unavailable event when the
    // list fills, and its duration in seconds when it empties.
    void setServiceUnavailableReporter(std::function<void(const Error&)> reporter);
    void setServiceUnavailableDurationReporter(std::function<void(double)> reporter);

    static bool addCertificateErrorNotification(VQX3CertificateErrorSource source, const std::optional<Error>& error);
    // An empty code is what VQX3ErrorTranslator takes as "no code", choosing the support sentence
    // that mentions none.
    static void addClientCertificateErrorNotification(VQX3CertificateErrorSource source, VQX3CertificateErrorType type,
                                                      const QString& code = QString());
    static void addServerCertificateErrorNotification(VQX3CertificateErrorSource source, VQX3CertificateErrorType type,
                                                      const QString& code = QString());
    static void removeCertificateErrorNotification(VQX3CertificateErrorSource source);
    // The entry number alone cannot tell the source here: it is 24 + error type, the same four
    // numbers for every service. The source is therefore a separate argument.
    static void removeClientCertificateErrorNotification(VQX3CertificateErrorSource source,
                                                         VQX3CertificateErrorType type);
    // Source and type together name one entry: source 2 with type 1 is 28 + 4 * 2 + 1 = 37.
    static void removeServerCertificateErrorNotification(VQX3CertificateErrorSource source,
                                                         VQX3CertificateErrorType type);
    static bool isCertificateError(const std::optional<Error>& error);

private:
    void post(const QString& name, const VQX3ErrorNotificationPtr& notification);

    // Entries are held by shared pointer, so one that was handed out stays valid after it leaves
    // the list.
    QList<VQX3ErrorNotificationPtr> m_notificationsArray;
    QDateTime m_firstNotificationDate;
    std::shared_ptr<VQXLClient> m_client;
    ClientSource m_clientSource;
    // Empty until a reporter is set. Calling an empty std::function throws std::bad_function_call,
    // so test it before each call; the same holds for m_reportDuration.
    std::function<void(const Error&)> m_reportUnavailable;
    std::function<void(double)> m_reportDuration;
};
