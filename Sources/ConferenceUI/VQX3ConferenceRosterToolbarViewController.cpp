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
#include "Sources/CallUI/VQX3CallMenusSession.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsWindow.h"
#include "Sources/Collaboration/VQX3CollaborationSession.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3CollaborationManager.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/SharingUI/VQX3PresenterSharing.h"
#include "Sources/Video/VQX3VideoComponentView.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Calls/VQX3ConferenceControlModes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
QImage toolbarImage(const QString& name) { return VQX3ToolkitImages::imageNamed(name); }

// A picture button that keeps its own accessible name while its tooltip follows the
// call's state (a toolkit button is otherwise named after its tooltip); an on/off button
// whose tooltip says what a press does next ("Unmute call" while muted) is named by it.
const char* const NameFollowsToolTipProperty = "vqx3NameFollowsToolTip";

template <class Base>
class NamedButton : public Base {
public:
    NamedButton(QWidget* parent, QString name) : Base(parent), m_name(std::move(name)) {
        this->setAccessibleName(m_name);
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = Base::event(event);
        if (event->type() == QEvent::ToolTipChange) {
            const bool follows = this->property(NameFollowsToolTipProperty).toBool() && !this->toolTip().isEmpty();
            const QString name = follows ? this->toolTip() : m_name;
            if (this->accessibleName() != name) {
                this->setAccessibleName(name);
            }
        }
        return handled;
    }

private:
    QString m_name;
};

// A picture button of the strip: its title is its tooltip, not drawn, so that the seven
// controls fit the roster side's width. The on/off buttons are toggle buttons, which a
// screen reader's toggle clicks as a press does. Screen readers read the title, the
// words a person reads on the button; the accessibility label stands in only for a
// button without one.
template <class Button>
Button* makeButton(QWidget* parent, const QString& identifier, const QString& image, const QString& title,
                   const QString& accessibleName, int width) {
    auto* button = new NamedButton<Button>(parent, title.isEmpty() ? accessibleName : title);
    // The accessibility label stays with the button, as its description.
    if (!title.isEmpty() && accessibleName != title) {
        button->setAccessibleDescription(accessibleName);
    }
    button->setObjectName(identifier);
    button->setToolTip(title);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setNormalImage(toolbarImage(image + QStringLiteral(".normal")));
    button->setHoverImage(toolbarImage(image + QStringLiteral(".hover")));
    button->setFixedSize(width, VQX3ConferenceRosterToolbarViewController::ButtonHeight);
    return button;
}

// The separators sit at the strip's centre, the buttons a point above it: the layout
// keeps 2 points under the buttons, so a separator reaches 2 points further down.
QLabel* makeSeparator(QWidget* parent) {
    auto* separator = new QLabel(parent);
    const QImage image = VQX3ToolkitImages::imageNamed(QStringLiteral("confroster-separator"));
    separator->setPixmap(QPixmap::fromImage(image));
    separator->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
    separator->setFixedSize(1, (image.isNull() ? 28 : image.height()) + 2);
    return separator;
}
} // namespace

VQX3ConferenceRosterToolbarViewController::VQX3ConferenceRosterToolbarViewController(
    std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3CollaborationSession> collaborations,
    std::shared_ptr<VQX3CallMenusSession> menus, const std::shared_ptr<VQX3CallSession>& callSession)
    : m_session(std::move(session)), m_collaborations(std::move(collaborations)), m_menus(std::move(menus)),
      m_callSession(callSession), m_callId(callSession ? callSession->callId() : 0) {
    Q_ASSERT(m_session && m_collaborations && m_menus);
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
    // The buttons are centred a point above the strip's centre.
    layout->setContentsMargins(SidePadding, 0, SidePadding, 2);
    layout->setSpacing(0);
    makeButtons(view);
    layOutButtons(view, layout);
    m_view = view;
    makeBadges(view);
    connectButtons();
    refreshBlockCameraButtonState();
    refreshMuteAudioButtonState();
    observeNotifications(callSession);
    updateToolbarDevicesButtonImage();
    makeConferenceMenu(callSession);
    // A two-party call's sharing can be shared at once; otherwise the window enables it.
    m_collaborationButton->setEnabled(callSession && callSession->sharing().isP2PCallBFCPSharingActive());
    updateMediaOptionsButtonEnabled();
    view->installEventFilter(this);
}

// The toolbar's popovers tell it how they closed.
class VQX3ConferenceRosterToolbarViewController::PopoverEvents : public VQX3PopoverDelegate {
public:
    explicit PopoverEvents(VQX3ConferenceRosterToolbarViewController* owner) : m_owner(owner) {}
    void popoverDidCloseByUserInteraction(VQX3Popover* popover) override {
        if (m_owner) {
            m_owner->popoverDidCloseByUserInteraction(popover);
        }
    }

private:
    QPointer<VQX3ConferenceRosterToolbarViewController> m_owner;
};

