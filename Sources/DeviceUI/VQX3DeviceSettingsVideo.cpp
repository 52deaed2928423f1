// The video section of the device popover: the switch that adds video to or drops it
// from the host's call, and the fitting of the camera preview.
#include "VQX3DeviceSettingsViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Switch.h"

#include <QGridLayout>

// Builds the switch and its title hidden; configureVideoSwitchWithCallSession shows them. The
// callbacks hold a QPointer rather than this, so one that fires after the controller is destroyed
// does nothing. Both widgets go into the same grid row, title left and switch right, and row moves
// on only once.
void VQX3DeviceSettingsViewController::buildVideoSwitch(QGridLayout* grid, int& row) {
    m_videoSwitch = new VQX3Switch(this);
    m_videoSwitch->setObjectName(VQX3AutomationAVSettingsVideoSwitchIdentifier);
    m_videoSwitch->setAccessibleName(VQX3LocalizedString("VQX3DeviceSettings.video.switch", "Video"));
    m_videoSwitch->setFixedSize(44, 22);
    QPointer<VQX3DeviceSettingsViewController> guard(this);
    m_videoSwitch->setAction([guard](VQX3Switch*) {
        if (guard) {
            guard->changeVideoConference();
        }
    });
    m_videoSwitch->hide();
    auto* title = new QLabel(VQX3LocalizedString("VQX3VideoTitle", "Video"), this);
    title->setObjectName(VQX3AutomationDeviceSettingsVideoTitleIdentifier);
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;")
                             .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name()));
    title->hide();
    m_videoTitleTextField = title;
    grid->addWidget(title, row, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(m_videoSwitch, row++, 0, 1, 2, Qt::AlignRight);
    auto& center = NotificationCenter::defaultCenter();
    // The failure notifications matter as much as the successes: changeVideoConference leaves the
    // switch disabled, and a refresh from here puts it back to what the call really does.
    for (const QString& name :
         {VQX3CallDidChangeCapabilitiesNotification, VQX3ConferenceDidUpdateCapabilitiesNotification,
          VQX3CallDidEscalateToVideoNotification, VQX3CallDidDeescalateToAudioNotification,
          VQX3CallDidFailToEscalateToVideoNotification, VQX3CallDidFailToDeescalateToAudioNotification,
          VQX3CallDidUpdateVideoChannelsNotification}) {
        m_observers.push_back(center.addObserver(name, [guard](const Notification& n) {
            if (!guard) {
                return;
            }
            // No object counts as call 0, as does no bound call.
            const qint64 bound = guard->m_videoSwitchCallSession ? guard->m_videoSwitchCallSession->callId() : 0;
            if (n.object.toLongLong() == bound) {
                guard->updateVideoSwitchState();
            }
        }));
    }
    // The video-call gate is re-evaluated while someone listens; the controller stops
    // listening when it goes.
    m_session->videoFeatureManager().addObserver(
        this,
        [guard](const Notification& n) {
            if (guard && n.object.toLongLong() ==
                             (guard->m_videoSwitchCallSession ? guard->m_videoSwitchCallSession->callId() : 0)) {
                guard->updateVideoSwitchState();
            }
        },
        VQX3NotificationVideoCallCanBeStarted);
    for (const QString& name :
         {VQX3CallServiceDidBecomeAvailableNotification, VQX3CallServiceDidBecomeUnavailableNotification}) {
        m_observers.push_back(center.addObserver(name, [guard](const Notification&) {
            if (guard && guard->m_videoSwitch) {
                const auto& session = guard->m_videoSwitchCallSession;
                guard->m_videoSwitch->setEnabled(session && session->media().updateVideoModeCapabilityAllowed());
            }
        }));
    }
}

