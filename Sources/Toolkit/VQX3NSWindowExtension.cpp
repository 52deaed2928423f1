#include "VQX3NSWindowExtension.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "VQX3DrawnViews.h"
#include "VQX3NSViewExtension.h"

#include "Platform/KXU/VQX3Log.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace VQX3NSWindowExtension {

namespace {
const char* const MovableKey = "VQX3WindowMovable";
const char* const SavedMinimumKey = "VQX3WindowSavedMinimumSize";
const char* const SavedMaximumKey = "VQX3WindowSavedMaximumSize";
const char* const SavedButtonsKey = "VQX3WindowSavedTitleBarButtons";

QWidget* windowWithIdentifier(const QString& identifier, bool visibleOnly) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == identifier && (!visibleOnly || widget->isVisible())) {
            return widget;
        }
    }
    return nullptr;
}
} // namespace

QRectF centeredFrame(const QRectF& visibleFrame, const QSizeF& windowSize) {
    return QRectF(visibleFrame.x() + (visibleFrame.width() - windowSize.width()) / 2,
                  visibleFrame.y() + (visibleFrame.height() - windowSize.height()) / 2, windowSize.width(),
                  windowSize.height());
}

void centerOnScreen(QWidget* window, QScreen* screen) {
    if (!window) {
        return;
    }
    if (!screen) {
        VQX3Log::info("[%@] Centering on nil screen! Using native method instead!", ClassName);
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen) {
            return;
        }
    }
    const QRectF frame = centeredFrame(screen->availableGeometry(), window->frameGeometry().size());
    window->move(frame.topLeft().toPoint());
    window->update();
}

void centerOnScreen(QWidget* window) {
    if (window) {
        centerOnScreen(window, window->screen());
    }
}

void centerOnMainWindowScreen(QWidget* window) {
    if (!window) {
        return;
    }
    QWidget* mainWindow = getMainWindow();
    if (!mainWindow) {
        VQX3Log::info("[%@] No main window found! Centering on self screen", ClassName);
        centerOnScreen(window);
        return;
    }
    centerOnScreen(window, mainWindow->screen());
}

VQX3LineView* shadeWindowWithBackgroundColor(QWidget* window, const QColor& color, double opacity) {
    if (!window) {
        return nullptr;
    }
    auto* shade = new VQX3LineView(window);
    shade->setConsumeMouseEvents(true);
    QColor shaded = color;
    shaded.setAlphaF(float(color.alphaF() * opacity));
    shade->setBackgroundColor(shaded);
    VQX3NSViewExtension::fitView(shade);
    if (!window->layout() || window->layout()->indexOf(shade) < 0) {
        shade->setGeometry(window->rect());
    }
    shade->raise();
    shade->show();
    return shade;
}

VQX3LineView* shadeWindow(QWidget* window) {
    return shadeWindowWithBackgroundColor(window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")),
                                          0.5);
}

void setTitleBarButtonsAndMovingEnabled(QWidget* window, bool enabled) {
    if (!window) {
        return;
    }
    const bool visible = window->isVisible();
    constexpr Qt::WindowFlags buttons =
        Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    if (!enabled) {
        if (!window->property(SavedMinimumKey).isValid()) {
            window->setProperty(SavedMinimumKey, window->minimumSize());
            window->setProperty(SavedMaximumKey, window->maximumSize());
            // A window that never chose its buttons has them all.
            const bool chosen = window->windowFlags() & Qt::CustomizeWindowHint;
            window->setProperty(SavedButtonsKey, int(chosen ? window->windowFlags() & buttons : buttons));
        }
        window->setWindowFlags(window->windowFlags() & ~buttons);
        window->setFixedSize(window->size());
    } else if (window->property(SavedMinimumKey).isValid()) {
        // The buttons the window had come back, and no others: a window that cannot
        // be closed does not gain a close button.
        window->setWindowFlags((window->windowFlags() & ~buttons) |
                               (Qt::WindowFlags(window->property(SavedButtonsKey).toInt()) & buttons));
        window->setMinimumSize(window->property(SavedMinimumKey).toSize());
        window->setMaximumSize(window->property(SavedMaximumKey).toSize());
        window->setProperty(SavedMinimumKey, QVariant());
        window->setProperty(SavedMaximumKey, QVariant());
        window->setProperty(SavedButtonsKey, QVariant());
    } else {
        window->setWindowFlags(window->windowFlags() | buttons);
    }
    window->setProperty(MovableKey, enabled);
    if (visible) {
        window->show(); // changing window flags hides a window
    }
}

bool isMovable(const QWidget* window) {
    const QVariant movable = window ? window->property(MovableKey) : QVariant();
    return !movable.isValid() || movable.toBool();
}

void setIgnoresRightClick(QWidget* window, bool ignores) {
    if (window) {
        window->setProperty(RightClickDisabledKey.toLatin1().constData(), ignores);
    }
}

bool ignoresRightClick(const QWidget* window) {
    return window && window->property(RightClickDisabledKey.toLatin1().constData()).toBool();
}

QWidget* getMainWindow() { return windowWithIdentifier(MainWindowIdentifier, false); }

QWidget* visibleDeviceSettingsWindow() { return windowWithIdentifier(DeviceSettingsWindowIdentifier, true); }

} // namespace VQX3NSWindowExtension

namespace VQX3NSScreen {

namespace {
QList<QRectF> screenFrames() {
    QList<QRectF> frames;
    for (QScreen* screen : QGuiApplication::screens()) {
        frames.append(QRectF(screen->geometry()));
    }
    return frames;
}
} // namespace

std::optional<qsizetype> screenContainingFrame(const QList<QRectF>& screens, const QRectF& frame) {
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens.at(i).contains(frame)) {
            return i;
        }
    }
    std::optional<qsizetype> best;
    double bestArea = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRectF shared = screens.at(i).intersected(frame);
        const double area = shared.width() * shared.height();
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    return best;
}

QScreen* screenContainingFrame(const QRectF& frame) {
    const auto index = screenContainingFrame(screenFrames(), frame);
    return index ? QGuiApplication::screens().at(*index) : nullptr;
}

QScreen* screenWithDock() { return QGuiApplication::primaryScreen(); }

QRectF frameInReverseOriginSystemOfFrame(const QRectF& firstScreen, const QRectF& frame) {
    return QRectF(frame.x(), firstScreen.y() + firstScreen.height() - (frame.y() + frame.height()), frame.width(),
                  frame.height());
}

QRectF frameInReverseOriginSystemOfFrame(const QRectF& frame) {
    const QList<QRectF> frames = screenFrames();
    return frames.isEmpty() ? frame : frameInReverseOriginSystemOfFrame(frames.first(), frame);
}

QRectF frameForScreenWithId(qint64 displayNumber) {
    const QList<QRectF> frames = screenFrames();
    if (frames.isEmpty()) {
        return {};
    }
    return displayNumber >= 0 && displayNumber < frames.size() ? frames.at(displayNumber) : frames.first();
}

bool highResolutionScreen(const QScreen* screen) { return screen && screen->devicePixelRatio() > 1.0; }

} // namespace VQX3NSScreen
