/*
 * Hands callables to the main thread's event loop, to a timer of the current Clock or to the
 * global thread pool. The overloads that take a context object wrap the work in a check on a weak
 * pointer and pass it to the plain overloads. Empty work is dropped before anything is queued.
 */
#include "Dispatch.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

void dispatchMain(std::function<void()> work) {
    auto* app = QCoreApplication::instance();
    if (!app || !work) {
        return;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void dispatchMain(QObject* context, std::function<void()> work) {
    if (!context || !work) {
        return;
    }
    // The pointer is tested when the work runs, not when it is queued, so a context destroyed in
    // between turns the call into nothing.
    QPointer<QObject> guard(context);
    dispatchMain([guard, work = std::move(work)] {
        if (guard) {
            work();
        }
    });
}

std::shared_ptr<ScheduledTimer> dispatchAfter(double seconds, std::function<void()> work) {
    if (!work) {
        return nullptr;
    }
    auto* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // Timers belong to the main thread: hop there first.
        dispatchMain([seconds, work = std::move(work)] { dispatchAfter(seconds, work); });
        // The timer is made only after the hop, so a caller on another thread gets null and the
        // interval counts from the hop.
        return nullptr;
    }
    return Clock::current().schedule(seconds, false, std::move(work));
}

std::shared_ptr<ScheduledTimer> dispatchAfter(double seconds, QObject* context, std::function<void()> work) {
    if (!context || !work) {
        return nullptr;
    }
    QPointer<QObject> guard(context);
    return dispatchAfter(seconds, [guard, work = std::move(work)] {
        if (guard) {
            work();
        }
    });
}

void dispatchGlobal(std::function<void()> work) {
    if (!work) {
        return;
    }
    // The workers stay once made: a program that does nothing creates and ends no thread.
    static const bool kept = [] {
        QThreadPool::globalInstance()->setExpiryTimeout(-1);
        return true;
    }();
    Q_UNUSED(kept);
    QThreadPool::globalInstance()->start(std::move(work));
}
