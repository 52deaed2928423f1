#include "VQX3EWSAutodiscoverError.h"

#include "VQX3EWSError.h"

std::optional<Error> VQX3EWSAutodiscoverError::errorWithCode(const QString& code, const QString& message) {
    return VQX3EWSError::namedError(Domain, errors(), unknownError(), code, message);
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
