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

namespace detail {
inline const QString& formatText(const QString& format) { return format; }
inline QString formatText(const char* format) { return QString::fromUtf8(format); }

// A format written as a literal becomes a text only for a line that is taken: a line of a
// level nothing takes costs the level test alone.
template <typename Format, typename... Args>
void log(KXULogLevel level, const Format& format, const Args&... args) {
    if (KXULoggerFactory::takesLevel(level)) {
        write(level, cocoaFormat(formatText(format), args...));
    }
}
} // namespace detail

template <typename... Args>
void debug(const QString& format, const Args&... args) {
    detail::log(KXULogLevel::Debug, format, args...);
}
template <typename... Args>
void debug(const char* format, const Args&... args) {
    detail::log(KXULogLevel::Debug, format, args...);
}
template <typename... Args>
void info(const QString& format, const Args&... args) {
    detail::log(KXULogLevel::Info, format, args...);
}
template <typename... Args>
void info(const char* format, const Args&... args) {
    detail::log(KXULogLevel::Info, format, args...);
}
template <typename... Args>
void warn(const QString& format, const Args&... args) {
    detail::log(KXULogLevel::Warn, format, args...);
}
template <typename... Args>
void warn(const char* format, const Args&... args) {
    detail::log(KXULogLevel::Warn, format, args...);
}
template <typename... Args>
void error(const QString& format, const Args&... args) {
    detail::log(KXULogLevel::Error, format, args...);
}
template <typename... Args>
void error(const char* format, const Args&... args) {
    detail::log(KXULogLevel::Error, format, args...);
}

inline QString secret(const QString&) { return QStringLiteral("*****"); }

// "[%@] %@ Invalid parameter not satisfying: %@": a failed argument check, logged
// at error level; the caller then returns nothing or failure.
void invalidParameter(const QString& className, const QString& operation, const QString& condition);

} // namespace VQX3Log