void VQX3ConferenceRosterToolbarViewController::makeConferenceMenu(
    const std::shared_ptr<VQX3CallSession>& callSession) {
    m_popoverEvents = std::make_shared<PopoverEvents>(this);
    auto manager = m_menus->callMenuManager();
    if (!callSession || !manager) {
        return;
    }
    m_conferenceMenuFlowController = VQX3MenuFlowController::make();
    m_conferenceMenuWindow =
        new VQX3MenuWindow(m_conferenceMenuFlowController, manager->conferenceCallMenuForCallSession(callSession));
    m_conferenceMenuWindow->setObjectName(VQX3AutomationConferenceRosterMeetingControlsMenuWindowIdentifier);
    m_conferenceMenuWindow->setPreferredArrowPosition(0.0);
    m_conferenceMenuWindow->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Left |
                                        VQX3PopoverPlacement::Right);
    m_conferenceMenuWindow->setPopoverDelegate(m_popoverEvents);
}

void VQX3ConferenceRosterToolbarViewController::popoverDidCloseByUserInteraction(QWidget* popover) {
    if (popover && popover == m_collaborationMenu) {
        m_collaborationButton->setChecked(false);
    }
    m_moreButton->setChecked(false);
}

void VQX3ConferenceRosterToolbarViewController::viewWillAppear() {
    m_mediaButton->setFocus();
    updateRecordingStatusWithCallSession(m_callSession.lock());
}

