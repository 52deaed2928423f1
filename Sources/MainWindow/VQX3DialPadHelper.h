#pragma once

#include <QString>

// The twelve keys of the keypad. A key type names one key: 0-8 are "1"-"9", 9 is "0"
// (its letters are "+"), 10 is "*" and 11 is "#".
namespace VQX3DialPadHelper {

inline constexpr int InvalidButtonType = -1;
inline constexpr int ZeroButtonType = 9;
inline constexpr int StarButtonType = 10;
inline constexpr int PoundButtonType = 11;

// The key's label ("1"-"9", "0", "*", "#"); a null text outside 0 to 11.
QString stringForDialButtonType(int buttonType);
// The key's letters ("ABC" ... "WXYZ", "+" for "0", empty for "1", "*" and "#"); a null
// text outside 0 to 11.
QString subtitleForDialButtonType(int buttonType);
// The key a text stands for: "1"-"9", "0" and "+", "*", "#". Any other text, the pause
// "," among them, is no key (InvalidButtonType), so it is neither highlighted nor sent.
int buttonTypeForString(const QString& text);
// The call engine's tone of a key: 1-9 for "1"-"9", 0 for "0", 10 "*", 11 "#"; 0
// outside 0 to 11.
unsigned dtmfToneForButtonType(int buttonType);
// "*", "#", "+" and ","; or a text that, after leading blanks and line breaks, starts
// with an optional sign and at least one decimal digit.
bool isProperDialPadDigit(const QString& text);
// Every character, taken alone, is a proper digit or one of "(", ")", "-" and the
// blanks (not line breaks). The empty text is proper.
bool isStringProperForDialPad(const QString& text);

} // namespace VQX3DialPadHelper
