/*
 * Turns the state of the calls into requests to devices: headset lamps, the display-sleep
 * inhibitor, the camera block and the delegate of the video interface. The lamps and the sleep
 * inhibit are recomputed from the manager's current sessions, and each remembers what was last
 * handed out so that a repeated update costs nothing. Video channel callbacks may come on another
 * thread; they are sent again to the main thread and posted there as notifications whose object is
 * the channel id.
 */
#include "VQX3CallDeviceRouting.h"

#include "Platform/Desktop/DisplaySleepInhibitor.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Media/KXVideoInterface.h"
#include "Platform/VornuKexcore/Services/KXHIDService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"

#include <QCoreApplication>
#include <QThread>

namespace {
// Without an application object there is no main thread to compare with, so the answer is true and
// the caller does its work in place.
bool deviceRoutingIsOnMainThread() {
    auto* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}
} // namespace

// The manager part is already destroyed when this runs, so only this class's own members are used
// and manager() must not be called.
VQX3CallDeviceRouting::~VQX3CallDeviceRouting() {
    if (m_videoInterface) {
        m_videoInterface->setDelegate(std::weak_ptr<KXVideoInterfaceDelegate>());
    }
    // The inhibitor is shared through current(), so it is released only when this object holds it.
    if (m_systemSleepLocked) {
        if (auto inhibitor = DisplaySleepInhibitor::current()) {
            inhibitor->release();
        }
    }
}

// The cast is unchecked: it is correct only because each such object is the base part of a
// VQX3CallSessionManager.
VQX3CallSessionManager& VQX3CallDeviceRouting::manager() { return static_cast<VQX3CallSessionManager&>(*this); }

const VQX3CallSessionManager& VQX3CallDeviceRouting::manager() const {
    return static_cast<const VQX3CallSessionManager&>(*this);
}

void VQX3CallDeviceRouting::attachVideoInterface(const std::shared_ptr<KXVideoInterface>& videoInterface) {
    // A null interface leaves the present one attached, and attaching the same one again changes
    // nothing. When the interface is replaced, the old one loses its delegate first, so that it
    // stops reporting here.
    if (videoInterface && videoInterface != m_videoInterface) {
        if (m_videoInterface) {
            m_videoInterface->setDelegate(std::weak_ptr<KXVideoInterfaceDelegate>());
        }
        m_videoInterface = videoInterface;
        // shared_from_this() needs a manager already owned by a shared_ptr, so this cannot be
        // called from the manager's constructor.
        m_videoInterface->setDelegate(std::static_pointer_cast<KXVideoInterfaceDelegate>(manager().shared_from_this()));
    }
}

// The lamps are independent of each other. With one call Held and a second one Alerting, offHook
// and ringing are both true, while muted depends on the active call alone.
VQX3CallDeviceRouting::HeadsetLamps VQX3CallDeviceRouting::headsetLamps() const {
    HeadsetLamps lamps;
    for (const auto& session : manager().sortedCallSessions()) {
        if (session->callIsRemote()) {
            continue; // a call of the user's other device
        }
        switch (session->callState()) {
        case KXCallState::Alerting:
            lamps.ringing = true;
            break;
        case KXCallState::Initiating:
        // An outgoing call counts as off-hook from its first state on, while the far end is still
        // ringing; only Alerting lights the ringing lamp.
        case KXCallState::RemoteAlerting:
        case KXCallState::Established:
        case KXCallState::Holding:
        case KXCallState::Held:
        case KXCallState::Unholding:
        case KXCallState::VideoUpdating:
        case KXCallState::Transferring:
        case KXCallState::BeingTransferred:
            lamps.offHook = true;
            break;
        default:
            break;
        }
    }
    const auto active = manager().findActiveCall();
    lamps.muted = active && !active->callIsRemote() && active->media().isAudioMuted();
    return lamps;
}

void VQX3CallDeviceRouting::updateHeadsetLamps() {
    const auto user = manager().user();
    const auto service = user ? user->hidService() : nullptr;
    // Leaving before the lamps are remembered means that the first update after a service appears
    // still sends them.
    if (!service) {
        return;
    }
    const HeadsetLamps lamps = headsetLamps();
    // After resetHeadsetLamps() the optional is empty and equals no value, so the next update is
    // sent even when all three lamps are off.
    if (m_headsetLamps == lamps) {
        return;
    }
    m_headsetLamps = lamps;
    service->setLamps(lamps.offHook, lamps.ringing, lamps.muted);
}