void VQX3ConferenceRosterToolbarViewController::makeButtons(QWidget* view) {
    using Toolbar = VQX3ConferenceRosterToolbarViewController;
    m_leaveButton = makeButton<VQX3HoverButton>(
        view, VQX3AutomationConferenceRosterLeaveConferenceButtonIdentifier,
        QStringLiteral("ConferenceRosterToolbarLeaveButton"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.leaveButton.tooltip", "End call"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.leaveConferenceButton.accessibility", "Leave"),
        Toolbar::LeaveButtonWidth);
    m_cameraButton = makeButton<VQX3ToggleButton>(
        view, VQX3AutomationConferenceRosterDisableVideoButtonIdentifier,
        QStringLiteral("ConferenceRosterToolbarDisableVideoButton"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.disableVideoButton.tooltip", "Block camera"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.disableVideoButton.accessibility",
                            "Conference Disable Video"),
        Toolbar::DisableVideoButtonWidth);
    m_muteButton = makeButton<VQX3ToggleButton>(
        view, VQX3AutomationConferenceRosterMuteAudioButtonIdentifier,
        QStringLiteral("ConferenceRosterToolbarMuteAudioButton"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.muteAudioButton.tooltip", "Mute call"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.muteAudioButton.accessibility", "Mute"),
        Toolbar::MediaButtonsWidth);
    for (VQX3ToggleButton* button : {m_cameraButton, m_muteButton}) {
        button->setProperty(NameFollowsToolTipProperty, true);
        const QString image = button == m_cameraButton ? QStringLiteral("ConferenceRosterToolbarDisableVideoButton")
                                                       : QStringLiteral("ConferenceRosterToolbarMuteAudioButton");
        button->setAlternateNormalImage(toolbarImage(image + QStringLiteral(".active")));
        button->setAlternateHoverImage(toolbarImage(image + QStringLiteral(".activeHover")));
    }
    m_mediaButton = makeButton<VQX3ToggleButton>(
        view, VQX3AutomationConferenceRosterMediaButtonIdentifier,
        QStringLiteral("ConferenceRosterToolbarMediaOptionsButton"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.mediaOptionButton.tooltip",
                            "Manage audio and video devices"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.mediaOptionButton.accessibility",
                            "Conference Media Options"),
        Toolbar::MediaButtonsWidth);
    m_mediaButton->setAlternateNormalImage(
        toolbarImage(QStringLiteral("ConferenceRosterToolbarMediaOptionsButton.hover")));
    // The meeting-controls menu: the moderator controls with the recording, becoming
    // moderator, adding participants.
    m_moreButton = makeButton<VQX3ToggleButton>(
        view, VQX3AutomationConferenceRosterMeetingsControlButtonIdentifier,
        QStringLiteral("ConferenceRosterToolbarMeetingsControlButton"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.meetingsControlButton.tooltip", "Meetings controls"),
        QString(), Toolbar::MeetingsControlButtonWidth);
    // On while its menu is open.
    m_moreButton->setAlternateNormalImage(
        toolbarImage(QStringLiteral("ConferenceRosterToolbarMeetingsControlButton.hover")));
    // The recording badge: shown while the meeting records; pauses or resumes it.
    m_recordingButton = makeButton<VQX3HoverButton>(
        view, VQX3AutomationConferenceRosterRecordingIndicatorIdentifier,
        QStringLiteral("ConferenceRosterToolbarRecordingStatus"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarRecordingIndicatorTooltip", "Recording indicator"), QString(),
        Toolbar::RecordingIndicatorWidth);
    m_recordingButton->setNormalImage(toolbarImage(QStringLiteral("ConferenceRosterToolbarRecordingStatus.on")));
    m_recordingButton->setHoverImage(toolbarImage(QStringLiteral("ConferenceRosterToolbarRecordingStatus.on")));
    // Sharing: created disabled, enabled once the collaboration allows it.
    m_collaborationButton = makeButton<VQX3ToggleButton>(
        view, VQX3AutomationConferenceRosterCollaborationOptionseButtonIdentifier,
        QStringLiteral("ConferenceRosterToolbarCollaborationOptionsButton"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.collaborationButton.tooltip", "Start sharing"),
        VQX3LocalizedString("VQX3ConferenceRosterToolbarView.collaborationOptionsButton.accessibility",
                            "Conference Colaboration Options"),
        Toolbar::CollaborationOptionsButtonWidth);
    m_collaborationButton->setEnabled(false);
}

void VQX3ConferenceRosterToolbarViewController::layOutButtons(QWidget* view, QHBoxLayout* layout) {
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
}

void VQX3ConferenceRosterToolbarViewController::makeBadges(QWidget* view) {
    // The badges lie over the strip at the top right corner of their buttons.
    auto makeBadge = [view](const QString& identifier) {
        auto* badge = new QLabel(view);
        badge->setObjectName(identifier);
        badge->setFixedSize(BadgeSize, BadgeSize);
        badge->setScaledContents(true);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->hide();
        return badge;
    };
    m_audioBadge = makeBadge(VQX3AutomationConferenceRosterAudioAdditionalInformationIdentifier);
    m_videoBadge = makeBadge(VQX3AutomationConferenceRosterVideoAdditionalInformationIdentifier);
    m_muteButton->installEventFilter(this);
    m_cameraButton->installEventFilter(this);
}

void VQX3ConferenceRosterToolbarViewController::connectButtons() {
    connect(m_leaveButton, &QAbstractButton::clicked, this, [this] { leaveConferenceAction(); });
    connect(m_moreButton, &QAbstractButton::clicked, this, [this] { showConferenceMenuRelativeToView(m_moreButton); });
    connect(m_collaborationButton, &QAbstractButton::clicked, this, [this] { collaborationOptionsAction(); });
    setCollaborationOptionsButtonVisibility(
        !m_session->callEngineSettings()
             .configurationValue(QStringLiteral("conferenceConfiguration.receiveOnlySharingEnabled"))
             .toBool());
    connect(m_mediaButton, &QAbstractButton::clicked, this, [this] { mediaOptionsAction(); });
    connect(m_recordingButton, &QAbstractButton::clicked, this, [this] { recordingIndicatorClicked(); });
    connect(m_muteButton, &QAbstractButton::clicked, this, [this] { muteAudioAction(); });
    connect(m_cameraButton, &QAbstractButton::clicked, this, [this] { disableVideoAction(); });
}

void VQX3ConferenceRosterToolbarViewController::observeNotifications(
    const std::shared_ptr<VQX3CallSession>& callSession) {
    auto& center = NotificationCenter::defaultCenter();
    const QVariant callId = QVariant::fromValue(m_callId);
    // The participant notifications come from the local participant as the call has it
    // now, or from anyone while it has none.
    const auto local = callSession ? callSession->conferenceLocalParticipant() : nullptr;
    m_observedLocalParticipant = local;
    m_observesAnyParticipant = local == nullptr;
    m_tokens.push_back(
        center.addObserver(VQX3NotificationConferenceDidChangeRecordingStatus, [this](const Notification& n) {
            updateRecordingStatus(n);
            updateMenus();
        }));
    m_tokens.push_back(center.addObserver(VQX3NotificationConferenceDidChangeLectureModeStatus,
                                          [this](const Notification& n) { updateLectureModeStatus(n); }));
    for (const QString& name :
         {VQX3NotificationConferencedidChangeEntryExitToneStatus, VQX3NotificationConferencedidChangeContinuationStatus,
          VQX3NotificationConferenceDidChangeVideoStatus, VQX3NotificationConferenceDidChangeLockStatus}) {
        m_tokens.push_back(center.addObserver(name, [this](const Notification&) { updateMenus(); }));
    }
    const qint64 ownCallId = m_callId;
    auto forThisCall = [ownCallId](const Notification& notification) {
        bool isNumber = false;
        return notification.object.toLongLong(&isNumber) == ownCallId && isNumber;
    };
    m_tokens.push_back(
        center.addObserver(VQX3ConferenceDidUpdateCapabilitiesNotification, [this, forThisCall](const Notification& n) {
            if (forThisCall(n)) {
                capabilitiesDidChange();
            }
        }));
    for (const QString& name :
         {VQX3CallServiceDidBecomeAvailableNotification, VQX3CallServiceDidBecomeUnavailableNotification}) {
        m_tokens.push_back(center.addObserver(name, [this, forThisCall](const Notification& n) {
            if (forThisCall(n)) {
                callServiceStateDidChange();
            }
        }));
    }
    m_tokens.push_back(center.addObserver(VQX3ConferenceDidUpdateActiveParticipantsNotification,
                                          [this, forThisCall](const Notification& n) {
                                              if (forThisCall(n)) {
                                                  updateParticipantsList(n);
                                              }
                                          }));
    m_tokens.push_back(center.addObserver(VQX3CameraDeviceListChanged,
                                          [this](const Notification& n) { blockCameraStateDidChange(n); }));
    for (const QString& name : {VQX3SpeakerVolumeChanged, VQX3SpeakerDeviceChanged}) {
        m_tokens.push_back(center.addObserver(
            name, [this](const Notification& n) { devicesDidChangedSpeakerPropertiesNotificaton(n); }));
    }
    // No device changes while a voice message is being recorded.
    m_tokens.push_back(center.addObserver(VQX3AudioHelperActiveRecordingChanged,
                                          [this](const Notification&) { updateMediaOptionsButtonEnabled(); }));
    m_tokens.push_back(center.addObserver(VQX3DeviceSettingsWindow::ChangeMediaOptionsButtonStateNotification,
                                          [this](const Notification& n) { updateMediaOptionsButton(n); }));
    updateRecordingStatusWithCallSession(callSession);
    m_tokens.push_back(center.addObserver(
        VQX3CallDidChangeMuteStatusNotification, [this](const Notification& n) { updateMuteState(n); }, this, callId));
    for (const QString& name :
         {VQX3CallDidUpdateVideoChannelsNotification, VQX3CallDidChangeCapabilitiesNotification}) {
        m_tokens.push_back(center.addObserver(
            name, [this](const Notification& n) { blockCameraStateDidChange(n); }, this, callId));
    }
    m_tokens.push_back(center.addObserver(VQX3ActiveParticipantDidChangeAudioStatus,
                                          [this](const Notification& n) { updateRemoteAudioStatus(n); }));
    m_tokens.push_back(center.addObserver(VQX3LocalParticipantDidChangeAudioStatusByServer,
                                          [this](const Notification& n) { updateRemoteAudioStatusToUnmuted(n); }));
    m_tokens.push_back(center.addObserver(VQX3ActiveParticipantDidChangeVideoStatus,
                                          [this](const Notification& n) { updateRemoteVideoStatus(n); }));
}

VQX3ConferenceRosterToolbarViewController::~VQX3ConferenceRosterToolbarViewController() {
    m_tokens.clear();
    if (m_collaborationMenu) {
        VQX3Log::info("[%@] dealloc then will close collaborationMenuWindow popover for callID : %d", ClassName,
                      m_callId);
        m_collaborationMenu->disconnect(this);
        m_collaborationMenu->close();
    }
    closeConferenceMenu();
    if (m_conferenceMenuWindow) {
        m_conferenceMenuWindow->setPopoverDelegate({});
        m_conferenceMenuWindow->release();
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
    showCollaborationOptionsWithSender(m_collaborationButton);
}

void VQX3ConferenceRosterToolbarViewController::showCollaborationOptions() {
    showCollaborationOptionsWithSender(m_collaborationButton);
}

void VQX3ConferenceRosterToolbarViewController::showCollaborationOptionsWithSender(QAbstractButton* sender) {
    if (m_collaborationMenu && m_collaborationMenu->isVisible()) {
        return;
    }
    QAbstractButton* from = sender ? sender : m_collaborationButton;
    VQX3Log::info("[%@] will show collaborationMenuWindow popover for callID : %d", ClassName, m_callId);
    auto collaboration = m_collaboration;
    if (!collaboration) {
        auto manager = m_collaborations->collaborationManager();
        collaboration = manager ? manager->collaborationWithCallId(m_callId) : nullptr;
    }
    // The arrow at the button's centre along the popover's 266 points.
    const double arrowPosition = (from->x() + from->width() * 0.5) / SharingPopoverWidth;
    m_collaborationMenu = VQX3PresenterSharing::openSharingPopover(
        collaboration, from, arrowPosition, VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
    m_collaborationButton->setChecked(m_collaborationMenu != nullptr);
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
    if (auto manager = m_session->callSessionManager()) {
        manager->ignoreOrEndCallWithID(m_callId, VQX3ConferenceWindowIdentifier, nullptr);
    } else if (auto session = m_callSession.lock()) {
        session->endCall();
    }
}

void VQX3ConferenceRosterToolbarViewController::muteAudioAction() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("muteAudioAction"));
    if (auto session = m_callSession.lock()) {
        session->media().toggleAudioMuted();
    }
    refreshMuteAudioButtonState();
}

void VQX3ConferenceRosterToolbarViewController::disableVideoAction() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("disableVideoAction"));
    if (auto session = m_callSession.lock()) {
        session->media().toggleVideoBlocked();
    }
    refreshBlockCameraButtonState();
}

QString VQX3ConferenceRosterToolbarViewController::retrieveMuteButtonTooltipText() const {
    auto session = m_callSession.lock();
    if (m_session->audioFeatureManager().isOtherPhoneActivated()) {
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlMuteIsDisabled",
                                   "Mute is disabled in the current mode");
    }
    const bool on = m_muteButton->isChecked();
    if (on && session && session->moderation().isConferenceLectureModeActive()) {
        return VQX3LocalizedString("VQX3LectureModeIsActiveTooltip", "Lecture mode is active");
    }
    return on ? VQX3LocalizedString("VQX3ConferenceRosterToolbarView.unmuteAudioButton.tooltip", "Unmute call")
              : VQX3LocalizedString("VQX3ConferenceRosterToolbarView.muteAudioButton.tooltip", "Mute call");
}

