#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The media players on the session bus that speak MPRIS
// (org.mpris.MediaPlayer2.*). Every call is asynchronous; answers come on the
// main thread. Without a session bus there are no players.
class MprisPlayers {
public:
    enum class PlaybackStatus { Unknown = 0, Playing = 1, Paused = 2, Stopped = 3 };
    struct Player {
        QString busName;
        PlaybackStatus status = PlaybackStatus::Unknown;
    };

    virtual ~MprisPlayers() = default;

    // Every player with its playback status as it answers now.
    virtual void listPlayers(std::function<void(const QList<Player>&)> done) = 0;
    // Asks one player to pause or to play; done runs when it has answered (or not, after a time-out).
    virtual void pause(const QString& busName, std::function<void()> done) = 0;
    virtual void play(const QString& busName, std::function<void()> done) = 0;

    static std::shared_ptr<MprisPlayers> current();
    static void setCurrent(std::shared_ptr<MprisPlayers> players);
};

class DBusMprisPlayers : public MprisPlayers {
public:
    explicit DBusMprisPlayers(const QDBusConnection& sessionBus);
    ~DBusMprisPlayers() override;

    void listPlayers(std::function<void(const QList<Player>&)> done) override;
    void pause(const QString& busName, std::function<void()> done) override;
    void play(const QString& busName, std::function<void()> done) override;

    static PlaybackStatus statusFromText(const QString& text);

private:
    void call(const QString& busName, const QString& method, std::function<void()> done);

    QDBusConnection m_bus;
    std::unique_ptr<QObject> m_context;
};
