/*
 * Builds and runs the footer strip of the main window: its buttons, the drop highlight over them
 * and the staging area above, which starts hidden. Notifications make the buttons recompute their
 * look from the session and the hosts. Clicks, contact drags and the group-mode notification end
 * in requestShowConferenceStagingArea(), which leaves the opening to the delegate. The footer view
 * filters Qt's drag events and passes the accepted ones to the controller. The staging-area state
 * is the shared gate: a click or a drag may ask for the area only while it is Default.
 */
#include "VQX3MainWindowBottomBarViewController.h"

#include "Sources/Toolkit/VQX3Containers.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Model/ContactGroup.h"

#include <QGraphicsOpacityEffect>

#include "Platform/Foundation/Localization.h"
#include "Sources/CallFeatures/VQX3CallFeaturesManagerViewController.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3CallFeatureNotifications.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowImages.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Foundation/Clock.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPointer>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {
QImage bottomBarImage(const QString& name) { return VQX3MainWindowImages::imageNamed(name); }

// Shared by the button's accessible name and by setupAudioVideoProfilesButton(), which falls back
// to it when no other phone supplies a text.
QString defaultAudioVideoTooltip() {
    return VQX3LocalizedString("VQX3MainWindowController.menageDevicesButton.tooltip",
                               "Manage audio and video devices");
}

} // namespace

VQX3MainWindowBottomBarViewController::VQX3MainWindowBottomBarViewController(
    std::shared_ptr<VQX3MainWindowSession> session, const QString& nibName, bool draggingEnabled,
    VQX3MainWindowBottomBarViewControllerDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)), m_nibName(nibName), m_draggingEnabled(draggingEnabled),
      m_delegate(delegate) {
    // The session must be non-null: setupAudioVideoProfilesButton(), called further down in this
    // constructor, dereferences it without a test.
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationMainWindowBottomBarViewIdentifier);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_stagingArea = new QWidget(this);
    m_stagingArea->setObjectName(VQX3AutomationMainWindowBottomBarStagingAreaIdentifier);
    m_stagingArea->hide(); // hidden (alpha 0) until the staging area opens
    column->addWidget(m_stagingArea);
    m_footerBar = new VQX3FooterBarView(this);
    m_footerBar->setObjectName(VQX3AutomationMainWindowBottomBarFooterBarIdentifier);
    m_footerBar->setFixedHeight(BarHeight);
    auto* row = new QHBoxLayout(m_footerBar);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(8);
    column->addWidget(m_footerBar);

    // Only the full-mode bar gets the conversation button. With another nib name it is not built,
    // which is why setState() tests the pointer before restyling it.
    if (nibName == FullModeNibName) {
        buildStartConversationButton();
        row->addWidget(m_startConversationButton);
    }
    // The stretch takes the spare width, so the buttons added after it sit at the far end of the
    // row.
    row->addStretch(1);

    m_audioVideoProfilesButton = new VQX3ToggleButton(m_footerBar);
    m_audioVideoProfilesButton->setObjectName(VQX3AutomationBottomBarAVButtonIdentifier);
    m_audioVideoProfilesButton->setAccessibleName(defaultAudioVideoTooltip());
    m_audioVideoProfilesButton->setFixedSize(32, 32);
    connect(m_audioVideoProfilesButton, &QAbstractButton::clicked, this,
            [this] { audioVideoProfilesAction(m_audioVideoProfilesButton); });
    row->addWidget(m_audioVideoProfilesButton);
    // Gives the button its first images and tooltip from the current settings; later calls come
    // from the notifications. The button must exist by now, since the method writes to it
    // directly.
    setupAudioVideoProfilesButton();

    m_featuresManagerButton = new VQX3ToggleButton(m_footerBar);
    m_featuresManagerButton->setObjectName(VQX3AutomationBottomBarFeaturesManagerButtonIdentifier);
    m_featuresManagerButton->setAccessibleName(
        VQX3LocalizedString("VQX3MainWindowController.featureManagerButton.closeToolTip", "Open Feature Manager"));
    m_featuresManagerButton->setNormalImage(bottomBarImage(QStringLiteral("features-manager-button-n")));
    m_featuresManagerButton->setHoverImage(bottomBarImage(QStringLiteral("features-manager-button-h")));
    m_featuresManagerButton->setAlternateNormalImage(bottomBarImage(QStringLiteral("features-manager-button-h")));
    m_featuresManagerButton->setCustomToolTip(
        VQX3LocalizedString("VQX3MainWindowController.featureManagerButton.closeToolTip", "Open Feature Manager"));
    m_featuresManagerButton->setFixedSize(32, 32);
    // Stays out of the row until updateCallFeaturesButtonState() first finds a call feature
    // available.
    m_featuresManagerButton->setHidden(true);
    connect(m_featuresManagerButton, &QAbstractButton::clicked, this, [this] { toggleFeaturesManagerPanel(); });
    row->addWidget(m_featuresManagerButton);

    // The drop highlight over the footer, hidden until a drag may open the staging area.
    m_overlay = VQX3OverlayView::addOverlayToView(m_footerBar);
    m_overlay->setObjectName(VQX3AutomationMainWindowBottomBarOverlayIdentifier);
    m_overlay->setAlphaValue(0.0);
    // The footer accepts drops only once it has a delegate, so leaving it unset is all it takes to
    // switch dragging off.
    if (m_draggingEnabled) {
        m_footerBar->setDraggingDestinationDelegate(this);
    }

    // Comes last because the callbedbacks use the buttons built above.
    observeNotifications();
}

