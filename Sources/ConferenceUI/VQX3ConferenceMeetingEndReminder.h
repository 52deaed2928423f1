#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class VQX3Timer;

// The system notification that a scheduled meeting ends soon: delivered 300 seconds
// before the end, with an "Extend" button that the call session answers. One per
// conference window, rescheduled whenever the server moves the end.
class VQX3ConferenceMeetingEndReminder {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceMeetingEndReminder");
    static constexpr qint64 LeadSeconds = 300;

    VQX3ConferenceMeetingEndReminder(qint64 callId, std::function<QString()> title);
    ~VQX3ConferenceMeetingEndReminder();
    VQX3ConferenceMeetingEndReminder(const VQX3ConferenceMeetingEndReminder&) = delete;
    VQX3ConferenceMeetingEndReminder& operator=(const VQX3ConferenceMeetingEndReminder&) = delete;

    // Without a date an earlier reminder stays.
    void scheduleNotificationWithDate(const QDateTime& endDate);
    void removeEndMeetingDateChangedNotification();
    bool isScheduled() const;
    QDateTime deliveryDate() const { return m_deliveryDate; }
    // "Meeting ends in N minutes" for the time left, in whole minutes rounded up, at
    // least 1 and at most 5.
    static QString informativeTextForSecondsLeft(qint64 secondsLeft);

private:
    void deliver();

    qint64 m_callId;
    std::function<QString()> m_title;
    QDateTime m_endDate;
    QDateTime m_deliveryDate;
    std::unique_ptr<VQX3Timer> m_timer;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
