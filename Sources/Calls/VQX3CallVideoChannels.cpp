/*
 * Tracks which of a call's video channels can be shown and sets how many the call asks to receive,
 * at which resolutions. One map keyed by channel ID holds a record per channel:
 * remoteVideoChannelInfoForID fills it on first use, and availability updates, receive reports and
 * the tile list all go through it. Changes of the channel count, from a capability change or a
 * user's choice, end in updateMaxVideoChannelCount. Only callReceivingVideo and
 * videoQualityReducedByCPUUsage accept a session without a call; the other methods that read its
 * channels need one.
 */
#include "VQX3CallVideoChannels.h"
#include "Sources/Calls/VQX3CallOperations.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Calls/KXVideoResolutionPreference.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3VideoChannelInfo.h"
#include "Sources/Core/VQX3LoggedOperation.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3ValueToString.h"

#include <algorithm>

// Never returns null: an ID seen for the first time gets a record, which the map and the callers
// then share. Availability is read from the call only at that moment, so a known record keeps its
// old value until updateVideoChannelsAvailability runs.
std::shared_ptr<VQX3VideoChannelInfo> VQX3CallVideoChannels::remoteVideoChannelInfoForID(qint32 channelId) {
    auto found = m_remoteVideoChannelIDToInfoMap.find(channelId);
    if (found != m_remoteVideoChannelIDToInfoMap.end()) {
        return found->second;
    }
    auto info = std::make_shared<VQX3VideoChannelInfo>(channelId);
    for (const auto& channel : m_session.call()->videoChannels()) {
        if (channel->channelId() == channelId) {
            info->setAvailable(VQX3CallVideoChannels::isAvailableChannel(*channel));
            break;
        }
    }
    // The record is stored even when no channel of the call has this ID, so a receive report that
    // comes before its channel is kept for later.
    m_remoteVideoChannelIDToInfoMap[channelId] = info;
    return info;
}

void VQX3CallVideoChannels::updateVideoChannelsAvailability() {
    for (const auto& channel : m_session.call()->videoChannels()) {
        remoteVideoChannelInfoForID(channel->channelId())
            ->setAvailable(VQX3CallVideoChannels::isAvailableChannel(*channel));
    }
}

void VQX3CallVideoChannels::setVideoChannelWithID(qint32 channelId, bool receivesVideo) {
    remoteVideoChannelInfoForID(channelId)->setReceivesVideo(receivesVideo);
}

// Forgets the receive flag along with the record; a later lookup of the same ID starts afresh. An
// unknown ID does nothing.
void VQX3CallVideoChannels::removeRemoteVideoChannelID(qint32 channelId) {
    m_remoteVideoChannelIDToInfoMap.erase(channelId);
}

// Keeps the order of the call's channel list. Say channel 5 is unavailable while 7 and 9 are
// available: with one channel allowed the result is 7 alone, whatever its receive flag; with
// several allowed it is those of 7 and 9 that are flagged as receiving.
QList<qint32> VQX3CallVideoChannels::remoteVideoChannelIDs() {
    VQX3Log::debug("[%@] Called method: %@", VQX3CallSession::ClassName, QStringLiteral("remoteVideoChannelIDs"));
    const bool multiple = m_session.multipleVideoChannelsEnabled();
    VQX3Log::debug("[%@] MSS allowed: %d", VQX3CallSession::ClassName, multiple);
    QList<qint32> ids;
    for (const auto& channel : m_session.call()->videoChannels()) {
        auto info = remoteVideoChannelInfoForID(channel->channelId());
        if (info->available() && (!multiple || info->receivesVideo())) {
            ids.append(channel->channelId());
            if (!multiple) {
                break;
            }
        }
    }
    VQX3Log::info("[%@] Video channels which receive video: %@. Count: %@", VQX3CallSession::ClassName, ids,
                  ids.size());
    return ids;
}

bool VQX3CallVideoChannels::videoChanelHasActiveVideo(qint32 channelId) {
    // The list is held in a local so that begin and end belong to the same container.
    const auto channels = m_session.call()->videoChannels();
    const bool present = std::any_of(channels.begin(), channels.end(),
                                     [channelId](const auto& channel) { return channel->channelId() == channelId; });
    // Goes by the tile list, so with only one channel allowed a second available channel answers
    // false here.
    return present && remoteVideoChannelIDs().contains(channelId);
}

bool VQX3CallVideoChannels::callReceivingVideo() {
    if (!m_session.call()) {
        return false;
    }
    for (const auto& channel : m_session.call()->videoChannels()) {
        // Presentation channels are passed over, so a shared screen alone does not count as video
        // of the call.
        if (!channel || channel->isPresentationChannel()) {
            continue;
        }
        const auto direction = channel->negotiatedDirection();
        if (direction != KXMediaDirection::Undefined && direction != KXMediaDirection::Inactive) {
            VQX3Log::info("[%@] Incoming channel found. ID: %d. { Called from: %@ }", VQX3CallSession::ClassName,
                          channel->channelId(), m_session.description());
            return true;
        }
    }
    VQX3Log::info("[%@] There is no incoming video channel.. { Called from: %@ }", VQX3CallSession::ClassName,
                  m_session.description());
    return false;
}

// Acts only on a flip of the capability, since a repeat of the same value would send the same
// request again. The remembered value is replaced last, after the log line and the comparison have
// used the old one.
void VQX3CallVideoChannels::alignWithCallCapabilities() {
    const bool multiple = m_session.multipleVideoChannelsEnabled();
    VQX3Log::debug("[%@] Capabilities changed. Actual multipleVideoChannelsEnabled: %d, previous value for "
                   "multipleVideoChannelsEnabled: %d. { Called from: %@ }",
                   VQX3CallSession::ClassName, multiple, m_previousMultipleVideoChannelsEnabled,
                   m_session.description());
    if (multiple != m_previousMultipleVideoChannelsEnabled) {
        resetToDefultMaxVideoChannelCount();
    }
    m_previousMultipleVideoChannelsEnabled = multiple;
}

