#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

// Presence states. Unspecified is the automatic choice when the user picks one, and
// means no state when the server reports it.
enum class KXPresenceState : int {
    Unspecified = 0,
    NoPresence = 1,
    Available = 2,
    OnACall = 3,
    Busy = 4,
    Away = 5,
    DoNotDisturb = 6,
    OutOfOffice = 7,
    Offline = 8
};

// A presence: the state shown to others (overall), the state the user chose
// (manual), the calendar's state and its end, a note and where the user is. The
// client fills one in and hands it to the presence service to publish it.
class KXPresence {
public:
    KXPresenceState overallState() const { return m_overallState; }
    void setOverallState(KXPresenceState state) { m_overallState = state; }
    KXPresenceState manualState() const { return m_manualState; }
    void setManualState(KXPresenceState state) { m_manualState = state; }
    KXPresenceState calendarState() const { return m_calendarState; }
    void setCalendarState(KXPresenceState state) { m_calendarState = state; }
    QDateTime calendarEndDate() const { return m_calendarEndDate; }
    void setCalendarEndDate(const QDateTime& date) { m_calendarEndDate = date; }
    QString note() const { return m_note; }
    void setNote(const QString& note) { m_note = note; }
    // 0 unspecified, 1 office, 2 home, 3 mobile, 4 traveling.
    int locationMode() const { return m_locationMode; }
    void setLocationMode(int mode) { m_locationMode = mode; }
    int supportedOptions() const { return m_supportedOptions; }
    void setSupportedOptions(int options) { m_supportedOptions = options; }

private:
    KXPresenceState m_overallState = KXPresenceState::Unspecified;
    KXPresenceState m_manualState = KXPresenceState::Unspecified;
    KXPresenceState m_calendarState = KXPresenceState::Unspecified;
    QDateTime m_calendarEndDate;
    QString m_note;
    int m_locationMode = 0;
    int m_supportedOptions = 0;
};

using KXPresencePtr = std::shared_ptr<KXPresence>;

// Somebody who follows, or asks to follow, the user's presence.
class KXPresenceWatcher {
public:
    KXPresenceWatcher(QString presenceAddress, QString displayName)
        : m_presenceAddress(std::move(presenceAddress)), m_displayName(std::move(displayName)) {}
    QString presenceAddress() const { return m_presenceAddress; }
    QString displayName() const { return m_displayName; }

private:
    QString m_presenceAddress;
    QString m_displayName;
};

using KXPresenceWatcherPtr = std::shared_ptr<KXPresenceWatcher>;
