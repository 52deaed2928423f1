#pragma once

#include <QString>

// Text operations that the program adds to strings.
namespace VQX3NSString {

// True when the trimmed text is not empty and the first match of the pattern
// covers all of it.
bool validateStringMatchRegex(const QString& text, const QString& pattern);
// Contains at least one digit and no line feed.
bool isValidAddressWithLetters(const QString& text);
// Both texts lower-cased, then compared; a null argument gives false.
bool isCaseInsensitiveEqualToString(const QString& text, const QString& other);

} // namespace VQX3NSString
