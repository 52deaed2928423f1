#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QList>

#include <map>
#include <memory>

class KXVideoChannel;
class KXVideoResolutionPreference;
class VQX3CallSession;
class VQX3VideoChannelInfo;

// The video a call receives: which of its channels carry video and which of them get a
// tile, and how many channels (at which resolutions) the call asks the far end for,
// following the user's last choice and the call's capabilities. Owned by its call
// session and never outliving it.
class VQX3CallVideoChannels {
public:
    // Whether the call allowed several channels when it was made.
    VQX3CallVideoChannels(VQX3CallSession& session, bool multipleVideoChannelsEnabled)
        : m_session(session), m_previousMultipleVideoChannelsEnabled(multipleVideoChannelsEnabled) {}
    VQX3CallVideoChannels(const VQX3CallVideoChannels&) = delete;
    VQX3CallVideoChannels& operator=(const VQX3CallVideoChannels&) = delete;

    std::shared_ptr<VQX3VideoChannelInfo> remoteVideoChannelInfoForID(qint32 channelId);
    void updateVideoChannelsAvailability();
    void setVideoChannelWithID(qint32 channelId, bool receivesVideo);
    void removeRemoteVideoChannelID(qint32 channelId);
    // The channels to draw a tile for: with several channels allowed, every available
    // one reported as receiving; otherwise the first available one.
    QList<qint32> remoteVideoChannelIDs();
    bool videoChanelHasActiveVideo(qint32 channelId);
    bool callReceivingVideo();
    void alignWithCallCapabilities();
    void resetToDefultMaxVideoChannelCount();
    void setMaxVideoChannelCount(int count, KXCompletionHandler completion);
    void updateMaxVideoChannelCount(int count, KXCompletionHandler completion);
    // A received or sent video channel runs at a lower resolution because the processor
    // is overloaded.
    bool videoQualityReducedByCPUUsage() const;
    // Whether the call allowed several channels when it was last aligned (or made).
    bool previousMultipleVideoChannelsEnabled() const { return m_previousMultipleVideoChannelsEnabled; }
    static bool isAvailableChannel(const KXVideoChannel& channel);
    // The received-channel count: the user's last choice (4 when never made).
    static int preferredVideoChannelCount();
    // The resolutions asked of the received channels: the first channel the higher one,
    // every further one the lower.
    static const QList<std::shared_ptr<KXVideoResolutionPreference>>& defaultChannelsReslutions();

private:
    VQX3CallSession& m_session;
    bool m_previousMultipleVideoChannelsEnabled = false;
    std::map<qint32, std::shared_ptr<VQX3VideoChannelInfo>> m_remoteVideoChannelIDToInfoMap;
};