QString VQX3ConferenceRosterToolbarViewController::retrieveDisableVideoButtonTooltip() const {
    const auto connection = m_session->connectionManager();
    if (m_session->audioFeatureManager().isOtherPhoneActivated() ||
        (connection && connection->isSharedControlEnabled())) {
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlVideoIsDisabled",
                                   "Video is disabled in the current mode");
    }
    if (!m_session->videoFeatureManager().isCameraAvailable()) {
        return VQX3LocalizedString("VQX3AudioVideoMainMenuNoCameraDevice", "No Camera available");
    }
    if (!m_session->videoFeatureManager().isVideoEnabled()) {
        return VQX3LocalizedString("VQX3VideoDisabledInSettings.blockedCamToolTip",
                                   "Video must be enabled in settings");
    }
    return m_cameraButton->isChecked()
               ? VQX3LocalizedString("VQX3ConferenceRosterToolbarView.enableVideoButton.tooltip", "Unblock camera")
               : VQX3LocalizedString("VQX3ConferenceRosterToolbarView.disableVideoButton.tooltip", "Block camera");
}

void VQX3ConferenceRosterToolbarViewController::refreshMuteAudioButtonState() {
    auto session = m_callSession.lock();
    m_muteButton->setEnabled(session && session->media().audioMuteAllowed());
    m_muteButton->setChecked(session && session->media().isAudioMutedLocallyOrByRemote());
    m_muteButton->setToolTip(retrieveMuteButtonTooltipText());
    if (session) {
        const int mode = int(session->media().conferenceParticipantAudioMuteMode());
        setBadge(m_audioBadge, audioBadgeImageName(mode), audioBadgeDescription(mode));
    }
}

