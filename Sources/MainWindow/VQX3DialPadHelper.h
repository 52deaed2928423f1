#pragma once

#include <QString>

// The keys of the dial pad: 0-9 are the digits, then 10 "*" and 11 "#", the order of
// the call engine's DTMF tones.
namespace VQX3DialPadHelper {

inline constexpr int InvalidButtonType = -1;
// Whether the text is one dial-pad key ("0"-"9", "*" or "#").
bool isProperDialPadDigit(const QString& text);
// The key of a one-character text; InvalidButtonType for any other text.
int buttonTypeForString(const QString& text);
// The character a key enters; empty for an unknown key.
QString stringForButtonType(int buttonType);

} // namespace VQX3DialPadHelper
