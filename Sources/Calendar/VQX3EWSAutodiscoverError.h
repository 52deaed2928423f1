#pragma once

#include "Platform/Foundation/Error.h"

#include <QHash>
#include <QString>

#include <optional>

// The error code names of an autodiscover answer as numbered errors.
class VQX3EWSAutodiscoverError {
public:
    inline static const QString Domain = QStringLiteral("com.lorimel.calendar.autodiscover");
    static constexpr int RedirectAddress = 0;
    static constexpr int RedirectUrl = 1;
    static constexpr int UnknownCode = 10;

    // Nothing for "NoError"; the unknown error for an empty or unknown name.
    static std::optional<Error> errorWithCode(const QString& code, const QString& message);
    static Error unknownError();
    static const QHash<QString, int>& errors();
};