void VQX3CallDeviceRouting::cameraDeviceListChanged() {
    const auto video = manager().videoFeatureManager();
    // A missing video feature manager is treated like a missing camera.
    if (video && video->isCameraAvailable()) {
        return;
    }
    auto active = manager().findActiveCall();
    if (active && active->media().callHasOutgoingVideo()) {
        active->media().setVideoBlocked(true);
    }
}

// The flag is a wish, weighed against the calls themselves. With enable false the lock is still
// kept, or even taken, while any call is established; with enable true it is taken without one. So
// holding one of two established calls does not let the display sleep.
void VQX3CallDeviceRouting::enableSystemSleepLock(bool enable) {
    const bool established = manager().anyCallEstablished();
    auto inhibitor = DisplaySleepInhibitor::current();
    if (!inhibitor || !inhibitor->isAvailable()) {
        // Without a session bus there is no screen saver to ask.
        return;
    }
    if (m_systemSleepLocked && !enable && !established) {
        if (inhibitor && inhibitor->release()) {
            VQX3Log::debug("[%@] CallSessionManager stopped preventing the system from idle screen sleep.",
                           VQX3CallSessionManager::ClassName);
            // Cleared only after a successful release; after a failure the lock still counts as
            // held and the next call with no need for it tries again.
            m_systemSleepLocked = false;
        } else {
            VQX3Log::error("[%@] CallSessionManager failed to stop preventing the system from idle screen sleep.",
                           VQX3CallSessionManager::ClassName);
        }
        return;
    }
    if (m_systemSleepLocked || (!enable && !established)) {
        VQX3Log::debug("[%@] CallSessionManager sees no need to change system sleep state to '%d'",
                       VQX3CallSessionManager::ClassName, enable);
        return;
    }
    if (inhibitor && inhibitor->take(QCoreApplication::applicationName(), VQX3CallSessionManager::SleepAssertionName)) {
        VQX3Log::debug("[%@] CallSessionManager started preventing the system from idle screen sleep, becuase there "
                       "are established calls.",
                       VQX3CallSessionManager::ClassName);
        m_systemSleepLocked = true;
    } else {
        VQX3Log::error("[%@] CallSessionManager failed to start preventing the system from idle screen sleep during "
                       "established call",
                       VQX3CallSessionManager::ClassName);
    }
}

void VQX3CallDeviceRouting::videoInterfaceOnVideoInactiveForChannelId(
    const std::shared_ptr<KXVideoInterface>& videoInterface, qint32 channelId) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", VQX3CallSessionManager::ClassName,
                   QStringLiteral("videoInterface:onVideoInactiveForChannelId:"), VQX3CallSessionManager::ClassName);
    if (deviceRoutingIsOnMainThread()) {
        NotificationCenter::defaultCenter().post(VQX3VideoChannelDidBecomeInactiveNotification, channelId);
        return;
    }
    // The lambda holds the manager and the interface, so both outlive the wait. On the main thread
    // the same method runs a second time and takes the posting branch.
    auto self = manager().shared_from_this();
    dispatchMain([self, videoInterface, channelId] {
        self->videoInterfaceOnVideoInactiveForChannelId(videoInterface, channelId);
    });
}

void VQX3CallDeviceRouting::videoInterfaceOnVideoResumedForChannelId(
    const std::shared_ptr<KXVideoInterface>& videoInterface, qint32 channelId) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", VQX3CallSessionManager::ClassName,
                   QStringLiteral("videoInterface:onVideoResumedForChannelId:"), VQX3CallSessionManager::ClassName);
    if (deviceRoutingIsOnMainThread()) {
        NotificationCenter::defaultCenter().post(VQX3VideoChannelDidBecomeActiveNotification, channelId);
        return;
    }
    auto self = manager().shared_from_this();
    dispatchMain([self, videoInterface, channelId] {
        self->videoInterfaceOnVideoResumedForChannelId(videoInterface, channelId);
    });
}
