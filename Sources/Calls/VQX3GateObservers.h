#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class VQX3Timer;

// The observation half shared by the two availability gates: observers per
// notification name, and one polling timer per observed name that lives from the
// name's first observer to its last.
class VQX3GateObservers {
public:
    using Poller = std::function<void()>;

    VQX3GateObservers(QString className);
    ~VQX3GateObservers();

    // firstObserver runs once, before the name's timer is made (to bring the cached
    // value up to date without posting).
    void addObserver(const void* observer, const QString& name, NotificationCenter::Callback callback,
                     const Poller& poller, const std::function<void()>& firstObserver);
    void removeObserver(const void* observer, const QString& name);
    void removeObserver(const void* observer);
    bool hasTimerForName(const QString& name) const;
    int observerCount(const QString& name) const;

private:
    QString m_className;
    std::map<QString, std::map<const void*, ObserverToken>> m_observers;
    std::map<QString, std::shared_ptr<VQX3Timer>> m_timers;
};
