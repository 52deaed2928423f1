#include "KXMediaPlayer.h"

#include "KXQtVideoFrames.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <algorithm>
#include <QMediaPlayer>
#include <QVideoSink>

KXMediaPlayer::KXMediaPlayer(const QUrl& url) : m_url(url), m_player(std::make_unique<QMediaPlayer>()) {
    QObject::connect(m_player.get(), &QMediaPlayer::positionChanged, m_player.get(), [this](qint64) { report(); });
    QObject::connect(m_player.get(), &QMediaPlayer::durationChanged, m_player.get(), [this](qint64) { report(); });
    QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, m_player.get(),
                     [this](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia && m_observer) {
                             m_observer(duration(), duration());
                         }
                     });
    QObject::connect(m_player.get(), &QMediaPlayer::errorOccurred, m_player.get(),
                     [this](QMediaPlayer::Error error, const QString&) { m_error = error != QMediaPlayer::NoError; });
    // Without a speaker the player plays nothing (it opens the file and seeks in it):
    // an output without a device is never attached.
    if (!QMediaDevices::defaultAudioOutput().isNull()) {
        m_player->setAudioOutput(new QAudioOutput(QMediaDevices::defaultAudioOutput(), m_player.get()));
    }
    m_player->setSource(url);
}

KXMediaPlayer::~KXMediaPlayer() { close(); }

void KXMediaPlayer::setVideoSink(std::weak_ptr<KXVideoSink> sink) {
    if (!m_player) {
        return;
    }
    auto forwarding = KXQtVideoFrames::forwardingTo(std::move(sink));
    m_player->setVideoSink(forwarding.get());
    m_videoSink = std::move(forwarding);
}

double KXMediaPlayer::duration() const { return m_player ? double(m_player->duration()) / 1000.0 : 0; }

double KXMediaPlayer::currentTime() const { return m_player ? double(m_player->position()) / 1000.0 : 0; }

bool KXMediaPlayer::isPlaying() const { return m_player && m_player->playbackState() == QMediaPlayer::PlayingState; }

bool KXMediaPlayer::hasError() const { return m_error || !m_player; }

void KXMediaPlayer::report() {
    if (m_observer && m_player) {
        m_observer(currentTime(), duration());
    }
}

void KXMediaPlayer::play() {
    if (m_player) {
        m_player->play();
    }
}

void KXMediaPlayer::pause() {
    if (m_player) {
        m_player->pause();
    }
}

void KXMediaPlayer::seekToTime(double seconds) {
    if (m_player) {
        m_player->setPosition(qint64(std::max(seconds, 0.0) * 1000.0));
        report();
    }
}

void KXMediaPlayer::seekToTimeAsPercentage(double fraction) { seekToTime(std::clamp(fraction, 0.0, 1.0) * duration()); }

void KXMediaPlayer::close() {
    if (!m_player) {
        return;
    }
    m_observer = nullptr;
    m_player->stop();
    m_player->setVideoSink(nullptr);
    m_player->setSource(QUrl());
    // Destroyed later: this may run inside one of the player's own signals.
    m_player.release()->deleteLater();
}
