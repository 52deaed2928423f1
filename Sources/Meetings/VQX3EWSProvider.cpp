/*
 * Merges the desktop's local calendar store and a calendar server into one registry of calendars
 * and one set of meetings. start() opens both sources, and their callbacks later fill the shared
 * m_calendars, m_calendarOrder and m_meetings. The states Stopped, Starting, Started and Stopping
 * order the calls: a start during stopping, or a stop during starting, is tried again later. Since
 * answers can arrive after a stop or a restart, the callbacks hold the provider weakly, and those
 * of the local store also check that their store is still the current one. Server errors are
 * translated into entries of the error center.
 */
#include "VQX3EWSProvider.h"

#include "VQX3MeetingsSession.h"
#include "VQX3LocalCalendarAdapters.h"
#include "VQX3Meeting.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Calendar/VQX3EWSCalendar.h"
#include "Sources/Calendar/VQX3EWSCalendarMeeting.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Support/VQX3NSDate.h"

#include <QStringList>

#include <algorithm>

namespace {

// The error center's entries for the calendar server.
constexpr qint64 EWSConfigurationErrorType = 17;
constexpr qint64 EWSInvalidCredentialsErrorType = 16;
constexpr qint64 EWSClientErrorType = 19;
constexpr qint64 EWSServerErrorType = 20;
constexpr qint64 EWSServerVersionUnsupportedErrorType = 21;
constexpr qint64 EWSMissingCredentialsErrorType = 74;

// Runs change on each meeting of the list, after its line (the meeting and its calendar).
void forEachMeeting(const VQX3EWSMeetingList& meetings, const QString& lineFormat,
                    const std::function<void(const std::shared_ptr<VQX3EWSCalendarMeeting>&)>& change) {
    for (const auto& meeting : meetings) {
        // Null entries are dropped here, so the change callback can use its meeting without a
        // check.
        if (!meeting) {
            continue;
        }
        const auto calendar = meeting->calendar();
        VQX3Log::debug(lineFormat, VQX3EWSProvider::ClassName, meeting->eventIdentifier(),
                       calendar ? calendar->calendarIdentifier() : QString());
        change(meeting);
    }
}

} // namespace

VQX3EWSProvider::VQX3EWSProvider(std::weak_ptr<VQX3MeetingsSession> session) : m_session(std::move(session)) {}

// Works on m_ewsService directly, because ewsService() may call shared_from_this(), which throws
// once the last owner is gone. The service is stopped with an empty handler, as no provider is
// left to receive the result.
VQX3EWSProvider::~VQX3EWSProvider() {
    if (m_retry) {
        m_retry->cancel();
    }
    if (m_ewsService && m_state != StateStopped) {
        m_ewsService->stopWithCompletionHandler({});
    }
}

// Created on first use and then kept across stop and start. The provider must already be owned by
// a shared_ptr at that moment, so this cannot be called from the constructor. The client and the
// add-on provider are taken from the session once, at creation; if the session has gone by then,
// the service gets null for both.
std::shared_ptr<VQX3EWSService> VQX3EWSProvider::ewsService() {
    if (!m_ewsService) {
        const auto session = m_session.lock();
        m_ewsService = VQX3EWSService::make(std::static_pointer_cast<VQX3EWSServiceDelegate>(shared_from_this()),
                                            session ? session->client() : nullptr,
                                            session ? session->outlookAddOnProvider() : nullptr);
    }
    return m_ewsService;
}

void VQX3EWSProvider::setLocalCalendarStoreFactory(std::function<std::shared_ptr<LocalCalendarStore>()> factory) {
    m_storeFactory = std::move(factory);
}

void VQX3EWSProvider::setEWSConfigurationProvider(std::function<std::optional<VQX3EWSConfiguration>()> provider) {
    m_configurationProvider = std::move(provider);
}

QString VQX3EWSProvider::stringWithState(State state) {
    switch (state) {
    case StateStopped:
        return QStringLiteral("Stopped");
    case StateStarting:
        return QStringLiteral("Starting");
    case StateStarted:
        return QStringLiteral("Started");
    case StateStopping:
        return QStringLiteral("Stopping");
    default:
        return QString();
    }
}

