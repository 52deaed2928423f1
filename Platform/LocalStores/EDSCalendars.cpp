#include "EDSLibraries.h"
#include "LocalStores.h"

#include <QTimeZone>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

QString edsText(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// The address of a participant without its "mailto:".
QString edsAddress(const char* value) {
    QString address = edsText(value);
    if (address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)) {
        address = address.mid(7);
    }
    return address;
}

quint64 edsStatus(ICalParameterPartstat partstat) {
    switch (partstat) {
    case I_CAL_PARTSTAT_NEEDSACTION:
        return 1;
    case I_CAL_PARTSTAT_ACCEPTED:
        return 2;
    case I_CAL_PARTSTAT_DECLINED:
        return 3;
    case I_CAL_PARTSTAT_TENTATIVE:
        return 4;
    case I_CAL_PARTSTAT_DELEGATED:
        return 5;
    case I_CAL_PARTSTAT_COMPLETED:
        return 6;
    case I_CAL_PARTSTAT_INPROCESS:
        return 7;
    default:
        return 0;
    }
}

LocalCalendarParticipant edsParticipant(ICalProperty* property, const char* address) {
    LocalCalendarParticipant participant;
    participant.address = edsAddress(address);
    if (ICalParameter* cn = i_cal_property_get_first_parameter(property, I_CAL_CN_PARAMETER)) {
        participant.name = edsText(i_cal_parameter_get_cn(cn));
        g_object_unref(cn);
    }
    if (participant.name.isEmpty()) {
        participant.name = participant.address;
    }
    if (ICalParameter* partstat = i_cal_property_get_first_parameter(property, I_CAL_PARTSTAT_PARAMETER)) {
        participant.status = edsStatus(i_cal_parameter_get_partstat(partstat));
        g_object_unref(partstat);
    }
    return participant;
}

// A time of the calendar service as a moment: dates are local midnights, floating
// times local times, and zoned times are converted by their zone.
QDateTime edsTime(ICalTime* time) {
    if (!time) {
        return {};
    }
    if (i_cal_time_is_date(time)) {
        return QDateTime(QDate(i_cal_time_get_year(time), i_cal_time_get_month(time), i_cal_time_get_day(time)),
                         QTime(0, 0));
    }
    ICalTimezone* zone = i_cal_time_get_timezone(time);
    if (i_cal_time_is_utc(time) || zone) {
        const time_t seconds = i_cal_time_as_timet_with_zone(time, zone);
        return QDateTime::fromSecsSinceEpoch(qint64(seconds)).toLocalTime();
    }
    return QDateTime(QDate(i_cal_time_get_year(time), i_cal_time_get_month(time), i_cal_time_get_day(time)),
                     QTime(i_cal_time_get_hour(time), i_cal_time_get_minute(time), i_cal_time_get_second(time)));
}

struct EDSInstanceContext {
    QString calendarIdentifier;
    QList<LocalCalendarEvent>* events;
};

gboolean edsAddInstance(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data, GCancellable*,
                        GError**) {
    auto* context = static_cast<EDSInstanceContext*>(data);
    LocalCalendarEvent event;
    event.identifier = edsText(i_cal_component_get_uid(component));
    event.calendarIdentifier = context->calendarIdentifier;
    event.title = edsText(i_cal_component_get_summary(component));
    event.location = edsText(i_cal_component_get_location(component));
    event.notes = edsText(i_cal_component_get_description(component));
    event.start = edsTime(start);
    event.end = edsTime(end);
    event.allDay = start && i_cal_time_is_date(start);
    event.cancelled = i_cal_component_get_status(component) == I_CAL_STATUS_CANCELLED;
    if (ICalProperty* organizer = i_cal_component_get_first_property(component, I_CAL_ORGANIZER_PROPERTY)) {
        event.organizer = edsParticipant(organizer, i_cal_property_get_organizer(organizer));
        g_object_unref(organizer);
    }
    for (ICalProperty* attendee = i_cal_component_get_first_property(component, I_CAL_ATTENDEE_PROPERTY); attendee;
         attendee = i_cal_component_get_next_property(component, I_CAL_ATTENDEE_PROPERTY)) {
        event.attendees.append(edsParticipant(attendee, i_cal_property_get_attendee(attendee)));
        g_object_unref(attendee);
    }
    context->events->append(std::move(event));
    return TRUE;
}

} // namespace

