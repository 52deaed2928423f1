#include "VQXLEmailValidator.h"

#include <QRegularExpression>

bool VQXLEmailValidator::isValidEmailAddress(const QString& address) {
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)+"
                       "[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    if (address.size() > 254 || address.startsWith(QLatin1Char('.')) || address.contains(QStringLiteral(".."))) {
        return false;
    }
    return pattern.match(address).hasMatch() && !address.section(QLatin1Char('@'), 0, 0).endsWith(QLatin1Char('.'));
}
