#pragma once

#include <QUrl>

#include <functional>
#include <memory>

class KXVideoSink;

namespace KXMediaEngine {
class Player;
} // namespace KXMediaEngine

// Plays a recorded message back (the media engine's player, Qt Multimedia). The time
// observer hears the current time and the duration, in seconds, as playback moves,
// after seeks and when the end is reached (then with the current time at the duration).
// Callbacks run on the main thread. Made before the media engine has started, the
// player opens the file once it has; what was asked meanwhile (the sink, play, a seek)
// is done then.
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
    void open();
    void report();

    QUrl m_url;
    std::unique_ptr<KXMediaEngine::Player> m_player;
    TimeObserver m_observer;
    // Until the engine has started: what was asked of the player.
    bool m_opening = false;
    bool m_closed = false;
    bool m_playWanted = false;
    double m_seekWanted = -1;
    std::weak_ptr<KXVideoSink> m_sinkWanted;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
