#include "VQX3Log.h"

namespace VQX3Log {

void write(KXULogLevel level, const QString& line) { KXULoggerFactory::logger()->log(level, line); }

void invalidParameter(const QString& className, const QString& operation, const QString& condition) {
    error(QStringLiteral("[%@] %@ Invalid parameter not satisfying: %@"), className, operation, condition);
}

} // namespace VQX3Log