// Sends the preferred count only when three conditions hold together: the configuration enables
// it, the call allows several channels, and the video mode is a multi-stream one. Otherwise it
// just logs them and leaves the resolution preferences as they are.
void VQX3CallVideoChannels::resetToDefultMaxVideoChannelCount() {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("resetToDefultMaxVideoChannelCount"));
    const bool configured =
        m_session.callEngineSettings().configurationValue(QStringLiteral("mediaConfiguration.enableMssVideo")).toBool();
    const bool multiple = m_session.multipleVideoChannelsEnabled();
    if (configured && multiple && VQX3CallOperations::isMultiStreamVideoMode(m_session.call()->videoMode())) {
        VQX3Log::debug("[%@] Trying to set initial max video channels count to preferred one. { Called from: %@ }",
                       VQX3CallSession::ClassName, m_session.description());
        updateMaxVideoChannelCount(VQX3CallVideoChannels::preferredVideoChannelCount(), nullptr);
        return;
    }
    VQX3Log::debug("[%@] MSS enabled by configuration: %d, MSS enabled by KXSDK: %d, videoMode: %@. Setting initial "
                   "max video channels count skipped.. { Called from: %@ }",
                   VQX3CallSession::ClassName, configured, multiple,
                   VQX3ValueToString::stringWithKXVideoMode(int(m_session.call()->videoMode())),
                   m_session.description());
}

void VQX3CallVideoChannels::setMaxVideoChannelCount(int count, KXCompletionHandler completion) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("setMaxVideoChannelCount"));
    // A count equal to the stored preference counts as success at once, with no request sent. With
    // 4 stored, asking for 4 completes here, while asking for 2 goes on to the call.
    if (count == VQX3CallVideoChannels::preferredVideoChannelCount()) {
        if (completion) {
            completion(std::nullopt);
        }
        return;
    }
    updateMaxVideoChannelCount(count, [count, completion](const std::optional<Error>& error) {
        if (!error) {
            // Saved only once the request has succeeded, so a failed one leaves the previous
            // choice in place for the next comparison and reset.
            VQX3DeviceDefaults::setLastMaxPreferredVideoChannelCount(count);
        }
        if (completion) {
            completion(error);
        }
    });
}

// Changes the request alone and does not save the count as the user's choice;
// setMaxVideoChannelCount does that. The completion may be empty, as it is when
// resetToDefultMaxVideoChannelCount calls.
void VQX3CallVideoChannels::updateMaxVideoChannelCount(int count, KXCompletionHandler completion) {
    VQX3Log::info("[%@] Setting max video channles count: %@", VQX3CallSession::ClassName, count);
    // The first received channel asks for the higher resolution, every further one for
    // the lower; at most four channels.
    const int wanted = count <= 0 ? 0 : std::min(4, count);
    // Takes the first entries of the list: a count of 3 gives the preferences 2, 1, 1, a count of
    // 6 is cut to 4 and gives 2, 1, 1, 1, and zero or less gives an empty list.
    const QList<std::shared_ptr<KXVideoResolutionPreference>> preferences = defaultChannelsReslutions().mid(0, wanted);
    m_session.call()->setReceiveVideoResolutionPreferences(
        preferences,
        VQX3CallOperations::guarded(m_session, [completion](VQX3CallSession&, const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error("[%@] Cannot set video resolution preferences. Error: %@", VQX3CallSession::ClassName,
                               error->localizedDescription());
            } else {
                VQX3Log::info("[%@] Set video resolution preferences successfully", VQX3CallSession::ClassName);
            }
            if (completion) {
                completion(error);
            }
        }));
}

// Built once and shared by every call. The order matters because updateMaxVideoChannelCount cuts
// from the front, and the list must stay at least as long as its limit of four.
const QList<std::shared_ptr<KXVideoResolutionPreference>>& VQX3CallVideoChannels::defaultChannelsReslutions() {
    static const QList<std::shared_ptr<KXVideoResolutionPreference>> resolutions{
        std::make_shared<KXVideoResolutionPreference>(2), std::make_shared<KXVideoResolutionPreference>(1),
        std::make_shared<KXVideoResolutionPreference>(1), std::make_shared<KXVideoResolutionPreference>(1)};
    return resolutions;
}

bool VQX3CallVideoChannels::videoQualityReducedByCPUUsage() const {
    if (!m_session.call()) {
        return false;
    }
    const auto channels = m_session.call()->videoChannels();
    // One reduced channel is enough, and presentation channels count too, unlike in
    // callReceivingVideo.
    return std::any_of(channels.begin(), channels.end(), [](const auto& channel) {
        return channel && channel->overloadVideoStatus() == KXOverloadVideoStatus::ResolutionReduced;
    });
}

// --- The call session's face -----------------------------------------------------------

VQX3CallVideoChannels& VQX3CallSession::videoChannels() { return *m_videoChannels; }
// The session's accessors and forwarders dereference m_videoChannels directly, so it must be set
// before any of them is called.
const VQX3CallVideoChannels& VQX3CallSession::videoChannels() const { return *m_videoChannels; }
bool VQX3CallSession::videoChanelHasActiveVideo(qint32 channelId) {
    return m_videoChannels->videoChanelHasActiveVideo(channelId);
}
bool VQX3CallSession::callReceivingVideo() { return m_videoChannels->callReceivingVideo(); }