// Every state change goes through here, because reaching Stopped is what releases the handlers
// queued by stopThen(). Setting the current state again does nothing. The handler list is emptied
// by the exchange, so each handler runs once, and one that calls stopThen() again adds to a fresh
// list.
void VQX3EWSProvider::setState(State state) {
    if (state == m_state) {
        return;
    }
    VQX3Log::info("[%@] State changed from: '%@' to: '%@'", ClassName, stringWithState(m_state),
                  stringWithState(state));
    m_state = state;
    if (state == StateStopped && !m_whenStopped.empty()) {
        // On the main queue: a handler may let the provider go, which must not happen
        // inside the service's completion that stopped it.
        dispatchMain([handlers = std::exchange(m_whenStopped, {})] {
            for (const auto& stopped : handlers) {
                stopped();
            }
        });
    }
}

// Runs the operation again after one second, once. There is a single timer, so the latest request
// replaces an earlier one: a pending start is dropped when a stop has to wait. The operation
// checks the state anew and may schedule itself again, so the wait goes on in steps of a second
// until the state allows it. The timer holds the provider weakly and does not prolong its life.
void VQX3EWSProvider::retry(void (VQX3EWSProvider::*operation)()) {
    if (m_retry) {
        m_retry->cancel();
    }
    std::weak_ptr<VQX3EWSProvider> weak = weak_from_this();
    m_retry = Clock::current().schedule(1.0, false, [weak, operation] {
        if (auto self = weak.lock()) {
            // Cleared before the operation runs, since the operation may store a new timer in
            // m_retry that must not be wiped afterwards.
            self->m_retry.reset();
            ((*self).*operation)();
        }
    });
}

void VQX3EWSProvider::start() {
    VQX3Log::info("[%@] Requested START at state: '%@'", ClassName, stringWithState(m_state));
    if (m_state == StateStopping) {
        retry(&VQX3EWSProvider::start);
        return;
    }
    // Already starting or started, so a second start is ignored and leaves the current data alone.
    if (m_state != StateStopped) {
        return;
    }
    // The state is changed before any asynchronous call, so that a start() or stop() made from
    // here on sees Starting and does not run in parallel.
    setState(StateStarting);
    m_calendars.clear();
    m_calendarOrder.clear();
    m_meetings = std::make_shared<VQX3MeetingsProvider>();
    m_eventStore = m_storeFactory ? m_storeFactory() : std::make_shared<EDSCalendarStore>();
    m_hasAccess = false;
    // A new sign-in starts from "nothing retrieved yet", not from the last user's states.
    m_ewsMeetingsState = NotRetrieved;
    m_ekMeetingsState = NotRetrieved;
    requestAccessToCalendarEvents();
    {
        std::weak_ptr<VQX3EWSProvider> weak = weak_from_this();
        const std::weak_ptr<LocalCalendarStore> store = m_eventStore;
        // The handler compares its store with the current one, so a late change notice from the
        // store of an earlier start does not trigger a read of the new store. Both pointers are
        // weak, since the store keeps this handler and would otherwise hold itself and the
        // provider.
        m_eventStore->setChangeHandler([weak, store] {
            auto self = weak.lock();
            if (self && self->m_eventStore && self->m_eventStore == store.lock()) {
                self->eventStoreChangedNotification();
            }
        });
    }

    if (m_configurationProvider) {
        m_ewsConfig = m_configurationProvider();
    } else {
        const auto session = m_session.lock();
        m_ewsConfig = VQX3EWSConfiguration::defaultConfiguration(session ? session->client() : nullptr);
    }
    std::weak_ptr<VQX3EWSProvider> weak = weak_from_this();
    // Failure is reported to the user but still ends in Started. The local calendars work without
    // the server, and stop() acts only from Started, so remaining in Starting would make it retry
    // without end.
    ewsService()->startWithConfiguration(m_ewsConfig, [weak](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            VQX3Log::error("[%@] Failed to start EWS service: %@", ClassName, error->description());
            VQX3AlertService::shared().handleError(*error);
        }
        self->setState(StateStarted);
    });
}

