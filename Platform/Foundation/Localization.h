#pragma once

#include <QString>

// The user-visible text for a dotted key from the "Localizable" table of the main
// bundle ("Localizable.plist", a dictionary of key to text), or the English default.
QString VQX3LocalizedString(const QString& key, const QString& englishDefault);
QString VQX3LocalizedString(const char* key, const char* englishDefault);

// Drops the loaded table; the next lookup reads it again (tests, bundle changes).
void VQX3ResetLocalizationTable();
