#pragma once

#include "KXULogger.h"
#include "Platform/Foundation/CocoaFormat.h"

// Log lines in the program's own form: the format text as written, with its Cocoa
// specifiers, and the class name in brackets first:
//     VQX3Log::info("[%@] Called method: %@", className, method);
// Text from outside is always an argument, never the format. Secrets go in as
// VQX3Log::secret(...), which prints "*****". A line of a level nothing takes (debug
// lines before the log files are set up) is not formatted.
namespace VQX3Log {

void write(KXULogLevel level, const QString& line);

template <typename... Args>
void debug(const QString& format, const Args&... args) {
    if (KXULoggerFactory::takesLevel(KXULogLevel::Debug)) {
        write(KXULogLevel::Debug, cocoaFormat(format, args...));
    }
}
template <typename... Args>
void info(const QString& format, const Args&... args) {
    if (KXULoggerFactory::takesLevel(KXULogLevel::Info)) {
        write(KXULogLevel::Info, cocoaFormat(format, args...));
    }
}
template <typename... Args>
void warn(const QString& format, const Args&... args) {
    if (KXULoggerFactory::takesLevel(KXULogLevel::Warn)) {
        write(KXULogLevel::Warn, cocoaFormat(format, args...));
    }
}
template <typename... Args>
void error(const QString& format, const Args&... args) {
    if (KXULoggerFactory::takesLevel(KXULogLevel::Error)) {
        write(KXULogLevel::Error, cocoaFormat(format, args...));
    }
}

inline QString secret(const QString&) { return QStringLiteral("*****"); }

// "[%@] %@ Invalid parameter not satisfying: %@": a failed argument check, logged
// at error level; the caller then returns nothing or failure.
void invalidParameter(const QString& className, const QString& operation, const QString& condition);

} // namespace VQX3Log