// Runs on a worker thread with a main context of its own, so that nothing of the
// service's client objects is ever dispatched on the program's main loop.
LocalCalendarSnapshot readDesktopCalendars(const QDateTime& from, const QDateTime& to,
                                           const LocalStoresEntry::Error& report) {
    LocalCalendarSnapshot snapshot;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry) {
        report(QStringLiteral("Cannot read the calendar sources: %1").arg(edsText(error ? error->message : nullptr)));
        g_clear_error(&error);
    } else {
        GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        for (GList* item = sources; item; item = item->next) {
            auto* source = E_SOURCE(item->data);
            LocalCalendarInfo info;
            info.identifier = edsText(e_source_get_uid(source));
            info.title = edsText(e_source_get_display_name(source));
            auto* selectable = E_SOURCE_SELECTABLE(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
            info.color = QColor(edsText(e_source_selectable_get_color(selectable)));
            info.sourceIdentifier = edsText(e_source_get_parent(source));
            if (e_source_has_extension(source, E_SOURCE_EXTENSION_WEBDAV_BACKEND)) {
                auto* webdav = E_SOURCE_WEBDAV(e_source_get_extension(source, E_SOURCE_EXTENSION_WEBDAV_BACKEND));
                if (GUri* uri = e_source_webdav_dup_uri(webdav)) {
                    info.serverPath = edsText(g_uri_get_path(uri));
                    g_uri_unref(uri);
                }
            }
            if (ESource* parent = e_source_registry_ref_source(registry, e_source_get_parent(source))) {
                info.sourceTitle = edsText(e_source_get_display_name(parent));
                g_object_unref(parent);
            }
            EClient* client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 5, nullptr, &error);
            if (!client) {
                report(QStringLiteral("Cannot open the calendar %1: %2")
                           .arg(info.identifier, edsText(error ? error->message : nullptr)));
                g_clear_error(&error);
                continue;
            }
            EDSInstanceContext instances{info.identifier, &snapshot.events};
            e_cal_client_generate_instances_sync(E_CAL_CLIENT(client), time_t(from.toSecsSinceEpoch()),
                                                 time_t(to.toSecsSinceEpoch()), nullptr, edsAddInstance, &instances);
            g_object_unref(client);
            snapshot.calendars.append(std::move(info));
        }
        g_list_free_full(sources, g_object_unref);
        g_object_unref(registry);
    }
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return snapshot;
}

namespace {

// Watches the service's calendars on a thread of its own, with a main context and loop of
// its own, through one live view per enabled calendar and the registry's source signals.
// A burst of changes is reported once, 300 ms after its first change. A view's first
// listing (everything it holds when it starts) is not a change in itself, but its end is
// reported as one: what changed between the caller's first read and the view's start
// would otherwise never be seen.
class EDSCalendarWatcher {
public:
    EDSCalendarWatcher(std::function<void()> changed, LocalStoresEntry::Error report)
        : m_changed(std::move(changed)), m_report(std::move(report)) {
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        m_cancellable = g_cancellable_new();
        m_thread = std::thread([this] { run(); });
    }
    ~EDSCalendarWatcher() {
        // The cancellable ends any connection still being made, so that the join is quick.
        m_stopping = true;
        g_cancellable_cancel(m_cancellable);
        g_main_context_invoke(
            m_context,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            m_loop);
        m_thread.join();
        g_object_unref(m_cancellable);
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }
    EDSCalendarWatcher(const EDSCalendarWatcher&) = delete;
    EDSCalendarWatcher& operator=(const EDSCalendarWatcher&) = delete;

private:
    struct View {
        EDSCalendarWatcher* watcher = nullptr;
        EClient* client = nullptr;
        ECalClientView* view = nullptr;
        bool complete = false;
    };

