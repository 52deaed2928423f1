#include "Sources/Toolkit/VQX3FramePacing.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace {

// The request this file sends a window when its wait is over.
class PacedRequest : public QEvent {
public:
    PacedRequest() : QEvent(QEvent::UpdateRequest) {}
};

// A window's wait is over: posted to the pacer, which then sends the window its request.
// Posted to the window itself, the request would be dropped whenever one of Qt's own is
// already queued for it (Qt keeps one update request per window), and the window would
// wait for it, and paint nothing, from then on.
class WaitOver : public QEvent {
public:
    explicit WaitOver(QWidget* window) : QEvent(type()), window(window) {}
    static QEvent::Type type() {
        static const auto registered = QEvent::Type(QEvent::registerEventType());
        return registered;
    }
    QPointer<QWidget> window;
};

// Called on every tick of the clock that drives all animations, while it runs: the frames
// of the animations are made on those ticks.
class ClockWatch : public QAbstractAnimation {
public:
    ClockWatch(std::function<void()> tick, QObject* parent) : QAbstractAnimation(parent), m_tick(std::move(tick)) {}
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int currentTime) override {
        if (currentTime > 0) {
            m_tick();
        }
    }

private:
    std::function<void()> m_tick;
};

class FramePacer : public QObject {
public:
    explicit FramePacer(QObject* parent)
        : QObject(parent), m_clockWatch(new ClockWatch([this] { clockTicked(); }, this)) {
        m_clock.start();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::UpdateRequest || !watched->isWidgetType()) {
            return false;
        }
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow()) {
            return false; // a native child painted on the screen directly
        }
        auto found = m_windows.find(window);
        if (found == m_windows.end()) {
            found = m_windows.insert(window, Window{});
            connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
        }
        Window& state = *found;
        const double now = milliseconds();
        if (dynamic_cast<PacedRequest*>(event)) {
            if (!state.waiting) {
                return true; // painted meanwhile
            }
            state.lastPass = now;
            state.waiting = state.released = false;
            return false;
        }
        m_requested = true;
        if (state.waiting) {
            return true; // the waiting pass paints what this one would
        }
        const double refresh = refreshMilliseconds(window);
        const double sinceThePass = now - state.lastPass;
        // While the animations' clock is watched, a frame of theirs (a tick came since the
        // window's last pass) is painted at once; otherwise the first change after half a
        // refresh is. A long wait ends anyway.
        const bool watching = m_clockWatch->state() == QAbstractAnimation::Running;
        const double longest = refresh * 1.5;
        if (!state.painted || sinceThePass >= longest ||
            (watching ? m_lastTick > state.lastPass : sinceThePass >= refresh / 2)) {
            state.painted = true;
            state.lastPass = now;
            return false;
        }
        // Anything else waits for the clock's next tick (at most one timer interval from
        // now, 16 ms), so that it is painted with that frame.
        state.waiting = true;
        const int wait = ++state.wait;
        if (!watching) {
            m_clockWatch->start();
        }
        const auto longestWait = std::chrono::milliseconds(int(std::ceil(state.lastPass + longest - now)));
        QTimer::singleShot(longestWait, Qt::PreciseTimer, this, [this, target = QPointer<QWidget>(window), wait] {
            if (target && m_windows.value(target).wait == wait) {
                release(target);
            }
        });
        return true;
    }

protected:
    void customEvent(QEvent* event) override {
        if (event->type() == WaitOver::type()) {
            if (QWidget* window = static_cast<WaitOver*>(event)->window) {
                PacedRequest request;
                QCoreApplication::sendEvent(window, &request);
            }
        }
    }

private:
    struct Window {
        double lastPass = 0;
        bool painted = false;
        bool waiting = false;
        bool released = false;
        int wait = 0; // which wait a timer ends
    };

    double milliseconds() const { return double(m_clock.nsecsElapsed()) / 1e6; }

    static double refreshMilliseconds(const QWidget* window) {
        const QScreen* screen = window->screen();
        const double rate = screen ? screen->refreshRate() : 0.0;
        return 1000.0 / (rate >= 20.0 && rate <= 500.0 ? rate : 60.0);
    }

    void clockTicked() {
        m_lastTick = milliseconds();
        for (auto found = m_windows.begin(); found != m_windows.end(); ++found) {
            release(const_cast<QWidget*>(found.key()));
        }
        // The watch keeps the clock going only while windows ask to be painted.
        if (!std::exchange(m_requested, false)) {
            m_clockWatch->stop();
        }
    }

    // The pass is posted, not sent: what else changes on this tick of the clock is
    // painted with it.
    void release(QWidget* window) {
        if (!window) {
            return;
        }
        auto found = m_windows.find(window);
        if (found == m_windows.end() || !found->waiting || found->released) {
            return;
        }
        found->released = true;
        QCoreApplication::postEvent(this, new WaitOver(window), Qt::LowEventPriority);
    }

    QElapsedTimer m_clock;
    ClockWatch* m_clockWatch;
    QHash<const QWidget*, Window> m_windows;
    double m_lastTick = -std::numeric_limits<double>::infinity();
    bool m_requested = false;
};

QPointer<FramePacer>& installedPacer() {
    static QPointer<FramePacer> pacer;
    return pacer;
}

void installPacer() {
    auto& pacer = installedPacer();
    if (pacer || !qApp) {
        return;
    }
    pacer = new FramePacer(qApp);
    qApp->installEventFilter(pacer);
}

} // namespace

void VQX3FramePacing::install() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        installPacer();
    }
}

void VQX3FramePacing::installOnAnyPlatform() { installPacer(); }

void VQX3FramePacing::uninstall() { delete installedPacer().data(); }
