#pragma once

#include "VQX3MeetingsProvider.h"

#include "Platform/Desktop/LocalCalendarStore.h"
#include "Sources/Calendar/VQX3EWSConfiguration.h"
#include "Sources/Calendar/VQX3EWSService.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ScheduledTimer;
class VQX3CalendarProtocol;
class VQX3CalendarSourceProtocol;
class VQX3LocalCalendar;
class VQX3Meeting;
class VQX3MeetingsSession;
class VQX3ErrorPosting;

// The signed-in user's meetings, from the desktop's own calendars and from the calendar
// server, in one registry of calendars that the user picks from (the choice is kept in
// the user defaults) and in the today and coming-week lists of the meetings provider.
// One for the process, started after each sign-in and stopped at each sign-out (a start
// asked while a stop is going follows it). Calendar-server
// failures go to the error center; one combined state tells the screens whether
// meetings are loading, loaded or unavailable. Main thread only.
class VQX3EWSProvider : public VQX3EWSServiceDelegate, public std::enable_shared_from_this<VQX3EWSProvider> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSProvider");
    enum class State : int { StateStopped = 0, StateStarting = 1, StateStarted = 2, StateStopping = 3 };
    using enum State;
    // Meetings state of a source and of both: 0 nothing retrieved yet, 1 retrieving,
    // 2 retrieved, 3 unavailable.
    enum class MeetingsState : quint64 { NotRetrieved = 0, Retrieving = 1, Retrieved = 2, Unavailable = 3 };
    using enum MeetingsState;
    using CalendarPtr = std::shared_ptr<VQX3CalendarProtocol>;
    using MeetingPtr = std::shared_ptr<VQX3Meeting>;

    // The session is the signed-in user's, which owns the manager: the client library
    // whose configuration the calendar server's is read from, and what each meeting
    // is joined through.
    explicit VQX3EWSProvider(std::weak_ptr<VQX3MeetingsSession> session);
    ~VQX3EWSProvider() override;
    VQX3EWSProvider(const VQX3EWSProvider&) = delete;
    VQX3EWSProvider& operator=(const VQX3EWSProvider&) = delete;

    void start();
    void stop();
    // Stops as stop() does and runs `stopped` on the main queue once the provider has
    // stopped (a stop already going is waited for; a stopped provider runs it at the next
    // turn). A holder about to let the provider go keeps it in `stopped`, so that it does
    // not go in the middle of a stop.
    void stopThen(std::function<void()> stopped);
    State state() const { return m_state; }
    static QString stringWithState(State state);

    MeetingsState meetingsState() const;
    static MeetingsState combinedMeetingsState(MeetingsState server, MeetingsState local);
    MeetingsState ewsMeetingsState() const { return m_ewsMeetingsState; }
    MeetingsState ekMeetingsState() const { return m_ekMeetingsState; }
    bool isEWSEnabled() const { return m_ewsConfig && m_ewsConfig->isEnabled(); }
    bool ekHasAccess() const { return m_hasAccess; }

    // Every registered calendar, by title (plain comparison).
    QList<CalendarPtr> availableCalendars() const;
    // The distinct sources of the registered calendars, and the calendars of one source
    // (both in the order of availableCalendars).
    QList<std::shared_ptr<VQX3CalendarSourceProtocol>> availableCalendarGroups() const;
    QList<CalendarPtr> calendarsForSource(const std::shared_ptr<VQX3CalendarSourceProtocol>& source) const;
    CalendarPtr calendarWithIdentifier(const QString& identifier) const { return m_calendars.value(identifier); }
    // The stored choice (every calendar when nothing is stored); calendars not yet
    // registered are left out until they are.
    QList<CalendarPtr> selectedCalendars() const;
    // Nothing stores no choice (back to every calendar).
    void setSelectedCalendars(const std::optional<QList<CalendarPtr>>& calendars);
    VQX3EWSCalendarList selectedEWSCalendars() const;
    QList<std::shared_ptr<VQX3LocalCalendar>> selectedEKCalendars() const;

    // Empty while stopped.
    QList<MeetingPtr> todaysMeetings() const;
    QList<MeetingPtr> nextWeekMeetings() const;
    bool isEKMeeting(const MeetingPtr& meeting) const;
    bool isEWSMeeting(const MeetingPtr& meeting) const;
    const std::shared_ptr<VQX3MeetingsProvider>& meetings() const { return m_meetings; }

    // Where the desktop's calendars and the calendar-server settings come from (the
    // desktop's calendar service and the provisioned settings unless set).
    void setLocalCalendarStoreFactory(std::function<std::shared_ptr<LocalCalendarStore>()> factory);
    void setEWSConfigurationProvider(std::function<std::optional<VQX3EWSConfiguration>()> provider);
    std::shared_ptr<VQX3EWSService> ewsService();

    // Reads the local events again (after a change in the desktop's calendars).
    void retrieveEKEvents();
    // The desktop's calendars or their events changed.
    void eventStoreChangedNotification();

    void ewsServiceAvailable(VQX3EWSService& service) override;
    void ewsServiceUnavailable(VQX3EWSService& service) override;
    void ewsServiceDidFailWithErrors(VQX3EWSService& service, const QList<Error>& errors) override;
    void ewsServiceDidChangeStateTo(VQX3EWSService& service, VQX3EWSServiceState state) override;
    void ewsServiceDidAddMeetings(VQX3EWSService& service, const VQX3EWSMeetingList& meetings) override;
    void ewsServiceDidRemoveMeetings(VQX3EWSService& service, const VQX3EWSMeetingList& meetings) override;
    void ewsServiceDidAddCalendars(VQX3EWSService& service, const VQX3EWSCalendarList& calendars,
                                   std::function<void(const VQX3EWSCalendarList&)> completion) override;
    void ewsServiceDidRemoveCalendars(VQX3EWSService& service, const VQX3EWSCalendarList& calendars) override;

    // The entries go to the session's error centre (nowhere once the session is gone).
    void showEWSErrorNotification(const Error& error);
    // One error-center entry of a type; a client or server certificate problem of a
    // certificate error type (0 expired, 1 missing, 2 revoked, 3 other).
    void showErrorNotification(qint64 type, const Error& error);
    static void showClientCertificateErrorNotification(int type, const Error& error);
    static void showServerCertificateErrorNotification(int type, const Error& error);
    void hideEWSErrorNotifications();

