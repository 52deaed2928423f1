#include "VQX3ConferenceRosterToolbarViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3ParticipantStateManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsWindow.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ToolkitImages.h"
#include "Sources/Windows/VQX3WindowIdentifiers.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/SharingUI/VQX3PresenterSharing.h"
#include "Sources/Video/VQX3VideoComponentView.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {
QIcon toolbarIcon(const QString& image, const QString& active = QString()) {
    QIcon icon;
    const auto add = [&icon](const QString& name, QIcon::State state) {
        icon.addPixmap(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(name + QStringLiteral(".normal"))),
                       QIcon::Normal, state);
        // The hover picture marks the button that has the keyboard focus.
        icon.addPixmap(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(name + QStringLiteral(".hover"))),
                       QIcon::Active, state);
    };
    add(image, QIcon::Off);
    if (!active.isEmpty()) {
        icon.addPixmap(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(active)), QIcon::Normal, QIcon::On);
        icon.addPixmap(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(active + QStringLiteral("Hover"))),
                       QIcon::Active, QIcon::On);
    }
    return icon;
}

// A picture button of the strip: its title is its tooltip and accessible name, not
// drawn, so that the seven controls fit the roster side's width.
QPushButton* makeButton(QWidget* parent, const QString& identifier, const QString& title, const QString& accessibleName,
                        bool checkable) {
    auto* button = new QPushButton(parent);
    button->setObjectName(identifier);
    button->setAccessibleName(accessibleName);
    button->setToolTip(title);
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"
                                         "QPushButton:hover { background: %1; border-radius: 4px; }")
                              .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3Fiord")).name()));
    return button;
}

QLabel* makeSeparator(QWidget* parent) {
    auto* separator = new QLabel(parent);
    separator->setPixmap(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("confroster-separator"))));
    separator->setFixedSize(1, 28);
    return separator;
}
} // namespace

