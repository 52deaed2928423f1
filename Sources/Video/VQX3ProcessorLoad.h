#pragma once

#include <QString>

#include <functional>
#include <optional>

// The machine's processor load from the kernel's "/proc/stat": the share of all
// processors' time spent in user mode and in system mode over an interval. Read from
// the file itself, never by running a command.
namespace VQX3ProcessorLoad {

struct Ticks {
    quint64 user = 0;   // user and nice
    quint64 system = 0; // system, interrupts and soft interrupts
    quint64 total = 0;  // every state, idle and waiting included
};

// The first ("cpu") line of the statistics; none when the text holds no such line.
std::optional<Ticks> parseStat(const QString& text);
// The shares in percent between two readings; 0 when no time passed.
double userShare(const Ticks& before, const Ticks& after);
double systemShare(const Ticks& before, const Ticks& after);
// "-" for 0, else the percentage with two decimals ("12.30%").
QString formatShare(double share);

// Measures both shares over one second on a worker thread and hands the two texts to
// the handler on the main thread; "-" for a figure that cannot be read.
void measure(std::function<void(const QString& user, const QString& system)> handler,
             const QString& statPath = QStringLiteral("/proc/stat"));

} // namespace VQX3ProcessorLoad