    void run() {
        g_main_context_push_thread_default(m_context);
        GError* error = nullptr;
        m_registry = e_source_registry_new_sync(m_cancellable, &error);
        if (!m_registry) {
            m_report(
                QStringLiteral("Cannot watch the calendar sources: %1").arg(edsText(error ? error->message : nullptr)));
            g_clear_error(&error);
        } else {
            for (const char* signal :
                 {"source-added", "source-removed", "source-changed", "source-enabled", "source-disabled"}) {
                g_signal_connect(m_registry, signal, G_CALLBACK(&EDSCalendarWatcher::sourceDidChange), this);
            }
            openViews();
        }
        if (!m_stopping) {
            g_main_loop_run(m_loop);
        }
        closeViews();
        if (m_registry) {
            g_signal_handlers_disconnect_by_data(m_registry, this);
            g_object_unref(m_registry);
        }
        while (g_main_context_iteration(m_context, FALSE)) {
        }
        g_main_context_pop_thread_default(m_context);
    }

    void openViews() {
        closeViews();
        GList* sources = e_source_registry_list_enabled(m_registry, E_SOURCE_EXTENSION_CALENDAR);
        for (GList* item = sources; item && !m_stopping; item = item->next) {
            auto* source = E_SOURCE(item->data);
            GError* error = nullptr;
            EClient* client =
                e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 5, m_cancellable, &error);
            if (!client) {
                g_clear_error(&error);
                continue;
            }
            ECalClientView* view = nullptr;
            if (!e_cal_client_get_view_sync(E_CAL_CLIENT(client), "#t", &view, m_cancellable, &error)) {
                g_clear_error(&error);
                g_object_unref(client);
                continue;
            }
            auto* watched = new View{this, client, view, false};
            for (const char* signal : {"objects-added", "objects-modified", "objects-removed"}) {
                g_signal_connect(view, signal, G_CALLBACK(&EDSCalendarWatcher::objectsDidChange), watched);
            }
            g_signal_connect(view, "complete", G_CALLBACK(&EDSCalendarWatcher::viewDidComplete), watched);
            e_cal_client_view_start(view, &error);
            g_clear_error(&error);
            m_views.push_back(watched);
        }
        g_list_free_full(sources, g_object_unref);
    }

    void closeViews() {
        for (View* watched : m_views) {
            g_signal_handlers_disconnect_by_data(watched->view, watched);
            e_cal_client_view_stop(watched->view, nullptr);
            g_object_unref(watched->view);
            g_object_unref(watched->client);
            delete watched;
        }
        m_views.clear();
    }

    void noteChange() {
        if (m_pending) {
            return;
        }
        m_pending = true;
        GSource* later = g_timeout_source_new(300);
        g_source_set_callback(later, &EDSCalendarWatcher::reportChange, this, nullptr);
        g_source_attach(later, m_context);
        g_source_unref(later);
    }

    static gboolean reportChange(gpointer data) {
        auto* self = static_cast<EDSCalendarWatcher*>(data);
        self->m_pending = false;
        if (self->m_sourcesChanged) {
            self->m_sourcesChanged = false;
            self->openViews();
        }
        if (!self->m_stopping) {
            self->m_changed();
        }
        return G_SOURCE_REMOVE;
    }

    static void objectsDidChange(ECalClientView*, GSList*, gpointer data) {
        auto* watched = static_cast<View*>(data);
        if (watched->complete) {
            watched->watcher->noteChange();
        }
    }

    static void viewDidComplete(ECalClientView*, const GError*, gpointer data) {
        auto* watched = static_cast<View*>(data);
        watched->complete = true;
        watched->watcher->noteChange();
    }

    static void sourceDidChange(ESourceRegistry*, ESource* source, gpointer data) {
        if (!e_source_has_extension(source, E_SOURCE_EXTENSION_CALENDAR)) {
            return;
        }
        auto* self = static_cast<EDSCalendarWatcher*>(data);
        self->m_sourcesChanged = true;
        self->noteChange();
    }

    std::function<void()> m_changed;
    LocalStoresEntry::Error m_report;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    GCancellable* m_cancellable = nullptr;
    ESourceRegistry* m_registry = nullptr;
    std::vector<View*> m_views;
    bool m_pending = false;
    bool m_sourcesChanged = false;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

} // namespace

void* watchDesktopCalendars(std::function<void()> changed, const LocalStoresEntry::Error& report) {
    return new EDSCalendarWatcher(std::move(changed), report);
}

void stopWatchingDesktopCalendars(void* watch) { delete static_cast<EDSCalendarWatcher*>(watch); }