void VQX3ConferenceRosterToolbarViewController::refreshBlockCameraButtonState() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("refreshBlockCameraButtonState"));
    auto session = m_callSession.lock();
    const bool enabled = session && session->media().videoBlockAllowed();
    VQX3Log::debug("[%@] Video button enable state: %@", ClassName,
                   enabled ? QStringLiteral("YES") : QStringLiteral("NO"));
    m_cameraButton->setEnabled(enabled);
    m_cameraButton->setChecked(session &&
                               (session->media().videoBlocked() || session->media().isVideoBlockedByRemote()));
    m_cameraButton->setToolTip(retrieveDisableVideoButtonTooltip());
    if (session) {
        const int mode = int(session->media().conferenceParticipantCameraBlockMode());
        setBadge(m_videoBadge, videoBadgeImageName(mode), videoBadgeDescription(mode));
    }
}

QString VQX3ConferenceRosterToolbarViewController::audioBadgeImageName(int audioMuteMode) {
    switch (VQX3AudioMuteMode(audioMuteMode)) {
    case VQX3AudioMuteMode::Unrestricted:
        return QString();
    case VQX3AudioMuteMode::MutedByServer:
        return QStringLiteral("RosterToolbarModeratorIndicator");
    case VQX3AudioMuteMode::LectureMode:
        return QStringLiteral("RosterToolbarLectureModeIndicator");
    case VQX3AudioMuteMode::SharedControl:
        return QStringLiteral("call-notification-shared-control-normal");
    case VQX3AudioMuteMode::PresentationOnly:
        return QStringLiteral("ic_conference_presentationonly-call");
    case VQX3AudioMuteMode::OtherPhone:
        return QStringLiteral("tc-mode-badge-outline");
    }
    return QString();
}

