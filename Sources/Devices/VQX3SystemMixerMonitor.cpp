#include "VQX3SystemMixerMonitor.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Media/KXSoundServer.h"

#include <atomic>

struct VQX3SystemMixerMonitor::Private {
    Handler handler;
    // Shared with the callbacks queued on the main thread, which stop once it is false.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(false);
    // Whether a start waits for the sound server's module.
    bool wanted = false;
    std::unique_ptr<KXSoundServer::Watch> watch;
    std::shared_ptr<int> life = std::make_shared<int>(0);

    bool connect(const KXSoundServer::Entry& module) {
        if (!watch) {
            std::weak_ptr<std::atomic<bool>> running = alive;
            watch = module.watchMixer([running, handler = handler](double level, bool muted, const QString& sink) {
                dispatchMain([running, handler, level, muted, sink] {
                    const auto live = running.lock();
                    if (live && *live && handler) {
                        handler(level, muted, sink);
                    }
                });
            });
        }
        // The first level may come as soon as the connection's thread runs.
        *alive = true;
        *alive = watch->start();
        if (!*alive && watch->refusal()) {
            VQX3Log::info("[%@] No sound server to follow: %s", ClassName, watch->refusal());
        }
        return *alive;
    }
};

VQX3SystemMixerMonitor::VQX3SystemMixerMonitor(Handler handler) : d(std::make_unique<Private>()) {
    d->handler = std::move(handler);
}

VQX3SystemMixerMonitor::~VQX3SystemMixerMonitor() { stop(); }

bool VQX3SystemMixerMonitor::start() {
    d->wanted = true;
    if (const auto* module = KXSoundServer::entry()) {
        return d->connect(*module);
    }
    // The sound server's client comes with its module: the watch begins once it has loaded.
    KXSoundServer::load([this, life = std::weak_ptr<int>(d->life)] {
        const auto* module = KXSoundServer::entry();
        if (!life.expired() && d->wanted && module) {
            d->connect(*module);
        }
    });
    return true;
}

void VQX3SystemMixerMonitor::stop() {
    d->wanted = false;
    *d->alive = false;
    if (d->watch) {
        d->watch->stop();
    }
}

bool VQX3SystemMixerMonitor::isRunning() const { return d->watch && d->watch->isRunning(); }
