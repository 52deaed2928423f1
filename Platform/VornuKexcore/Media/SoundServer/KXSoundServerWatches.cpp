#include "KXSoundServerWatches.h"

#include "KXSoundServerConnection.h"

#include <algorithm>

namespace KXSoundServerWatches {
namespace {

using Picture = KXSoundServer::Picture;

// A watch over one connection; the work its events ask for is the subclass's.
class Watch : public KXSoundServer::Watch {
public:
    explicit Watch(pa_subscription_mask_t mask, std::function<void()> failed = {})
        : m_connection(
              mask, [this](pa_context* context) { ready(context); },
              [this](pa_context* context, pa_subscription_event_type_t type) { event(context, type); },
              std::move(failed)) {}

    bool start() override { return m_connection.start(); }
    void stop() override { m_connection.stop(); }
    bool isRunning() const override { return m_connection.isRunning(); }
    const char* refusal() const override { return m_connection.refusal(); }

protected:
    // On the sound server's thread.
    virtual void ready(pa_context* context) = 0;
    virtual void event(pa_context* context, pa_subscription_event_type_t type) = 0;

    // Each watch stops it in its own destructor, before its handler goes.
    KXSoundServerConnection m_connection;
};

class DevicesWatch final : public Watch {
public:
    DevicesWatch(std::function<void(const Picture&)> picture, std::function<void()> failed)
        : Watch(pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                       PA_SUBSCRIPTION_MASK_SERVER),
                std::move(failed)),
          m_picture(std::move(picture)) {}
    ~DevicesWatch() override { stop(); }

private:
    // One look at the server: its defaults and both lists, answered in three parts.
    struct Survey {
        Picture picture;
        int pending = 3;
    };
    struct Call {
        DevicesWatch* self;
        Survey* survey;
    };

    void finish(Survey* survey) {
        if (--survey->pending > 0) {
            return;
        }
        const Picture picture = survey->picture;
        delete survey;
        if (m_picture) {
            m_picture(picture);
        }
    }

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

    void survey(pa_context* context) {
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

    void ready(pa_context* context) override { survey(context); }

    void event(pa_context* context, pa_subscription_event_type_t type) override {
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

    std::function<void(const Picture&)> m_picture;
};

class MixerWatch final : public Watch {
public:
    using Changed = std::function<void(double level, bool muted, const QString& sink)>;
    explicit MixerWatch(Changed changed)
        : Watch(pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER)),
          m_changed(std::move(changed)) {}
    ~MixerWatch() override { stop(); }

private:
    static void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
        if (eol != 0 || !info) {
            return;
        }
        auto* self = static_cast<MixerWatch*>(userdata);
        const double level = std::clamp(double(pa_cvolume_avg(&info->volume)) / double(PA_VOLUME_NORM), 0.0, 1.0);
        if (self->m_changed) {
            self->m_changed(level, info->mute != 0, QString::fromUtf8(info->name));
        }
    }

    void queryDefaultSink(pa_context* context) {
        if (pa_operation* op = pa_context_get_sink_info_by_name(context, "@DEFAULT_SINK@", &sinkInfo, this)) {
            pa_operation_unref(op);
        }
    }

    void ready(pa_context* context) override { queryDefaultSink(context); }

    void event(pa_context* context, pa_subscription_event_type_t type) override {
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            queryDefaultSink(context);
        }
    }

    Changed m_changed;
};

} // namespace

std::unique_ptr<KXSoundServer::Watch> devices(std::function<void(const Picture&)> picture,
                                              std::function<void()> failed) {
    return std::make_unique<DevicesWatch>(std::move(picture), std::move(failed));
}

std::unique_ptr<KXSoundServer::Watch>
mixer(std::function<void(double level, bool muted, const QString& sink)> changed) {
    return std::make_unique<MixerWatch>(std::move(changed));
}

} // namespace KXSoundServerWatches