VQX3ConferenceRosterToolbarViewController::VQX3ConferenceRosterToolbarViewController(
    const std::shared_ptr<VQX3CallSession>& callSession)
    : m_callSession(callSession), m_callId(callSession ? callSession->callId() : 0) {
    auto* view = new QWidget();
    view->setObjectName(VQX3AutomationConferenceRosterToolbarViewIdentifier);
    view->setFixedHeight(ToolbarHeight);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    view->setPalette(palette);
    // Left to right: leave | devices, sharing, meeting controls ... recording | camera, mute,
    // each at its own width, so that the strip fits the 300 points of the roster side.
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(SidePadding, 0, SidePadding, 0);
    layout->setSpacing(0);
    m_leaveButton = makeButton(
        view, VQX3AutomationConferenceRosterLeaveConferenceButtonIdentifier,
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.leaveButton.tooltip", "End call"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.leaveConferenceButton.accessibility", "Conference Leave"),
        false);
    m_leaveButton->setIcon(toolbarIcon(QStringLiteral("ConferenceRosterToolbarLeaveButton")));
    m_cameraButton =
        makeButton(view, VQX3AutomationConferenceRosterDisableVideoButtonIdentifier,
                   VQX3LocalizedString("VQX3ConferenceRosterToolbarView.disableVideoButton.tooltip", "Block camera"),
                   VQX3LocalizedString("VQX3ConferenceRosterToolbarView.disableVideoButton.accessibility",
                                       "Conference Disable Video"),
                   true);
    m_cameraButton->setIcon(toolbarIcon(QStringLiteral("ConferenceRosterToolbarDisableVideoButton"),
                                        QStringLiteral("ConferenceRosterToolbarDisableVideoButton.active")));
    m_muteButton = makeButton(
        view, VQX3AutomationConferenceRosterMuteAudioButtonIdentifier,
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.muteAudioButton.tooltip", "Mute call"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.muteAudioButton.accessibility", "Conference Mute"), true);
    m_muteButton->setIcon(toolbarIcon(QStringLiteral("ConferenceRosterToolbarMuteAudioButton"),
                                      QStringLiteral("ConferenceRosterToolbarMuteAudioButton.active")));
    m_mediaButton = makeButton(view, VQX3AutomationConferenceRosterMediaButtonIdentifier,
                               VQX3LocalizedString("VQX3ConferenceRosterToolbarView.mediaOptionButton.tooltip",
                                                   "Manage audio and video devices"),
                               VQX3LocalizedString("VQX3ConferenceRosterToolbarView.mediaOptionButton.accessibility",
                                                   "Conference Media Options"),
                               true);
    m_mediaButton->setIcon(toolbarIcon(QStringLiteral("ConferenceRosterToolbarMediaOptionsButton")));
    // The meeting-controls menu: the moderator controls with the recording, becoming
    // moderator, adding participants.
    m_moreButton = makeButton(
        view, VQX3AutomationConferenceRosterMeetingsControlButtonIdentifier,
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.meetingsControlButton.tooltip", "Meetings controls"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.meetingsControlButton.tooltip", "Meetings controls"),
        false);
    m_moreButton->setIcon(toolbarIcon(QStringLiteral("ConferenceRosterToolbarMeetingsControlButton")));
    // The recording badge: shown while the meeting records; pauses or resumes it.
    m_recordingButton = makeButton(
        view, VQX3AutomationConferenceRosterRecordingIndicatorIdentifier,
        VQX3LocalizedString("VQX3ConferenceRosterToolbarRecordingIndicatorTooltip", "Recording indicator"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarRecordingIndicatorTooltip", "Recording indicator"), false);
    // Sharing: created disabled, enabled once the collaboration allows it.
    m_collaborationButton =
        makeButton(view, VQX3AutomationConferenceRosterCollaborationOptionseButtonIdentifier,
                   VQX3LocalizedString("VQX3ConferenceRosterToolbarView.collaborationButton.tooltip", "Start sharing"),
                   VQX3LocalizedString("VQX3ConferenceRosterToolbarView.collaborationOptionsButton.accessibility",
                                       "Conference Colaboration Options"),
                   true);
    m_collaborationButton->setIcon(toolbarIcon(QStringLiteral("ConferenceRosterToolbarCollaborationOptionsButton")));
    m_collaborationButton->setEnabled(false);
    for (const auto& [button, width] :
         {std::pair{m_leaveButton, LeaveButtonWidth}, std::pair{m_mediaButton, MediaButtonsWidth},
          std::pair{m_collaborationButton, CollaborationOptionsButtonWidth},
          std::pair{m_moreButton, MeetingsControlButtonWidth}, std::pair{m_recordingButton, RecordingIndicatorWidth},
          std::pair{m_cameraButton, DisableVideoButtonWidth}, std::pair{m_muteButton, MediaButtonsWidth}}) {
        button->setFixedSize(width, ButtonHeight);
        button->setIconSize(QSize(std::min(width, 40), 28));
    }
    m_recordingButton->setIconSize(QSize(RecordingIndicatorWidth, RecordingIndicatorWidth));
    m_collaborationButton->setIconSize(QSize(28, 28));
    layout->addWidget(m_leaveButton);
    layout->addSpacing(8);
    layout->addWidget(makeSeparator(view));
    layout->addSpacing(8);
    layout->addWidget(m_mediaButton);
    m_collaborationSpacing = new QWidget(view);
    m_collaborationSpacing->setFixedWidth(ButtonsPadding);
    layout->addWidget(m_collaborationSpacing);
    layout->addWidget(m_collaborationButton);
    layout->addSpacing(ButtonsPadding);
    layout->addWidget(m_moreButton);
    layout->addStretch(1);
    layout->addSpacing(ButtonsPadding);
    layout->addWidget(m_recordingButton);
    layout->addSpacing(8);
    layout->addWidget(makeSeparator(view));
    layout->addSpacing(8);
    layout->addWidget(m_cameraButton);
    layout->addSpacing(8);
    layout->addWidget(m_muteButton);
    m_view = view;

    connect(m_leaveButton, &QPushButton::clicked, this, [this] { leaveConferenceAction(); });
    connect(m_moreButton, &QPushButton::clicked, this, [this] { showConferenceMenu(); });
    connect(m_collaborationButton, &QPushButton::clicked, this, [this] { collaborationOptionsAction(); });
    setCollaborationOptionsButtonVisibility(
        !VQX3CallEngineSettings::configurationValue(QStringLiteral("conferenceConfiguration.receiveOnlySharingEnabled"))
             .toBool());
    connect(m_mediaButton, &QPushButton::clicked, this, [this] { mediaOptionsAction(); });
    connect(m_recordingButton, &QPushButton::clicked, this, [this] { recordingIndicatorClicked(); });
    connect(m_muteButton, &QPushButton::clicked, this, [this] { muteAudioAction(); });
    connect(m_cameraButton, &QPushButton::clicked, this, [this] { disableVideoAction(); });

    auto& center = NotificationCenter::defaultCenter();
    const QVariant callId = QVariant::fromValue(m_callId);
    m_tokens.push_back(center.addObserver(VQX3NotificationConferenceDidChangeRecordingStatus,
                                          [this](const Notification&) { updateRecordingStatus(); }));
    m_tokens.push_back(center.addObserver(VQX3DeviceSettingsWindow::ChangeMediaOptionsButtonStateNotification,
                                          [this](const Notification&) {
                                              VQX3DeviceSettingsWindow* window = deviceSettingsWindow();
                                              m_mediaButton->setChecked(window && window->isVisible());
                                          }));
    updateRecordingStatus();
    m_tokens.push_back(center.addObserver(
        VQX3CallDidChangeMuteStatusNotification,
        [this](const Notification&) {
            refreshMuteAudioButtonState();
            if (m_rosterDelegate) {
                m_rosterDelegate->muteAudioStatusDidChange(false);
            }
        },
        this, callId));
    for (const QString& name :
         {VQX3CallDidUpdateVideoChannelsNotification, VQX3CallDidChangeCapabilitiesNotification}) {
        m_tokens.push_back(center.addObserver(
            name, [this](const Notification&) { refreshBlockCameraButtonState(); }, this, callId));
    }
    m_tokens.push_back(center.addObserver(VQX3ActiveParticipantDidChangeAudioStatus,
                                          [this](const Notification&) { refreshMuteAudioButtonState(); }));
    m_tokens.push_back(
        center.addObserver(VQX3LocalParticipantDidChangeAudioStatusByServer, [this](const Notification& n) {
            auto session = m_callSession.lock();
            auto local = session ? session->conferenceLocalParticipant() : nullptr;
            if (!local || n.object.value<std::shared_ptr<KXActiveParticipant>>() != local) {
                return;
            }
            refreshMuteAudioButtonState();
            if (m_rosterDelegate) {
                m_rosterDelegate->muteAudioStatusDidChange(true);
            }
        }));
    m_tokens.push_back(center.addObserver(VQX3ActiveParticipantDidChangeVideoStatus,
                                          [this](const Notification&) { refreshBlockCameraButtonState(); }));
    refreshMuteAudioButtonState();
    refreshBlockCameraButtonState();
}

VQX3ConferenceRosterToolbarViewController::~VQX3ConferenceRosterToolbarViewController() {
    m_tokens.clear();
    if (m_collaborationMenu) {
        VQX3Log::info("[%@] dealloc then will close collaborationMenuWindow popover for callID : %d", ClassName,
                      m_callId);
        m_collaborationMenu->disconnect(this);
        m_collaborationMenu->close();
    }
    if (m_view && !m_view->parentWidget()) {
        delete m_view.data();
    }
}

// --- Sharing ---------------------------------------------------------------------------------

void VQX3ConferenceRosterToolbarViewController::setCollaboration(std::shared_ptr<VQX3Collaboration> collaboration) {
    m_collaboration = std::move(collaboration);
}

void VQX3ConferenceRosterToolbarViewController::setCollaborationOptionsEnabled(bool enabled) {
    m_collaborationButton->setEnabled(enabled);
}

void VQX3ConferenceRosterToolbarViewController::setCollaborationOptionsButtonVisibility(bool visible) {
    // Without it the meeting-controls button follows the devices button.
    m_collaborationButton->setVisible(visible);
    m_collaborationSpacing->setVisible(visible);
}

void VQX3ConferenceRosterToolbarViewController::collaborationOptionsAction() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("collaborationOptionsAction:"));
    if (m_collaborationMenu && m_collaborationMenu->isVisible()) {
        VQX3Log::info("[%@] will close collaborationMenuWindow popover for callID : %d", ClassName, m_callId);
        closeCollaborationOptions();
        return;
    }
    showCollaborationOptions();
}

