#pragma once

#include <QtGlobal>

// What the call engine knows of one received video channel: whether it can carry
// video now, and whether the conference reported it as receiving.
class VQX3VideoChannelInfo {
public:
    explicit VQX3VideoChannelInfo(qint32 channelId) : m_id(channelId) {}

    qint32 ID() const { return m_id; }
    bool available() const { return m_available; }
    void setAvailable(bool available) { m_available = available; }
    bool receivesVideo() const { return m_receivesVideo; }
    void setReceivesVideo(bool receives) { m_receivesVideo = receives; }

private:
    qint32 m_id = -1;
    bool m_available = false;
    bool m_receivesVideo = false;
};
