#include "VQX3NotificationWindowScreens.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace VQX3NotificationWindowScreens {

QRect firstScreenVisibleFrame() {
    const auto screens = QGuiApplication::screens();
    return screens.isEmpty() ? QRect() : screens.first()->availableGeometry();
}

QRect mainScreenVisibleFrame() {
    // The screen of the window that has the keyboard, else the primary one.
    QScreen* screen = nullptr;
    if (QWidget* active = QApplication::activeWindow()) {
        screen = active->screen();
    }
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen ? screen->availableGeometry() : QRect();
}

void followScreenChanges(QWidget* window, std::function<void()> refresh) {
    QObject::connect(qApp, &QGuiApplication::screenAdded, window, [refresh] { refresh(); });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, window, [refresh] { refresh(); });
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QObject::connect(screen, &QScreen::availableGeometryChanged, window, [refresh] { refresh(); });
    }
}

} // namespace VQX3NotificationWindowScreens