void VQX3ConferenceRosterToolbarViewController::showCollaborationOptions() {
    if (m_collaborationMenu && m_collaborationMenu->isVisible()) {
        return;
    }
    VQX3Log::info("[%@] will show collaborationMenuWindow popover for callID : %d", ClassName, m_callId);
    if (!VQX3PresenterSharing::openSharingMenuForCallId(m_callId, m_collaborationButton)) {
        m_collaborationButton->setChecked(false);
        return;
    }
    m_collaborationMenu = VQX3PresenterSharing::openSharingMenu();
    m_collaborationButton->setChecked(true);
    if (m_collaborationMenu) {
        // However the menu goes (a choice, a click outside, Escape), the button follows.
        connect(m_collaborationMenu, &QObject::destroyed, this, [this] { m_collaborationButton->setChecked(false); });
    }
}

void VQX3ConferenceRosterToolbarViewController::closeCollaborationOptions() {
    if (m_collaborationMenu) {
        m_collaborationMenu->close();
    }
    m_collaborationButton->setChecked(false);
}

void VQX3ConferenceRosterToolbarViewController::leaveConferenceAction() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("leaveConferenceAction"));
    auto container = VQX3Container::defaultContainer();
    auto manager = container ? container->component<VQX3CallSessionManager>() : nullptr;
    if (manager) {
        manager->ignoreOrEndCallWithID(m_callId, VQX3ConferenceWindowIdentifier, nullptr);
    } else if (auto session = m_callSession.lock()) {
        session->endCall();
    }
}

