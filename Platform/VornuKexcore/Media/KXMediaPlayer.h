#pragma once

#include <QUrl>

#include <functional>
#include <memory>

class QMediaPlayer;
class KXVideoSink;
class QVideoSink;

// Plays a recorded message back (Qt Multimedia). The time observer hears the current
// time and the duration, in seconds, as playback moves, after seeks and when the end is
// reached (then with the current time at the duration). Callbacks run on the main
// thread.
class KXMediaPlayer {
public:
    using TimeObserver = std::function<void(double currentTime, double duration)>;

    explicit KXMediaPlayer(const QUrl& url);
    ~KXMediaPlayer();
    KXMediaPlayer(const KXMediaPlayer&) = delete;
    KXMediaPlayer& operator=(const KXMediaPlayer&) = delete;

    QUrl url() const { return m_url; }
    void setTimeObserver(TimeObserver observer) { m_observer = std::move(observer); }
    // Where the pictures of a video go (none for audio).
    void setVideoSink(std::weak_ptr<KXVideoSink> sink);
    // Seconds; 0 until the file's length is known.
    double duration() const;
    double currentTime() const;
    bool isPlaying() const;
    // Whether the file could be opened for playback.
    bool hasError() const;

    void play();
    void pause();
    void seekToTime(double seconds);
    // A fraction of the duration, 0 to 1.
    void seekToTimeAsPercentage(double fraction);
    // Stops and lets the file go; the player does nothing afterwards.
    void close();

private:
    void report();

    QUrl m_url;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QVideoSink> m_videoSink;
    TimeObserver m_observer;
    bool m_error = false;
};