VQX3MainWindowBottomBarViewController::~VQX3MainWindowBottomBarViewController() {
    // Stops a pending drag-over request. The timer's callback also holds a guarded pointer, so it
    // does nothing once this widget is gone.
    if (m_dragOverTimer) {
        m_dragOverTimer->cancel();
    }
}

void VQX3MainWindowBottomBarViewController::observeNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    // Each of these can change the look or the tooltip of the audio/video button. The handler
    // ignores the payload and reads all the inputs again, so the order in which the notifications
    // arrive does not matter.
    for (const QString& name : {VQX3SharedControlManagerDidEnableSharedControlNotification,
                                VQX3SharedControlManagerDidDisableSharedControlNotification, VQX3SpeakerVolumeChanged,
                                VQX3SpeakerDeviceChanged, VQX3OtherPhoneNumberDidChangeNotification}) {
        m_observers.push_back(
            center.addObserver(name, [this](const Notification&) { setupAudioVideoProfilesButton(); }));
    }
    m_observers.push_back(center.addObserver(VQX3StartContactsGroupModeNotification,
                                             [this](const Notification& n) { startContactsGroupModeNotification(n); }));
    // The reminder's switch takes the same path as a click on the audio/video button, with that
    // button as the sender the delegate receives.
    m_observers.push_back(
        center.addObserver(VQX3OtherPhoneManagerReminderSwitchClickedNotification,
                           [this](const Notification&) { audioVideoProfilesAction(m_audioVideoProfilesButton); }));
    for (const QString& name : {VQX3CallFeatureServiceDidChangeAvailableFeaturesNotification,
                                VQX3CallFeatureManagerDidBecomeAvailableNotification}) {
        m_observers.push_back(
            center.addObserver(name, [this](const Notification&) { updateCallFeaturesButtonState(); }));
    }
}

// Prepares two image pairs: the "open" one for the normal look and the "close" one for the
// alternate look. setState() later swaps only the alternate normal image and the tooltip, so the
// rest of the styling set here lasts.
void VQX3MainWindowBottomBarViewController::buildStartConversationButton() {
    m_startConversationButton = new VQX3ToggleButton(m_footerBar);
    const QString title =
        VQX3LocalizedString("VQX3MainWindowController.NewConversationButtonTitle", "New Conversation");
    m_startConversationButton->setObjectName(VQX3AutomationStartConversationButtonIdentifier);
    m_startConversationButton->setButtonTitle(title);
    m_startConversationButton->setAccessibleName(title);
    m_startConversationButton->setAlternateDisabledMode(false);
    m_startConversationButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
    QColor hover = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray"));
    // Hovering shows the normal title colour at 70 % opacity, so the two stay in step if the
    // palette entry changes.
    hover.setAlphaF(0.7);
    m_startConversationButton->setHoverTitleColor(hover);
    m_startConversationButton->setDisabledTitleColor(
        VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_startConversationButton->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                                      QStringLiteral("VQX3DefaultMediumFontSize")));
    m_startConversationButton->setNormalImage(bottomBarImage(QStringLiteral("mainapp-footer-open-normal")));
    m_startConversationButton->setHoverImage(bottomBarImage(QStringLiteral("mainapp-footer-open-hover")));
    m_startConversationButton->setAlternateNormalImage(bottomBarImage(QStringLiteral("mainapp-footer-close-normal")));
    m_startConversationButton->setAlternateHoverImage(bottomBarImage(QStringLiteral("mainapp-footer-close-hover")));
    m_startConversationButton->setCustomToolTip(VQX3LocalizedString(
        "VQX3MainWindowController.NewConversationButtonTitle.tooltip", "Create a New Conversation"));
    m_startConversationButton->setFixedHeight(30);
    connect(m_startConversationButton, &QAbstractButton::clicked, this, [this] { startNewConversationAction(); });
}