private:
    VQX3ErrorPosting& errorPosts() const;
    void setState(State state);
    void retry(void (VQX3EWSProvider::*operation)());
    void requestAccessToCalendarEvents();
    // Puts the desktop's calendars into the registry (replacing those of the same
    // identifier) and takes out those the desktop no longer has.
    QHash<QString, std::shared_ptr<VQX3LocalCalendar>> registerLocalCalendars(const LocalCalendarSnapshot& snapshot);

    const std::weak_ptr<VQX3MeetingsSession> m_session;
    bool m_hasAccess = false;
    State m_state = StateStopped;
    std::shared_ptr<LocalCalendarStore> m_eventStore;
    QHash<QString, CalendarPtr> m_calendars;
    QList<QString> m_calendarOrder;
    std::shared_ptr<VQX3MeetingsProvider> m_meetings;
    std::shared_ptr<VQX3EWSService> m_ewsService;
    std::optional<VQX3EWSConfiguration> m_ewsConfig;
    MeetingsState m_ewsMeetingsState = NotRetrieved;
    MeetingsState m_ekMeetingsState = NotRetrieved;
    quint64 m_localReadGeneration = 0;
    std::shared_ptr<ScheduledTimer> m_retry;
    // Run once the provider has stopped.
    std::vector<std::function<void()>> m_whenStopped;
    std::function<std::shared_ptr<LocalCalendarStore>()> m_storeFactory;
    std::function<std::optional<VQX3EWSConfiguration>()> m_configurationProvider;
};
