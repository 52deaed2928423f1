#pragma once

#include "VQX3AudioHelper.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class QSoundEffect;

// The sounds through Qt Multimedia: one QSoundEffect per audio type, on the output
// device of the given identifier (the system's default when it is empty). Main thread.
// The first sound starts the media engine; what is asked meanwhile is done, in order,
// once it has started, so the main thread never waits for it.
class VQX3QtSoundPlayer : public VQX3AudioHelper::Player {
public:
    VQX3QtSoundPlayer();
    ~VQX3QtSoundPlayer() override;

    void play(int audioType, const QString& soundFile, bool loops) override;
    void stop(int audioType) override;
    bool setDevice(int audioType, const QString& deviceId) override;
    void setVolume(int audioType, double volume) override;
    bool isPlaying(int audioType) const override;

private:
    QSoundEffect* effect(int audioType);
    // Runs the step now when the engine has started, else once it has.
    void whenStarted(std::function<void()> step);

    QHash<int, std::shared_ptr<QSoundEffect>> m_effects;
    std::vector<std::function<void()>> m_waiting;
    // What plays or is asked to play while the engine starts.
    QHash<int, bool> m_playingWhileStarting;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
