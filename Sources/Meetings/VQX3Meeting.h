#pragma once

#include "VQX3ClickToJoinData.h"
#include "VQX3VerdakMeetingInfoFactory.h"

#include "Platform/Foundation/Error.h"
#include "Sources/Calendar/VQX3CalendarEventProtocol.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ScheduledTimer;
class VQX3MeetingsSession;

class VQX3MeetingDelegate {
public:
    virtual ~VQX3MeetingDelegate() = default;
    virtual void meetingDidStart() {}
    virtual void meetingDidEnd() {}
};

// A participant status with the name and the group order of the participants screen.
class VQX3MeetingParticipantStatus {
public:
    explicit VQX3MeetingParticipantStatus(quint64 status);
    static QString nameForParticipantStatus(quint64 status);
    static qint64 orderForParticipantStatus(quint64 status);
    quint64 status() const { return m_status; }
    QString statusName() const { return m_statusName; }
    qint64 order() const { return m_order; }
    quint64 hash() const { return m_status; }
    bool operator==(const VQX3MeetingParticipantStatus& other) const { return m_status == other.m_status; }

private:
    quint64 m_status = 0;
    QString m_statusName;
    qint64 m_order = 7;
};

// One meeting of the lists: a local event or a calendar-server meeting, with the texts
// of its row, its invitees by answer, its joinable data, the callbacks at its start and
// end, and the one join that opens, joins through the portal or dials it.
class VQX3Meeting : public std::enable_shared_from_this<VQX3Meeting> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Meeting");
    using JoinCompletion = std::function<void(const std::optional<Error>& error)>;

    // A meeting of the signed-in user's session (the manager's that makes it): its calls
    // start in the session's call sessions.
    static std::shared_ptr<VQX3Meeting> initWithCalendarEvent(std::shared_ptr<VQX3CalendarEventProtocol> event,
                                                              std::weak_ptr<VQX3MeetingsSession> session);
    ~VQX3Meeting();
    VQX3Meeting(const VQX3Meeting&) = delete;
    VQX3Meeting& operator=(const VQX3Meeting&) = delete;

    std::weak_ptr<VQX3MeetingDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<VQX3MeetingDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<VQX3ClickToJoinData>& locationData() const { return m_locationData; }
    const std::shared_ptr<VQX3CalendarEventProtocol>& event() const { return m_event; }

    QString title() const { return m_event->title(); }
    QDateTime startDate() const { return m_event->startDate(); }
    QDateTime endDate() const { return m_event->endDate(); }
    bool isAllDay() const { return m_event->isAllDay(); }
    bool isCancelled() const { return m_event->isCancelled(); }
    QString notes() const { return m_event->notes(); }
    QString locationString() const { return m_event->location(); }
    QString eventIdentifier() const { return m_event->eventIdentifier(); }
    QString primaryKey() const { return m_event->primaryKey(); }
    QList<std::shared_ptr<VQX3EventParticipantProtocol>> allParticipants() const { return m_event->attendees(); }
    QColor calendarColor() const;
    QString moderatorName() const;
    bool isMyMeeting() const;

    QString meetingId() const { return m_locationData->displayableMeetingId(); }
    QString accessNumber() const { return m_locationData->accessNumber(); }
    QString dialString() const { return m_locationData->dialString(); }
    QUrl meetingAddress() const { return m_locationData->meetingURL(); }
    bool isCloudMeeting() const { return m_locationData->isCloudMeeting(); }
    bool isVerdakMeeting() const { return m_locationData->verdakLocationValidator() != nullptr; }

    QString subtitleUserName() const;
    quint64 totalUserCount() const;
    QString subtitle() const;
    QString dateTimeDescription() const;

    QList<std::shared_ptr<VQX3EventParticipantProtocol>>
    participantsWithStatus(const VQX3MeetingParticipantStatus& status) const;
    QList<VQX3MeetingParticipantStatus> participantsGroups() const;

    std::shared_ptr<VQX3VerdakMeetingInfo> join();
    std::shared_ptr<VQX3VerdakMeetingInfo> dialInWithVideoType(VQX3VideoType videoType);
    std::shared_ptr<VQX3VerdakMeetingInfo> dialInWithPresentationOnlyMode(bool presentationOnlyMode,
                                                                          const QString& callbackNumber,
                                                                          VQX3VideoType videoType,
                                                                          JoinCompletion completion);
    QString isGoingToCallEmergencyService() const;

    // Where the signed-in user's emergency numbers come from (the call service of the
    // connection manager's user unless set) and how a
    // cloud meeting's address is opened (the desktop's handler unless set).
    static void setEmergencyNumbersProvider(std::function<QStringList()> provider);
    static void setURLOpener(std::function<void(const QUrl&)> opener);

private:
    VQX3Meeting(std::shared_ptr<VQX3CalendarEventProtocol> event, std::weak_ptr<VQX3MeetingsSession> session);
    void scheduleCallbacks();
    void startCall(VQX3VideoType videoType);

    std::weak_ptr<VQX3MeetingDelegate> m_delegate;
    std::shared_ptr<VQX3ClickToJoinData> m_locationData;
    std::shared_ptr<VQX3CalendarEventProtocol> m_event;
    const std::weak_ptr<VQX3MeetingsSession> m_session;
    std::shared_ptr<ScheduledTimer> m_meetingDidStartBlock;
    std::shared_ptr<ScheduledTimer> m_meetingDidEndBlock;
};
