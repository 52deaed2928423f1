#include "KXSoundServerMonitor.h"

#include "Platform/Foundation/Dispatch.h"

#include <pulse/pulseaudio.h>

#include <atomic>

namespace {

// One look at the server: its defaults and both lists, answered in three parts.
struct Survey {
    KXSoundServerMonitor::Picture picture;
    int pending = 3;
};

} // namespace

struct KXSoundServerMonitor::Private {
    Handler handler;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    // Shared with the pictures queued on the main thread, which are dropped once it is false.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(false);

    // Everything below runs on the sound server's thread.
    void finish(Survey* survey) {
        if (--survey->pending > 0) {
            return;
        }
        const Picture picture = survey->picture;
        delete survey;
        std::weak_ptr<std::atomic<bool>> weak = alive;
        Handler deliver = handler;
        dispatchMain([weak, deliver, picture] {
            const auto running = weak.lock();
            if (running && *running && deliver) {
                deliver(picture);
            }
        });
    }

    struct Call {
        Private* self;
        Survey* survey;
    };

    static void serverInfo(pa_context*, const pa_server_info* info, void* userdata) {
        auto* call = static_cast<Call*>(userdata);
        if (info) {
            call->survey->picture.defaultSink = QString::fromUtf8(info->default_sink_name);
            call->survey->picture.defaultSource = QString::fromUtf8(info->default_source_name);
        }
        call->self->finish(call->survey);
        delete call;
    }

    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
        auto* call = static_cast<Call*>(userdata);
        if (eol == 0 && info) {
            call->survey->picture.sinks.append(
                {QString::fromUtf8(info->name), QString::fromUtf8(info->description), false});
            return;
        }
        call->self->finish(call->survey);
        delete call;
    }

    static void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
        auto* call = static_cast<Call*>(userdata);
        if (eol == 0 && info) {
            call->survey->picture.sources.append({QString::fromUtf8(info->name), QString::fromUtf8(info->description),
                                                  info->monitor_of_sink != PA_INVALID_INDEX});
            return;
        }
        call->self->finish(call->survey);
        delete call;
    }

    void survey() {
        auto* survey = new Survey;
        // A request the server refuses counts as answered, so the survey still ends.
        auto ask = [&](pa_operation* op, Call* call) {
            if (op) {
                pa_operation_unref(op);
            } else {
                finish(survey);
                delete call;
            }
        };
        auto* a = new Call{this, survey};
        ask(pa_context_get_server_info(context, &serverInfo, a), a);
        auto* b = new Call{this, survey};
        ask(pa_context_get_sink_info_list(context, &sinkInfo, b), b);
        auto* c = new Call{this, survey};
        ask(pa_context_get_source_info_list(context, &sourceInfo, c), c);
    }

    static void event(pa_context*, pa_subscription_event_type_t type, uint32_t, void* userdata) {
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // A sink's volume changes often and changes nothing here; new, removed and the
        // server's defaults do.
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER ||
            ((facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SOURCE) &&
             kind != PA_SUBSCRIPTION_EVENT_CHANGE)) {
            static_cast<Private*>(userdata)->survey();
        }
    }

    static void state(pa_context* context, void* userdata) {
        auto* self = static_cast<Private*>(userdata);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            pa_context_set_subscribe_callback(context, &event, userdata);
            const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                     PA_SUBSCRIPTION_MASK_SERVER);
            if (pa_operation* op = pa_context_subscribe(context, mask, nullptr, nullptr)) {
                pa_operation_unref(op);
            }
            self->survey();
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            pa_threaded_mainloop_signal(self->loop, 0);
            break;
        default:
            break;
        }
    }
};

KXSoundServerMonitor::KXSoundServerMonitor(Handler handler) : d(std::make_unique<Private>()) {
    d->handler = std::move(handler);
}

KXSoundServerMonitor::~KXSoundServerMonitor() { stop(); }

bool KXSoundServerMonitor::start() {
    if (d->loop) {
        return true;
    }
    d->loop = pa_threaded_mainloop_new();
    if (!d->loop) {
        return false;
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Lorimel");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "com.vornu.lorimel");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "com.vornu.lorimel");
    d->context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(d->loop), "Lorimel", properties);
    pa_proplist_free(properties);
    if (!d->context) {
        stop();
        return false;
    }
    pa_context_set_state_callback(d->context, &Private::state, d.get());
    if (pa_context_connect(d->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        stop();
        return false;
    }
    *d->alive = true;
    if (pa_threaded_mainloop_start(d->loop) < 0) {
        stop();
        return false;
    }
    return true;
}

void KXSoundServerMonitor::stop() {
    *d->alive = false;
    if (!d->loop) {
        return;
    }
    pa_threaded_mainloop_stop(d->loop);
    if (d->context) {
        pa_context_set_state_callback(d->context, nullptr, nullptr);
        pa_context_set_subscribe_callback(d->context, nullptr, nullptr);
        pa_context_disconnect(d->context);
        pa_context_unref(d->context);
        d->context = nullptr;
    }
    pa_threaded_mainloop_free(d->loop);
    d->loop = nullptr;
}