// Accepting drops follows the delegate: a null one turns them off, and Qt then sends this view no
// drag events.
void VQX3FooterBarView::setDraggingDestinationDelegate(VQX3FooterBarDragDestinationDelegate* delegate) {
    m_delegate = delegate;
    setAcceptDrops(delegate != nullptr);
}

// Lets in only drags that carry the contacts format. Accepting here is what makes Qt deliver the
// later leave or drop to this view; an ignored drag never reaches the delegate.
void VQX3FooterBarView::dragEnterEvent(QDragEnterEvent* event) {
    if (!m_delegate || !event->mimeData() || !event->mimeData()->hasFormat(VQX3DraggedContactsPasteboardType)) {
        event->ignore();
        return;
    }
    // Reports a copy rather than a move, so the drag's source has no reason to remove the contacts
    // from where they came.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_delegate->draggingEntered();
}

void VQX3FooterBarView::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    if (m_delegate) {
        m_delegate->draggingExited();
    }
}

// The dropped data is not read from the event. The delegate is only told that the drag ended, and
// the controller then fetches the dragged contacts from the hosts.
void VQX3FooterBarView::dropEvent(QDropEvent* event) {
    if (!m_delegate) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_delegate->draggingEnded();
}

// A notification carrying a contact group means adding to that group; one without a group, or with
// another type of object, gives a null pointer here and means a new group. The state is set before
// the request, so a delegate that acts at once finds the bar already in group mode.
void VQX3MainWindowBottomBarViewController::startContactsGroupModeNotification(const Notification& notification) {
    if (notification.object.value<std::shared_ptr<ContactGroup>>()) {
        m_selectedContactsGroup = notification.object;
        setState(VQX3StagingAreaState::AddToSelectedGroup);
    } else {
        setState(VQX3StagingAreaState::NewContactGroup);
    }
    requestShowConferenceStagingArea(false, {}, true);
}

bool VQX3MainWindowBottomBarViewController::isDragOverTimerRunning() const {
    return m_dragOverTimer && m_dragOverTimer->isActive();
}

// Starts the hover path: the highlight fades in, and if the drag stays over the footer for the
// delay of 0.7, the staging area is requested before anything is dropped. Nothing happens when the
// area is already open or a group mode is active.
void VQX3MainWindowBottomBarViewController::draggingEntered() {
    if (isStagingAreaVisible() || m_state != VQX3StagingAreaState::Default) {
        return;
    }
    m_overlay->animateAlphaValue(1.0);
    // A drag that leaves and comes back waits the full delay again, and no two timers can both ask
    // for the area.
    if (m_dragOverTimer) {
        m_dragOverTimer->cancel();
    }
    QPointer<VQX3MainWindowBottomBarViewController> weak(this);
    m_dragOverTimer = Clock::current().schedule(0.7, false, [weak] {
        if (!weak) {
            return;
        }
        weak->m_overlay->animateAlphaValue(0.0);
        // Checked again because the area may have opened by another route, such as a click, while
        // the timer ran.
        if (!weak->isStagingAreaVisible()) {
            weak->requestShowConferenceStagingArea(true, {}, false);
        }
    });
}

