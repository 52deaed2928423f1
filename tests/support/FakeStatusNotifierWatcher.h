#pragma once

#include <QDBusConnection>
#include <QStringList>

#include <memory>

class QThread;
class StatusNotifierWatcherObject;

// A desktop's tray as the tests' own: a status-notifier watcher with a host registered,
// at org.kde.StatusNotifierWatcher on a connection of its own, answering in a thread of
// its own so that the test's main thread can block on what asks it (the toolkit reads
// the watcher's properties with blocking calls). It records each item that registers.
class FakeStatusNotifierWatcher {
public:
    FakeStatusNotifierWatcher();
    ~FakeStatusNotifierWatcher();
    FakeStatusNotifierWatcher(const FakeStatusNotifierWatcher&) = delete;
    FakeStatusNotifierWatcher& operator=(const FakeStatusNotifierWatcher&) = delete;

    // Whether the name was taken (false without a session bus).
    bool isRunning() const { return m_running; }
    // The service names of the items registered so far, in order.
    QStringList registeredItems() const;
    // The watcher's connection, on which a test calls the items as the tray does.
    QDBusConnection connection() const { return m_bus; }

private:
    std::unique_ptr<QThread> m_thread;
    StatusNotifierWatcherObject* m_object = nullptr;
    QDBusConnection m_bus;
    bool m_running = false;
};
