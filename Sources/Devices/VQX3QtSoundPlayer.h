#pragma once

#include "VQX3AudioHelper.h"

#include <QHash>

#include <memory>

class QSoundEffect;

// The sounds through Qt Multimedia: one QSoundEffect per audio type, on the output
// device of the given identifier (the system's default when it is empty). Main thread.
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

    QHash<int, std::shared_ptr<QSoundEffect>> m_effects;
};
