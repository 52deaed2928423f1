#include "KXVideoSource.h"

#include "KXSyntheticVideo.h"
#include "KXVideoSink.h"

#include "Platform/Foundation/Clock.h"

#include <QVideoFrame>

namespace {
constexpr double FrameInterval = 1.0 / 15.0;
}

KXVideoSource::KXVideoSource(qint32 channelId, QString label) : m_channelId(channelId), m_label(std::move(label)) {}

KXVideoSource::~KXVideoSource() { stop(); }

void KXVideoSource::setVideoSink(std::weak_ptr<KXVideoSink> sink) {
    m_sink = std::move(sink);
    run();
}

void KXVideoSource::setActive(bool active) {
    m_active = active;
    run();
}

void KXVideoSource::stop() {
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
}

void KXVideoSource::run() {
    const bool wanted = m_active && !m_sink.expired();
    if (!wanted) {
        stop();
        return;
    }
    if (m_timer) {
        return;
    }
    std::weak_ptr<KXVideoSource> weak = weak_from_this();
    m_timer = Clock::current().schedule(FrameInterval, true, [weak] {
        if (auto self = weak.lock()) {
            self->deliverFrame();
        }
    });
}

void KXVideoSource::deliverFrame() {
    auto sink = m_sink.lock();
    if (!sink || !m_active) {
        stop();
        return;
    }
    sink->handleVideoFrame(KXSyntheticVideo::frame(m_label, m_frameNumber++));
}
