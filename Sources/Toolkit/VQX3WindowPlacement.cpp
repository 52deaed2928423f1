#include "VQX3WindowPlacement.h"
#include "Sources/Support/VQX3ApplicationEvents.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

QRect areaOutsideReserved(const QRect& available, const QRect& reserved) {
    const QRect overlap = available.intersected(reserved);
    if (overlap.isEmpty()) {
        return available;
    }
    QRect area = available;
    // A strip standing up against a side gives up that side's width, one lying along
    // the top or bottom that edge's height.
    if (overlap.width() <= overlap.height()) {
        if (overlap.center().x() >= available.center().x()) {
            area.setRight(overlap.left() - 1);
        } else {
            area.setLeft(overlap.right() + 1);
        }
    } else if (overlap.center().y() >= available.center().y()) {
        area.setBottom(overlap.top() - 1);
    } else {
        area.setTop(overlap.bottom() + 1);
    }
    return area.isEmpty() ? available : area;
}

namespace {

struct Reserved {
    QPointer<QScreen> screen;
    QRect frame;
};
Reserved& reserved() {
    static Reserved held;
    return held;
}
void clampShownWindows();

qint64 coveredArea(const QRect& frame, const QList<QRect>& others) {
    qint64 area = 0;
    for (const QRect& other : others) {
        const QRect overlap = frame.intersected(other);
        area += qint64(overlap.width()) * overlap.height();
    }
    return area;
}

} // namespace

QRect besideFrame(const QSize& size, const QRect& opener, const QList<QRect>& keepClear, const QRect& available) {
    if (available.isEmpty()) {
        return QRect(opener.topLeft(), size);
    }
    if (opener.isEmpty()) {
        const QPoint centred(available.x() + (available.width() - size.width()) / 2,
                             available.y() + (available.height() - size.height()) / 2);
        return clampedFrame(QRect(centred, size), available);
    }
    const auto alongSide = [&](int x) {
        const int top = std::clamp(opener.top(), available.top(), available.bottom() + 1 - size.height());
        return QRect(QPoint(x, std::max(top, available.top())), size);
    };
    const auto alongEdge = [&](int y) {
        const int left = std::clamp(opener.left(), available.left(), available.right() + 1 - size.width());
        return QRect(QPoint(std::max(left, available.left()), y), size);
    };
    const QRect candidates[] = {
        alongSide(opener.right() + 1 + Gap),
        alongSide(opener.left() - Gap - size.width()),
        alongEdge(opener.bottom() + 1 + Gap),
        alongEdge(opener.top() - Gap - size.height()),
    };
    for (const QRect& candidate : candidates) {
        if (available.contains(candidate) && coveredArea(candidate, keepClear) == 0) {
            return candidate;
        }
    }
    QRect best;
    qint64 bestArea = -1;
    for (const QRect& candidate : candidates) {
        const QRect inside = clampedFrame(candidate, available);
        const qint64 area = coveredArea(inside, keepClear);
        if (bestArea < 0 || area < bestArea) {
            best = inside;
            bestArea = area;
        }
    }
    return best;
}

QMargins expectedFrameMargins(const QMargins& own, const QList<QMargins>& others) {
    if (!own.isNull()) {
        return own;
    }
    QMargins largest;
    const auto extent = [](const QMargins& m) { return m.left() + m.top() + m.right() + m.bottom(); };
    for (const QMargins& other : others) {
        if (extent(other) > extent(largest)) {
            largest = other;
        }
    }
    return largest;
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

namespace {

bool placesItself(const QWidget* window) {
    // Menus, popovers, tooltips and the screen-edge and notification panels place
    // themselves against the screen's edges.
    const Qt::WindowType type = window->windowType();
    return (type != Qt::Window && type != Qt::Dialog) || window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

QMargins marginsOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect content = window->geometry();
    return QMargins(content.left() - frame.left(), content.top() - frame.top(), frame.right() - content.right(),
                    frame.bottom() - content.bottom());
}

// Before the desktop has decorated a window its frame is its content: the decorations of
// the windows shown before stand in for its own, so that its title bar too is placed.
QMargins expectedMarginsOf(const QWidget* window) {
    QList<QMargins> others;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && !placesItself(other)) {
            others.append(marginsOf(other));
        }
    }
    return expectedFrameMargins(marginsOf(window), others);
}

// Puts the window's frame (content and decorations) at the rectangle.
void moveFrameTo(QWidget* window, const QRect& frame, const QMargins& margins) {
    const QSize wanted = frame.size() - QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    // A minimum larger than the screen gives way: all of the window stays reachable.
    if (wanted.width() < window->minimumWidth() || wanted.height() < window->minimumHeight()) {
        window->setMinimumSize(window->minimumSize().boundedTo(wanted));
    }
    const QSize content = wanted.expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    if (content != window->size()) {
        window->resize(content);
    }
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        // Not yet made: the desktop puts its frame's corner where move() says.
        window->move(frame.topLeft());
        return;
    }
    // move() places the content at the point plus the decorations the window already has.
    const QPoint contentAt = frame.topLeft() + QPoint(margins.left(), margins.top());
    const QPoint known = window->geometry().topLeft() - window->pos();
    window->move(contentAt - known);
}

} // namespace

