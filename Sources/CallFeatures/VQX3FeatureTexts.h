#pragma once

#include <QString>

// The text rules the call features share.
namespace VQX3FeatureTexts {

// An absent text and an empty one are the same empty value.
inline bool sameText(const QString& a, const QString& b) { return (a.isEmpty() && b.isEmpty()) || a == b; }

// An extension typed by the user: trimmed; empty unless it is digits only.
QString extensionFromUserText(const QString& text);

} // namespace VQX3FeatureTexts
