/*
 * Keeps the main thread informed of the sound server's devices by asking for the whole state again
 * whenever something relevant happens. The connection calls survey or event on its own thread; a
 * survey sends three requests, and finish joins their answers into one picture. That picture is
 * queued to the main thread, where the handler runs only while the shared flag is still true.
 * Surveys may overlap, as each carries its own state.
 */
#include "KXSoundServerMonitor.h"

#include "KXSoundServerConnection.h"

#include "Platform/Foundation/Dispatch.h"

#include <atomic>

struct KXSoundServerMonitor::Private {
    Handler handler;
    // Shared with the pictures queued on the main thread, which are dropped once it is false.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(false);

    // One look at the server: its defaults and both lists, answered in three parts.
    struct Survey {
        Picture picture;
        // Must equal the number of requests survey makes. A plain int is enough because the
        // answers are counted on one thread.
        int pending = 3;
    };

    // Everything below runs on the sound server's thread.
    void finish(Survey* survey) {
        if (--survey->pending > 0) {
            return;
        }
        const Picture picture = survey->picture;
        delete survey;
        std::weak_ptr<std::atomic<bool>> weak = alive;
        Handler deliver = handler;
        // Captures copies and a weak flag but not this, so the queued work stays valid after the
        // monitor is gone: the lock then fails and the picture is dropped.
        dispatchMain([weak, deliver, picture] {
            const auto running = weak.lock();
            if (running && *running && deliver) {
                deliver(picture);
            }
        });
    }

    // Each request gets its own Call, freed by whichever path ends that request.
    struct Call {
        Private* self;
        Survey* survey;
    };

    static void serverInfo(pa_context*, const pa_server_info* info, void* userdata) {
        auto* call = static_cast<Call*>(userdata);
        // Without info the default names stay empty, but the answer still counts, or the survey
        // would never end.
        if (info) {
            call->survey->picture.defaultSink = QString::fromUtf8(info->default_sink_name);
            call->survey->picture.defaultSource = QString::fromUtf8(info->default_source_name);
        }
        call->self->finish(call->survey);
        delete call;
    }

    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
        auto* call = static_cast<Call*>(userdata);
        // Called once per sink with eol 0, then once more with a nonzero eol for the end or an
        // error. Two sinks thus mean three calls, and only the last one counts as the answer.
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

    void survey(pa_context* context) {
        auto* survey = new Survey;
        // A request the server refuses counts as answered, so the survey still ends.
        auto ask = [&](pa_operation* op, Call* call) {
            // Dropping the reference does not cancel the request. Without an operation no callback
            // will come, so the Call is freed here; if all three are refused, an empty picture is
            // still sent.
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

    // The type packs what changed and how into one value: a new sink starts a survey, while a
    // changed one does not.
    void event(pa_context* context, pa_subscription_event_type_t type) {
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // A sink's volume changes often and changes nothing here; new, removed and the
        // server's defaults do.
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER ||
            ((facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SOURCE) &&
             kind != PA_SUBSCRIPTION_EVENT_CHANGE)) {
            survey(context);
        }
    }

    // Declared last, so it is destroyed before the handler and the flag that its callbacks use.
    KXSoundServerConnection connection{
        pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER),
        [this](pa_context* context) { survey(context); },
        [this](pa_context* context, pa_subscription_event_type_t type) { event(context, type); }};
};

KXSoundServerMonitor::KXSoundServerMonitor(Handler handler) : d(std::make_unique<Private>()) {
    d->handler = std::move(handler);
}

KXSoundServerMonitor::~KXSoundServerMonitor() { stop(); }

bool KXSoundServerMonitor::start() {
    // The first picture may come as soon as the connection's thread runs.
    *d->alive = true;
    *d->alive = d->connection.start();
    // After a failed start the flag is false again, so nothing queued meanwhile reaches the
    // handler.
    return *d->alive;
}

// The flag falls first, so pictures already queued are dropped even while the connection is still
// stopping. The destructor also comes here, whether or not start was called.
void KXSoundServerMonitor::stop() {
    *d->alive = false;
    d->connection.stop();
}
