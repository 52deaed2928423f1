#include "VQX3FeatureTexts.h"

namespace VQX3FeatureTexts {

QString extensionFromUserText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return QString();
    }
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return QString();
        }
    }
    return trimmed;
}

} // namespace VQX3FeatureTexts
