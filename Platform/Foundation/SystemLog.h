#pragma once

#include <QString>

// The platform's system log (syslog). While the standard error stream is a terminal,
// syslog also copies each message there.
namespace SystemLog {

// Writes one message to the system log.
void write(const QString& message);
// Writes one message to the system log and to the standard error stream, whatever that
// is (the console log file the program redirects it to, a terminal, a pipe), as the
// platform's console logging does.
void writeWithConsoleCopy(const QString& message);

} // namespace SystemLog
