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

// The table's sizes are the layout's for a 13-pixel system font ("VQX3DefaultFontSize");
// every size follows the application font in proportion, so that a larger system font
// enlarges every text alike.
inline constexpr float DesignDefaultFontSize = 13.0f;
// A table size for an application font of the given pixel size (the layout's size when
// the application font's size is unknown, zero or less).
float scaledFontSize(float tableSize, float applicationFontPixels);
// A text size in pixels of the layout, scaled to the application font (at least 1).
int scaledPixelSize(float designPixels);
// A length of the layout that holds text (a row's height, a text column's width) for an
// application font of the given pixel size: larger in proportion to a larger font, never
// smaller than the layout's, so that a font at or below the layout's changes nothing.
int scaledLength(int designLength, float applicationFontPixels);
// The same for the application font.
int scaledLength(int designLength);
// The application font's size in pixels: its pixel size, or its point size at the
// primary screen's logical resolution (96 dots per inch without a screen); 0 without
// an application and off the main thread (the layout's sizes there).
float applicationFontPixelSize();

// The font of a name key at the size of a size key, one point to one pixel, scaled to
// the application font. Views take every font from here.
QFont fontForKeys(const QString& nameKey, const QString& sizeKey);
// The default font name at the size of the key.
QFont defaultFontOfSize(const QString& sizeKey);
// A font built from a name in the table's form at a size in points of the layout,
// scaled to the application font.
QFont fontWithName(const QString& name, float size);

} // namespace VQX3FontExtension