QString VQX3ConferenceRosterToolbarViewController::videoBadgeImageName(int cameraBlockMode) {
    switch (VQX3CameraBlockMode(cameraBlockMode)) {
    case VQX3CameraBlockMode::Unrestricted:
        return QString();
    case VQX3CameraBlockMode::BlockedByServer:
        return QStringLiteral("RosterToolbarModeratorIndicator");
    case VQX3CameraBlockMode::LectureMode:
        return QStringLiteral("RosterToolbarLectureModeIndicator");
    }
    return QString();
}

QString VQX3ConferenceRosterToolbarViewController::audioBadgeDescription(int audioMuteMode) {
    switch (VQX3AudioMuteMode(audioMuteMode)) {
    case VQX3AudioMuteMode::MutedByServer:
        return VQX3LocalizedString("kVQX3ConferenceAudioMutedByServerNotification",
                                   "The moderator muted your microphone");
    case VQX3AudioMuteMode::LectureMode:
        return VQX3LocalizedString("VQX3LectureModeIsActiveTooltip", "Lecture mode is active");
    case VQX3AudioMuteMode::SharedControl:
    case VQX3AudioMuteMode::OtherPhone:
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlMuteIsDisabled",
                                   "Mute is disabled in the current mode");
    case VQX3AudioMuteMode::PresentationOnly:
        return VQX3LocalizedString("VQX3ConferenceRosterToolbarView.presentationOnlyBadge.accessibility",
                                   "Presentation only");
    case VQX3AudioMuteMode::Unrestricted:
        break;
    }
    return QString();
}

QString VQX3ConferenceRosterToolbarViewController::videoBadgeDescription(int cameraBlockMode) {
    switch (VQX3CameraBlockMode(cameraBlockMode)) {
    case VQX3CameraBlockMode::BlockedByServer:
        return VQX3LocalizedString("kVQX3ConferenceVideoMutedByServerNotification",
                                   "The moderator blocked your camera");
    case VQX3CameraBlockMode::LectureMode:
        return VQX3LocalizedString("VQX3LectureModeIsActiveTooltip", "Lecture mode is active");
    case VQX3CameraBlockMode::Unrestricted:
        break;
    }
    return QString();
}

void VQX3ConferenceRosterToolbarViewController::setBadge(QLabel* badge, const QString& imageName,
                                                         const QString& description) {
    if (!badge) {
        return;
    }
    badge->setProperty("imageName", imageName);
    badge->setAccessibleName(description);
    if (imageName.isEmpty()) {
        badge->clear();
        badge->hide();
        return;
    }
    badge->setPixmap(QPixmap::fromImage(toolbarImage(imageName)));
    placeBadges();
    badge->show();
    badge->raise();
}

QRect VQX3ConferenceRosterToolbarViewController::badgeGeometryForButton(const QRect& buttonGeometry) {
    return QRect(buttonGeometry.right() + 1 + BadgeRightOverhang - BadgeSize, buttonGeometry.top() - BadgeTopOverhang,
                 BadgeSize, BadgeSize);
}

void VQX3ConferenceRosterToolbarViewController::placeBadges() {
    if (m_audioBadge && m_muteButton) {
        m_audioBadge->setGeometry(badgeGeometryForButton(m_muteButton->geometry()));
    }
    if (m_videoBadge && m_cameraButton) {
        m_videoBadge->setGeometry(badgeGeometryForButton(m_cameraButton->geometry()));
    }
}

bool VQX3ConferenceRosterToolbarViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Show) {
        viewWillAppear();
    }
    if ((watched == m_muteButton || watched == m_cameraButton) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeBadges();
    }
    return QObject::eventFilter(watched, event);
}

void VQX3ConferenceRosterToolbarViewController::updateToolbarDevicesButtonImage() {
    auto devices = m_session->devices();
    m_speakerMuted = devices && devices->volumes().getSpeakerLevel() == 0.0;
    const QString image = m_speakerMuted ? QStringLiteral("ConferenceRosterToolbarMediaOptionsButtonMutedSpeaker")
                                         : QStringLiteral("ConferenceRosterToolbarMediaOptionsButton");
    m_mediaButton->setProperty("imageName", image);
    m_mediaButton->setNormalImage(toolbarImage(image + QStringLiteral(".normal")));
    m_mediaButton->setHoverImage(toolbarImage(image + QStringLiteral(".hover")));
    m_mediaButton->setAlternateNormalImage(toolbarImage(image + QStringLiteral(".hover")));
}