void VQX3MainWindowBottomBarViewController::draggingExited() {
    m_overlay->animateAlphaValue(0.0);
    if (m_dragOverTimer) {
        m_dragOverTimer->cancel();
    }
}

// Qt sends a drop instead of a leave event, so the highlight and the timer have to be cleared
// here. A quick drop thus cancels the hover request and makes a single request with the contacts;
// after a long hover this one follows the earlier, empty one.
void VQX3MainWindowBottomBarViewController::draggingEnded() {
    draggingExited();
    if (m_state == VQX3StagingAreaState::Default) {
        requestShowConferenceStagingArea(true, VQX3MainWindowHosts::contactsAndDevices().draggedContacts(), true);
    }
}

// The first match wins: desk phone, then other phone, then muted speaker, then the ordinary look.
// With deskPhone and otherPhone both true and a level of 0.0, the desk phone images are chosen.
// Only an exact 0.0 counts as muted; 0.01 gives the ordinary look. The last value is false just
// for the other phone, whose tooltip comes from its provider.
VQX3AudioVideoButtonLook VQX3MainWindowBottomBarViewController::audioVideoButtonLook(bool deskPhone, bool otherPhone,
                                                                                     double speakerLevel) {
    if (deskPhone) {
        return {QStringLiteral("mainapp-footer-desk-phone-mode-normal"),
                QStringLiteral("mainapp-footer-desk-phone-mode-hover"), true};
    }
    if (otherPhone) {
        return {QStringLiteral("TCmode_footer_main_normal"), QStringLiteral("TCmode_footer_main_hover"), false};
    }
    if (speakerLevel == 0.0) {
        return {QStringLiteral("mainapp-footer-speaker-muted-normal"),
                QStringLiteral("mainapp-footer-speaker-muted-hover"), true};
    }
    return {QStringLiteral("roster-device-management-normal"), QStringLiteral("roster-device-management-hover"), true};
}

void VQX3MainWindowBottomBarViewController::setupAudioVideoProfilesButton() {
    // Without devices the level counts as full, so the button does not look muted merely because
    // no volume is known.
    double level = 1.0;
    if (auto devices = m_session->devices()) {
        level = devices->volumes().getSpeakerLevel();
    }
    const auto look = audioVideoButtonLook(m_session->callEngineSettings().isSharedControlEnabled(),
                                           m_session->callEngineSettings().isOtherPhoneActivated(), level);
    // Another phone carrying the calls is named with its number; without an active
    // entry the button keeps its usual words.
    QString tooltip;
    if (!look.defaultTooltip) {
        if (const auto provider = m_session->otherPhonesProviderIfMade()) {
            tooltip = provider->tooltipForPlaceAndReceiveCalls();
        }
    }
    if (tooltip.isEmpty()) {
        tooltip = defaultAudioVideoTooltip();
    }
    // Both are compared, since the other phone's tooltip can change while its images stay the
    // same. When neither differs, the images are not loaded again, which keeps frequent volume
    // notifications cheap.
    if (m_audioVideoLook == look && m_audioVideoTooltip == tooltip) {
        return;
    }
    m_audioVideoLook = look;
    m_audioVideoTooltip = tooltip;
    m_audioVideoProfilesButton->setNormalImage(bottomBarImage(look.normalImage));
    m_audioVideoProfilesButton->setHoverImage(bottomBarImage(look.hoverImage));
    m_audioVideoProfilesButton->setAlternateNormalImage(bottomBarImage(look.hoverImage));
    m_audioVideoProfilesButton->setCustomToolTip(tooltip);
    m_audioVideoProfilesButton->updateTitleAndImage();
}

