/*
 * Feeds one channel's sink either from a timer or from a call's engine. Changes of sink, format or
 * activity all go through run(), which starts or stops the timer to suit the current state; each
 * tick then posts one drawing job to the media thread. Once the engine takes over, the timer stays
 * off and pictures enter through deliverEngineFrame() instead.
 */
#include "KXVideoSource.h"

#include "KXMediaThread.h"
#include "KXSyntheticVideo.h"
#include "KXVideoSink.h"

#include "Platform/Foundation/Clock.h"

#include "KXVideoFrame.h"

KXVideoSource::KXVideoSource(qint32 channelId, QString label) : m_channelId(channelId), m_label(std::move(label)) {}

KXVideoSource::~KXVideoSource() { stop(); }

void KXVideoSource::setVideoSink(std::weak_ptr<KXVideoSink> sink) {
    {
        // The lock must end before run(), which takes the same mutex again through videoSink().
        std::lock_guard lock(m_sinkMutex);
        m_sink = std::move(sink);
    }
    run();
}

std::shared_ptr<KXVideoSink> KXVideoSource::videoSink() const {
    std::lock_guard lock(m_sinkMutex);
    return m_sink.lock();
}

void KXVideoSource::setFrameFormat(QSize size, double framesPerSecond) {
    // Written as a negated comparison, the rate test also refuses NaN.
    if (size.isEmpty() || !(framesPerSecond > 0)) {
        return;
    }
    m_size = size;
    m_framesPerSecond = framesPerSecond;
    // run() leaves a running timer alone, so without this stop the old interval would stay in
    // force.
    stop();
    run();
}

void KXVideoSource::setActive(bool active) {
    m_active = active;
    run();
    if (active) {
        return;
    }
    // The stream went quiet: its sink is blanked on the media thread, after every frame
    // already on its way there, so no last picture is left behind.
    std::weak_ptr<KXVideoSource> weak = weak_from_this();
    KXMediaThread::post([weak] {
        auto self = weak.lock();
        auto sink = self ? self->videoSink() : nullptr;
        if (!sink) {
            return;
        }
        std::lock_guard lock(self->m_engineMutex);
        // The stream may have resumed while this job was waiting, and then no blank is sent.
        if (!self->m_active) {
            sink->handleVideoFrame(KXVideoFrame());
        }
    });
}

void KXVideoSource::stop() {
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
}

void KXVideoSource::takeFramesFromEngine() {
    // Set before stopping, so that a later run() does not start the timer again.
    m_fedByEngine = true;
    stop();
}

void KXVideoSource::deliverEngineFrame(const KXVideoFrame& frame) {
    // Sharing this lock with the blanking job means a picture either lands before the blank or
    // finds the channel inactive and is discarded.
    std::lock_guard lock(m_engineMutex);
    if (!m_active || !frame.isValid()) {
        return;
    }
    if (auto sink = videoSink()) {
        sink->handleVideoFrame(frame);
        ++m_delivered;
    }
}

void KXVideoSource::run() {
    const bool wanted = m_active && !m_fedByEngine && videoSink();
    if (!wanted) {
        stop();
        return;
    }
    if (m_timer) {
        return;
    }
    std::weak_ptr<KXVideoSource> weak = weak_from_this();
    m_timer = Clock::current().schedule(1.0 / m_framesPerSecond, true, [weak] {
        if (auto self = weak.lock()) {
            self->tick();
        }
    });
}

void KXVideoSource::tick() {
    if (!m_active || !videoSink()) {
        stop();
        return;
    }
    // The slot is claimed first and given back on refusal: with 29 frames waiting this one is
    // accepted, with 30 it is dropped. A dropped frame does not use up a frame number.
    if (m_inFlight.fetch_add(1) >= MaximumFramesInFlight) {
        --m_inFlight;
        ++m_dropped;
        return;
    }
    std::weak_ptr<KXVideoSource> weak = weak_from_this();
    const quint64 number = m_frameNumber++;
    // The job gets its own copies, so a later format change does not affect a frame already
    // queued.
    const QString label = m_label;
    const QSize size = m_size;
    KXMediaThread::post([weak, number, label, size] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        auto sink = self->videoSink();
        if (sink && self->m_active) {
            sink->handleVideoFrame(KXSyntheticVideo::frame(label, number, size));
            ++self->m_delivered;
        }
        // The slot is returned even when nothing was delivered; otherwise lost slots would add up
        // until every tick was dropped.
        --self->m_inFlight;
    });
}
