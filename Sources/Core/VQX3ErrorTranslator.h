#pragma once

#include "VQX3CertificateError.h"

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QString>

#include <optional>

// Turns errors of the SDK, the client library, the screen-link framework and the
// application into the localised titles and descriptions that alerts, the error
// center and the sign-in windows show; names the SDK's capability denial reasons;
// builds certificate titles, messages and expiry warnings. No state: any thread may
// call any operation.
class VQX3ErrorTranslator {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ErrorTranslator");

    // The alert title of an error; "Unexpected error" for anything without one.
    static QString titleForError(const std::optional<Error>& error);
    // The description of an error, never empty: the known domains' texts, else the
    // error's own description when it fits (1 to 350 characters), else a generic text.
    static QString descriptionForError(const std::optional<Error>& error);
    // The reason the SDK gave for refusing an operation (an SDK capability denial reason).
    static QString stringForCapabilityDenialReason(int reason);
    // The user-facing name of the service.
    static QString stringWithCertificateErrorSource(VQX3CertificateErrorSource source);
    // "(domain:code)" of the error, for support; a null string for no error.
    static QString stringErrorCodeWithCertificateError(const std::optional<Error>& error);

    // The identity-certificate expiry warning for the days left; empty for 0.
    static QString titleForClientCertificateExpirationDate(qint64 daysLeft);
    static QString descriptionForClientCertificateExpirationDate(qint64 daysLeft);

    // The certificate error type of an SDK certificate error; nothing for any other error.
    static std::optional<VQX3CertificateErrorType>
    clientCertificateErrorTypeWithError(const std::optional<Error>& error);
    static std::optional<VQX3CertificateErrorType>
    serverCertificateErrorTypeWithError(const std::optional<Error>& error);

    // Title and message of a certificate error of the service (client certificate
    // errors first); empty when the error is no certificate error.
    static QString titleForCertificateError(const std::optional<Error>& error, VQX3CertificateErrorSource source);
    static QString descriptionForCertificateError(const std::optional<Error>& error, VQX3CertificateErrorSource source);

    // Empty for a type outside the enumeration.
    static QString titleForClientCertificateError(VQX3CertificateErrorType type);
    // The message naming the services, then the support sentence (mentioning the
    // error-code text when there is one); empty for no services.
    static QString descriptionForClientCertificateError(VQX3CertificateErrorType type,
                                                        VQX3CertificateErrorSource source, const QString& code);
    static QString descriptionForClientCertificateError(VQX3CertificateErrorType type,
                                                        const QList<VQX3CertificateErrorSource>& sources,
                                                        const QString& code);
    static QString titleForServerCertificateError(VQX3CertificateErrorType type, VQX3CertificateErrorSource source);
    static QString descriptionForServerCertificateError(VQX3CertificateErrorType type,
                                                        VQX3CertificateErrorSource source, const QString& code);

    // SDK client-identity certificate codes 730 to 737 and 747; no error gives false.
    static bool isClientCertificateError(const std::optional<Error>& error);
    // SDK server certificate codes 24, 26, 101, 700, 702 to 719, 904, 1111 and 1201.
    static bool isServerCertificateError(const std::optional<Error>& error);
    static bool isCertificateError(const std::optional<Error>& error);

    // Every text the translator words itself, the SDK's own code table aside (see
    // VQX3SDKErrorCodes): its localisation key and English default, once per row of the
    // tables, for checks of the tables and for making a translation table.
    struct LocalizationRow {
        QString key;
        QString englishDefault;
    };
    static QList<LocalizationRow> localizationRows();
};
