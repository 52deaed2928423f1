#include "SystemLog.h"

#include <cstdio>
#include <syslog.h>
#include <unistd.h>

namespace SystemLog {

void write(const QString& message) {
    static const bool opened = [] {
        openlog(nullptr, LOG_PID | (isatty(STDERR_FILENO) ? LOG_PERROR : 0), LOG_USER);
        return true;
    }();
    (void)opened;
    syslog(LOG_NOTICE, "%s", message.toUtf8().constData());
}

void writeWithConsoleCopy(const QString& message) {
    write(message);
    // On a terminal the system log writes the copy itself.
    if (!isatty(STDERR_FILENO)) {
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    }
}

} // namespace SystemLog