QMargins frameMarginsOf(const QWidget* window) { return window ? expectedMarginsOf(window) : QMargins(); }

void setReservedFrame(QScreen* screen, const QRect& frame) {
    Reserved& held = reserved();
    if (held.screen == screen && held.frame == frame) {
        return;
    }
    held.screen = screen;
    held.frame = screen ? frame : QRect();
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        clampShownWindows();
    }
}

QRect availableArea(QScreen* screen) {
    if (!screen) {
        return QRect();
    }
    const Reserved& held = reserved();
    return held.screen == screen ? areaOutsideReserved(screen->availableGeometry(), held.frame)
                                 : screen->availableGeometry();
}

void keepOnScreen(QWidget* window) {
    if (!window || !window->isWindow()) {
        return;
    }
    const QMargins margins = expectedMarginsOf(window);
    const QRect frame = window->geometry().marginsAdded(margins);
    QScreen* screen = screenForFrame(frame);
    if (!screen) {
        return;
    }
    const QRect clamped = clampedFrame(frame, availableArea(screen));
    if (clamped == frame) {
        return;
    }
    moveFrameTo(window, clamped, margins);
}

void placeBeside(QWidget* window, const QWidget* opener) {
    if (!window || !window->isWindow()) {
        return;
    }
    const QMargins margins = expectedMarginsOf(window);
    const QSize size = window->size().grownBy(margins);
    const QWidget* openerWindow = opener ? opener->window() : nullptr;
    const bool hasOpener = openerWindow && openerWindow->isVisible() && openerWindow != window;
    const QRect openerFrame = hasOpener ? openerWindow->frameGeometry() : QRect();
    QScreen* screen = hasOpener ? screenForFrame(openerFrame) : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    QList<QRect> keepClear;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && other->isVisible() && !placesItself(other)) {
            keepClear.append(other->frameGeometry());
        }
    }
    moveFrameTo(window, besideFrame(size, openerFrame, keepClear, availableArea(screen)), margins);
}

namespace {

void clampShownWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !placesItself(window)) {
            keepOnScreen(window);
        }
    }
}

bool underReserved(const QWidget* window) {
    const Reserved& held = reserved();
    return held.screen && !held.frame.isEmpty() && window->frameGeometry().intersects(held.frame);
}

// Whether part of the window's frame lies outside its screen's area: under the edge bar's
// strip, or past an edge of the screen.
bool outsideItsArea(const QWidget* window) {
    if (underReserved(window)) {
        return true;
    }
    const QRect frame = window->geometry().marginsAdded(expectedMarginsOf(window));
    QScreen* screen = screenForFrame(frame);
    return screen && clampedFrame(frame, availableArea(screen)) != frame;
}

class ShowFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow() && !placesItself(window)) {
                keepOnScreen(window);
                // Its decorations come when the desktop maps it: it is clamped once more then.
                forget(window);
                if (window->frameGeometry() == window->geometry()) {
                    m_awaitingDecorations.append(window);
                }
            }
        } else if (event->type() == QEvent::Resize && watched->isWidgetType()) {
            // A shown window that grows under the edge bar's strip (a conference window
            // taking its video panel) or past the screen's edge (a window whose content
            // asks for more room once laid out, after the desktop placed it) moves back
            // inside once the resize is done.
            auto* window = static_cast<QWidget*>(watched);
            if (window->isWindow() && window->isVisible() && !placesItself(window) && outsideItsArea(window)) {
                QPointer<QWidget> guard(window);
                QTimer::singleShot(0, window, [guard] {
                    if (guard && outsideItsArea(guard)) {
                        keepOnScreen(guard);
                    }
                });
            }
        } else if (event->type() == QEvent::Expose && watched->isWindowType() && !m_awaitingDecorations.isEmpty()) {
            // Every expose of every window comes here (each repaint the desktop asks for):
            // only the few windows still waiting for their decorations are looked at.
            const auto awaiting = m_awaitingDecorations;
            for (const QPointer<QWidget>& window : awaiting) {
                if (window && window->windowHandle() == watched && window->frameGeometry() != window->geometry()) {
                    forget(window);
                    keepOnScreen(window);
                }
            }
            m_awaitingDecorations.removeAll(QPointer<QWidget>());
        }
        return false;
    }

private:
    void forget(QWidget* window) { m_awaitingDecorations.removeAll(QPointer<QWidget>(window)); }
    // The windows shown without their decorations yet, until an expose finds them decorated.
    QList<QPointer<QWidget>> m_awaitingDecorations;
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
    VQX3ApplicationEvents::watch(filter, {QEvent::Show, QEvent::Resize, QEvent::Expose});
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
