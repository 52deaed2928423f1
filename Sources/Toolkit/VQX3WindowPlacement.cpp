#include "VQX3WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace VQX3WindowPlacement {

QRect clampedFrame(const QRect& frame, const QRect& available) {
    if (available.isEmpty()) {
        return frame;
    }
    const int width = std::min(frame.width(), available.width());
    const int height = std::min(frame.height(), available.height());
    const int x = std::clamp(frame.x(), available.x(), available.x() + available.width() - width);
    const int y = std::clamp(frame.y(), available.y(), available.y() + available.height() - height);
    return QRect(x, y, width, height);
}

QScreen* screenForFrame(const QRect& frame) {
    if (QScreen* holding = QGuiApplication::screenAt(frame.center())) {
        return holding;
    }
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(frame);
        const qint64 area = qint64(overlap.width()) * overlap.height();
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

void keepOnScreen(QWidget* window) {
    if (!window || !window->isWindow()) {
        return;
    }
    const QRect frame = window->frameGeometry();
    QScreen* screen = screenForFrame(frame);
    if (!screen) {
        return;
    }
    const QRect clamped = clampedFrame(frame, screen->availableGeometry());
    if (clamped == frame) {
        return;
    }
    // The frame's edges (the title bar, where there is one) stay as the desktop draws them.
    const QSize edges = frame.size() - window->geometry().size();
    const QSize content = (clamped.size() - edges).expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    if (content != window->size()) {
        window->resize(content);
    }
    window->move(clamped.topLeft());
}

namespace {

bool placesItself(const QWidget* window) {
    // Menus, popovers, tooltips and the screen-edge and notification panels place
    // themselves against the screen's edges.
    const Qt::WindowType type = window->windowType();
    return (type != Qt::Window && type != Qt::Dialog) || window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

void clampShownWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !placesItself(window)) {
            keepOnScreen(window);
        }
    }
}

class ShowFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow() && !placesItself(window)) {
                keepOnScreen(window);
            }
        }
        return false;
    }
};

void watchScreen(QScreen* screen, QObject* context) {
    QObject::connect(screen, &QScreen::availableGeometryChanged, context, [] { clampShownWindows(); });
}

} // namespace

QObject* keepAllWindowsOnScreen() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        return nullptr;
    }
    const QString name = QStringLiteral("VQX3WindowPlacementFilter");
    if (auto* installed = app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) {
        return installed;
    }
    auto* filter = new ShowFilter(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
    for (QScreen* screen : QGuiApplication::screens()) {
        watchScreen(screen, filter);
    }
    QObject::connect(app, &QGuiApplication::screenAdded, filter, [filter](QScreen* screen) {
        watchScreen(screen, filter);
        clampShownWindows();
    });
    // The windows of a removed screen move to another one first; clamp once they have.
    QObject::connect(app, &QGuiApplication::screenRemoved, filter, [filter] {
        QMetaObject::invokeMethod(
            filter, [] { clampShownWindows(); }, Qt::QueuedConnection);
    });
    return filter;
}

} // namespace VQX3WindowPlacement
