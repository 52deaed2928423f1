#include "VQX3FontExtension.h"

#include "VQX3ThemeTable.h"

#include "Platform/Foundation/SharedInstances.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

namespace VQX3FontExtension {

namespace {
VQX3ThemeTable& table() {
    static SharedSlot<VQX3ThemeTable> instance(std::make_shared<VQX3ThemeTable>(FontTableName),
                                               [](VQX3ThemeTable& fonts) { fonts.reset(); });
    return *instance;
}
} // namespace

QVariant fontNameForKeyPath(const QString& key) { return table().value(key).value_or(QVariant()); }

float fontSizeForKeyPath(const QString& key) {
    const QVariant value = fontNameForKeyPath(key);
    if (value.typeId() == QMetaType::QString) {
        static const QRegularExpression leadingNumber(QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+))"));
        const QRegularExpressionMatch match = leadingNumber.match(value.toString());
        return match.hasMatch() ? match.captured(1).toFloat() : 0.0f;
    }
    bool ok = false;
    const float size = value.toFloat(&ok);
    return ok ? size : 0.0f;
}

float scaledFontSize(float tableSize, float applicationFontPixels) {
    if (applicationFontPixels <= 0) {
        return tableSize;
    }
    return tableSize * applicationFontPixels / DesignDefaultFontSize;
}

int scaledPixelSize(float designPixels) {
    return qMax(1, qRound(scaledFontSize(designPixels, applicationFontPixelSize())));
}

int scaledLength(int designLength, float applicationFontPixels) {
    if (applicationFontPixels <= DesignDefaultFontSize) {
        return designLength;
    }
    return qMax(designLength, qRound(scaledFontSize(float(designLength), applicationFontPixels)));
}

int scaledLength(int designLength) { return scaledLength(designLength, applicationFontPixelSize()); }

float applicationFontPixelSize() {
    // The application font is read on the main thread only.
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication*>(app) || QThread::currentThread() != app->thread()) {
        return 0;
    }
    const QFont font = QGuiApplication::font();
    if (font.pixelSize() > 0) {
        return float(font.pixelSize());
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return float(font.pointSizeF() * dpi / 72.0);
}

void initializeFontDictionary() { table().reload(); }

void resetFontDictionary() { table().reset(); }

QFont fontWithName(const QString& name, float size) {
    QString family = name;
    QFont font;
    const qsizetype dash = name.lastIndexOf(QLatin1Char('-'));
    if (dash > 0) {
        const QString style = name.mid(dash + 1);
        bool known = true;
        if (style == QLatin1String("Bold")) {
            font.setWeight(QFont::Bold);
        } else if (style == QLatin1String("Italic") || style == QLatin1String("Oblique")) {
            font.setItalic(true);
        } else if (style == QLatin1String("BoldItalic")) {
            font.setWeight(QFont::Bold);
            font.setItalic(true);
        } else if (style == QLatin1String("Medium")) {
            font.setWeight(QFont::Medium);
        } else if (style == QLatin1String("Light")) {
            font.setWeight(QFont::Light);
        } else {
            known = false;
        }
        if (known) {
            family = name.left(dash);
        }
    }
    if (!family.isEmpty()) {
        font.setFamilies({family});
    }
    if (size > 0) {
        font.setPixelSize(scaledPixelSize(size));
    }
    return font;
}

QFont fontForKeys(const QString& nameKey, const QString& sizeKey) {
    return fontWithName(fontNameForKeyPath(nameKey).toString(), fontSizeForKeyPath(sizeKey));
}

QFont defaultFontOfSize(const QString& sizeKey) { return fontForKeys(QStringLiteral("VQX3DefaultFontName"), sizeKey); }

} // namespace VQX3FontExtension
