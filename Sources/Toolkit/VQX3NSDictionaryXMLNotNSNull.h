#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Reading XML documents as nested dictionaries, so that an absent or empty element
// reads as nothing. The tree: each child element under its qualified name as written
// (prefix included); an element that repeats under one parent as a list in document
// order; an element with only text as that text (trimmed); attributes under "_" plus
// their name; the text of an element that also has attributes or children under
// "__text"; empty elements and comments left out; the root element not wrapped.
namespace VQX3NSDictionaryXMLNotNSNull {

inline const QString TextKey = QStringLiteral("__text");
inline const QString AttributePrefix = QStringLiteral("_");

// Nothing for empty data or data that is not well-formed XML.
std::optional<QVariantMap> dictionaryOrNilWithXMLData(const QByteArray& data);

// Lookups at a dotted key path. A list met on the way is looked into element by
// element. A null string or nothing for an empty path, a missing value or a null.
// Text: a list's first element, a dictionary's "__text".
QString stringOrNilValueForKeyPath(const QVariantMap& dictionary, const QString& keyPath);
// A single value as a list of one.
std::optional<QVariantList> arrayOrNilValueForKeyPath(const QVariantMap& dictionary, const QString& keyPath);
// A list's first element; a text as a dictionary holding it under "__text".
std::optional<QVariantMap> dictionaryOrNilValueForKeyPath(const QVariantMap& dictionary, const QString& keyPath);

// The null object: an invalid variant or a null pointer.
bool isNullObject(const QVariant& value);
// An invalid variant for a null; a list or dictionary without its null members (top
// level only); any other value unchanged.
QVariant validatedValue(const QVariant& value);

} // namespace VQX3NSDictionaryXMLNotNSNull
