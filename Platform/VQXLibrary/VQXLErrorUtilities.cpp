#include "VQXLErrorUtilities.h"

#include "Platform/Foundation/Error.h"

#include <cstring>

namespace {

QString descriptionForNumber(int number) {
    switch (number) {
    case 22:
        return QStringLiteral("Invalid argument");
    case 60:
        return QStringLiteral("Operation timed out");
    case 85:
        return QStringLiteral("Bad executable (or shared library)");
    case 89:
        return QStringLiteral("Operation canceled");
    default:
        return QString::fromLocal8Bit(std::strerror(number));
    }
}

} // namespace

Error VQXLErrorUtilities::errorWithErrno(int number) {
    return Error(VQXLPOSIXErrorDomain, number, descriptionForNumber(number));
}

Error VQXLErrorUtilities::errorWithErrno(int number, const QString& details) {
    QVariantMap userInfo{{Error::LocalizedDescriptionKey, descriptionForNumber(number)}};
    if (!details.isEmpty()) {
        userInfo.insert(VQXLErrorUtilitiesDetailsKey, details);
    }
    return Error(VQXLPOSIXErrorDomain, number, userInfo);
}
