#pragma once

#include "Platform/Foundation/Error.h"

#include <QHash>
#include <QString>

#include <optional>

// The response codes of calendar-server answers (m:ResponseCode) as numbered errors.
class VQX3EWSResponseError {
public:
    inline static const QString Domain = QStringLiteral("com.lorimel.calendar.response");
    static constexpr int ItemNotFound = 239;
    // One past the last entry of the table.
    static constexpr int UnknownCode = 444;

    // Nothing for "NoError"; the unknown error for an empty or unknown code.
    static std::optional<Error> errorWithCode(const QString& code, const QString& message);
    static Error unknownError();
    static const QHash<QString, int>& errors();
};
