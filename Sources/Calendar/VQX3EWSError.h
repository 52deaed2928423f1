#pragma once

#include "Platform/Foundation/Error.h"

#include <QHash>
#include <QString>

#include <optional>

// The calendar client's own errors: every failure that leaves the calendar client is
// one of these, with the error that caused it (if any) underneath.
enum class VQX3EWSErrorCode : int {
    Unknown = 0,
    InvalidState = 1,
    InvalidSession = 2,
    InvalidConfiguration = 3,
    NetworkConnectionDisruption = 4,
    UnsupportedServerVersion = 5,
    ClientCertificateExpired = 6,
    ClientCertificateMissing = 7,
    ClientCertificateRevoked = 8,
    ClientCertificateProblem = 9,
    ServerCertificateExpired = 10,
    ServerCertificateMissing = 11,
    ServerCertificateRevoked = 12,
    ServerCertificateProblem = 13,
    RequestAlreadyInProgress = 14,
    RequestFailed = 15,
    InvalidResponse = 16,
    SubscriptionClosed = 17,
    NoCalendarsFound = 18,
    // The server refused the account's credentials (or none were given): not retried.
    AuthenticationFailed = 19,
    // The account has no user name or password to answer the server with: the user
    // must enter them, nothing is wrong with the server's address.
    MissingCredentials = 20,
};

class VQX3EWSError {
public:
    inline static const QString Domain = QStringLiteral("com.lorimel.calendar.client");

    static Error errorWithCode(VQX3EWSErrorCode code, const std::optional<Error>& underlyingError = std::nullopt);
    // The description of codes 0 to 19; a null text for any other number.
    static QString stringWithErrorCode(int code);

    static bool hasCode(const std::optional<Error>& error, VQX3EWSErrorCode code);
    // The error kept under the underlying-error key, or nothing.
    static std::optional<Error> underlyingError(const Error& error);
    // A server's error name through a table of numbered names: nothing for "NoError", the
    // unknown error for an empty or unlisted name, else the name's number in domain with
    // the message (the name where there is none).
    static std::optional<Error> namedError(const QString& domain, const QHash<QString, int>& numbers,
                                           const Error& unknown, const QString& name, const QString& message);
};

// Transport failures as the HTTP layer reports them, numbered as the platform's URL
// loading numbers them, so that one table maps them onto client codes.
namespace VQX3EWSTransportError {
inline const QString Domain = QStringLiteral("com.lorimel.calendar.transport");
constexpr int Cancelled = -999;
constexpr int TimedOut = -1001;
constexpr int CannotFindHost = -1003;
constexpr int CannotConnectToHost = -1004;
constexpr int NetworkConnectionLost = -1005;
constexpr int NotConnectedToInternet = -1009;
constexpr int BadServerResponse = -1011;
constexpr int UserAuthenticationRequired = -1013;
constexpr int SecureConnectionFailed = -1200;
constexpr int ServerCertificateHasBadDate = -1201;
constexpr int ServerCertificateUntrusted = -1202;
constexpr int ServerCertificateHasUnknownRoot = -1203;
constexpr int ServerCertificateNotYetValid = -1204;
constexpr int ClientCertificateRejected = -1205;
constexpr int ClientCertificateRequired = -1206;
constexpr int Unknown = -1;

Error error(int code, const QString& description);
} // namespace VQX3EWSTransportError
