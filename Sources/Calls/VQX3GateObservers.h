#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class VQX3GateTicker;

// The observation half shared by the two availability gates: observers per
// notification name, and a poll of the gate per observed name that runs every
// second from the name's first observer to its last. The polls of every observed
// name, of both gates, share one repeating second, so that the program wakes once
// a second for all of them.
class VQX3GateObservers {
public:
    using Poller = std::function<void()>;

    VQX3GateObservers(QString className);
    ~VQX3GateObservers();

    // firstObserver runs once, before the name's poll starts (to bring the cached
    // value up to date without posting). pollerName names the poll in the log, and
    // timerLogSuffix ends the timer's log line.
    void addObserver(const void* observer, const QString& name, NotificationCenter::Callback callback,
                     const Poller& poller, const std::function<void()>& firstObserver,
                     const QString& pollerName = QString(), const QString& timerLogSuffix = QString());
    void removeObserver(const void* observer, const QString& name);
    void removeObserver(const void* observer);
    bool hasTimerForName(const QString& name) const;
    int observerCount(const QString& name) const;

private:
    QString m_className;
    std::shared_ptr<VQX3GateTicker> m_ticker;
    std::map<QString, std::map<const void*, ObserverToken>> m_observers;
    std::map<QString, quint64> m_polls;
};