void VQX3MainWindowBottomBarViewController::updateCallFeaturesButtonState() {
    const bool available = VQX3MainWindowHosts::callControls().anyCallFeatureAvailable();
    // Two notifications lead here, so a repeated answer is dropped before it can touch the button
    // or start the slide again.
    if (available == m_anyCallFeatureAvailable) {
        return;
    }
    m_anyCallFeatureAvailable = available;
    m_featuresManagerButton->setEnabled(available);
    // Once shown the button stays; it is only disabled when the features go.
    if (available && m_featuresManagerButton->isHidden()) {
        // It comes in from nothing, and the audio/video button slides next to it.
        const int width = m_featuresManagerButton->width();
        m_featuresManagerButton->setMaximumWidth(0);
        m_featuresManagerButton->setHidden(false);
        auto* slide = new QPropertyAnimation(m_featuresManagerButton, "maximumWidth", m_featuresManagerButton);
        slide->setDuration(250);
        slide->setEasingCurve(QEasingCurve::InOutQuad);
        slide->setStartValue(0);
        slide->setEndValue(width);
        // The animation deletes itself when it finishes; being a child of the button, it also goes
        // with the button if that is destroyed first.
        slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// The text names what a click will do, while the key names the panel's present state:
// "openToolTip" therefore reads "Close Feature Manager".
void VQX3MainWindowBottomBarViewController::updateFeatureManagerButtonToolTip() {
    m_featuresManagerButton->setCustomToolTip(
        m_featuresManagerButton->state()
            ? VQX3LocalizedString("VQX3MainWindowController.featureManagerButton.openToolTip", "Close Feature Manager")
            : VQX3LocalizedString("VQX3MainWindowController.featureManagerButton.closeToolTip",
                                  "Open Feature Manager"));
}

// Switches the button on here, so it ends up in the same state whether a click or the reminder
// notification led to this call.
void VQX3MainWindowBottomBarViewController::audioVideoProfilesAction(QWidget* sender) {
    m_audioVideoProfilesButton->setState(true);
    if (m_delegate) {
        m_delegate->audioVideoProfilesButtonClicked(sender);
    }
}

void VQX3MainWindowBottomBarViewController::toggleFeaturesManagerPanel() {
    NotificationCenter::defaultCenter().post(VQX3ToggleFeaturesManagerNotification);
    updateFeatureManagerButtonToolTip();
}

// In a group state the click makes no request, so the group being set up is left alone.
void VQX3MainWindowBottomBarViewController::startNewConversationAction() {
    if (m_state == VQX3StagingAreaState::Default) {
        requestShowConferenceStagingArea(false, {}, false);
    }
}

// Without a delegate the request is dropped. A hover passes drag without contacts or clear; a drop
// passes drag, the contacts and clear; group mode passes only clear; the conversation button
// passes none of them.
void VQX3MainWindowBottomBarViewController::requestShowConferenceStagingArea(bool drag, const QVariantList& contacts,
                                                                             bool clear) {
    if (m_delegate) {
        m_delegate->showConferenceStagingAreaWithDrag(drag, contacts, clear);
    }
}

// Counts the area as visible only when it is fully shown: at an opacity of 0.5, halfway through a
// fade, the answer is still false. An area without an opacity effect is judged by its hidden flag
// alone.
bool VQX3MainWindowBottomBarViewController::isStagingAreaVisible() const {
    if (m_stagingArea->isHidden()) {
        return false;
    }
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_stagingArea->graphicsEffect());
    return !effect || effect->opacity() == 1.0;
}

void VQX3MainWindowBottomBarViewController::setState(VQX3StagingAreaState state) {
    // The old state is compared before it is overwritten at the end, so setting the same state
    // again leaves the button as it is. The state itself is stored even when there is no button.
    if (state != m_state && m_startConversationButton) {
        const bool group = VQX3StagingAreaStateIsGroup(state);
        m_startConversationButton->setAlternateNormalImage(bottomBarImage(
            group ? QStringLiteral("mainapp-footer-open-normal") : QStringLiteral("mainapp-footer-close-normal")));
        if (group) {
            m_startConversationButton->setCustomToolTip(
                VQX3LocalizedString("VQX3MainWindowController.NewConversationButtonTitleGroupMode.tooltip",
                                    "Close your current setup to start a new conversation"));
        } else {
            // Outside group mode the tooltip fits only the button's off state, so a button that is
            // on gets an empty one.
            m_startConversationButton->setCustomToolTip(
                m_startConversationButton->state()
                    ? QString()
                    : VQX3LocalizedString("VQX3MainWindowController.NewConversationButtonTitle.tooltip",
                                          "Create a New Conversation"));
        }
    }
    m_state = state;
}

void VQX3MainWindowBottomBarViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Fills the whole widget first; Qt then paints the child widgets over it.
    painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
}