// Binds the switch to a call, or to none when session is null. May be called again for another
// call.
void VQX3DeviceSettingsViewController::configureVideoSwitchWithCallSession(std::shared_ptr<VQX3CallSession> session) {
    m_videoSwitchCallSession = std::move(session);
    // The old end-of-call observer goes first, because its callback clears whatever session is
    // bound at the time and would otherwise drop the new call when the former one ends.
    m_videoSwitchCallEnd.reset();
    if (m_videoSwitchCallSession) {
        // The switch must not act on a call that is over.
        QPointer<VQX3DeviceSettingsViewController> guard(this);
        // Filtered by the call's id, so the end of some other call leaves this binding alone.
        m_videoSwitchCallEnd = NotificationCenter::defaultCenter().addObserver(
            VQX3CallDidEndNotification,
            [guard](const Notification&) {
                if (guard) {
                    guard->m_videoSwitchCallSession.reset();
                    guard->updateVideoSwitchState();
                }
            },
            nullptr, QVariant::fromValue(m_videoSwitchCallSession->callId()));
    }
    updateVideoSwitchState();
    if (m_videoSwitch) {
        m_videoSwitch->show();
    }
    if (m_videoTitleTextField) {
        m_videoTitleTextField->show();
    }
}

// Reads the whole state afresh from the bound call, so it may run after any notification and in
// any order. With no bound call the switch is off and disabled.
void VQX3DeviceSettingsViewController::updateVideoSwitchState() {
    if (!m_videoSwitch) {
        return;
    }
    const auto& session = m_videoSwitchCallSession;
    if (!session) {
        m_videoSwitch->setChecked(false);
        m_videoSwitch->setEnabled(false);
        return;
    }
    const bool hasVideo = session->media().callHasVideo();
    m_videoSwitch->setChecked(hasVideo);
    // The question depends on the direction: a call with video needs leave to change its mode,
    // while an audio call must pass the feature manager's escalation check. A conference has to
    // agree in both cases.
    const bool modeMayChange = hasVideo ? session->media().updateVideoModeCapabilityAllowed()
                                        : m_session->videoFeatureManager().callCanBeEscalatedToVideo(*session);
    m_videoSwitch->setEnabled(modeMayChange && conferenceAllowsVideo(*session));
}

// A one-to-one call has no conference to ask and passes. A conference call whose conference object
// is not there yet is refused, which keeps the switch disabled.
bool VQX3DeviceSettingsViewController::conferenceAllowsVideo(const VQX3CallSession& session) {
    if (!session.isConference()) {
        return true;
    }
    auto call = session.call();
    auto conference = call ? call->conference() : nullptr;
    if (!conference) {
        return false;
    }
    // Video already allowed is enough; failing that, the right to turn that permission on is
    // enough too.
    return conference->isVideoAllowed() || KXCapability::isAllowed(conference->updateVideoAllowedCapability());
}

// Runs as the switch's action and takes its checked state as the wanted one: checked asks for
// video, unchecked asks for audio only.
void VQX3DeviceSettingsViewController::changeVideoConference() {
    if (!m_videoSwitch || !m_videoSwitchCallSession) {
        return;
    }
    if (m_videoSwitch->checked()) {
        m_videoSwitchCallSession->media().escalateCallToVideo();
    } else {
        m_videoSwitchCallSession->media().deescalateCallToAudio();
    }
    // Blocks a second request while the first is under way. updateVideoSwitchState enables the
    // switch again when a notification for the call arrives.
    m_videoSwitch->setEnabled(false);
}

// Gives the largest size with the frame's aspect ratio that fits the container, or nullopt when
// any side is zero or negative, which also keeps the divisions below valid.
std::optional<QSizeF> VQX3DeviceSettingsViewController::sizePreviewToFit(const QSizeF& frame, const QSizeF& container) {
    if (frame.width() <= 0 || frame.height() <= 0 || container.width() <= 0 || container.height() <= 0) {
        return std::nullopt;
    }
    const double frameAspect = frame.width() / frame.height();
    const double containerAspect = container.width() / container.height();
    // A relatively wider frame is limited by width, otherwise by height. In a 232 x 150 container,
    // 1280 x 720 (1.78 against 1.55) gives 232 x 130.5, while 640 x 480 (1.33) gives 200 x 150.
    if (frameAspect > containerAspect) {
        return QSizeF(container.width(), container.width() / frameAspect);
    }
    return QSizeF(container.height() * frameAspect, container.height());
}
