// libecal's GLib headers use "signals" as a name, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <libecal/libecal.h>
#pragma GCC diagnostic pop
#pragma pop_macro("signals")

#include "LocalCalendarStore.h"
#include "SessionBusName.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"

#include <QTimeZone>

#include <utility>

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

// Runs on a worker thread with a main context of its own, so that nothing of the
// service's client objects is ever dispatched on the program's main loop.
LocalCalendarSnapshot edsRead(const QDateTime& from, const QDateTime& to) {
    LocalCalendarSnapshot snapshot;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry) {
        VQX3Log::error("[%@] Cannot read the calendar sources: %@", EDSCalendarStore::ClassName,
                       edsText(error ? error->message : nullptr));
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
            if (ESource* parent = e_source_registry_ref_source(registry, e_source_get_parent(source))) {
                info.sourceTitle = edsText(e_source_get_display_name(parent));
                g_object_unref(parent);
            }
            EClient* client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 5, nullptr, &error);
            if (!client) {
                VQX3Log::error("[%@] Cannot open the calendar %@: %@", EDSCalendarStore::ClassName, info.identifier,
                               edsText(error ? error->message : nullptr));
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

} // namespace

EDSCalendarStore::EDSCalendarStore(QString registryService) : m_registryService(std::move(registryService)) {
    // A run may name another registry, or none ("") to keep the desktop's calendars out.
    if (qEnvironmentVariableIsSet("LORIMEL_CALENDAR_REGISTRY_SERVICE")) {
        m_registryService = qEnvironmentVariable("LORIMEL_CALENDAR_REGISTRY_SERVICE");
    }
}

void EDSCalendarStore::requestAccess(std::function<void(bool granted, const QString& errorText)> completion) {
    dispatchMain([completion = std::move(completion)] { completion(true, QString()); });
}

void EDSCalendarStore::fetch(const QDateTime& from, const QDateTime& to, Completion completion) {
    // Only a service that already runs is read: asking whether it runs never starts it,
    // and nothing else of the store touches the bus before the answer.
    askWhetherSessionBusNameHasOwner(m_registryService, [from, to, completion = std::move(completion)](bool running) {
        if (!running) {
            VQX3Log::info("[%@] No desktop calendar service on the session bus", ClassName);
            completion(LocalCalendarSnapshot());
            return;
        }
        dispatchGlobal([from, to, completion] {
            LocalCalendarSnapshot snapshot = edsRead(from, to);
            dispatchMain([completion, snapshot = std::move(snapshot)] { completion(snapshot); });
        });
    });
}
