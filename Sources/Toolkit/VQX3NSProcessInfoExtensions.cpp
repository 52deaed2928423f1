#include "VQX3NSProcessInfoExtensions.h"

#include "Platform/Foundation/CocoaFormat.h"

#include <QStringList>
#include <QSysInfo>

namespace VQX3NSProcessInfoExtensions {

QString unifiedVersionString(const QString& version) {
    const QStringList pieces = version.split(QLatin1Char('.'));
    unsigned int numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < qMin<qsizetype>(3, pieces.size()); ++i) {
        qsizetype digits = 0;
        while (digits < pieces.at(i).size() && pieces.at(i).at(digits).isDigit()) {
            ++digits;
        }
        numbers[i] = pieces.at(i).left(digits).toUInt();
        if (digits < pieces.at(i).size()) {
            break; // "6.1.0-18-amd64": the numbers end at the first non-digit
        }
    }
    return cocoaFormat("%u.%u.%u", numbers[0], numbers[1], numbers[2]);
}

QString unifiedOperatingSystemVersionString() {
    const QString product = QSysInfo::productVersion();
    if (!product.isEmpty() && product != QLatin1String("unknown") && product.at(0).isDigit()) {
        return unifiedVersionString(product);
    }
    return unifiedVersionString(QSysInfo::kernelVersion());
}

} // namespace VQX3NSProcessInfoExtensions
