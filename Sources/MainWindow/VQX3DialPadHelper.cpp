#include "VQX3DialPadHelper.h"

namespace {
const QString Keys = QStringLiteral("0123456789*#");
}

namespace VQX3DialPadHelper {

bool isProperDialPadDigit(const QString& text) { return buttonTypeForString(text) != InvalidButtonType; }

int buttonTypeForString(const QString& text) {
    if (text.size() != 1) {
        return InvalidButtonType;
    }
    const qsizetype index = Keys.indexOf(text.at(0));
    return index < 0 ? InvalidButtonType : static_cast<int>(index);
}

QString stringForButtonType(int buttonType) {
    return buttonType >= 0 && buttonType < Keys.size() ? QString(Keys.at(buttonType)) : QString();
}

} // namespace VQX3DialPadHelper
