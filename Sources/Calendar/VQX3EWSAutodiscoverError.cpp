#include "VQX3EWSAutodiscoverError.h"

std::optional<Error> VQX3EWSAutodiscoverError::errorWithCode(const QString& code, const QString& message) {
    if (code.isEmpty()) {
        return unknownError();
    }
    if (code == QLatin1String("NoError")) {
        return std::nullopt;
    }
    const auto found = errors().constFind(code);
    if (found == errors().constEnd()) {
        return unknownError();
    }
    return Error(Domain, found.value(), message.isEmpty() ? code : message);
}

Error VQX3EWSAutodiscoverError::unknownError() {
    return Error(Domain, UnknownCode, QStringLiteral("Unknown error occurred"));
}

const QHash<QString, int>& VQX3EWSAutodiscoverError::errors() {
    static const QHash<QString, int> table{
        {QStringLiteral("RedirectAddress"), 0}, {QStringLiteral("RedirectUrl"), 1},
        {QStringLiteral("InvalidUser"), 2},     {QStringLiteral("InvalidRequest"), 3},
        {QStringLiteral("InvalidSetting"), 4},  {QStringLiteral("SettingIsNotAvailable"), 5},
        {QStringLiteral("ServerBusy"), 6},      {QStringLiteral("InvalidDomain"), 7},
        {QStringLiteral("NotFederated"), 8},    {QStringLiteral("InternalServerError"), 9},
        {QStringLiteral("Unknown"), 10}};
    return table;
}
