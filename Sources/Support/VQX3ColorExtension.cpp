#include "VQX3ColorExtension.h"

#include "VQX3NSString.h"
#include "VQX3ThemeTable.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/SharedInstances.h"
#include "VQX3ApplicationEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMutex>
#include <QPalette>
#include <QPointer>
#include <QGuiApplication>
#include <QThread>

#include <atomic>

namespace VQX3ColorExtension {

namespace {
struct ColorCache {
    VQX3ThemeTable table{ColorTableName};
    VQX3ThemeTable darkTable{DarkColorTableName};
    QMutex mutex;
    QHash<QString, QColor> colors;
    QHash<QString, QColor> darkColors;
};

constexpr int UnknownAppearance = -1;
std::atomic<int> chosenAppearance{UnknownAppearance};

// Chooses the tables again when the application palette changes (a dark theme turned
// on or off). Qt repaints every widget on that change, so views painting from the
// table follow. Lives as the application's child, on the main thread.
class PaletteWatcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) {
            paletteChanged();
        }
        return false;
    }

private:
    static void paletteChanged() {
        const int before = chosenAppearance.load();
        const int now = int(appearanceForPalette(QGuiApplication::palette()));
        chosenAppearance.store(now);
        if (before == now) {
            return;
        }
        NotificationCenter::defaultCenter().post(VQX3ThemeAppearanceDidChangeNotification);
    }
};

void watchPaletteChanges() {
    static QPointer<PaletteWatcher> watcher;
    QCoreApplication* app = QCoreApplication::instance();
    if (watcher || !qobject_cast<QGuiApplication*>(app) || QThread::currentThread() != app->thread()) {
        return;
    }
    watcher = new PaletteWatcher(app);
    VQX3ApplicationEvents::watch(watcher, {QEvent::ApplicationPaletteChange});
}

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

Appearance appearanceForWindowColor(const QColor& window) {
    return window.toHsl().lightnessF() < 0.5f ? Appearance::Dark : Appearance::Light;
}

Appearance appearanceForPalette(const QPalette& palette) {
    return appearanceForWindowColor(palette.color(QPalette::Active, QPalette::Window));
}

Appearance currentAppearance() {
    watchPaletteChanges();
    int chosen = chosenAppearance.load();
    if (chosen == UnknownAppearance) {
        // The palette is read on the main thread only; work elsewhere (pictures drawn
        // on a worker) has the light colours until the main thread has chosen.
        QCoreApplication* app = QCoreApplication::instance();
        if (!qobject_cast<QGuiApplication*>(app) || QThread::currentThread() != app->thread()) {
            return Appearance::Light;
        }
        chosen = int(appearanceForPalette(QGuiApplication::palette()));
        chosenAppearance.store(chosen);
    }
    return Appearance(chosen);
}

QColor colorForKeyPath(const QString& key) { return colorForKeyPath(key, currentAppearance()); }

QColor colorForKeyPath(const QString& key, Appearance appearance) {
    ColorCache& c = cache();
    const bool dark = appearance == Appearance::Dark;
    {
        QMutexLocker lock(&c.mutex);
        const QHash<QString, QColor>& colors = dark ? c.darkColors : c.colors;
        const auto found = colors.constFind(key);
        if (found != colors.constEnd()) {
            return *found;
        }
    }
    std::optional<QVariant> stored;
    if (dark) {
        stored = c.darkTable.value(key);
        if (stored && !stored->isValid()) {
            stored.reset(); // not in the dark table: its light colour
        }
    }
    if (!stored) {
        stored = c.table.value(key);
    }
    if (!stored) {
        return colorFromHexString({}); // no table yet: try again next time
    }
    const QColor color =
        stored->typeId() == QMetaType::QString ? colorFromHexString(stored->toString()) : colorFromHexString({});
    QMutexLocker lock(&c.mutex);
    (dark ? c.darkColors : c.colors).insert(key, color);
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

QColor darkGrayColor() { return QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3); }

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
    c.darkTable.reset();
    chosenAppearance.store(UnknownAppearance);
    QMutexLocker lock(&c.mutex);
    c.colors.clear();
    c.darkColors.clear();
}

} // namespace VQX3ColorExtension