// Ends in two steps: local reads are cut off at once, while calendars and meetings are kept until
// the service confirms. A call in Stopping or Stopped does nothing, and one in Starting is
// repeated by the timer.
void VQX3EWSProvider::stop() {
    VQX3Log::info("[%@] Requested STOP at state: '%@'", ClassName, stringWithState(m_state));
    if (m_state == StateStarting) {
        retry(&VQX3EWSProvider::stop);
        return;
    }
    if (m_state != StateStarted) {
        return;
    }
    setState(StateStopping);
    // Makes the answer of a local read that is still under way stale, so it cannot add meetings
    // after this point.
    ++m_localReadGeneration;
    if (m_eventStore) {
        m_eventStore->setChangeHandler({});
    }
    std::weak_ptr<VQX3EWSProvider> weak = weak_from_this();
    ewsService()->stopWithCompletionHandler([weak](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            VQX3Log::error("[%@] Error while stopping EWS service: %@", ClassName, error->description());
            VQX3AlertService::shared().handleError(*error);
        }
        // The data is cleared even if the service reported an error, and before the state changes,
        // so that the handlers of stopThen() and a following start() find nothing of the old run.
        if (self->m_meetings) {
            self->m_meetings->cleanAllMeetings();
        }
        self->m_calendars.clear();
        self->m_calendarOrder.clear();
        self->m_meetings.reset();
        self->m_eventStore.reset();
        self->m_hasAccess = false;
        self->setState(StateStopped);
    });
}

// The handler is dispatched to the main queue even when the provider is already stopped, so the
// caller can rely on it not running inside this call. In Starting it waits through the retries of
// stop(); in Stopping it simply joins the queue for the stop in progress.
void VQX3EWSProvider::stopThen(std::function<void()> stopped) {
    if (m_state == StateStopped) {
        dispatchMain(std::move(stopped));
        return;
    }
    m_whenStopped.push_back(std::move(stopped));
    stop();
}

// The order of the tests matters, because the server outweighs the local store. Server Retrieved
// with local Unavailable gives Retrieved, but server Unavailable with local Retrieved gives
// Unavailable. A source still Retrieving comes before both of these, so server Unavailable with
// local Retrieving gives Retrieving.
VQX3EWSProvider::MeetingsState VQX3EWSProvider::combinedMeetingsState(MeetingsState server, MeetingsState local) {
    if (server == Unavailable && local == Unavailable) {
        return Unavailable;
    }
    if (server == Retrieved && local == Retrieved) {
        return Retrieved;
    }
    if (server == Retrieving || local == Retrieving) {
        return Retrieving;
    }
    if (server == Unavailable) {
        return Unavailable;
    }
    if (server == Retrieved || local == Retrieved) {
        return Retrieved;
    }
    if (local == Unavailable) {
        return Unavailable;
    }
    return NotRetrieved;
}

VQX3EWSProvider::MeetingsState VQX3EWSProvider::meetingsState() const {
    return combinedMeetingsState(m_ewsMeetingsState, m_ekMeetingsState);
}

void VQX3EWSProvider::requestAccessToCalendarEvents() {
    VQX3Log::info("[%@] Requesting access to calendar events", ClassName);
    std::weak_ptr<VQX3EWSProvider> weak = weak_from_this();
    const auto store = m_eventStore;
    store->requestAccess([weak, store](bool granted, const QString& errorText) {
        auto self = weak.lock();
        // The answer may come after a stop or a new start. It then belongs to another store and
        // must not change m_hasAccess of the current run.
        if (!self || self->m_eventStore != store) {
            return;
        }
        self->m_hasAccess = granted;
        if (!errorText.isEmpty()) {
            const Error error(QStringLiteral("VQX3LocalCalendarErrorDomain"), 1, errorText);
            VQX3Log::error("[%@] Access to calendar events denied with error: %@", ClassName, error.description());
            VQX3AlertService::shared().handleError(error);
            return;
        }
        if (granted) {
            VQX3Log::info("[%@] Access to calendar events granted", ClassName);
            self->retrieveEKEvents();
            return;
        }
        // Without access the calendars are still listed, but no event is read.
        self->retrieveEKEvents();
        std::weak_ptr<VQX3EWSProvider> weakSelf = self;
        const QDateTime now = Clock::current().now();
        // The range starts and ends at the same moment because only the calendar list is wanted
        // here. The snapshot is registered and its events are not looked at.
        store->fetch(now, now, [weakSelf, store](const LocalCalendarSnapshot& snapshot) {
            auto owner = weakSelf.lock();
            if (owner && owner->m_eventStore == store) {
                owner->registerLocalCalendars(snapshot);
            }
        });
    });
}

