#pragma once

#include <QString>

#include <memory>

class ScheduledTimer;

// The meetings of the user's Exchange calendar; one for the process, reached as the
// connection's meetings manager.
class VQX3EWSProvider : public std::enable_shared_from_this<VQX3EWSProvider> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSProvider");
    // 0 idle, 1 starting, 2 running, 3 stopped.
    enum State { StateIdle = 0, StateStarting = 1, StateRunning = 2, StateStopped = 3 };

    VQX3EWSProvider();
    ~VQX3EWSProvider();
    VQX3EWSProvider(const VQX3EWSProvider&) = delete;
    VQX3EWSProvider& operator=(const VQX3EWSProvider&) = delete;

    // Stops the calendar provider: while it is still starting it tries again a
    // second later; a running provider stops; otherwise nothing happens.
    void stop();
    int state() const { return m_state; }

protected:
    void setState(int state) { m_state = state; }

private:
    int m_state = StateIdle;
    std::shared_ptr<ScheduledTimer> m_stopRetry;
};
