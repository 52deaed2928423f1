#pragma once

#include "VQX3EWSId.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThread;
class VQX3EWSCalendar;
class VQX3EWSCalendarMeeting;
class VQX3EWSConnectionInfo;
class VQX3EWSMeetingsCache;
class VQX3Timer;
struct VQX3EWSMeetingsCacheCore;
struct VQX3EWSMovedItemId;

using VQX3EWSMeetingList = QList<std::shared_ptr<VQX3EWSCalendarMeeting>>;
using VQX3EWSCalendarList = QList<std::shared_ptr<VQX3EWSCalendar>>;

// The cache's notices and requests, on the main thread. A request that is not answered
// within the cache's answer time-out is taken as the answer of a delegate that lacks the
// operation, so no flow waits for ever; a late answer is then dropped.
class VQX3EWSMeetingsCacheDelegate {
public:
    virtual ~VQX3EWSMeetingsCacheDelegate() = default;
    virtual void ewsMeetingsCacheDidAddMeetings(VQX3EWSMeetingsCache&, const VQX3EWSMeetingList&) {}
    virtual void ewsMeetingsCacheDidRemoveMeetings(VQX3EWSMeetingsCache&, const VQX3EWSMeetingList&) {}
    virtual void ewsMeetingsCacheDidRemoveCalendars(VQX3EWSMeetingsCache&, const VQX3EWSCalendarList&) {}
    // The calendars the user selected of those offered; nothing for "all of them".
    virtual void
    ewsMeetingsCacheDidAddCalendars(VQX3EWSMeetingsCache&, const VQX3EWSCalendarList&,
                                    std::function<void(const std::optional<VQX3EWSCalendarList>&)> completion) {
        completion(std::nullopt);
    }
    virtual void ewsMeetingsCacheDidRequestMeetings(VQX3EWSMeetingsCache&, const QList<VQX3EWSId>&,
                                                    std::function<void(const VQX3EWSMeetingList&)> completion) {
        completion({});
    }
    virtual void ewsMeetingsCacheDidRequestMeetingIDs(VQX3EWSMeetingsCache&, const VQX3EWSCalendarList&,
                                                      std::function<void(const QList<VQX3EWSId>&)> completion) {
        completion({});
    }
};

// The in-memory model of the user's calendar-server calendars and their meetings, kept
// current by retrievals and streaming changes. Its maps are read and written only on
// its own thread, one step at a time; the public operations are called on the main
// thread and queue their steps; notices and completions come back on the main thread.
// Meeting versions already held (same id and change key) are never downloaded again.
class VQX3EWSMeetingsCache : public std::enable_shared_from_this<VQX3EWSMeetingsCache> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSMeetingsCache");
    static constexpr double DefaultRefreshPeriod = 43200;
    static constexpr double DefaultMaxRecordAge = 345600;
    static constexpr quint64 DefaultMaxNumberOfRecords = 512;
    static constexpr double DefaultAnswerTimeout = 60;

    static std::shared_ptr<VQX3EWSMeetingsCache> make(std::weak_ptr<VQX3EWSMeetingsCacheDelegate> delegate,
                                                      double refreshPeriod = DefaultRefreshPeriod,
                                                      double maxRecordAge = DefaultMaxRecordAge,
                                                      quint64 maxNumberOfRecords = DefaultMaxNumberOfRecords);
    ~VQX3EWSMeetingsCache();
    VQX3EWSMeetingsCache(const VQX3EWSMeetingsCache&) = delete;
    VQX3EWSMeetingsCache& operator=(const VQX3EWSMeetingsCache&) = delete;

    static bool isRefreshPeriodValid(double value) { return value >= 60 && value <= 86400; }
    static bool isMaxRecordAgeValid(double value) { return value >= 86400 && value <= 691200; }
    static bool isMaxNumberOfRecordsValid(double value) { return value >= 100 && value <= 1000; }

    double refreshPeriod() const { return m_refreshPeriod; }
    double maxRecordAge() const { return m_maxRecordAge; }
    quint64 maxNumberOfRecords() const { return m_maxNumberOfRecords; }
    void setAnswerTimeout(double seconds);

    void startWithCompletionHandler(std::function<void()> completionHandler);
    void stopWithCompletionHandler(std::function<void()> completionHandler);
    bool isStarted() const { return bool(m_timer); }

    void updateConnectionInfo(const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                              const VQX3EWSCalendarList& calendars,
                              std::function<void(const VQX3EWSCalendarList&)> completionHandler);
    void updateCalendars(const VQX3EWSCalendarList& calendars, const QList<VQX3EWSId>& meetingIDs,
                         std::function<void(const VQX3EWSCalendarList&)> completionHandler);
    // Nothing selects every known calendar.
    void selectCalendars(const std::optional<VQX3EWSCalendarList>& calendars);
    void processStreamingEvents(const QList<VQX3EWSId>& created, const QList<VQX3EWSId>& modified,
                                const QList<VQX3EWSMovedItemId>& moved, const QList<VQX3EWSId>& deleted);
    void clear();
    // Runs the ageing pass now (the timer runs it every refresh period).
    void age();

    // For tests and diagnostics: a copy of the maps as the cache's thread sees them,
    // through the completion on the main thread.
    struct Snapshot {
        QHash<QString, QHash<QString, std::shared_ptr<VQX3EWSCalendarMeeting>>> meetings;
        QSet<QString> selectedCalendars;
        QSet<QString> outdatedCalendars;
        int recordCount = 0;
    };
    void snapshot(std::function<void(const Snapshot&)> completion) const;

    VQX3EWSMeetingsCache();

private:
    std::shared_ptr<VQX3EWSMeetingsCacheCore> m_core;
    QThread* m_thread = nullptr;
    std::unique_ptr<VQX3Timer> m_timer;
    double m_refreshPeriod = DefaultRefreshPeriod;
    double m_maxRecordAge = DefaultMaxRecordAge;
    quint64 m_maxNumberOfRecords = DefaultMaxNumberOfRecords;
};