void VQX3EWSProvider::eventStoreChangedNotification() {
    VQX3Log::info("[%@] Event store changed", ClassName);
    retrieveEKEvents();
}

// Replaces all local meetings with a fresh read. It runs after access is decided, on each change
// of the store and when the selection changes, so reads can overlap. Without access it only marks
// the local side Unavailable.
void VQX3EWSProvider::retrieveEKEvents() {
    if (!m_meetings || !m_eventStore) {
        return;
    }
    if (!m_hasAccess) {
        m_ekMeetingsState = Unavailable;
        return;
    }
    m_ekMeetingsState = Retrieving;
    m_meetings->cleanEKMeetings();
    // Numbers the reads so that only the newest may deliver. If read 5 is still open when read 6
    // begins, the answer to 5 is dropped, and the meetings are not added twice.
    const quint64 generation = ++m_localReadGeneration;
    // The window opens 900 seconds, or 15 minutes, before now: a read at 10:00 asks for events
    // from 9:45.
    const QDateTime from = Clock::current().now().addSecs(-900);
    const QDateTime to = VQX3NSDate::weekForwardFromStartOfToday();
    std::weak_ptr<VQX3EWSProvider> weak = weak_from_this();
    const auto store = m_eventStore;
    if (!selectedEKCalendars().isEmpty()) {
        VQX3Log::debug("[%@] Searching next week events in local event store. { Called from: %@ }", ClassName,
                       QStringLiteral("retrieveEKEvents"));
    }
    store->fetch(from, to, [weak, store, generation](const LocalCalendarSnapshot& snapshot) {
        auto self = weak.lock();
        // A later read, a stop or another store makes this answer stale.
        if (!self || self->m_eventStore != store || self->m_localReadGeneration != generation || !self->m_meetings) {
            return;
        }
        // Registration has to come before the selection is worked out. On the first read the
        // registry holds no local calendars yet, so selectedEKCalendars() would be empty and every
        // event would be skipped.
        const auto local = self->registerLocalCalendars(snapshot);
        QSet<QString> selected;
        for (const auto& calendar : self->selectedEKCalendars()) {
            selected.insert(calendar->calendarIdentifier());
        }
        for (const LocalCalendarEvent& event : snapshot.events) {
            if (!selected.contains(event.calendarIdentifier)) {
                continue;
            }
            const auto calendar = local.value(event.calendarIdentifier);
            self->m_meetings->addEKMeeting(VQX3Meeting::initWithCalendarEvent(
                std::make_shared<VQX3LocalCalendarEvent>(event, calendar), self->m_session));
        }
        self->m_ekMeetingsState = Retrieved;
        // Called once after the whole batch, when the state is already Retrieved.
        self->m_meetings->update();
    });
}

