#pragma once

#include <QColor>
#include <QString>

// Colours of the user interface, by theme key from the colour table
// "VQX3UICustomisationColorConfiguration", and a few colour utilities.
namespace VQX3ColorExtension {

inline const QString ColorTableName = QStringLiteral("VQX3UICustomisationColorConfiguration");
// The sixteen drawing-colour swatches are "VQX3ColorPickerColor1" .. "VQX3ColorPickerColor16".
inline const QString ColorPickerKeyFormat = QStringLiteral("VQX3ColorPickerColor%d");

// The key's colour; opaque black for a key, table or value that is missing or not
// a colour text. The table is read once and kept.
QColor colorForKeyPath(const QString& key);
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

// Drops the cached table (tests, theme changes); the next lookup reads it again.
void resetColorTable();

} // namespace VQX3ColorExtension
