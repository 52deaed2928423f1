#include "KXMediaPlayer.h"

#include "KXMediaEngine.h"
#include "KXMediaServicesInstance.h"

#include "Platform/VornuKexcore/Internal/KXMediaDeviceCatalog.h"

#include <algorithm>

KXMediaPlayer::KXMediaPlayer(const QUrl& url) : m_url(url) {
    if (KXMediaEngine::entry() || KXMediaDeviceCatalog::isEngineStarted()) {
        open();
        return;
    }
    m_opening = true;
    KXMediaServicesInstance::startMediaEngine([this, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired() || m_closed) {
            return;
        }
        m_opening = false;
        open();
    });
}

KXMediaPlayer::~KXMediaPlayer() { close(); }

void KXMediaPlayer::open() {
    const auto* module = KXMediaEngine::entry();
    if (!module) {
        return;
    }
    m_player = module->play(m_url, [this](bool ended) {
        if (!m_observer) {
            return;
        }
        if (ended) {
            m_observer(duration(), duration());
        } else {
            report();
        }
    });
    if (!m_sinkWanted.expired()) {
        m_player->setVideoSink(std::exchange(m_sinkWanted, {}));
    }
    if (m_seekWanted >= 0) {
        seekToTime(std::exchange(m_seekWanted, -1));
    }
    if (std::exchange(m_playWanted, false)) {
        m_player->play();
    }
}

void KXMediaPlayer::setVideoSink(std::weak_ptr<KXVideoSink> sink) {
    if (m_player) {
        m_player->setVideoSink(std::move(sink));
    } else if (m_opening) {
        m_sinkWanted = std::move(sink);
    }
}

double KXMediaPlayer::duration() const { return m_player ? m_player->duration() : 0; }

double KXMediaPlayer::currentTime() const { return m_player ? m_player->currentTime() : 0; }

bool KXMediaPlayer::isPlaying() const { return m_player ? m_player->isPlaying() : m_playWanted; }

bool KXMediaPlayer::hasError() const { return m_player ? m_player->hasError() : !m_opening; }

void KXMediaPlayer::report() {
    if (m_observer && m_player) {
        m_observer(currentTime(), duration());
    }
}

void KXMediaPlayer::play() {
    if (m_player) {
        m_player->play();
    } else if (m_opening) {
        m_playWanted = true;
    }
}

void KXMediaPlayer::pause() {
    if (m_player) {
        m_player->pause();
    } else {
        m_playWanted = false;
    }
}

void KXMediaPlayer::seekToTime(double seconds) {
    if (m_player) {
        m_player->seekToTime(seconds);
        report();
    } else if (m_opening) {
        m_seekWanted = std::max(seconds, 0.0);
    }
}

void KXMediaPlayer::seekToTimeAsPercentage(double fraction) { seekToTime(std::clamp(fraction, 0.0, 1.0) * duration()); }

void KXMediaPlayer::close() {
    m_closed = true;
    m_opening = false;
    m_playWanted = false;
    m_observer = nullptr;
    if (m_player) {
        m_player->close();
        m_player.reset();
    }
}