// Brings the local part of the registry in line with a snapshot and returns its calendars by
// identifier. With A and B local, S from the server and a snapshot of B and C, the order A, S, B
// becomes S, B, C. Calendars that remain keep their place but are replaced by new objects, so they
// should be compared by identifier and not by pointer.
QHash<QString, std::shared_ptr<VQX3LocalCalendar>>
VQX3EWSProvider::registerLocalCalendars(const LocalCalendarSnapshot& snapshot) {
    QHash<QString, std::shared_ptr<VQX3LocalCalendar>> local;
    for (const LocalCalendarInfo& info : snapshot.calendars) {
        // Null placeholders are enough for the removal test below, which only asks whether an
        // identifier is present. The second loop over the snapshot puts the real objects in.
        local.insert(info.identifier, nullptr);
    }
    // A calendar removed from the desktop leaves the registry with its next read.
    for (const QString& identifier : QList<QString>(m_calendarOrder)) {
        // The cast limits removal to local calendars, since those of the server are never in this
        // snapshot. The loop walks a copy of the order because the list itself is changed inside.
        if (std::dynamic_pointer_cast<VQX3LocalCalendar>(m_calendars.value(identifier)) &&
            !local.contains(identifier)) {
            m_calendars.remove(identifier);
            m_calendarOrder.removeAll(identifier);
        }
    }
    for (const LocalCalendarInfo& info : snapshot.calendars) {
        auto calendar = std::make_shared<VQX3LocalCalendar>(info);
        if (!m_calendars.contains(info.identifier)) {
            m_calendarOrder.append(info.identifier);
        }
        m_calendars.insert(info.identifier, calendar);
        local.insert(info.identifier, calendar);
    }
    return local;
}

// Sorted by title for display. The sort is stable, so calendars with equal titles stay in the
// order they were registered. It dereferences every entry, which relies on m_calendarOrder and
// m_calendars holding the same identifiers; code that changes one must change the other.
QList<VQX3EWSProvider::CalendarPtr> VQX3EWSProvider::availableCalendars() const {
    QList<CalendarPtr> calendars;
    for (const QString& identifier : m_calendarOrder) {
        calendars.append(m_calendars.value(identifier));
    }
    std::stable_sort(calendars.begin(), calendars.end(),
                     [](const CalendarPtr& a, const CalendarPtr& b) { return a->title() < b->title(); });
    return calendars;
}

// Collects the distinct sources in the order of their first calendar by title. Sources are told
// apart by identifier, so two objects with the same one give a single group. A calendar without a
// source appears in no group.
QList<std::shared_ptr<VQX3CalendarSourceProtocol>> VQX3EWSProvider::availableCalendarGroups() const {
    QList<std::shared_ptr<VQX3CalendarSourceProtocol>> groups;
    QStringList seen;
    for (const CalendarPtr& calendar : availableCalendars()) {
        const auto source = calendar->calendarSource();
        VQX3Log::debug("[%@] Available calenadar with idntifier: %@ from source: %@", ClassName,
                       calendar->calendarIdentifier(), source ? source->title() : QString());
        if (source && !seen.contains(source->sourceIdentifier())) {
            seen.append(source->sourceIdentifier());
            groups.append(source);
        }
    }
    return groups;
}

QList<VQX3EWSProvider::CalendarPtr>
VQX3EWSProvider::calendarsForSource(const std::shared_ptr<VQX3CalendarSourceProtocol>& source) const {
    QList<CalendarPtr> calendars;
    if (!source) {
        return calendars;
    }
    for (const CalendarPtr& calendar : availableCalendars()) {
        const auto own = calendar->calendarSource();
        // Compared by identifier, as two calendars of one source may carry different source
        // objects.
        if (own && own->sourceIdentifier() == source->sourceIdentifier()) {
            calendars.append(calendar);
        }
    }
    return calendars;
}

// No stored choice means that everything registered is selected, including calendars that appear
// later. A stored but empty list means that nothing is. A stored identifier that is not registered
// now is skipped but remains in the defaults, so its calendar is selected again once it returns.
QList<VQX3EWSProvider::CalendarPtr> VQX3EWSProvider::selectedCalendars() const {
    const std::optional<QStringList> stored = VQX3ListDefaults::selectedCalendars();
    QList<CalendarPtr> calendars;
    if (!stored) {
        for (const QString& identifier : m_calendarOrder) {
            calendars.append(m_calendars.value(identifier));
        }
        return calendars;
    }
    for (const QString& identifier : *stored) {
        if (const CalendarPtr calendar = m_calendars.value(identifier)) {
            calendars.append(calendar);
        }
    }
    return calendars;
}

