#pragma once

#include <QString>

#include <functional>
#include <optional>

// This process's own processor use, from the kernel's "/proc/self/stat" (user and
// system time of all its threads), read from the file itself.
namespace VQX3ProcessUsage {

// User plus system clock ticks from the process's statistics line; none when the
// line cannot be read (the command name may hold blanks and parentheses).
std::optional<quint64> parseProcessTicks(const QString& statLine);
// Percent of one processor used between two readings `seconds` apart (above 100
// with several busy processors); none for an interval too short to tell.
std::optional<double> share(quint64 ticksBefore, quint64 ticksAfter, double seconds, double ticksPerSecond);
// "%.2f%%", or "-" for no figure or one that rounds to nothing.
QString format(const std::optional<double>& share);
// Two readings a second apart on a worker thread; the text reaches the handler on the
// main thread.
void measure(std::function<void(const QString& usage)> handler,
             const QString& statPath = QStringLiteral("/proc/self/stat"));

} // namespace VQX3ProcessUsage
