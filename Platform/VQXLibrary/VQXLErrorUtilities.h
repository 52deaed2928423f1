#pragma once

#include <QString>

class Error;

inline const QString VQXLPOSIXErrorDomain = QStringLiteral("NSPOSIXErrorDomain");
// Extra text about the failure, under this user-info key.
inline const QString VQXLErrorUtilitiesDetailsKey = QStringLiteral("VQXLErrorUtilitiesDetailsKey");

// Errors for system error numbers. Callers use the numbers of the platform the library
// first ran on (60 timed out, 85 bad executable, 89 cancelled); those keep their meaning
// here, any other number is this system's own.
class VQXLErrorUtilities {
public:
    static Error errorWithErrno(int number);
    static Error errorWithErrno(int number, const QString& details);
};
