#pragma once

#include <QObject>

#include <functional>
#include <memory>

class ScheduledTimer;

// Work on the main thread's event loop, from any thread. It runs later, never
// inside the call that queued it.
void dispatchMain(std::function<void()> work);
// The same, but dropped when the context object is destroyed first.
void dispatchMain(QObject* context, std::function<void()> work);

// Work on the main thread after the interval, timed by the current Clock.
std::shared_ptr<ScheduledTimer> dispatchAfter(double seconds, std::function<void()> work);
// The same, dropped when the context object is destroyed first.
std::shared_ptr<ScheduledTimer> dispatchAfter(double seconds, QObject* context, std::function<void()> work);

// Work on the global thread pool; hand results back with dispatchMain.
void dispatchGlobal(std::function<void()> work);
