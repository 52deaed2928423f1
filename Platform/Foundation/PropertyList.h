#pragma once

#include "Error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// Property lists through libplist. Values map to QVariant: dictionary ↔ QVariantMap,
// array ↔ QVariantList, string ↔ QString, integer ↔ qint64, real ↔ double,
// boolean ↔ bool, date ↔ QDateTime (UTC), data ↔ QByteArray. Writing always
// produces the XML form; reading takes XML and binary.
namespace PropertyList {

inline const QString ErrorDomain = QStringLiteral("LorimelPropertyListErrorDomain");
enum class ErrorCode { ReadFailed = 1, Malformed = 2, Unsupported = 3, WriteFailed = 4 };

// A malformed or empty input gives a null QVariant and fills error.
QVariant read(const QByteArray& bytes, std::optional<Error>* error = nullptr);
QVariant readFile(const QString& path, std::optional<Error>* error = nullptr);

// What can still be read of a damaged XML dictionary: the entries of its top level
// that read on their own, once characters no XML text may hold (NUL and the other
// control characters but tab and line ends) are taken out. Reading stops where the
// text ends or stops being XML (a truncated file keeps the entries before the cut).
// Binary and unreadable inputs give an empty dictionary.
QVariantMap salvageDictionary(const QByteArray& bytes);

// Values that have no property-list form (a null QVariant inside a container, an
// unknown type) make the write fail with an error; nothing is written then.
QByteArray toXml(const QVariant& value, std::optional<Error>* error = nullptr);
// Written next to the target and moved over it, so a reader never sees half a file.
bool writeFile(const QString& path, const QVariant& value, std::optional<Error>* error = nullptr);

} // namespace PropertyList