// Passing no value removes the explicit choice and goes back to selecting everything, which
// differs from passing an empty list. Null entries are left out.
void VQX3EWSProvider::setSelectedCalendars(const std::optional<QList<CalendarPtr>>& calendars) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("setSelectedCalendars:"));
    if (calendars) {
        VQX3Log::info("[%@] Updating selected calendars. { Called from: %@ }", ClassName,
                      QStringLiteral("setSelectedCalendars:"));
        QStringList identifiers;
        for (const CalendarPtr& calendar : *calendars) {
            if (!calendar) {
                continue;
            }
            VQX3Log::debug("[%@] Selected calendar id: %@", ClassName, calendar->calendarIdentifier());
            identifiers.append(calendar->calendarIdentifier());
        }
        VQX3ListDefaults::saveSelectedCalendars(identifiers);
    } else {
        VQX3ListDefaults::saveSelectedCalendars(std::nullopt);
    }
    // Must follow the save, because both the local read and selectedEWSCalendars() take the
    // selection from the stored defaults.
    retrieveEKEvents();
    // Tests the member and does not call ewsService(), so changing the selection before the first
    // start does not create the service.
    if (m_ewsService) {
        m_ewsService->selectCalendars(selectedEWSCalendars());
    }
}

// The selection mixes both kinds of calendar; the cast keeps those of the server, in the order of
// selectedCalendars().
VQX3EWSCalendarList VQX3EWSProvider::selectedEWSCalendars() const {
    VQX3EWSCalendarList calendars;
    for (const CalendarPtr& calendar : selectedCalendars()) {
        if (auto server = std::dynamic_pointer_cast<VQX3EWSCalendar>(calendar)) {
            VQX3Log::debug("[%@] Adding EWS calendar with id: %@", ClassName, server->calendarIdentifier());
            calendars.append(server);
        }
    }
    return calendars;
}

QList<std::shared_ptr<VQX3LocalCalendar>> VQX3EWSProvider::selectedEKCalendars() const {
    QList<std::shared_ptr<VQX3LocalCalendar>> calendars;
    for (const CalendarPtr& calendar : selectedCalendars()) {
        if (auto local = std::dynamic_pointer_cast<VQX3LocalCalendar>(calendar)) {
            VQX3Log::debug("[%@] Adding EK calendar with id: %@", ClassName, local->calendarIdentifier());
            calendars.append(local);
        }
    }
    return calendars;
}

QList<VQX3EWSProvider::MeetingPtr> VQX3EWSProvider::todaysMeetings() const {
    return m_meetings ? m_meetings->todayMeetings() : QList<MeetingPtr>();
}

QList<VQX3EWSProvider::MeetingPtr> VQX3EWSProvider::nextWeekMeetings() const {
    return m_meetings ? m_meetings->nextWeekMeetings() : QList<MeetingPtr>();
}

// False for every meeting while stopped, since m_meetings exists only from start() until the stop
// is complete.
bool VQX3EWSProvider::isEKMeeting(const MeetingPtr& meeting) const {
    return m_meetings && m_meetings->isEKMeeting(meeting);
}

bool VQX3EWSProvider::isEWSMeeting(const MeetingPtr& meeting) const {
    return m_meetings && m_meetings->isEWSMeeting(meeting);
}

// --- The calendar server

void VQX3EWSProvider::ewsServiceAvailable(VQX3EWSService&) { VQX3Log::info("[%@] EWS service available", ClassName); }

void VQX3EWSProvider::ewsServiceUnavailable(VQX3EWSService&) {
    VQX3Log::info("[%@] EWS service unavailable", ClassName);
}

// One failure can carry several errors. They are logged together on one line, then each is
// translated on its own. The server side becomes Unavailable, which also makes the combined state
// Unavailable unless a local read is running.
void VQX3EWSProvider::ewsServiceDidFailWithErrors(VQX3EWSService&, const QList<Error>& errors) {
    QStringList texts;
    for (const Error& error : errors) {
        texts.append(error.description());
    }
    VQX3Log::error("[%@] EWS service did fail with errors: %@", ClassName, texts.join(QStringLiteral(", ")));
    m_ewsMeetingsState = Unavailable;
    for (const Error& error : errors) {
        showEWSErrorNotification(error);
    }
}

