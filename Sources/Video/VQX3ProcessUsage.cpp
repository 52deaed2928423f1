#include "VQX3ProcessUsage.h"

#include "Platform/Foundation/Dispatch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <cmath>
#include <unistd.h>

namespace VQX3ProcessUsage {

std::optional<quint64> parseProcessTicks(const QString& statLine) {
    // "pid (comm) state ppid ..." — fields after the last ')' start with the state
    // (field 3); utime and stime are fields 14 and 15.
    const qsizetype close = statLine.lastIndexOf(QLatin1Char(')'));
    if (close < 0) {
        return std::nullopt;
    }
    const QStringList fields = statLine.mid(close + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() < 13) {
        return std::nullopt;
    }
    bool userOk = false;
    bool systemOk = false;
    const quint64 user = fields.at(11).toULongLong(&userOk);
    const quint64 system = fields.at(12).toULongLong(&systemOk);
    if (!userOk || !systemOk) {
        return std::nullopt;
    }
    return user + system;
}

std::optional<double> share(quint64 ticksBefore, quint64 ticksAfter, double seconds, double ticksPerSecond) {
    if (!(seconds > 0.001) || !(ticksPerSecond > 0) || ticksAfter < ticksBefore) {
        return std::nullopt;
    }
    return double(ticksAfter - ticksBefore) / ticksPerSecond / seconds * 100.0;
}

QString format(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value) || std::abs(*value) < 0.00001) {
        return QStringLiteral("-");
    }
    return QString::asprintf("%.2f%%", *value);
}

namespace {
std::optional<quint64> read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return parseProcessTicks(QString::fromLatin1(file.readLine(4096)));
}
} // namespace

void measure(std::function<void(const QString& usage)> handler, const QString& statPath) {
    dispatchGlobal([handler = std::move(handler), statPath] {
        QElapsedTimer elapsed;
        elapsed.start();
        const auto before = read(statPath);
        QThread::msleep(1000);
        const auto after = read(statPath);
        const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
        std::optional<double> figure;
        if (before && after) {
            figure = share(*before, *after, seconds, double(sysconf(_SC_CLK_TCK)));
        }
        const QString text = format(figure);
        dispatchMain([handler, text] {
            if (handler) {
                handler(text);
            }
        });
    });
}

} // namespace VQX3ProcessUsage
