#include "KXSoundServerConnection.h"

#include <utility>

KXSoundServerConnection::KXSoundServerConnection(pa_subscription_mask_t mask, ReadyHandler ready, EventHandler event,
                                                 FailedHandler failed)
    : mask_(mask), ready_(std::move(ready)), event_(std::move(event)), failed_(std::move(failed)) {}

KXSoundServerConnection::~KXSoundServerConnection() { stop(); }

bool KXSoundServerConnection::start() {
    if (loop_) {
        return true;
    }
    refusal_ = nullptr;
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) {
        return false;
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Lorimel");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "com.vornu.lorimel");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "com.vornu.lorimel");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Lorimel", properties);
    pa_proplist_free(properties);
    if (!context_) {
        stop();
        return false;
    }
    pa_context_set_state_callback(context_, &state, this);
    // Never start a server of our own: only follow one that runs.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        refusal_ = pa_strerror(pa_context_errno(context_));
        stop();
        return false;
    }
    if (pa_threaded_mainloop_start(loop_) < 0) {
        stop();
        return false;
    }
    return true;
}

void KXSoundServerConnection::stop() {
    if (!loop_) {
        return;
    }
    pa_threaded_mainloop_stop(loop_);
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

// On the connection's thread.
void KXSoundServerConnection::state(pa_context* context, void* userdata) {
    auto* self = static_cast<KXSoundServerConnection*>(userdata);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(context, &event, userdata);
        if (pa_operation* op = pa_context_subscribe(context, self->mask_, nullptr, nullptr)) {
            pa_operation_unref(op);
        }
        if (self->ready_) {
            self->ready_(context);
        }
        break;
    case PA_CONTEXT_FAILED:
        if (self->failed_) {
            self->failed_();
        }
        pa_threaded_mainloop_signal(self->loop_, 0);
        break;
    case PA_CONTEXT_TERMINATED:
        pa_threaded_mainloop_signal(self->loop_, 0);
        break;
    default:
        break;
    }
}

void KXSoundServerConnection::event(pa_context* context, pa_subscription_event_type_t type, uint32_t, void* userdata) {
    auto* self = static_cast<KXSoundServerConnection*>(userdata);
    if (self->event_) {
        self->event_(context, type);
    }
}
