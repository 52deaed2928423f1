#pragma once

#include "VQX3AudioHelper.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace KXMediaEngine {
class Sounds;
} // namespace KXMediaEngine

// The sounds through the media engine: one sound effect per audio type, on the output
// device of the given identifier (the system's default when it is empty). Asked on the
// main thread; the sounds themselves live on a thread of their own, so that a sound
// server that is slow to open a stream (a device just plugged or unplugged, a new
// default) never holds the main thread. The first sound starts the media engine; what
// is asked meanwhile is done, in order, once it has started.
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
    using Sounds = KXMediaEngine::Sounds;

    // The sounds, on their thread, once the engine's module is loaded.
    void makeSounds();
    // Runs the step now when the engine has started, else once it has.
    void whenStarted(std::function<void()> step);
    // Hands the step to the sounds' thread (dropped when the engine's module is missing).
    void onSoundsThread(std::function<void(Sounds&)> step);
    // The sounds' thread tells what one type's sound does now, for the ask it answers.
    void soundDidChange(int audioType, quint64 ask, bool playing);

    std::unique_ptr<QThread> m_thread;
    Sounds* m_sounds = nullptr;
    std::vector<std::function<void()>> m_waiting;
    // What plays, as the main thread knows it: set by each ask at once, then by what the
    // sound does for the latest ask of its type.
    QHash<int, bool> m_playing;
    QHash<int, quint64> m_asks;
    std::shared_ptr<VQX3QtSoundPlayer*> m_alive = std::make_shared<VQX3QtSoundPlayer*>(this);
};
