#include "VQX3AudioHelper.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"

VQX3AudioHelper& VQX3AudioHelper::sharedInstance() {
    static SharedSlot<VQX3AudioHelper> slot([](VQX3AudioHelper& helper) {
        std::lock_guard lock(helper.m_mutex);
        helper.m_playing.clear();
        helper.m_player.reset();
    });
    return *slot;
}

bool VQX3AudioHelper::loops(int audioType) { return audioType != CallWaiting && audioType != AutoAnswer; }

QString VQX3AudioHelper::soundFileForType(int audioType) {
    switch (audioType) {
    case Ring:
        return QStringLiteral("ringattendant.wav");
    case CallWaiting:
    case CoverageRing:
        return QStringLiteral("ringcoverage.wav");
    case Ringback:
        return QStringLiteral("ringback.wav");
    case Busy:
        return QStringLiteral("busy.wav");
    case Reorder:
        return QStringLiteral("reorder.wav");
    case AutoAnswer:
        return QStringLiteral("autoanswer.wav");
    default:
        return QString();
    }
}

void VQX3AudioHelper::start(int audioType) {
    std::shared_ptr<Player> player;
    {
        std::lock_guard lock(m_mutex);
        if (loops(audioType)) {
            if (m_playing.contains(audioType)) {
                return;
            }
            m_playing.append(audioType);
        }
        player = m_player;
    }
    VQX3Log::debug("[%@] Starting sound of type %d", ClassName, audioType);
    if (player) {
        player->play(audioType, soundFileForType(audioType), loops(audioType));
    }
}

void VQX3AudioHelper::stop(int audioType) {
    std::shared_ptr<Player> player;
    {
        std::lock_guard lock(m_mutex);
        if (!m_playing.removeOne(audioType)) {
            return;
        }
        player = m_player;
    }
    VQX3Log::debug("[%@] Stopping sound of type %d", ClassName, audioType);
    if (player) {
        player->stop(audioType);
    }
}

bool VQX3AudioHelper::isPlaying(int audioType) const {
    std::lock_guard lock(m_mutex);
    return m_playing.contains(audioType);
}

QList<int> VQX3AudioHelper::playingTypes() const {
    std::lock_guard lock(m_mutex);
    return m_playing;
}

void VQX3AudioHelper::setPlayer(std::shared_ptr<Player> player) {
    std::lock_guard lock(m_mutex);
    m_player = std::move(player);
}
