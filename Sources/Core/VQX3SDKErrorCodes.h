#pragma once

#include <QString>

#include <optional>

// The SDK's error codes (errors of KXErrorDomain): their names, and the localised
// text of the codes that have a description of their own.
namespace VQX3SDKErrorCodes {

// The code's name without the "KXError" prefix ("None" for 0,
// "ClientIdentityCertificateExpired" for 736); a null string for a code the SDK
// does not name.
QString name(qint64 code);

// The localisation key and English default of the code's description
// ("VQX3Error" followed by its name, with a few keys of their own), or nothing
// when the code has no row.
struct DescriptionRow {
    QString key;
    QString englishDefault;
};
std::optional<DescriptionRow> descriptionRow(qint64 code);

} // namespace VQX3SDKErrorCodes
