#include "VQX3ColorExtension.h"

#include "VQX3NSString.h"
#include "VQX3ThemeTable.h"

#include "Platform/Foundation/SharedInstances.h"

#include <QHash>
#include <QMutex>

namespace VQX3ColorExtension {

namespace {
struct ColorCache {
    VQX3ThemeTable table{ColorTableName};
    QMutex mutex;
    QHash<QString, QColor> colors;
};

ColorCache& cache() {
    static SharedSlot<ColorCache> instance([](ColorCache&) { resetColorTable(); });
    return *instance;
}

bool isHexDigit(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

QColor fromComponents(quint32 red, quint32 green, quint32 blue, float alpha) {
    return QColor::fromRgbF(float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f, alpha);
}
} // namespace

QColor colorFromHexString(const QString& text) {
    const QColor black = QColor::fromRgbF(0, 0, 0, 1);
    if (text.size() != 6 && text.size() != 8) {
        return black;
    }
    for (QChar c : text) {
        if (!isHexDigit(c)) {
            return black;
        }
    }
    const quint32 value = text.toUInt(nullptr, 16);
    if (text.size() == 6) {
        return fromComponents((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, 1.0f);
    }
    return fromComponents((value >> 24) & 0xFF, (value >> 16) & 0xFF, (value >> 8) & 0xFF,
                          float(value & 0xFF) / 255.0f);
}

QColor colorForKeyPath(const QString& key) {
    ColorCache& c = cache();
    {
        QMutexLocker lock(&c.mutex);
        const auto found = c.colors.constFind(key);
        if (found != c.colors.constEnd()) {
            return *found;
        }
    }
    const std::optional<QVariant> stored = c.table.value(key);
    if (!stored) {
        return colorFromHexString({}); // no table yet: try again next time
    }
    const QColor color =
        stored->typeId() == QMetaType::QString ? colorFromHexString(stored->toString()) : colorFromHexString({});
    QMutexLocker lock(&c.mutex);
    c.colors.insert(key, color);
    return color;
}

QColor colorForString(const QString& text) {
    const QString digest = VQX3NSString::MD5String(text);
    // FNV-1a over the digest text: stable across runs and Qt versions.
    quint32 hash = 2166136261u;
    for (QChar ch : digest) {
        hash ^= ch.unicode();
        hash *= 16777619u;
    }
    return QColor::fromRgbF(float((hash >> 16) & 0xFF) / 255.0f, float((hash >> 8) & 0xFF) / 255.0f,
                            float(hash & 0xFF) / 255.0f, 1.0f);
}

QColor lightenColorByValue(const QColor& color, float amount) {
    const QColor rgb = color.toRgb();
    return QColor::fromRgbF(rgb.redF() + amount, rgb.greenF() + amount, rgb.blueF() + amount, 1.0f);
}

QColor darkenColorByValue(const QColor& color, float amount) { return lightenColorByValue(color, -amount); }

bool isLightColor(const QColor& color) {
    // In double precision from the stored 16-bit components, so that 1.0, 1.0, 0.4
    // averages to exactly 0.8 and is not light.
    const QRgba64 rgb = color.rgba64();
    if (rgb.red() == rgb.green() && rgb.green() == rgb.blue()) {
        return rgb.red() / 65535.0 > 0.8; // a grey colour: its grey value
    }
    const double mean = (rgb.red() / 65535.0 + rgb.green() / 65535.0 + rgb.blue() / 65535.0) / 3.0;
    return mean > 0.8;
}

void resetColorTable() {
    ColorCache& c = cache();
    c.table.reset();
    QMutexLocker lock(&c.mutex);
    c.colors.clear();
}

} // namespace VQX3ColorExtension
