#pragma once

#include <pulse/pulseaudio.h>

#include <functional>

// One connection to a running sound server (PulseAudio, or PipeWire's pulse server) on
// a thread of its own: a threaded main loop and a context that names the program. It
// never starts a server. Once the server is ready the connection subscribes to the
// given events and calls the ready handler; when the connection cannot be made or is
// lost, the failed handler. Every handler runs on the connection's thread, where the
// context may be used freely. Internal to the sound server's module.
class KXSoundServerConnection {
public:
    using ReadyHandler = std::function<void(pa_context*)>;
    using EventHandler = std::function<void(pa_context*, pa_subscription_event_type_t)>;
    using FailedHandler = std::function<void()>;

    KXSoundServerConnection(pa_subscription_mask_t mask, ReadyHandler ready, EventHandler event,
                            FailedHandler failed = {});
    ~KXSoundServerConnection();
    KXSoundServerConnection(const KXSoundServerConnection&) = delete;
    KXSoundServerConnection& operator=(const KXSoundServerConnection&) = delete;

    // Connects and starts the thread; false when that fails. Starting a running
    // connection does nothing and answers true.
    bool start();
    // Stops the thread, then lets go of the context and the loop; no handler runs after.
    void stop();
    bool isRunning() const { return loop_ != nullptr; }
    // Why the last start could not connect (the server's error text), or null when the
    // connection was not refused.
    const char* refusal() const { return refusal_; }

private:
    static void state(pa_context* context, void* userdata);
    static void event(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* userdata);

    pa_subscription_mask_t mask_;
    ReadyHandler ready_;
    EventHandler event_;
    FailedHandler failed_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    const char* refusal_ = nullptr;
};
