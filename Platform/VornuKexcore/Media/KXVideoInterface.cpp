/*
 * Keeps the sources of received channels and the sinks of sent ones in two tables keyed by channel
 * id. Received channels must be registered before they can be looked up, while sent sinks are made
 * on first request and merely count valid frames. Pausing or resuming changes the source first,
 * then tells the delegate from a background queue, which is why the delegate sits behind a mutex.
 */
#include "KXVideoInterface.h"

#include "KXVideoInterfaceDelegate.h"
#include "KXVideoSink.h"
#include "KXVideoSource.h"

#include "Platform/Foundation/Dispatch.h"

#include "KXVideoFrame.h"

#include <atomic>

namespace {

// Takes the camera's frames for one sent channel; the simulated network swallows them.
class OutgoingVideoSink : public KXVideoSink {
public:
    void handleVideoFrame(const KXVideoFrame& frame) override {
        if (frame.isValid()) {
            ++m_frames;
        }
    }

private:
    std::atomic<quint64> m_frames{0};
};

} // namespace

std::shared_ptr<KXVideoInterfaceDelegate> KXVideoInterface::delegate() const {
    std::lock_guard lock(m_delegateMutex);
    return m_delegate.lock();
}

void KXVideoInterface::setDelegate(std::weak_ptr<KXVideoInterfaceDelegate> delegate) {
    std::lock_guard lock(m_delegateMutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<KXVideoSource> KXVideoInterface::getRemoteVideoSource(qint32 channelId) const {
    return m_sources.value(channelId);
}

std::shared_ptr<KXVideoSink> KXVideoInterface::getLocalVideoSink(qint32 channelId) {
    // The lookup inserts an empty entry for a new id and the reference fills it, so later requests
    // get the same sink.
    auto& sink = m_localSinks[channelId];
    if (!sink) {
        sink = std::make_shared<OutgoingVideoSink>();
    }
    return sink;
}

void KXVideoInterface::registerRemoteChannel(qint32 channelId, const QString& label) {
    // Registering an id again keeps the existing source and its label, so holders of that source
    // are not cut off.
    if (!m_sources.contains(channelId)) {
        m_sources.insert(channelId, std::make_shared<KXVideoSource>(channelId, label));
    }
}

void KXVideoInterface::unregisterRemoteChannel(qint32 channelId) {
    if (auto source = m_sources.take(channelId)) {
        // Others may still hold the source, so removing it from the table alone would not end its
        // timer.
        source->stop();
    }
    m_localSinks.remove(channelId);
}

void KXVideoInterface::setRemoteVideoActive(qint32 channelId, bool active) {
    auto source = m_sources.value(channelId);
    // Repeating the current state returns here, so the delegate hears of changes only.
    if (!source || source->isActive() == active) {
        return;
    }
    source->setActive(active);
    // The media engine reports from its own threads.
    std::weak_ptr<KXVideoInterface> weak = weak_from_this();
    dispatchGlobal([weak, channelId, active] {
        auto self = weak.lock();
        // The delegate is read when the task runs, so one replaced or destroyed in the meantime is
        // not called.
        auto delegate = self ? self->delegate() : nullptr;
        if (!delegate) {
            return;
        }
        if (active) {
            delegate->videoInterfaceOnVideoResumedForChannelId(self, channelId);
        } else {
            delegate->videoInterfaceOnVideoInactiveForChannelId(self, channelId);
        }
    });
}
