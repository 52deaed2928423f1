#include "VQX3SystemMixerMonitor.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Internal/KXSoundServerConnection.h"

#include <algorithm>
#include <atomic>

struct VQX3SystemMixerMonitor::Private {
    Handler handler;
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

    static void event(pa_context* context, pa_subscription_event_type_t type, void* userdata) {
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            queryDefaultSink(context, userdata);
        }
    }

    KXSoundServerConnection connection{
        pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
        [this](pa_context* context) { queryDefaultSink(context, this); },
        [this](pa_context* context, pa_subscription_event_type_t type) { event(context, type, this); }};
};

VQX3SystemMixerMonitor::VQX3SystemMixerMonitor(Handler handler) : d(std::make_unique<Private>()) {
    d->handler = std::move(handler);
}

VQX3SystemMixerMonitor::~VQX3SystemMixerMonitor() { stop(); }

bool VQX3SystemMixerMonitor::start() {
    // The first level may come as soon as the connection's thread runs.
    *d->alive = true;
    *d->alive = d->connection.start();
    if (!*d->alive && d->connection.refusal()) {
        VQX3Log::info("[%@] No sound server to follow: %s", ClassName, d->connection.refusal());
    }
    return *d->alive;
}

void VQX3SystemMixerMonitor::stop() {
    *d->alive = false;
    d->connection.stop();
}

bool VQX3SystemMixerMonitor::isRunning() const { return d->connection.isRunning(); }
