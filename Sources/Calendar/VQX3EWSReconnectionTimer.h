#pragma once

#include <QString>

#include <functional>
#include <memory>

class VQX3Timer;

// Runs an action after a delay that grows with each failure: 4 to the power of the
// failures in seconds, then at most 14 random delays of 1½ to 2 hours, then none.
class VQX3EWSReconnectionTimer : public std::enable_shared_from_this<VQX3EWSReconnectionTimer> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSReconnectionTimer");

    // Nothing (logged) without an action.
    static std::shared_ptr<VQX3EWSReconnectionTimer> make(std::function<void()> block);
    ~VQX3EWSReconnectionTimer();

    // Starts the next delay and gives it in seconds; 0 when it starts none.
    quint32 schedule();
    void stop();
    void reset();
    bool isScheduled() const { return bool(m_timer); }

    explicit VQX3EWSReconnectionTimer(std::function<void()> block);

private:
    quint32 m_failures = 0;
    quint32 m_randomRetries = 0;
    std::unique_ptr<VQX3Timer> m_timer;
    std::function<void()> m_block;
};
