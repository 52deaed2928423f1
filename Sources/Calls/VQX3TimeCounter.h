#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class VQX3Timer;
class VQX3TimeCounter;

class VQX3TimeCounterDelegate {
public:
    virtual ~VQX3TimeCounterDelegate() = default;
    virtual void vimeCounterDidChangeTime(VQX3TimeCounter* counter) = 0;
};

// How long something has been running, across pauses, with a ready-made text of that
// duration ("0:07", "12:30", "1:05:09"). While running it ticks once a second and
// tells its delegate on every tick. The text is made from the elapsed seconds, so a
// change of the wall clock or of daylight-saving time does not move it.
class VQX3TimeCounter : public std::enable_shared_from_this<VQX3TimeCounter> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3TimeCounter");

    VQX3TimeCounter();
    ~VQX3TimeCounter();
    VQX3TimeCounter(const VQX3TimeCounter&) = delete;
    VQX3TimeCounter& operator=(const VQX3TimeCounter&) = delete;

    void resume();
    void pause();
    void reset();
    void update();

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    double totalTimeInterval() const { return m_totalTimeInterval; }
    void setTotalTimeInterval(double seconds) { m_totalTimeInterval = seconds; }
    // Set while running: the start of the current running period.
    QDateTime lastResumeDate() const { return m_lastResumeDate; }
    void setLastResumeDate(const QDateTime& date) { m_lastResumeDate = date; }
    // The one-second timer of the current running period; none while paused.
    VQX3Timer* timer() const { return m_timer.get(); }
    void setTimer(std::unique_ptr<VQX3Timer> timer);
    bool isRunning() const { return m_lastResumeDate.isValid(); }
    VQX3TimeCounterDelegate* delegate() const { return m_delegate; }
    // The delegate owns the counter, so a plain pointer is enough; nullptr clears it.
    void setDelegate(VQX3TimeCounterDelegate* delegate) { m_delegate = delegate; }

    // "%ld:%02ld" under an hour, "%ld:%02ld:%02ld" from an hour on.
    static QString titleForSeconds(qint64 seconds);

private:
    VQX3TimeCounterDelegate* m_delegate = nullptr;
    QString m_title = QStringLiteral("0:00");
    double m_totalTimeInterval = 0;
    QDateTime m_lastResumeDate;
    std::unique_ptr<VQX3Timer> m_timer;
};
