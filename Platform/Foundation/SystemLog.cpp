#include "SystemLog.h"

#include <cstdio>
#include <mutex>
#include <syslog.h>
#include <unistd.h>

namespace SystemLog {

namespace {

// Whether syslog copies to the standard error stream is decided per message: the
// program moves that stream from a terminal onto its console log file after the first
// messages, and a decision kept from then would copy every later message twice.
void writeCopyingToATerminal(const QString& message, bool terminal) {
    // The choice and the message go together: another thread's choice must not come between.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    openlog(nullptr, LOG_PID | (terminal ? LOG_PERROR : 0), LOG_USER);
    syslog(LOG_NOTICE, "%s", message.toUtf8().constData());
}

} // namespace

void write(const QString& message) { writeCopyingToATerminal(message, isatty(STDERR_FILENO)); }

void writeWithConsoleCopy(const QString& message) {
    const bool terminal = isatty(STDERR_FILENO);
    writeCopyingToATerminal(message, terminal);
    // On a terminal the system log writes the copy itself.
    if (!terminal) {
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    }
}

} // namespace SystemLog
