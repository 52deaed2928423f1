#pragma once

#include <QFont>
#include <QString>
#include <QVariant>

// Font names and sizes of the user interface, by theme key from the font table
// "VQX3UICustomisationFontConfiguration". A name is a family, optionally followed by
// "-Bold", "-Italic", "-BoldItalic", "-Medium" or "-Light".
namespace VQX3FontExtension {

inline const QString FontTableName = QStringLiteral("VQX3UICustomisationFontConfiguration");

// The raw value stored under the key (a name's text, a size's number); null when absent.
QVariant fontNameForKeyPath(const QString& key);
// The size under the key: a number's value or the leading number of a text; 0 when absent.
float fontSizeForKeyPath(const QString& key);
// Loads (or reloads) the font table.
void initializeFontDictionary();
// Drops the table; the next query loads it again.
void resetFontDictionary();

// The font of a name key at the size of a size key, one point to one pixel. Views
// take every font from here.
QFont fontForKeys(const QString& nameKey, const QString& sizeKey);
// The default font name at the size of the key.
QFont defaultFontOfSize(const QString& sizeKey);
// A font built from a name in the table's form at a size in points.
QFont fontWithName(const QString& name, float size);

} // namespace VQX3FontExtension