void VQX3ConferenceRosterToolbarViewController::muteAudioAction() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("muteAudioAction"));
    if (auto session = m_callSession.lock()) {
        session->toggleAudioMuted();
    }
    refreshMuteAudioButtonState();
}

void VQX3ConferenceRosterToolbarViewController::disableVideoAction() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("disableVideoAction"));
    if (auto session = m_callSession.lock()) {
        session->toggleVideoBlocked();
    }
    refreshBlockCameraButtonState();
}

QString VQX3ConferenceRosterToolbarViewController::retrieveMuteButtonTooltipText() const {
    auto session = m_callSession.lock();
    if (VQX3AudioFeatureManager::isOtherPhoneActivated()) {
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlMuteIsDisabled",
                                   "Mute is disabled in the current mode");
    }
    const bool on = m_muteButton->isChecked();
    if (on && session && session->isConferenceLectureModeActive()) {
        return VQX3LocalizedString("VQX3LectureModeIsActiveTooltip", "Lecture mode is active");
    }
    return on ? VQX3LocalizedString("VQX3ConferenceRosterToolbarView.unmuteAudioButton.tooltip", "Unmute call")
              : VQX3LocalizedString("VQX3ConferenceRosterToolbarView.muteAudioButton.tooltip", "Mute call");
}

QString VQX3ConferenceRosterToolbarViewController::retrieveDisableVideoButtonTooltip() const {
    if (VQX3AudioFeatureManager::isOtherPhoneActivated() ||
        VQX3ConnectionManager::isSharedControlEnabledForCurrentUser()) {
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlVideoIsDisabled",
                                   "Video is disabled in the current mode");
    }
    if (!VQX3VideoFeatureManager::isCameraAvailable()) {
        return VQX3LocalizedString("VQX3AudioVideoMainMenuNoCameraDevice", "No Camera available");
    }
    if (!VQX3VideoFeatureManager::isVideoEnabled()) {
        return VQX3LocalizedString("VQX3VideoDisabledInSettings.blockedCamToolTip",
                                   "Video must be enabled in settings");
    }
    return m_cameraButton->isChecked()
               ? VQX3LocalizedString("VQX3ConferenceRosterToolbarView.enableVideoButton.tooltip", "Unblock camera")
               : VQX3LocalizedString("VQX3ConferenceRosterToolbarView.disableVideoButton.tooltip", "Block camera");
}

