#include "VQX3NotificationWindowScreens.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QPropertyAnimation>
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

namespace {
const char* const FrameAnimationName = "VQX3NotificationWindowFrameAnimation";

QPropertyAnimation* runningFrameAnimation(const QWidget* window) {
    auto* animation =
        window->findChild<QPropertyAnimation*>(QLatin1String(FrameAnimationName), Qt::FindDirectChildrenOnly);
    return animation && animation->state() == QAbstractAnimation::Running ? animation : nullptr;
}
} // namespace

void setFrameAnimated(QWidget* window, const QRect& frame) {
    if (QPropertyAnimation* running = runningFrameAnimation(window)) {
        // It goes when stopped; until then it is no longer the window's move.
        running->setObjectName(QString());
        running->stop();
    }
    if (!window->isVisible() || window->geometry() == frame) {
        window->setGeometry(frame);
        return;
    }
    auto* animation = new QPropertyAnimation(window, "geometry", window);
    animation->setObjectName(QLatin1String(FrameAnimationName));
    animation->setDuration(FrameAnimationDuration);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(window->geometry());
    animation->setEndValue(frame);
    const QPointer<QWidget> guard(window);
    QObject::connect(animation, &QAbstractAnimation::finished, window, [guard, frame] {
        if (guard) {
            guard->setGeometry(frame);
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QRect targetFrame(const QWidget* window) {
    if (QPropertyAnimation* running = runningFrameAnimation(window)) {
        return running->endValue().toRect();
    }
    return window->geometry();
}

void followScreenChanges(QWidget* window, std::function<void()> refresh) {
    QObject::connect(qApp, &QGuiApplication::screenAdded, window, [refresh] { refresh(); });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, window, [refresh] { refresh(); });
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QObject::connect(screen, &QScreen::availableGeometryChanged, window, [refresh] { refresh(); });
    }
}

} // namespace VQX3NotificationWindowScreens
