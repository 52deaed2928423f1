#include "VQX3ProcessorLoad.h"

#include "Platform/Foundation/Dispatch.h"

#include <QFile>
#include <QStringList>
#include <QThread>

#include <cmath>

namespace VQX3ProcessorLoad {

std::optional<Ticks> parseStat(const QString& text) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.value(0) != QLatin1String("cpu") || fields.size() < 5) {
            continue;
        }
        QList<quint64> values;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            bool ok = false;
            const quint64 value = fields.at(i).toULongLong(&ok);
            if (!ok) {
                return std::nullopt;
            }
            values << value;
        }
        // user nice system idle iowait irq softirq steal ...
        Ticks ticks;
        ticks.user = values.value(0) + values.value(1);
        ticks.system = values.value(2) + values.value(5) + values.value(6);
        for (qsizetype i = 0; i < std::min<qsizetype>(values.size(), 8); ++i) {
            ticks.total += values.at(i);
        }
        return ticks;
    }
    return std::nullopt;
}

namespace {
double share(quint64 before, quint64 after, const Ticks& from, const Ticks& to) {
    if (to.total <= from.total || after < before) {
        return 0.0;
    }
    return double(after - before) * 100.0 / double(to.total - from.total);
}

std::optional<Ticks> read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    return parseStat(QString::fromLatin1(file.read(64 * 1024)));
}
} // namespace

double userShare(const Ticks& before, const Ticks& after) { return share(before.user, after.user, before, after); }

double systemShare(const Ticks& before, const Ticks& after) {
    return share(before.system, after.system, before, after);
}

QString formatShare(double value) {
    if (std::abs(value) < 1e-5) {
        return QStringLiteral("-");
    }
    return QString::number(value, 'f', 2) + QLatin1Char('%');
}

void measure(std::function<void(const QString& user, const QString& system)> handler, const QString& statPath) {
    dispatchGlobal([handler = std::move(handler), statPath] {
        const auto before = read(statPath);
        QThread::msleep(1000);
        const auto after = read(statPath);
        QString user = QStringLiteral("-");
        QString system = QStringLiteral("-");
        if (before && after) {
            user = formatShare(userShare(*before, *after));
            system = formatShare(systemShare(*before, *after));
        }
        dispatchMain([handler, user, system] {
            if (handler) {
                handler(user, system);
            }
        });
    });
}

} // namespace VQX3ProcessorLoad