void VQX3ConferenceRosterToolbarViewController::refreshMuteAudioButtonState() {
    auto session = m_callSession.lock();
    m_muteButton->setEnabled(session && session->audioMuteAllowed());
    m_muteButton->setChecked(session && session->isAudioMutedLocallyOrByRemote());
    m_muteButton->setToolTip(retrieveMuteButtonTooltipText());
}

void VQX3ConferenceRosterToolbarViewController::refreshBlockCameraButtonState() {
    auto session = m_callSession.lock();
    const bool enabled = session && session->videoBlockAllowed();
    VQX3Log::debug("[%@] Video button enable state: %@", ClassName,
                   enabled ? QStringLiteral("YES") : QStringLiteral("NO"));
    m_cameraButton->setEnabled(enabled);
    m_cameraButton->setChecked(session && (session->videoBlocked() || session->isVideoBlockedByRemote()));
    m_cameraButton->setToolTip(retrieveDisableVideoButtonTooltip());
}

void VQX3ConferenceRosterToolbarViewController::showConferenceMenu() {
    auto session = m_callSession.lock();
    if (!session) {
        return;
    }
    auto manager = VQX3CallMenuManager::sharedInstance();
    // A moderator gets the moderator controls; a participant can ask to become one.
    auto tree = session->localUserModerator() ? manager->conferenceCallMenuForCallSession(session)
                                              : manager->participantConferenceCallMenuForCallSession(session);
    VQX3CallMenuManager::updateMenuItemsWithRootNode(tree, *session);
    VQX3CallMenuManager::showTreeNextToWidget(tree, m_moreButton);
}

void VQX3ConferenceRosterToolbarViewController::mediaOptionsAction() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("mediaOptionsAction:"));
    if (!m_rosterDelegate) {
        m_mediaButton->setChecked(false);
        return;
    }
    VQX3DeviceSettingsWindow* window = m_rosterDelegate->deviceSettingsWindow();
    if (window && window->isVisible()) {
        window->closePopover();
        return;
    }
    m_rosterDelegate->showDeviceSettingsMenu(m_mediaButton);
    window = m_rosterDelegate->deviceSettingsWindow();
    m_mediaButton->setChecked(window && window->isVisible());
}

void VQX3ConferenceRosterToolbarViewController::updateRecordingStatus() {
    auto session = m_callSession.lock();
    const bool shown = session && session->isConferenceRecordingActiveOrPaused();
    const bool paused = session && session->isConferenceRecordingPaused();
    m_recordingButton->setVisible(shown);
    m_recordingButton->setIcon(QPixmap::fromImage(
        VQX3ToolkitImages::imageNamed(paused ? QStringLiteral("ConferenceRosterToolbarRecordingStatus.paused")
                                             : QStringLiteral("ConferenceRosterToolbarRecordingStatus.on"))));
    m_recordingButton->setProperty("paused", paused);
    m_recordingButton->setAccessibleDescription(
        paused ? VQX3LocalizedString("VQX3ConferenceMenuRecordingPausedLabel", "Recording is paused") : QString());
    m_recordingButton->setEnabled(
        session && (session->pauseRecordingCapabilityAllowed() || session->resumeRecordingCapabilityAllowed()));
}

void VQX3ConferenceRosterToolbarViewController::recordingIndicatorClicked() {
    auto session = m_callSession.lock();
    if (session && (session->pauseRecordingCapabilityAllowed() || session->resumeRecordingCapabilityAllowed())) {
        session->togglePauseConferenceRecording();
    }
}

VQX3DeviceSettingsWindow* VQX3ConferenceRosterToolbarViewController::deviceSettingsWindow() const {
    return m_rosterDelegate ? m_rosterDelegate->deviceSettingsWindow() : nullptr;
}
