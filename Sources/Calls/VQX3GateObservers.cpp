#include "VQX3GateObservers.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3Timer.h"

VQX3GateObservers::VQX3GateObservers(QString className) : m_className(std::move(className)) {}

VQX3GateObservers::~VQX3GateObservers() = default;

void VQX3GateObservers::addObserver(const void* observer, const QString& name, NotificationCenter::Callback callback,
                                    const Poller& poller, const std::function<void()>& firstObserver) {
    VQX3Log::debug("[%@] adding observer '%p' for notification '%@'.", m_className, observer, name);
    if (m_observers.find(name) == m_observers.end()) {
        VQX3Log::debug("[%@] creating observers map for notification '%@'.", m_className, name);
    }
    if (m_timers.find(name) == m_timers.end() && poller) {
        if (firstObserver) {
            firstObserver();
        }
        VQX3Log::debug("[%@] creating timer for notification '%@'.", m_className, name);
        m_timers[name] = VQX3Timer::scheduledTimerWithTimeInterval(1.0, true, poller);
    }
    m_observers[name][observer] = NotificationCenter::defaultCenter().addObserver(name, std::move(callback), observer);
}

void VQX3GateObservers::removeObserver(const void* observer, const QString& name) {
    VQX3Log::debug("[%@] removing observer '%p' for notification '%@'.", m_className, observer, name);
    auto found = m_observers.find(name);
    if (found == m_observers.end()) {
        return;
    }
    found->second.erase(observer);
    if (found->second.empty()) {
        auto timer = m_timers.find(name);
        if (timer != m_timers.end()) {
            VQX3Log::debug("[%@] removing timer for notification '%@'.", m_className, name);
            timer->second->stopTimer();
            m_timers.erase(timer);
        }
    }
}

void VQX3GateObservers::removeObserver(const void* observer) {
    VQX3Log::debug("[%@] removing observer '%p'.", m_className, observer);
    QStringList names;
    for (const auto& [name, observers] : m_observers) {
        names.append(name);
    }
    for (const QString& name : std::as_const(names)) {
        removeObserver(observer, name);
    }
}

bool VQX3GateObservers::hasTimerForName(const QString& name) const { return m_timers.find(name) != m_timers.end(); }

int VQX3GateObservers::observerCount(const QString& name) const {
    auto found = m_observers.find(name);
    return found == m_observers.end() ? 0 : int(found->second.size());
}