void VQX3ConferenceRosterToolbarViewController::updateMediaOptionsButtonEnabled() {
    auto session = m_callSession.lock();
    m_mediaButton->setEnabled(!(session && session->meeting().presentationOnlyMode()) &&
                              !m_session->sounds().qibActiveRecording());
}

void VQX3ConferenceRosterToolbarViewController::updateMenus() {
    auto session = m_callSession.lock();
    if (auto manager = session ? m_menus->callMenuManager() : nullptr) {
        manager->updateAllMenusForCallSession(session);
    }
}

void VQX3ConferenceRosterToolbarViewController::capabilitiesDidChange() {
    refreshMuteAudioButtonState();
    refreshBlockCameraButtonState();
    updateRecordingIndicator();
    if (m_rosterDelegate) {
        m_rosterDelegate->muteAudioAllowedDidChange();
    }
}

void VQX3ConferenceRosterToolbarViewController::updateMuteState(const Notification&) {
    // The observation is limited to this toolbar's call.
    refreshMuteAudioButtonState();
    if (m_rosterDelegate) {
        m_rosterDelegate->muteAudioStatusDidChange(false);
    }
    updateMenus();
}

void VQX3ConferenceRosterToolbarViewController::updateLectureModeStatus(const Notification&) {
    if (auto session = m_callSession.lock()) {
        const int mode = int(session->media().conferenceParticipantCameraBlockMode());
        setBadge(m_videoBadge, videoBadgeImageName(mode), videoBadgeDescription(mode));
    }
    updateMenus();
}

bool VQX3ConferenceRosterToolbarViewController::isFromObservedParticipant(const Notification& notification) const {
    if (m_observesAnyParticipant) {
        return true;
    }
    const auto observed = m_observedLocalParticipant.lock();
    return observed && notification.object.value<std::shared_ptr<KXActiveParticipant>>() == observed;
}

bool VQX3ConferenceRosterToolbarViewController::isLocalParticipant(const Notification& notification) const {
    auto session = m_callSession.lock();
    auto local = session ? session->conferenceLocalParticipant() : nullptr;
    return local && notification.object.value<std::shared_ptr<KXActiveParticipant>>() == local;
}

void VQX3ConferenceRosterToolbarViewController::updateRemoteAudioStatusToUnmuted(const Notification& notification) {
    if (isFromObservedParticipant(notification) && m_rosterDelegate) {
        m_rosterDelegate->muteAudioStatusDidChange(true);
    }
}

void VQX3ConferenceRosterToolbarViewController::updateRemoteAudioStatus(const Notification& notification) {
    if (isFromObservedParticipant(notification) && isLocalParticipant(notification)) {
        refreshMuteAudioButtonState();
    }
}

void VQX3ConferenceRosterToolbarViewController::updateRemoteVideoStatus(const Notification& notification) {
    if (isFromObservedParticipant(notification) && isLocalParticipant(notification)) {
        refreshBlockCameraButtonState();
    }
}

void VQX3ConferenceRosterToolbarViewController::updateMediaOptionsButton(const Notification&) {
    VQX3DeviceSettingsWindow* window = deviceSettingsWindow();
    m_mediaButton->setChecked(window && window->isVisible());
}

void VQX3ConferenceRosterToolbarViewController::blockCameraStateDidChange(const Notification&) {
    // Observed for this call's id, and for every change of the camera list.
    refreshBlockCameraButtonState();
}

void VQX3ConferenceRosterToolbarViewController::updateParticipantsList(const Notification&) {
    auto session = m_callSession.lock();
    if (auto manager = session ? m_menus->callMenuManager() : nullptr) {
        manager->updateParticipantListMenuForCameraControlWithCallSession(session);
    }
}

void VQX3ConferenceRosterToolbarViewController::devicesDidChangedSpeakerPropertiesNotificaton(const Notification&) {
    updateToolbarDevicesButtonImage();
}

void VQX3ConferenceRosterToolbarViewController::callServiceStateDidChange() {
    refreshBlockCameraButtonState();
    auto session = m_callSession.lock();
    m_cameraButton->setEnabled(session && session->media().updateVideoModeCapabilityAllowed());
    updateMenus();
}