void VQX3EWSProvider::ewsServiceDidChangeStateTo(VQX3EWSService&, VQX3EWSServiceState state) {
    VQX3Log::info("[%@] EWS service did change state to: %@", ClassName, VQX3EWSService::stringWithState(int(state)));
    switch (state) {
    case VQX3EWSServiceState::Stopped:
    case VQX3EWSServiceState::Online:
        hideEWSErrorNotifications();
        break;
    case VQX3EWSServiceState::Stopping:
        break;
    // Going offline leaves the shown error entries in place, so the user can still see why the
    // server cannot be reached.
    case VQX3EWSServiceState::Offline:
        m_ewsMeetingsState = Unavailable;
        break;
    case VQX3EWSServiceState::Discovering:
        m_ewsMeetingsState = Retrieving;
        hideEWSErrorNotifications();
        break;
    case VQX3EWSServiceState::Retrieving:
        m_ewsMeetingsState = Retrieved;
        hideEWSErrorNotifications();
        break;
    }
}

void VQX3EWSProvider::ewsServiceDidAddMeetings(VQX3EWSService&, const VQX3EWSMeetingList& meetings) {
    VQX3Log::info("[%@] EWS service did add: %lu meetings", ClassName, quint64(meetings.size()));
    // Before a start or after a completed stop there is no list to fill, so the meetings are
    // dropped.
    if (!m_meetings) {
        return;
    }
    forEachMeeting(meetings, QStringLiteral("[%@] Add meeting:%@ from calendar:%@ "), [this](const auto& meeting) {
        m_meetings->addEwsMeeting(VQX3Meeting::initWithCalendarEvent(meeting, m_session));
    });
    m_ewsMeetingsState = Retrieved;
    m_meetings->update();
}

void VQX3EWSProvider::ewsServiceDidRemoveMeetings(VQX3EWSService&, const VQX3EWSMeetingList& meetings) {
    VQX3Log::info("[%@] EWS service did remove: %lu meetings", ClassName, quint64(meetings.size()));
    if (!m_meetings) {
        return;
    }
    // Removal goes by event identifier, because the list holds VQX3Meeting objects built around
    // the server's meetings and not the objects passed in here.
    forEachMeeting(meetings, QStringLiteral("[%@] Remove meeting:%@ from calendar:%@ "),
                   [this](const auto& meeting) { m_meetings->removeEwsMeetingWithID(meeting->eventIdentifier()); });
    m_meetings->update();
}

// A calendar that is already known is replaced and keeps its position; a new one goes to the end
// of the order.
void VQX3EWSProvider::ewsServiceDidAddCalendars(VQX3EWSService&, const VQX3EWSCalendarList& calendars,
                                                std::function<void(const VQX3EWSCalendarList&)> completion) {
    VQX3Log::info("[%@] EWS service did add: %lu calendars", ClassName, quint64(calendars.size()));
    for (const auto& calendar : calendars) {
        if (!calendar) {
            continue;
        }
        if (!m_calendars.contains(calendar->calendarIdentifier())) {
            m_calendarOrder.append(calendar->calendarIdentifier());
        }
        m_calendars.insert(calendar->calendarIdentifier(), calendar);
    }
    // The service gets the selection from the whole registry, not only from the calendars just
    // added. If X arrives while Y is registered and both are stored as selected, the answer holds
    // both. It is computed after the loop so that the new calendars can be part of it.
    if (completion) {
        completion(selectedEWSCalendars());
    }
}

// Takes the identifier out of both the map and the order, which must stay in step. The stored
// selection is not changed.
void VQX3EWSProvider::ewsServiceDidRemoveCalendars(VQX3EWSService&, const VQX3EWSCalendarList& calendars) {
    VQX3Log::info("[%@] EWS service did remove: %lu calendars", ClassName, quint64(calendars.size()));
    for (const auto& calendar : calendars) {
        if (calendar) {
            m_calendars.remove(calendar->calendarIdentifier());
            m_calendarOrder.removeAll(calendar->calendarIdentifier());
        }
    }
}

// When the session is gone, droppedErrorPosts() stands in, so callers can post or remove entries
// without checking for a session.
VQX3ErrorPosting& VQX3EWSProvider::errorPosts() const {
    const auto session = m_session.lock();
    return session ? session->errorPosts() : droppedErrorPosts();
}

