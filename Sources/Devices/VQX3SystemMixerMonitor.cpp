#include "VQX3SystemMixerMonitor.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>

struct VQX3SystemMixerMonitor::Private {
    Handler handler;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    // Shared with the callbacks queued on the main thread, which stop once it is false.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(false);

    // On the sound server's thread.
    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
        if (eol != 0 || !info) {
            return;
        }
        auto* self = static_cast<Private*>(userdata);
        const double level = std::clamp(double(pa_cvolume_avg(&info->volume)) / double(PA_VOLUME_NORM), 0.0, 1.0);
        const bool muted = info->mute != 0;
        const QString sink = QString::fromUtf8(info->name);
        std::weak_ptr<std::atomic<bool>> alive = self->alive;
        Handler handler = self->handler;
        dispatchMain([alive, handler, level, muted, sink] {
            auto running = alive.lock();
            if (running && *running && handler) {
                handler(level, muted, sink);
            }
        });
    }

    static void queryDefaultSink(pa_context* context, void* userdata) {
        if (pa_operation* op = pa_context_get_sink_info_by_name(context, "@DEFAULT_SINK@", &sinkInfo, userdata)) {
            pa_operation_unref(op);
        }
    }

    static void event(pa_context* context, pa_subscription_event_type_t type, uint32_t, void* userdata) {
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            queryDefaultSink(context, userdata);
        }
    }

    static void state(pa_context* context, void* userdata) {
        auto* self = static_cast<Private*>(userdata);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            pa_context_set_subscribe_callback(context, &event, userdata);
            const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
            if (pa_operation* op = pa_context_subscribe(context, mask, nullptr, nullptr)) {
                pa_operation_unref(op);
            }
            queryDefaultSink(context, userdata);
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

VQX3SystemMixerMonitor::VQX3SystemMixerMonitor(Handler handler) : d(std::make_unique<Private>()) {
    d->handler = std::move(handler);
}

VQX3SystemMixerMonitor::~VQX3SystemMixerMonitor() { stop(); }

bool VQX3SystemMixerMonitor::start() {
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
    d->context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(d->loop), "Lorimel", properties);
    pa_proplist_free(properties);
    if (!d->context) {
        stop();
        return false;
    }
    pa_context_set_state_callback(d->context, &Private::state, d.get());
    // Never start a server of our own: only follow one that runs.
    if (pa_context_connect(d->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        VQX3Log::info("[%@] No sound server to follow: %s", ClassName, pa_strerror(pa_context_errno(d->context)));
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

void VQX3SystemMixerMonitor::stop() {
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

bool VQX3SystemMixerMonitor::isRunning() const { return d->loop != nullptr; }
