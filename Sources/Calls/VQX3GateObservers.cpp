#include "VQX3GateObservers.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3Timer.h"

#include <algorithm>
#include <vector>

// One repeating second for the polls of every observed gate. The timer runs only
// while a poll is registered.
class VQX3GateTicker {
public:
    quint64 add(VQX3GateObservers::Poller poll) {
        const quint64 id = ++m_lastId;
        m_polls.push_back({id, std::move(poll)});
        if (!m_timer) {
            m_timer = VQX3Timer::scheduledTimerWithTimeInterval(1.0, true, [this] { tick(); });
        }
        return id;
    }

    void remove(quint64 id) {
        std::erase_if(m_polls, [id](const Entry& entry) { return entry.id == id; });
        if (m_polls.empty() && m_timer) {
            m_timer->stopTimer();
            m_timer.reset();
        }
    }

    static std::shared_ptr<VQX3GateTicker> shared() {
        static std::weak_ptr<VQX3GateTicker> shared;
        auto ticker = shared.lock();
        if (!ticker) {
            ticker = std::make_shared<VQX3GateTicker>();
            shared = ticker;
        }
        return ticker;
    }

private:
    struct Entry {
        quint64 id = 0;
        VQX3GateObservers::Poller poll;
    };

    // A poll may post, and an observer may then add or remove names: the polls that
    // were registered when the second began run, in the order they were added,
    // unless they are gone by their turn.
    void tick() {
        std::vector<quint64> ids;
        ids.reserve(m_polls.size());
        for (const Entry& entry : m_polls) {
            ids.push_back(entry.id);
        }
        for (const quint64 id : ids) {
            auto found =
                std::find_if(m_polls.begin(), m_polls.end(), [id](const Entry& entry) { return entry.id == id; });
            if (found != m_polls.end()) {
                const VQX3GateObservers::Poller poll = found->poll;
                poll();
            }
        }
    }

    std::vector<Entry> m_polls;
    std::unique_ptr<VQX3Timer> m_timer;
    quint64 m_lastId = 0;
};

VQX3GateObservers::VQX3GateObservers(QString className)
    : m_className(std::move(className)), m_ticker(VQX3GateTicker::shared()) {}

VQX3GateObservers::~VQX3GateObservers() {
    for (const auto& [name, id] : m_polls) {
        m_ticker->remove(id);
    }
}

namespace {
// An observer is a callback here, not an object with a class and a selector: the log
// names it by its address.
QString observerText(const void* observer) { return QString::asprintf("%p", observer); }
} // namespace

void VQX3GateObservers::addObserver(const void* observer, const QString& name, NotificationCenter::Callback callback,
                                    const Poller& poller, const std::function<void()>& firstObserver,
                                    const QString& pollerName, const QString& timerLogSuffix) {
    VQX3Log::debug("[%@] adding observer '%@' of class '%@' with selector '%@' for notification '%@'.", m_className,
                   observerText(observer), QString(), QString(), name);
    if (m_observers.find(name) == m_observers.end()) {
        VQX3Log::debug("[%@] creating observers map for notification '%@'.", m_className, name);
    }
    if (m_polls.find(name) == m_polls.end() && poller) {
        if (firstObserver) {
            firstObserver();
        }
        VQX3Log::debug(QStringLiteral("[%@] creating timer for notification '%@' with selector '%@'.") + timerLogSuffix,
                       m_className, name, pollerName, m_className);
        m_polls[name] = m_ticker->add(poller);
    }
    m_observers[name][observer] = NotificationCenter::defaultCenter().addObserver(name, std::move(callback), observer);
}

void VQX3GateObservers::removeObserver(const void* observer, const QString& name) {
    VQX3Log::debug("[%@] removing observer '%@' of class '%@' for notification '%@'.", m_className,
                   observerText(observer), QString(), name);
    auto found = m_observers.find(name);
    if (found == m_observers.end()) {
        return;
    }
    found->second.erase(observer);
    if (found->second.empty()) {
        auto poll = m_polls.find(name);
        if (poll != m_polls.end()) {
            VQX3Log::debug("[%@] removing timer for notification '%@'.", m_className, name);
            m_ticker->remove(poll->second);
            m_polls.erase(poll);
        }
    }
}

void VQX3GateObservers::removeObserver(const void* observer) {
    VQX3Log::debug("[%@] removing observer '%@' of class '%@'.", m_className, observerText(observer), QString());
    QStringList names;
    for (const auto& [name, observers] : m_observers) {
        names.append(name);
    }
    for (const QString& name : std::as_const(names)) {
        removeObserver(observer, name);
    }
}

bool VQX3GateObservers::hasTimerForName(const QString& name) const { return m_polls.find(name) != m_polls.end(); }

int VQX3GateObservers::observerCount(const QString& name) const {
    auto found = m_observers.find(name);
    return found == m_observers.end() ? 0 : int(found->second.size());
}