// The error itself travels with the entry as a QVariant, while the type decides which entry it is.
void VQX3EWSProvider::showErrorNotification(qint64 type, const Error& error) {
    VQX3Log::error("[%@] Showing EWS error notification: %@", ClassName, error.description());
    VQX3Analytics::reportEWSErrorNotifcationType(type);
    errorPosts().addNotification(type, QVariant::fromValue(error));
}

// Certificate errors go to the error center directly and not through errorPosts(). They are filed
// under the EWS source with an error code in text form, so hideEWSErrorNotifications() needs a
// separate call to remove them.
void VQX3EWSProvider::showClientCertificateErrorNotification(int type, const Error& error) {
    VQX3Log::error("[%@] Showing EWS error notification: %@", ClassName, error.description());
    VQX3ErrorCenter::addClientCertificateErrorNotification(
        VQX3CertificateErrorSource::EWS, VQX3CertificateErrorType(type),
        VQX3ErrorTranslator::stringErrorCodeWithCertificateError(error));
}

void VQX3EWSProvider::showServerCertificateErrorNotification(int type, const Error& error) {
    VQX3Log::error("[%@] Showing EWS error notification: %@", ClassName, error.description());
    VQX3ErrorCenter::addServerCertificateErrorNotification(
        VQX3CertificateErrorSource::EWS, VQX3CertificateErrorType(type),
        VQX3ErrorTranslator::stringErrorCodeWithCertificateError(error));
}

// Maps the service's error code to a kind of entry. Codes 0 to 2, 4 and 14 become client errors
// and 15 to 18 server errors; the others listed have an entry of their own or concern
// certificates.
void VQX3EWSProvider::showEWSErrorNotification(const Error& error) {
    const qint64 code = error.code();
    const auto plain = [this, &error](qint64 type) { showErrorNotification(type, error); };
    const auto certificate = [&error](bool client, int type) {
        if (client) {
            showClientCertificateErrorNotification(type, error);
        } else {
            showServerCertificateErrorNotification(type, error);
        }
    };
    switch (code) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 14:
        plain(EWSClientErrorType);
        break;
    case 3:
        plain(EWSConfigurationErrorType);
        break;
    case 5:
        plain(EWSServerVersionUnsupportedErrorType);
        break;
    case 6:
    case 7:
    case 8:
    case 9:
        // Codes 6 to 9 become certificate types 0 to 3, so code 8 gives type 2. The number is cast
        // to VQX3CertificateErrorType, which ties the order of these codes to the order of that
        // enum.
        certificate(true, int(code - 6));
        break;
    case 10:
    case 11:
    case 12:
    case 13:
        // The same four types for the server's certificate, counted from 10: code 12 gives type 2.
        certificate(false, int(code - 10));
        break;
    case 15:
    case 16:
    case 17:
    case 18:
        plain(EWSServerErrorType);
        break;
    case 19:
        // The server refused the account's credentials: the invalid-credentials entry.
        plain(EWSInvalidCredentialsErrorType);
        break;
    case 20:
        // No password (or user name) for the calendar server: the missing-credentials entry.
        plain(EWSMissingCredentialsErrorType);
        break;
    default:
        // An unlisted code shows no entry; its text is still in the log line written by
        // ewsServiceDidFailWithErrors().
        break;
    }
}

// Asks for the removal of every entry this class can post, whether or not it is showing. A new
// type used in showEWSErrorNotification() has to be added to this list too, or its entry would
// stay after the server recovers.
void VQX3EWSProvider::hideEWSErrorNotifications() {
    VQX3ErrorCenter::removeCertificateErrorNotification(VQX3CertificateErrorSource::EWS);
    auto& center = errorPosts();
    for (const qint64 type :
         {EWSConfigurationErrorType, EWSInvalidCredentialsErrorType, EWSClientErrorType,
          EWSServerVersionUnsupportedErrorType, EWSServerErrorType, EWSMissingCredentialsErrorType}) {
        center.removeNotification(type);
    }
}
