// The video section of the device popover: the switch that adds video to or drops it
// from the host's call, and the fitting of the camera preview.
#include "VQX3DeviceSettingsViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Switch.h"

#include <QGridLayout>

void VQX3DeviceSettingsViewController::buildVideoSwitch(QGridLayout* grid, int& row) {
    m_videoSwitch = new VQX3Switch(this);
    m_videoSwitch->setObjectName(QStringLiteral("VQX3AutomationAVSettingsVideoSwitchIdentifier"));
    m_videoSwitch->setAccessibleName(VQX3LocalizedString("VQX3DeviceSettings.video.switch", "Video"));
    m_videoSwitch->setFixedSize(44, 22);
    QPointer<VQX3DeviceSettingsViewController> guard(this);
    m_videoSwitch->setAction([guard](VQX3Switch*) {
        if (guard) {
            guard->changeVideoConference();
        }
    });
    m_videoSwitch->hide();
    auto* title = new QLabel(VQX3LocalizedString("VQX3DeviceSettingsViewController.videoTitle", "Video"), this);
    title->setObjectName(QStringLiteral("VQX3DeviceSettingsVideoTitle"));
    title->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;")
                             .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name()));
    title->hide();
    m_videoTitleTextField = title;
    grid->addWidget(title, row, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(m_videoSwitch, row++, 0, 1, 2, Qt::AlignRight);
    auto& center = NotificationCenter::defaultCenter();
    for (const QString& name : {VQX3CallDidEscalateToVideoNotification, VQX3CallDidFailToEscalateToVideoNotification,
                                QStringLiteral("VQX3CallDidDeescalateToAudioNotification"),
                                QStringLiteral("VQX3CallDidFailToDeescalateToAudioNotification"),
                                QStringLiteral("VQX3CallCapabilitiesChangedNotification")}) {
        m_observers.push_back(center.addObserver(name, [guard](const Notification& n) {
            if (!guard) {
                return;
            }
            const qint64 bound = guard->m_videoSwitchCallSession ? guard->m_videoSwitchCallSession->callId() : 0;
            if (n.object.toLongLong() == bound) {
                guard->updateVideoSwitchState();
            }
        }));
    }
}

void VQX3DeviceSettingsViewController::configureVideoSwitchWithCallSession(std::shared_ptr<VQX3CallSession> session) {
    m_videoSwitchCallSession = std::move(session);
    m_videoSwitchCallEnd.reset();
    if (m_videoSwitchCallSession) {
        // The switch must not act on a call that is over.
        QPointer<VQX3DeviceSettingsViewController> guard(this);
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
    const bool hasVideo = session->callHasVideo();
    m_videoSwitch->setChecked(hasVideo);
    m_videoSwitch->setEnabled(hasVideo ? session->updateVideoModeCapabilityAllowed()
                                       : VQX3VideoFeatureManager::callCanBeEscalatedToVideo(*session));
}

void VQX3DeviceSettingsViewController::changeVideoConference() {
    if (!m_videoSwitch || !m_videoSwitchCallSession) {
        return;
    }
    if (m_videoSwitch->checked()) {
        m_videoSwitchCallSession->escalateCallToVideo();
    } else {
        m_videoSwitchCallSession->deescalateCallToAudio();
    }
    m_videoSwitch->setEnabled(false);
}

std::optional<QSizeF> VQX3DeviceSettingsViewController::sizePreviewToFit(const QSizeF& frame, const QSizeF& container) {
    if (frame.width() <= 0 || frame.height() <= 0 || container.width() <= 0 || container.height() <= 0) {
        return std::nullopt;
    }
    const double frameAspect = frame.width() / frame.height();
    const double containerAspect = container.width() / container.height();
    if (frameAspect > containerAspect) {
        return QSizeF(container.width(), container.width() / frameAspect);
    }
    return QSizeF(container.height() * frameAspect, container.height());
}
