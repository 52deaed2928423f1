#include "VQX3EWSError.h"

#include <QVariant>

Error VQX3EWSError::errorWithCode(VQX3EWSErrorCode code, const std::optional<Error>& underlyingError) {
    QVariantMap userInfo{{Error::LocalizedDescriptionKey, stringWithErrorCode(static_cast<int>(code))}};
    if (underlyingError) {
        userInfo.insert(Error::UnderlyingErrorKey, QVariant::fromValue(*underlyingError));
    }
    return Error(Domain, static_cast<int>(code), userInfo);
}

QString VQX3EWSError::stringWithErrorCode(int code) {
    static const char* const descriptions[] = {"Unknown",
                                               "Invalid state",
                                               "Invalid session",
                                               "Invalid configuration",
                                               "Network connection disruption",
                                               "Unsupported server version",
                                               "Client certificate expired",
                                               "Client certificate missing",
                                               "Client certificate revoked",
                                               "Client certificate problem",
                                               "Server certificate expired",
                                               "Server certificate missing",
                                               "Server certificate revoked",
                                               "Server certificate problem:",
                                               "Request already in progress",
                                               "Request failed",
                                               "Invalid response",
                                               "Subscription closed",
                                               "No calendars has been found",
                                               "Authentication failed",
                                               "Missing credentials"};
    if (code < 0 || code >= int(std::size(descriptions))) {
        return {};
    }
    return QString::fromLatin1(descriptions[code]);
}

bool VQX3EWSError::hasCode(const std::optional<Error>& error, VQX3EWSErrorCode code) {
    return error && error->domain() == Domain && error->code() == static_cast<int>(code);
}

std::optional<Error> VQX3EWSError::underlyingError(const Error& error) {
    const QVariant value = error.userInfo().value(Error::UnderlyingErrorKey);
    if (!value.canConvert<Error>()) {
        return std::nullopt;
    }
    return value.value<Error>();
}

Error VQX3EWSTransportError::error(int code, const QString& description) { return Error(Domain, code, description); }

std::optional<Error> VQX3EWSError::namedError(const QString& domain, const QHash<QString, int>& numbers,
                                              const Error& unknown, const QString& name, const QString& message) {
    if (name.isEmpty()) {
        return unknown;
    }
    if (name == QLatin1String("NoError")) {
        return std::nullopt;
    }
    const auto found = numbers.constFind(name);
    if (found == numbers.constEnd()) {
        return unknown;
    }
    return Error(domain, found.value(), message.isEmpty() ? name : message);
}