void VQX3ConferenceRosterToolbarViewController::showConferenceMenuRelativeToView(QWidget* sender) {
    if (m_conferenceMenuFlowController && m_conferenceMenuFlowController->menuOpen()) {
        const bool shown = m_conferenceMenuWindow && m_conferenceMenuWindow->isVisible();
        m_conferenceMenuFlowController->closeMenu();
        m_moreButton->setChecked(false);
        if (shown) {
            return;
        }
    }
    auto session = m_callSession.lock();
    if (!session || !sender || !m_conferenceMenuWindow) {
        m_moreButton->setChecked(false);
        return;
    }
    if (std::abs(m_conferenceMenuWindow->arrowWidth()) < 1e-5) {
        m_conferenceMenuWindow->setArrowWidth(sender->width() - 2);
    }
    auto manager = m_menus->callMenuManager();
    if (!manager) {
        m_moreButton->setChecked(false);
        return;
    }
    // A moderator gets the moderator controls; a participant can ask to become one.
    auto tree = session->localUserModerator() ? manager->conferenceCallMenuForCallSession(session)
                                              : manager->participantConferenceCallMenuForCallSession(session);
    VQX3CallMenuManager::updateMenuItemsWithRootNode(tree, *session);
    m_conferenceMenuFlowController->updateMenuWithRootNode(tree);
    manager->updateParticipantListMenuForCameraControlWithCallSession(session);
    m_conferenceMenuWindow->showRelativeToRect(QRectF(sender->rect()), sender);
    m_conferenceMenuFlowController->setMenuOpen(true);
    m_moreButton->setChecked(true);
}

void VQX3ConferenceRosterToolbarViewController::closeConferenceMenu() {
    if (m_conferenceMenuFlowController && m_conferenceMenuFlowController->menuOpen()) {
        m_conferenceMenuFlowController->closeMenu();
    }
    m_moreButton->setChecked(false);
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

void VQX3ConferenceRosterToolbarViewController::updateRecordingStatus(const Notification& notification) {
    auto sessions = m_session->callSessionManager();
    bool isNumber = false;
    const qint64 callId = notification.object.toLongLong(&isNumber);
    if (auto session = sessions && isNumber ? sessions->callSessionWithID(callId) : nullptr) {
        updateRecordingStatusWithCallSession(session);
    }
}

bool VQX3ConferenceRosterToolbarViewController::callHasConference(
    const std::shared_ptr<VQX3CallSession>& session) const {
    auto own = m_callSession.lock();
    return session && own && session->conference() && session->conference() == own->conference();
}

void VQX3ConferenceRosterToolbarViewController::updateRecordingStatusWithCallSession(
    const std::shared_ptr<VQX3CallSession>& session) {
    if (!callHasConference(session)) {
        return;
    }
    const bool shown = session->moderation().isConferenceRecordingActiveOrPaused();
    const bool paused = session->moderation().isConferenceRecordingPaused();
    m_recordingButton->setVisible(shown);
    const QImage badge = toolbarImage(paused ? QStringLiteral("ConferenceRosterToolbarRecordingStatus.paused")
                                             : QStringLiteral("ConferenceRosterToolbarRecordingStatus.on"));
    m_recordingButton->setNormalImage(badge);
    m_recordingButton->setHoverImage(badge);
    m_recordingButton->setProperty("paused", paused);
    m_recordingButton->setAccessibleDescription(
        paused ? VQX3LocalizedString("VQX3ConferenceMenuRecordingPausedLabel", "Recording is paused") : QString());
    updateRecordingIndicator();
}

void VQX3ConferenceRosterToolbarViewController::updateRecordingIndicator() {
    auto session = m_callSession.lock();
    const bool pausable = session && (session->moderation().pauseRecordingCapabilityAllowed() ||
                                      session->moderation().resumeRecordingCapabilityAllowed());
    m_recordingButton->setEnabled(pausable);
    if (!pausable) {
        m_recordingButton->setToolTip(
            VQX3LocalizedString("VQX3ConferenceRosterToolbarRecordingIndicatorTooltip", "Recording indicator"));
        return;
    }
    m_recordingButton->setToolTip(session->moderation().isConferenceRecordingPaused()
                                      ? VQX3LocalizedString("VQX3ConferenceMenuRecordingResumeTitle", "Resume")
                                      : VQX3LocalizedString("VQX3ConferenceMenuRecordingPauseTitle", "Pause"));
}

void VQX3ConferenceRosterToolbarViewController::recordingIndicatorClicked() {
    auto session = m_callSession.lock();
    if (session && (session->moderation().pauseRecordingCapabilityAllowed() ||
                    session->moderation().resumeRecordingCapabilityAllowed())) {
        session->moderation().togglePauseConferenceRecording();
    }
}

VQX3DeviceSettingsWindow* VQX3ConferenceRosterToolbarViewController::deviceSettingsWindow() const {
    return m_rosterDelegate ? m_rosterDelegate->deviceSettingsWindow() : nullptr;
}
