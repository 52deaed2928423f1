#include "VQX3DialPadHelper.h"

namespace {

struct Key {
    const char* label;
    const char* letters;
    unsigned tone;
};

// Indexed by key type.
constexpr Key Keys[] = {{"1", "", 1},     {"2", "ABC", 2}, {"3", "DEF", 3},  {"4", "GHI", 4},
                        {"5", "JKL", 5},  {"6", "MNO", 6}, {"7", "PQRS", 7}, {"8", "TUV", 8},
                        {"9", "WXYZ", 9}, {"0", "+", 0},   {"*", "", 10},    {"#", "", 11}};
constexpr int KeyCount = sizeof(Keys) / sizeof(Keys[0]);

bool isKey(int buttonType) { return buttonType >= 0 && buttonType < KeyCount; }

} // namespace

namespace VQX3DialPadHelper {

QString stringForDialButtonType(int buttonType) {
    return isKey(buttonType) ? QString::fromLatin1(Keys[buttonType].label) : QString();
}

QString subtitleForDialButtonType(int buttonType) {
    return isKey(buttonType) ? QString::fromLatin1(Keys[buttonType].letters) : QString();
}

int buttonTypeForString(const QString& text) {
    if (text == QLatin1String("+")) {
        return ZeroButtonType;
    }
    for (int type = 0; type < KeyCount; ++type) {
        if (text == QLatin1String(Keys[type].label)) {
            return type;
        }
    }
    return InvalidButtonType;
}

unsigned dtmfToneForButtonType(int buttonType) { return isKey(buttonType) ? Keys[buttonType].tone : 0; }

bool isProperDialPadDigit(const QString& text) {
    if (text == QLatin1String("*") || text == QLatin1String("#") || text == QLatin1String("+") ||
        text == QLatin1String(",")) {
        return true;
    }
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t') ||
                               text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r'))) {
        ++i;
    }
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        ++i;
    }
    return i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9');
}

bool isStringProperForDialPad(const QString& text) {
    for (const QChar c : text) {
        const bool blank = c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
        if (!blank && c != QLatin1Char('(') && c != QLatin1Char(')') && c != QLatin1Char('-') &&
            !isProperDialPadDigit(QString(c))) {
            return false;
        }
    }
    return true;
}

} // namespace VQX3DialPadHelper
