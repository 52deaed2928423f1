#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

// The call sounds: rings, tones and the ringback. Looping sounds play until they are
// stopped; the others play once. The helper keeps which sounds are on and hands the
// actual output to a player, which the device layer installs once sound output is
// set up (without one nothing is heard, and the bookkeeping still holds).
class VQX3AudioHelper {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AudioHelper");

    enum AudioType : int {
        Ring = 1,
        CallWaiting = 2,
        Ringback = 3,
        Busy = 4,
        Reorder = 5,
        CoverageRing = 7,
        AutoAnswer = 14,
    };

    // Told of every start and stop that changes what plays.
    class Player {
    public:
        virtual ~Player() = default;
        virtual void play(int audioType, const QString& soundFile, bool loops) = 0;
        virtual void stop(int audioType) = 0;
    };

    static VQX3AudioHelper& sharedInstance();

    // Starting a looping sound that already plays does nothing.
    void start(int audioType);
    void stop(int audioType);
    bool isPlaying(int audioType) const;
    QList<int> playingTypes() const;

    void setPlayer(std::shared_ptr<Player> player);

    static bool loops(int audioType);
    static QString soundFileForType(int audioType);

private:
    mutable std::mutex m_mutex;
    QList<int> m_playing;
    std::shared_ptr<Player> m_player;
};
