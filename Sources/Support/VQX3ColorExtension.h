#pragma once

#include <QColor>
#include <QString>

class QPalette;

// Colours of the user interface, by theme key from the colour table
// "VQX3UICustomisationColorConfiguration" (light) or its dark counterpart
// "VQX3UICustomisationDarkColorConfiguration", and a few colour utilities. The dark
// table is chosen while the application palette's window colour is dark, and chosen
// again whenever the application palette changes.
namespace VQX3ColorExtension {

inline const QString ColorTableName = QStringLiteral("VQX3UICustomisationColorConfiguration");
inline const QString DarkColorTableName = QStringLiteral("VQX3UICustomisationDarkColorConfiguration");
// Posted (no object) when a palette change switched between the light and dark tables.
inline const QString VQX3ThemeAppearanceDidChangeNotification =
    QStringLiteral("VQX3ThemeAppearanceDidChangeNotification");

enum class Appearance : int { Light = 0, Dark = 1 };

// Dark when the window colour's lightness is below one half.
Appearance appearanceForWindowColor(const QColor& window);
Appearance appearanceForPalette(const QPalette& palette);
// The appearance of the application palette (light without an application).
Appearance currentAppearance();
// The sixteen drawing-colour swatches are "VQX3ColorPickerColor1" .. "VQX3ColorPickerColor16".
inline const QString ColorPickerKeyFormat = QStringLiteral("VQX3ColorPickerColor%d");

// The key's colour in the current appearance; opaque black for a key, table or value
// that is missing or not a colour text. A key the dark table lacks keeps its light
// colour. The tables are read once and kept.
QColor colorForKeyPath(const QString& key);
QColor colorForKeyPath(const QString& key, Appearance appearance);
// Exactly 6 (RRGGBB, opaque) or 8 (RRGGBBAA) hexadecimal digits, either case;
// anything else (null, prefixes, other lengths, stray characters) is opaque black.
QColor colorFromHexString(const QString& text);
// A stable opaque colour derived from any text (the same text gives the same colour
// in every run).
QColor colorForString(const QString& text);
// Each of red, green and blue raised (lowered) by the amount, alpha 1.0; nothing
// is clamped.
QColor lightenColorByValue(const QColor& color, float amount);
QColor darkenColorByValue(const QColor& color, float amount);
// The mean of red, green and blue (or the grey value of a grey colour) above 0.8.
bool isLightColor(const QColor& color);
// The platform's dark grey (white one third, opaque), the same in both appearances.
QColor darkGrayColor();

// Drops the cached tables and chooses the appearance again from the application
// palette (tests, theme changes); the next lookup reads the tables again.
void resetColorTable();

} // namespace VQX3ColorExtension
