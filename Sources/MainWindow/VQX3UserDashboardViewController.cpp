/*
 * Builds and runs the strip at the top of the main window: the user's name, status line, avatar,
 * presence badge, voicemail and error buttons, and the active tab's button with its menus. The nib
 * name picks full, named or guest mode and so decides which parts exist. After construction,
 * notifications and delegates push changes of connection, presence, call features, voicemail and
 * errors into small update methods. A click on the tab button is routed by the current tab to its
 * menu or popover, and the button's on/off state tells whether to open or close it.
 */
#include "VQX3UserDashboardViewController.h"
#include "VQX3QIBSearchSettingsMenuViewController.h"

#include <QCheckBox>

#include "VQX3MainWindowImages.h"
#include "VQX3UserDashboardCallFeatures.h"
#include "VQX3UserPopupViewController.h"
#include "VQX3UserPopupWindow.h"
#include "VQX3UserPopupWindowController.h"

#include "VQX3MainWindowHosts.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/CallFeatures/VQX3CallFeatureItem.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"
#include "Sources/Notifications/VQX3ErrorCenterWindow.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3ToggledPopover.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Tells the strip how many entries the error-center list shows.
class VQX3UserDashboardViewController::ErrorCenterDelegate : public VQX3ErrorCenterViewControllerDelegate {
public:
    explicit ErrorCenterDelegate(VQX3UserDashboardViewController* strip) : m_strip(strip) {}
    void numberOfErrorNotificationsDidChange(int count) override {
        if (m_strip) {
            m_strip->numberOfErrorNotificationsDidChange(count);
        }
    }

private:
    // The strip holds this delegate through a shared_ptr. Should another holder outlive the strip,
    // the QPointer reads null and the count is dropped instead of reaching a destroyed widget.
    QPointer<VQX3UserDashboardViewController> m_strip;
};

// Tells the strip whether a voicemail message waits.
class VQX3UserDashboardViewController::VoiceMailDelegate : public VQX3VoiceMailManagerUIDelegate {
public:
    explicit VoiceMailDelegate(VQX3UserDashboardViewController* strip) : m_strip(strip) {}
    // Reached once voiceMailManager() has registered this delegate with the voicemail manager; the
    // strip then swaps its icon and accessible description.
    void setVoiceMailControlState(bool messageWaiting) override {
        if (m_strip) {
            m_strip->setVoiceMailControlState(messageWaiting);
        }
    }

private:
    QPointer<VQX3UserDashboardViewController> m_strip;
};

// A getter with a side effect. In full mode the delegate exists and is registered on every
// successful fetch, which is how a manager made by a later sign-in comes to report to this strip.
// In the other modes m_voiceMailDelegate stays null and the manager is returned untouched.
std::shared_ptr<VQX3VoiceMailManager> VQX3UserDashboardViewController::voiceMailManager() const {
    auto connection = m_session->connectionManager();
    auto voicemail = connection ? connection->voiceMailManager() : nullptr;
    // Fetching the manager makes the strip its interface delegate when it is not yet.
    if (voicemail && m_voiceMailDelegate) {
        voicemail->setUIdelegate(m_voiceMailDelegate);
    }
    return voicemail;
}

// The order of the build calls matters. buildUserColumn makes m_nameLabel, which
// buildAvatarAndPresence uses without a check, and m_callFeatures, which the user popup receives
// at the end. The voicemail button and the error triangle join the row after the name column, so
// they stand to its right in that order.
VQX3UserDashboardViewController::VQX3UserDashboardViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                                                 const QString& nibName, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)), m_nibName(nibName) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("viewDidLoad"));
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationUserDashboardViewIdentifier);
    // The user's row at the top, the active tab under it; the strip is as high as the
    // main window's place for it (less while messages are searched, when the filter's
    // description gives way).
    setMinimumHeight(UserRowHeight);
    auto* strip = new QVBoxLayout(this);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    m_userRow = new QWidget(this);
    m_userRow->setFixedHeight(UserRowHeight);
    strip->addWidget(m_userRow);
    auto* row = new QHBoxLayout(m_userRow);
    // The left margin of 62 keeps the name clear of the avatar and the presence button, which are
    // placed by hand outside this layout: the avatar spans x 14 to 44 and the presence button 34
    // to 48.
    row->setContentsMargins(62, 4, 12, 4);
    row->setSpacing(8);
    // The name and the line under it; the status group stands in for them in compact mode.
    auto* userColumn = new QWidget(m_userRow);
    auto* column = new QVBoxLayout(userColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With a stretch of 1 the name column takes the spare width and pushes the buttons added later
    // to the right edge.
    row->addWidget(userColumn, 1);
    buildUserColumn(nibName, column);
    buildActiveTab(strip);
    // The closing stretch takes up leftover height, so the user's row and the tab stay at the top
    // when the strip is taller than both.
    strip->addStretch(1);
    buildAvatarAndPresence();
    buildVoiceMailButton(nibName, row);
    m_errorTriangleButton = new VQX3HoverButton(this);
    m_errorTriangleButton->setObjectName(VQX3AutomationUserDashboardErrorTriangleButtonIdentifier);
    m_errorTriangleButton->setAccessibleName(
        VQX3LocalizedString("VQX3UserDashboard.errorCenter", "Errors and notices"));
    m_errorTriangleButton->setToolTip(m_errorTriangleButton->accessibleName());
    m_errorTriangleButton->setFixedSize(24, 24);
    m_errorTriangleButton->setCursor(Qt::PointingHandCursor);
    m_errorTriangleButton->hide();
    row->addWidget(m_errorTriangleButton, 0, Qt::AlignVCenter);
    connect(m_errorTriangleButton, &QAbstractButton::clicked, this, [this] { errorTriangleClicked(); });
    // The triangle button has to exist by now: the delegate ends in
    // numberOfErrorNotificationsDidChange, which shows or hides it without a null check.
    m_errorCenterDelegate = std::make_shared<ErrorCenterDelegate>(this);
    m_errorCenterViewController =
        new VQX3ErrorCenterViewController(m_session->alertHandler(), m_session->errorCenter());
    m_errorCenterViewController->setViewControllerDelegate(m_errorCenterDelegate);
    // The center may list entries already: the triangle shows them from the start.
    m_errorCenterViewController->reloadData();
    // The count is applied by hand, so the triangle's first state does not depend on the reload
    // calling the delegate.
    numberOfErrorNotificationsDidChange(m_errorCenterViewController->numberOfRows());
    setupUserDetailsAndStatus(row, column);
    // The user popup follows presence, registration and the call features from now on.
    userPopupWindowController();
}

// Full mode alone gets a voicemail button. Otherwise m_voiceMailButton stays null, and
// setVoiceMailControlState, updateVoiceMailButtonState and the destructor test for that before
// they act.
void VQX3UserDashboardViewController::buildVoiceMailButton(const QString& nibName, QHBoxLayout* row) {
    if (nibName == FullModeNibName) {
        m_voiceMailButton = new VQX3HoverButton(this);
        m_voiceMailButton->setObjectName(VQX3AutomationDashboardVoiceMailButtonIdentifier);
        m_voiceMailButton->setAccessibleName(VQX3LocalizedString("VQX3UserDashboard.voicemail", "Voicemail"));
        m_voiceMailButton->setFixedSize(24, 24);
        m_voiceMailButton->setCursor(Qt::PointingHandCursor);
        m_voiceMailButton->setFocusPolicy(Qt::StrongFocus);
        // The text is worked out when the block is called, so it tells the messages of that
        // moment. Once the strip is gone, or while there is no voicemail manager, it falls back to
        // the plain "No new messages".
        m_voiceMailButton->setCustomTooltipMessageBlock([strip = QPointer<VQX3UserDashboardViewController>(this)] {
            auto voicemail = strip ? strip->voiceMailManager() : nullptr;
            return voicemail ? voicemail->messageWaitingString()
                             : VQX3LocalizedString("VQX3VoiceMailTooltip", "No new messages");
        });
        row->addWidget(m_voiceMailButton, 0, Qt::AlignVCenter);
        connect(m_voiceMailButton, &QAbstractButton::clicked, this, [this] { voiceMailButtonClicked(); });
        // The delegate has to be set before followVoiceMailManager runs, because
        // voiceMailManager() registers it just when it is already there. The other way round, the
        // first manager would get no delegate from that call.
        m_voiceMailDelegate = std::make_shared<VoiceMailDelegate>(this);
        followVoiceMailManager();
        // Each sign-in has a voicemail box of its own, made before its connection starts:
        // the button follows the new one from then on, with its state.
        m_voiceMailObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
            VQX3LoginStateDidChangeNotification, [this](const Notification&) { followVoiceMailManager(); }, this));
        // Registered under this as the key; the destructor removes it by the same key.
        m_session->audioFeatureManager().addObserver(
            this, [this](const Notification&) { updateVoiceMailButtonState(); }, VQX3NotificationAudioCallCanBeStarted);
        // The notification tells of later changes, so the state that holds already is read once
        // here.
        updateVoiceMailButtonState();
    }
}

// Places the avatar and the presence button by coordinates, then subscribes to what the badge and
// the status line depend on. Both buttons are made as children of the strip after the user's row,
// so they are stacked above it.
void VQX3UserDashboardViewController::buildAvatarAndPresence() {
    // The user's round picture and name open the user popup too.
    m_avatarButton = new VQX3UserAvatarButton(this);
    m_avatarButton->setObjectName(VQX3AutomationDashboardAvatarButtonIdentifier);
    m_avatarButton->setAccessibleName(VQX3LocalizedString("VQX3UserPopupWindow.accessibleName", "My account"));
    // (UserRowHeight - 30) / 2 centres the 30-pixel picture in the row: a row of 50, for instance,
    // would give a y of 10.
    m_avatarButton->setGeometry(14, (UserRowHeight - 30) / 2, 30, 30);
    m_avatarButton->setCursor(Qt::PointingHandCursor);
    m_avatarButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_avatarButton, &QAbstractButton::clicked, this, [this] { showUserPopupWindow(false); });
    m_avatarImage = defaultAvatarImage();
    showAvatarImage();
    // The name label offers no button signal here, so its clicks come through the strip's
    // eventFilter, which opens the same popup as the avatar.
    m_nameLabel->setCursor(Qt::PointingHandCursor);
    m_nameLabel->installEventFilter(this);

    // The presence button sits on the avatar's corner.
    m_presenceButton = new VQX3HoverButton(this);
    m_presenceButton->setObjectName(VQX3AutomationDashboardPresenceButtonIdentifier);
    m_presenceButton->setAccessibleName(VQX3LocalizedString("VQX3UserDashboard.presence", "Presence"));
    // Starts 20 to the right of the avatar's corner and 18 below it, so the 14-pixel button covers
    // the picture's lower right part and sticks out by 4 to the right and 2 at the bottom. Made
    // after the avatar, it is drawn on top of it.
    m_presenceButton->setGeometry(34, (UserRowHeight - 30) / 2 + 18, 14, 14);
    m_presenceButton->setCursor(Qt::PointingHandCursor);
    connect(m_presenceButton, &QAbstractButton::clicked, this, [this] { showUserPopupWindow(false); });
    auto& center = NotificationCenter::defaultCenter();
    // These handlers pass no presence, so the badge is redrawn from the last stored state while
    // the call features are read anew.
    for (const QString& name : {VQX3CallFeatureManagerDidChangeSendAllCallsNotification,
                                VQX3CallFeatureManagerDidChangeCallForwardingNotification,
                                VQX3CallFeatureManagerDidChangeCallForwardingBusyNoAnswerNotification,
                                VQX3CallFeatureManagerDidChangeEnhancedCallForwardingNotification}) {
        m_featureObservers.push_back(center.addObserver(
            name, [this](const Notification&) { setPresenceBadgeForPresence(); }, this));
    }
    // The own presence feeds both the badge and the line under the name, so the two are refreshed
    // from the same report.
    m_featureObservers.push_back(center.addObserver(
        VQX3PresenceManager::DidReceiveSelfPresenceNotification,
        [this](const Notification&) {
            setPresenceBadgeForPresence(VQX3MainWindowHosts::ownUser().presenceState());
            updateDetailText();
        },
        this));
    // The presence button is there only while the presence service is.
    m_featureObservers.push_back(center.addObserver(
        VQX3PresenceManager::DidBecomeAvailableNotification, [this](const Notification&) { m_presenceButton->show(); },
        this));
    m_featureObservers.push_back(center.addObserver(
        VQX3PresenceManager::DidBecomeUnavailableNotification,
        [this](const Notification&) { m_presenceButton->hide(); }, this));
    {
        // The observers tell of changes from now on; what holds already is read once, or the badge
        // would stay without an image until the first report. The button must exist before this
        // call, which sets its images without a check.
        setPresenceBadgeForPresence(VQX3MainWindowHosts::ownUser().presenceState());
        const auto presence = VQX3MainWindowHosts::ownUser().presenceManager();
        m_presenceButton->setVisible(presence && presence->isPresenceAvailable());
        updateDetailText();
    }
}

// The constructor passes the strip's vertical layout, so the tab button and its description land
// below the user's row.
void VQX3UserDashboardViewController::buildActiveTab(QBoxLayout* row) {
    // The active tab in the middle, with the description of its list's filter.
    auto* tabColumn = new QVBoxLayout;
    tabColumn->setSpacing(0);
    m_activeTabButton = new VQX3ToggleButton(this);
    m_activeTabButton->setObjectName(VQX3AutomationMainWindowDashboardMenuButtonIdentifier);
    m_activeTabButton->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QString()));
    // The title has a size of its own: 16 pixels put through scaledPixelSize and set over the font
    // that came from the key.
    QFont tabFont = m_activeTabButton->font();
    tabFont.setPixelSize(VQX3FontExtension::scaledPixelSize(16));
    m_activeTabButton->setFont(tabFont);
    m_activeTabButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    // The title keeps its grey under the pointer too.
    m_activeTabButton->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_activeTabButton->setFocusPolicy(Qt::StrongFocus);
    m_activeTabButton->setFixedHeight(22);
    // A toggle: the click has switched it already.
    connect(m_activeTabButton, &QAbstractButton::clicked, this, [this] { activeTabButtonClicked(); });
    m_descriptionLabel = new QLabel(this);
    m_descriptionLabel->setObjectName(VQX3AutomationUserDashboardDescriptionLabelIdentifier);
    m_descriptionLabel->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    // QLabel draws plain text in the palette's WindowText colour, so the grey goes in through a
    // changed copy of the label's palette.
    QPalette descriptionPalette = m_descriptionLabel->palette();
    descriptionPalette.setColor(QPalette::WindowText,
                                VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_descriptionLabel->setPalette(descriptionPalette);
    m_descriptionLabel->setAlignment(Qt::AlignCenter);
    // The button centred in its row, moved off the middle by the row's margins.
    m_activeTabButtonRow = new QHBoxLayout;
    m_activeTabButtonRow->setSpacing(0);
    m_activeTabButtonRow->addStretch(1);
    m_activeTabButtonRow->addWidget(m_activeTabButton);
    m_activeTabButtonRow->addStretch(1);
    tabColumn->addLayout(m_activeTabButtonRow);
    tabColumn->addWidget(m_descriptionLabel, 0, Qt::AlignHCenter);
    row->addLayout(tabColumn, 0);
    // setActiveTab uses the button, its row layout and the description label unchecked, so it can
    // run just now that the three exist. None has an empty title, which leaves the button hidden
    // at the start.
    setActiveTab(VQX3DashboardTab::None);
}

// Chooses the first texts by mode and, in full mode, starts following the connection and makes the
// call features. A mode that is neither full nor guest counts as named: it shows the SIP user name
// with "Meetings" below. updateDetailText later replaces the second line in full mode and leaves
// it alone in the other two.
void VQX3UserDashboardViewController::buildUserColumn(const QString& nibName, QVBoxLayout* column) {
    const bool guest = nibName == GuestNibName;
    QString name = guest ? VQX3LocalizedString("VQX3UserDashboard.guestName", "Guest")
                         : m_session->callEngineSettings().sipUserName();
    // The signed-in name can be empty; the application's name then keeps the label and its
    // accessible name from being blank.
    if (name.isEmpty()) {
        name = VQX3LocalizedString("VQX3Common.AppName", "Vornu Lorimel");
    }
    m_nameLabel = new VQX3TextLabel(name, this);
    m_nameLabel->setObjectName(VQX3AutomationUserDashboardUserNameLabelIdentifier);
    m_nameLabel->setAccessibleName(name);
    m_nameLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                        QStringLiteral("VQX3DefaultMediumFontSize")));
    m_nameLabel->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlue")));
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QString detail = nibName == FullModeNibName
                               ? VQX3LocalizedString("VQX3UserDashboard.fullMode", "Available")
                               : (guest ? VQX3LocalizedString("VQX3UserDashboard.guestMode", "Meeting guest")
                                        : VQX3LocalizedString("VQX3UserDashboard.namedMode", "Meetings"));
    m_detailLabel = new VQX3TextLabel(detail, this);
    m_detailLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                          QStringLiteral("VQX3DefaultSmallFontSize")));
    m_detailLabel->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3Fiord")));
    m_detailLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The labels were made with the strip as parent; adding them to this layout moves them into
    // the widget the layout belongs to.
    column->addWidget(m_nameLabel);
    column->addWidget(m_detailLabel);
    column->setSpacing(0);
    if (nibName == FullModeNibName) {
        // A registration refused before the main window came is told at once.
        if (auto connection = m_session->connectionManager()) {
            // The first reported error is kept, since connectionDetail needs it to tell refused
            // credentials from a service that is just away. Nothing is redrawn here:
            // buildAvatarAndPresence runs later in the constructor and ends with updateDetailText,
            // which puts the stored state on the line.
            const auto errors = connection->serverConnectionErrors();
            m_connectionState = connection->connectionState();
            m_connectionError = errors.isEmpty() ? std::nullopt : std::optional<Error>(*errors.cbegin());
        }
        m_connectionObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
            VQX3ConnectionStateChangeNotification,
            [this](const Notification& notification) {
                // A notification without an error clears the stored one. After refused
                // credentials, a later plain disconnect therefore reads "Phone service
                // unavailable" and not the old refusal.
                const QVariant error = notification.userInfo.value(QStringLiteral("VQXNotificationUserInfoErrorKey"));
                // The notification's object carries the new state as an integer.
                m_connectionState = static_cast<VQX3ConnectionState>(notification.object.toInt());
                m_connectionError =
                    error.canConvert<Error>() ? std::optional<Error>(error.value<Error>()) : std::nullopt;
                updateDetailText();
            },
            this));
        // Held in a shared_ptr because the object hands itself out through shared_from_this() as
        // the menu's delegate. In the other modes it stays null, and eventFilter then passes
        // clicks on the detail line through.
        m_callFeatures = std::make_shared<VQX3UserDashboardCallFeatures>(m_session, this);
        m_detailLabel->setObjectName(VQX3AutomationDashboardCallFeaturesIdentifier);
        // Read as the words it shows.
        m_detailLabel->setCursor(Qt::PointingHandCursor);
        m_detailLabel->installEventFilter(this);
    }
}

// The popups are torn down in the destructor's body, while members and widget functions still
// work, because a popup that hides can call back: eventFilter, for one, answers the calendar
// filter's Hide with settingsPopupDidClose. Popups that were not opened give a null pointer here,
// and deleting null does nothing.
VQX3UserDashboardViewController::~VQX3UserDashboardViewController() {
    // The popover tells the strip when it goes: it goes while the strip is whole.
    delete m_messagingSearchMenuWindow.data();
    delete m_calendarFilterPopup.data();
    delete m_searchSettingsMenuViewController.data();
    m_nexboardSettingsWindowController.reset();
    // The audio observer was added together with the voicemail button, so the button tells whether
    // there is one to remove.
    if (m_voiceMailButton) {
        m_session->audioFeatureManager().removeObserver(this);
    }
    // The popover owns the list once it shows it.
    delete m_errorCenterPopoverWindow.data();
    // If the popover has already taken the list with it, the guarded pointer reads null and this
    // does nothing. If the triangle was not clicked, no popover exists and the list is freed here.
    delete m_errorCenterViewController.data();
}

VQX3ErrorCenterViewController* VQX3UserDashboardViewController::errorCenterViewController() const {
    return m_errorCenterViewController.data();
}

// Null until the triangle has been clicked for the first time.
VQX3ErrorCenterWindow* VQX3UserDashboardViewController::errorCenterPopoverWindow() const {
    return m_errorCenterPopoverWindow.data();
}

// Called by the constructor for the first count and by the delegate for later ones. An empty list
// hides the triangle and closes a popover that is still open, since there is nothing left to show
// in it.
void VQX3UserDashboardViewController::numberOfErrorNotificationsDidChange(int count) {
    VQX3Log::debug("[%@] numberOfErrorNotificationsDidChange: %ld", ClassName, qint64(count));
    // Set before the early return, so a list that empties takes the value back from 80 to 40.
    setStatusViewConstraints(std::nullopt, count > 0 ? 80 : 40);
    if (count <= 0) {
        m_errorTriangleButton->hide();
        if (m_errorCenterPopoverWindow && m_errorCenterPopoverWindow->isVisible()) {
            m_errorCenterPopoverWindow->close();
        }
        return;
    }
    // One error among the entries is enough for the error images. With three entries and
    // numberOfErrors() at 0 the triangle uses "error-info-normal" and "error-info-hover"; with one
    // error it uses "error-normal" and "error-hover".
    const bool errors = m_errorCenterViewController && m_errorCenterViewController->numberOfErrors() > 0;
    const QString base = errors ? QStringLiteral("error") : QStringLiteral("error-info");
    m_errorTriangleButton->setNormalImage(VQX3MainWindowImages::imageNamed(base + QStringLiteral("-normal")));
    m_errorTriangleButton->setHoverImage(VQX3MainWindowImages::imageNamed(base + QStringLiteral("-hover")));
    m_errorTriangleButton->show();
}

// Works as a toggle over a popover made at the first click. The popover receives the list that the
// constructor made, so entries that came in before the first opening are there as well.
void VQX3UserDashboardViewController::errorTriangleClicked() {
    if (!m_errorCenterViewController) {
        return;
    }
    if (!m_errorCenterPopoverWindow) {
        m_errorCenterPopoverWindow = new VQX3ErrorCenterWindow;
        m_errorCenterPopoverWindow->setSubViewController(m_errorCenterViewController);
    }
    if (m_errorCenterPopoverWindow->isVisible()) {
        m_errorCenterPopoverWindow->close();
        return;
    }
    m_errorCenterPopoverWindow->showRelativeToRect(QRectF(m_errorTriangleButton->rect()), m_errorTriangleButton);
    // The number of entries may have changed since the last opening, so the height is fitted again
    // once the popover is up.
    m_errorCenterViewController->fitWindowHeightToContent();
}

// Turns the connection into the text for the status line, using nothing but its arguments. The
// error counts in the Disconnected state alone; while connecting or disconnecting it is ignored.
QString VQX3UserDashboardViewController::connectionDetail(VQX3ConnectionState state,
                                                          const std::optional<Error>& error) {
    switch (state) {
    case VQX3ConnectionState::Connecting:
        return VQX3LocalizedString("VQX3UserDashboard.connecting", "Connecting\u2026");
    case VQX3ConnectionState::Disconnecting:
        return VQX3LocalizedString("VQX3UserDashboard.disconnecting", "Signing out of phone service\u2026");
    case VQX3ConnectionState::Disconnected:
        // Error codes have meaning within their domain, so both are compared. Another error, or
        // none, gives the general text below.
        if (error && error->domain() == KXErrorDomain && error->code() == KXErrorAuthenticationFailure) {
            return VQX3LocalizedString("VQX3UserDashboard.credentialsRefused",
                                       "Phone service refused your user name or password");
        }
        return VQX3LocalizedString("VQX3UserDashboard.disconnected", "Phone service unavailable");
    case VQX3ConnectionState::Connected:
    case VQX3ConnectionState::None:
        break;
    }
    return VQX3LocalizedString("VQX3UserDashboard.fullMode", "Available");
}

// Joins the state's title and the user's note with a dash. A note of blanks counts as no note, and
// simplified() folds runs of spaces and line breaks so that the result stays on one line: "  in  a
// meeting " is shown as "in a meeting".
QString VQX3UserDashboardViewController::presenceDetail(KXPresenceState state, const QString& note) {
    const QString title = VQX3Presence::presenceTitleForState(state);
    if (note.trimmed().isEmpty()) {
        return title;
    }
    return cocoaFormat(VQX3LocalizedString("VQX3UserDashboard.presenceWithNote", "%@ \u2013 %@"), title,
                       note.simplified());
}

void VQX3UserDashboardViewController::updateDetailText() {
    // Outside full mode the text chosen by buildUserColumn stays. The label check also allows a
    // call before the label is made.
    if (!m_detailLabel || m_nibName != FullModeNibName) {
        return;
    }
    // While the phone service is registered, the line tells the own presence as the
    // presence manager last reported it; before the first report, and while the phone
    // service is not there, it tells the connection.
    auto& ownUser = VQX3MainWindowHosts::ownUser();
    const KXPresenceState state = ownUser.presenceState();
    // None is treated like Connected, matching connectionDetail, where both end in "Available". A
    // known presence is therefore shown before a connection state has been reported, too.
    const bool connected =
        m_connectionState == VQX3ConnectionState::Connected || m_connectionState == VQX3ConnectionState::None;
    const QString text = connected && state != KXPresenceState::Unspecified
                             ? presenceDetail(state, ownUser.presenceNote())
                             : connectionDetail(m_connectionState, m_connectionError);
    m_detailLabel->setText(text);
    m_detailLabel->setToolTip(text);
    m_detailLabel->setAccessibleDescription(text);
}

QString VQX3UserDashboardViewController::detailText() const {
    return m_detailLabel ? m_detailLabel->text() : QString();
}

// Receives events from the name label, the detail label in full mode and the calendar filter
// popover; each was given this filter where it was built.
bool VQX3UserDashboardViewController::eventFilter(QObject* watched, QEvent* event) {
    // The popover can close by itself when the keyboard focus moves, without a click on the tab
    // button. Its Hide event is what resets the button and the shade in that case. The event is
    // not consumed, so the popover still handles it.
    if (watched == m_calendarFilterPopup && event->type() == QEvent::Hide) {
        settingsPopupDidClose();
    }
    // The type is tested first, so the cast to QMouseEvent is reached for mouse releases alone.
    const bool leftClick =
        event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (watched == m_detailLabel && m_callFeatures && leftClick) {
        m_callFeatures->showCallFeaturesMenu();
        // The click is consumed even when there was no menu to show.
        return true;
    }
    if (watched == m_nameLabel && leftClick) {
        showUserPopupWindow(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Showing or hiding the label follows the height alone; its text is kept, so it reappears
// unchanged when the strip grows back.
void VQX3UserDashboardViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Below its full height (messages searched) the filter's description gives way.
    m_descriptionLabel->setVisible(descriptionFits(height()));
}

void VQX3UserDashboardViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A light band: the strip's texts are all dark.
    painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    // A one-pixel line along the bottom edge, painted after the band so that it lies on top: in a
    // strip 60 high it is at y 59.
    painter.fillRect(QRect(0, height() - 1, width(), 1),
                     VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
}

// An empty result has a use: setActiveTab hides the tab button when its title is empty, which is
// how None shows no button.
QString VQX3UserDashboardViewController::titleForTab(VQX3DashboardTab tab) {
    switch (tab) {
    case VQX3DashboardTab::None:
        return QString();
    case VQX3DashboardTab::Home:
        return VQX3LocalizedString("VQX3MainWindowController.tabBar.nexboard", "Nexboard");
    case VQX3DashboardTab::Favorites:
        return VQX3LocalizedString("VQX3MainWindowController.tabBar.favorite", "Favorites");
    case VQX3DashboardTab::Contacts:
        return VQX3LocalizedString("VQX3MainWindowController.tabBar.contacts", "Contacts");
    case VQX3DashboardTab::CallHistory:
        return VQX3LocalizedString("VQX3MainWindowController.tabBar.history", "History");
    case VQX3DashboardTab::Calendar:
        return VQX3LocalizedString("VQX3MainWindowController.tabBar.calendar", "My Meetings");
    case VQX3DashboardTab::Messaging:
        return VQX3LocalizedString("VQX3MainWindowController.tabBar.qib", "Messages");
    case VQX3DashboardTab::JoinMeeting:
        return VQX3LocalizedString("VQX3MainWindowController.tabBar.joinMeeting", "Join Lorimel Meeting");
    default:
        return QString();
    }
}

// A manager that was handed in wins as long as it lives; it is held weakly, so once it is gone the
// session's own is used. The result can be null, and the callers here check for that.
std::shared_ptr<VQX3ContactsManager> VQX3UserDashboardViewController::contactsManager() const {
    if (auto given = m_contactsManager.lock()) {
        return given;
    }
    return m_session->contactsManager();
}

bool VQX3UserDashboardViewController::isContactsMenuAvailable() const {
    auto contacts = contactsManager();
    return contacts && contacts->isContactsMenuAvailable();
}

// Decides whether the tab button carries the expand and hide images, and through them how
// fitActiveTabButton sizes and shifts it. The answer for contacts can change at run time, so it is
// asked afresh when a tab is set.
bool VQX3UserDashboardViewController::tabHasMenuImages(VQX3DashboardTab tab) const {
    // The contacts tab shows its menu only where the contacts menu is offered.
    using Tab = VQX3DashboardTab;
    return tab == Tab::Home || tab == Tab::CallHistory || tab == Tab::Calendar || tab == Tab::Messaging ||
           (tab == Tab::Contacts && isContactsMenuAvailable());
}

// The numbers are the ones showContactsFilterMenu stores in its menu items. Filter 0 shows the
// whole list and has no description.
QString VQX3UserDashboardViewController::descriptionForContactsFilter(int filter) {
    switch (filter) {
    case 1:
        return VQX3LocalizedString("VQX3ContactsFilterMenuBrindlemarchContacts", "Lorimel Contacts");
    case 2:
        return VQX3LocalizedString("VQX3ContactsFilterMenuLocalContacts", "Local Contacts");
    default:
        return QString();
    }
}

// Builds the menu at the first call and reuses it afterwards. Choosing an item just sets the
// filter on the contacts manager; ticks and description follow through the filter notification
// observed below.
void VQX3UserDashboardViewController::showContactsFilterMenu() {
    if (!m_contactsMenu) {
        m_contactsMenu = new QMenu(this);
        m_contactsMenu->setObjectName(VQX3AutomationDashboardContactsFilterMenuIdentifier);
        const QStringList titles = {
            VQX3LocalizedString("VQX3ContactsFilterMenuAllContacts", "All Contacts"),
            VQX3LocalizedString("VQX3ContactsFilterMenuBrindlemarchContacts", "Lorimel Contacts"),
            VQX3LocalizedString("VQX3ContactsFilterMenuLocalContacts", "Local Contacts")};
        // The position in the list is the filter number itself, so the order of the titles has to
        // match descriptionForContactsFilter: 0 for the whole list, then 1 and 2.
        for (int filter = 0; filter < titles.size(); ++filter) {
            QAction* item = m_contactsMenu->addAction(titles.at(filter));
            item->setCheckable(true);
            item->setData(filter);
            connect(item, &QAction::triggered, this, [this, filter] {
                if (auto contacts = contactsManager()) {
                    contacts->setCurrentFilter(filter);
                }
            });
        }
        // The menu can close by Escape or a click elsewhere, so the button is switched off from
        // the menu's own signal and not just from a click on the button.
        connect(m_contactsMenu, &QMenu::aboutToHide, this, [this] { m_activeTabButton->setState(false); });
        updateContactsMenuItemsStates();
        m_contactsFilterObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
            VQX3ContactListDidChangeFilterNotification,
            [this](const Notification&) { updateContactsMenuItemsStates(); }, this));
    }
    // The click has already switched the button on; when no menu will open, it has to be switched
    // off by hand, because aboutToHide will not come.
    if (!isContactsMenuAvailable()) {
        m_activeTabButton->setState(false);
        return;
    }
    // Qt flips the tick of a checkable item when it is chosen, whatever the manager then does with
    // the filter. Reading the real filter before the menu opens puts the ticks right.
    updateContactsMenuItemsStates();
    m_contactsMenu->popup(m_activeTabButton->mapToGlobal(QPoint(0, m_activeTabButton->height())));
}

// Covers the three filters that have a name of their own. The menu's -1 entry falls to the
// default, so unfiltered history gets an empty description.
QString VQX3UserDashboardViewController::titleForCallLogActionFilter(qint64 filter) {
    switch (filter) {
    case 1:
        return VQX3LocalizedString("VQX3CallLogsMissed", "Missed Calls");
    case 2:
        return VQX3LocalizedString("VQX3CallLogsOutgoing", "Outgoing Calls");
    case 4:
        return VQX3LocalizedString("VQX3CallLogsIncoming", "Incoming Calls");
    default:
        return QString();
    }
}

// Builds a fresh menu at each call, unlike the contacts menu, so the ticks and the state of the
// delete entry come from the call history as it is now.
void VQX3UserDashboardViewController::showCallLogActionFilterMenu() {
    if (m_callLogActionFilterMenu) {
        m_callLogActionFilterMenu->hide();
        // deleteLater waits for the event loop, so a signal the old menu may still be delivering
        // does not lose its sender.
        m_callLogActionFilterMenu->deleteLater();
    }
    auto& history = VQX3MainWindowHosts::callHistory();
    m_callLogActionFilterMenu = new QMenu(this);
    m_callLogActionFilterMenu->setObjectName(VQX3AutomationDashboardCallLogActionFilterMenuIdentifier);
    const qint64 current = history.callLogActionFilter();
    const QList<std::pair<qint64, QString>> filters = {{-1, VQX3LocalizedString("VQX3CallLogsAll", "All History")},
                                                       {1, titleForCallLogActionFilter(1)},
                                                       {2, titleForCallLogActionFilter(2)},
                                                       {4, titleForCallLogActionFilter(4)}};
    for (const auto& [tag, title] : filters) {
        QAction* item = m_callLogActionFilterMenu->addAction(title);
        item->setCheckable(true);
        // One entry at most is ticked. With a current filter of 2, the outgoing entry is ticked
        // and the other three are not.
        item->setChecked(tag == current);
        item->setData(tag);
        // The init capture makes a copy of the tag, since a structured binding could not be
        // captured by name before C++20. The handler also sets the description itself, so the
        // strip follows the choice at once; tag -1 empties it.
        connect(item, &QAction::triggered, this, [this, tag = tag] {
            VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("callLogActionFilterChanged:"));
            VQX3MainWindowHosts::callHistory().setCallLogActionFilter(tag);
            m_descriptionLabel->setText(titleForCallLogActionFilter(tag));
        });
    }
    m_callLogActionFilterMenu->addSeparator();
    QAction* removeAll =
        m_callLogActionFilterMenu->addAction(VQX3LocalizedString("VQX3CallLogsDeleteAll", "Delete All History"));
    removeAll->setObjectName(VQX3AutomationDashboardDeleteAllHistoryIdentifier);
    removeAll->setEnabled(history.removeCallLogAllowed());
    // The strip is given as context, so the connection ends with it even though the handler
    // captures nothing.
    connect(removeAll, &QAction::triggered, this, [] { VQX3MainWindowHosts::callHistory().removeAllCallLogs(); });
    connect(m_callLogActionFilterMenu, &QMenu::aboutToHide, this, [this] { m_activeTabButton->setState(false); });
    m_callLogActionFilterMenu->popup(m_activeTabButton->mapToGlobal(QPoint(0, m_activeTabButton->height())));
}

// Brings ticks and description in line with the manager's filter. It runs when the contacts tab is
// set, before the menu opens and on the filter notification.
void VQX3UserDashboardViewController::updateContactsMenuItemsStates() {
    auto contacts = contactsManager();
    // Without a manager the filter counts as 0, which ticks the first item and leaves the
    // description empty.
    const int filter = contacts ? contacts->currentFilter() : 0;
    // The menu may not exist yet: setActiveTab calls this before the first opening.
    if (m_contactsMenu) {
        for (QAction* item : m_contactsMenu->actions()) {
            item->setChecked(item->data().toInt() == filter);
        }
    }
    // The description label is shared with the call history tab, so a filter change that arrives
    // while another tab is active must not write to it.
    if (m_activeTab == VQX3DashboardTab::Contacts) {
        m_descriptionLabel->setText(isContactsMenuAvailable() ? descriptionForContactsFilter(filter) : QString());
    }
}

// Has to run after the title and images are set, since it measures both. The width is the title,
// the image if there is one, and 16 to spare: a title of 80 with an image of 12 gives 108, and
// without the image 96.
void VQX3UserDashboardViewController::fitActiveTabButton() {
    const QImage menuImage = VQX3MainWindowImages::imageNamed(QStringLiteral("contact-expand-n"));
    const bool withImages = !m_activeTabButton->normalImage().isNull();
    const int imageWidth = withImages ? menuImage.width() : 0;
    m_activeTabButton->setFixedWidth(
        m_activeTabButton->fontMetrics().horizontalAdvance(m_activeTabButton->buttonTitle()) + imageWidth + 16);
    // Constant c: the button's centre at the middle plus c. Margins on one side of the
    // centred row move it by half their width.
    m_activeTabButtonCenterConstraint = withImages ? -imageWidth / 2 : 0;
    const int shift = 2 * m_activeTabButtonCenterConstraint;
    // A negative shift becomes a right margin and moves the button left. With an image 12 wide the
    // constraint is -6 and the shift -12, so the right margin is 12 and the button's centre moves
    // left by 6. Without an image both margins are 0.
    m_activeTabButtonRow->setContentsMargins(std::max(shift, 0), 0, std::max(-shift, 0), 0);
}

// Switches the button and the description to another tab. The steps build on each other: the title
// and images come first, then visibility and width, which are derived from them, and last the
// description.
void VQX3UserDashboardViewController::setActiveTab(VQX3DashboardTab tab) {
    using Tab = VQX3DashboardTab;
    m_activeTab = tab;
    // A number the table does not know keeps the title the button has.
    const bool known = int(tab) >= int(Tab::None) && int(tab) <= int(Tab::JoinMeeting);
    // The test runs from None to JoinMeeting, so a tab numbered above JoinMeeting would keep the
    // old title until this bound is raised as well.
    if (known) {
        m_activeTabButton->setButtonTitle(titleForTab(tab));
        m_activeTabButton->setAccessibleName(titleForTab(tab));
    }
    QString tooltip;
    if (tab == Tab::Contacts) {
        tooltip = VQX3LocalizedString("VQX3FilterButton.tooltip", "Filter the list");
    } else if (tab == Tab::CallHistory) {
        tooltip = VQX3LocalizedString("VQX3CallLogActionFilterButton.tooltip", "Filter the list");
    } else if (tab == Tab::Messaging) {
        tooltip = VQX3LocalizedString("VQX3MainWindowController.tabBar.qib.search", "Search All Messages");
    }
    // Set for tabs without a tooltip too, so the text of the previous tab does not linger.
    m_activeTabButton->setToolTip(tooltip);
    if (tabHasMenuImages(tab)) {
        m_activeTabButton->setNormalImage(VQX3MainWindowImages::imageNamed(QStringLiteral("contact-expand-n")));
        m_activeTabButton->setAlternateNormalImage(VQX3MainWindowImages::imageNamed(QStringLiteral("contact-hide-n")));
    } else {
        // Null images are what fitActiveTabButton reads as "no menu", so clearing them also takes
        // the image's width and shift away.
        m_activeTabButton->setNormalImage(QImage());
        m_activeTabButton->setAlternateNormalImage(QImage());
    }
    // The new tab starts with its button off, whatever the previous tab's menu had left.
    m_activeTabButton->setState(false);
    m_activeTabButton->setHidden(m_activeTabButton->buttonTitle().isEmpty());
    fitActiveTabButton();
    // Cleared first, because the branches below fill it for contacts and call history alone; the
    // other tabs show none.
    m_descriptionLabel->clear();
    if (tab == Tab::Contacts) {
        updateContactsMenuItemsStates();
    } else if (tab == Tab::CallHistory) {
        m_descriptionLabel->setText(
            titleForCallLogActionFilter(VQX3MainWindowHosts::callHistory().callLogActionFilter()));
    }
}

// By the time this runs the button's state is already the new one, so in the tabs with a menu "on"
// means open it and "off" means close it. showNexboardSettingsPopup and showNexboardCalendarFilter
// also call it directly after setting the state themselves.
void VQX3UserDashboardViewController::activeTabButtonClicked() {
    switch (m_activeTab) {
    case VQX3DashboardTab::Home:
        if (m_activeTabButton->state()) {
            if (!m_nexboardSettingsWindowController) {
                m_nexboardSettingsWindowController =
                    std::make_unique<VQX3NexboardSettingsWindowController>(m_session, this);
            }
            // The controller is made once and kept, so it is put back to its options list before
            // it is shown again.
            m_nexboardSettingsWindowController->showOptionsList();
            m_nexboardSettingsWindowController->showWindowRelativeToRect(QRectF(m_activeTabButton->rect()),
                                                                         m_activeTabButton);
            // The shade is asked for on opening and dismissed in settingsPopupDidClose. A window
            // that is not a VQX3BaseWindow gets none, since the cast then gives null.
            if (auto* base = qobject_cast<VQX3BaseWindow*>(window())) {
                base->requestContentShadeView();
            }
        } else if (m_nexboardSettingsWindowController) {
            m_nexboardSettingsWindowController->close();
            settingsPopupDidClose();
        }
        break;
    case VQX3DashboardTab::Contacts:
        if (m_activeTabButton->state()) {
            showContactsFilterMenu();
        } else if (m_contactsMenu) {
            m_contactsMenu->hide();
        }
        break;
    case VQX3DashboardTab::CallHistory:
        if (m_activeTabButton->state()) {
            showCallLogActionFilterMenu();
        } else if (m_callLogActionFilterMenu) {
            m_callLogActionFilterMenu->hide();
        }
        break;
    case VQX3DashboardTab::Calendar:
        if (m_activeTabButton->state()) {
            showMeetingsCalendarFilter();
        } else if (auto* popover = qobject_cast<VQX3Popover*>(m_calendarFilterPopup.data())) {
            popover->closePopover();
        }
        break;
    case VQX3DashboardTab::Messaging:
        if (m_activeTabButton->state()) {
            showMessagingSearchMenu();
        } else if (m_messagingSearchMenuWindow) {
            m_messagingSearchMenuWindow->close();
        }
        break;
    case VQX3DashboardTab::None:
    case VQX3DashboardTab::Favorites:
    case VQX3DashboardTab::JoinMeeting:
        // These tabs offer no menu: the button goes off again.
        m_activeTabButton->setState(false);
        break;
    default:
        break;
    }
}

// Opens the Home settings from code, whatever tab is active. The request is counted even when
// nothing opens; a button that is already on is taken to mean that something is open.
void VQX3UserDashboardViewController::showNexboardSettingsPopup() {
    ++m_settingsPopupRequests;
    if (m_activeTabButton->state()) {
        return;
    }
    m_activeTabButton->setState(true);
    const VQX3DashboardTab tab = m_activeTab;
    // activeTabButtonClicked chooses by m_activeTab, so Home is lent to it for this one call.
    // setActiveTab is not used because it would change the title, images and description; the real
    // tab is put back right after.
    m_activeTab = VQX3DashboardTab::Home;
    activeTabButtonClicked();
    m_activeTab = tab;
}

// Opens the Home settings and goes straight to their calendar filter. Unlike
// showNexboardSettingsPopup it does not stop when the button is already on: the state is forced
// on, so the opening branch is taken in any case.
void VQX3UserDashboardViewController::showNexboardCalendarFilter() {
    ++m_calendarFilterRequests;
    m_activeTabButton->setState(true);
    const VQX3DashboardTab tab = m_activeTab;
    m_activeTab = VQX3DashboardTab::Home;
    activeTabButtonClicked();
    m_activeTab = tab;
    // The opening branch has just shown the options list, so the switch to the calendar filter has
    // to come after it.
    if (m_nexboardSettingsWindowController) {
        m_nexboardSettingsWindowController->showCalendarFilter();
    }
}

// Shows the meetings calendar filter under the tab button. The state is set here as well, so a
// call that does not come from a click leaves the button on while the popover is open.
void VQX3UserDashboardViewController::showMeetingsCalendarFilter() {
    ++m_calendarFilterRequests;
    m_activeTabButton->setState(true);
    // The pointer reads null if the popover has been destroyed, and a new one is then built.
    auto* popover = qobject_cast<VQX3ToggledPopover*>(m_calendarFilterPopup.data());
    if (!popover) {
        // Made on first use: a titled popover with full-size content, no arrow, below or
        // above the tab button, floating, that closes when it or another window loses or
        // takes the keyboard.
        popover = new VQX3ToggledPopover(VQX3Popover::FullSizeContentViewStyleMask | 1);
        popover->setObjectName(VQX3AutomationMeetingsCalendarFilterPopupIdentifier);
        popover->setAccessibleName(VQX3LocalizedString("VQX3MeetingCalendarFilters.Title", "Calendars to Show"));
        // The view is made by name through the hosts and can be missing; it is checked here and
        // again before the refresh.
        m_calendarFilterView =
            VQX3MainWindowHosts::makeView(QStringLiteral("VQX3MeetingsCalendarFiltersViewController"), nullptr);
        if (m_calendarFilterView) {
            // A fixed vertical policy holds the view at the height of its size hint, while its
            // horizontal policy stays as it was.
            m_calendarFilterView->setSizePolicy(m_calendarFilterView->sizePolicy().horizontalPolicy(),
                                                QSizePolicy::Fixed);
            popover->setSubViewController(m_calendarFilterView);
        }
        popover->setPopoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        popover->setArrowWidth(0);
        popover->setArrowHeight(0);
        popover->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
        popover->setFloatingLevel(true);
        popover->setShowAndHideAnimated(true);
        popover->setClosesWhenResignsKey(true);
        popover->setClosesWhenOtherWindowsAcceptKey(true);
        // Lets eventFilter see the popover hide, which is where the button and the shade are
        // reset.
        popover->installEventFilter(this);
        m_calendarFilterPopup = popover;
    }
    // The calendars may have changed since the last showing.
    if (m_calendarFilterView) {
        // Called by name through Qt's meta-object system, so the method must stay a slot or be
        // invokable. The compiler does not notice if it is renamed. It runs before the popover is
        // shown, so the table is up to date when it appears.
        QMetaObject::invokeMethod(m_calendarFilterView, "updateMeetingsFilterTable");
    }
    popover->showRelativeToRect(QRectF(m_activeTabButton->rect()), m_activeTabButton);
    if (auto* base = qobject_cast<VQX3BaseWindow*>(window())) {
        base->requestContentShadeView();
    }
}

// Does not create the popup: null until userPopupWindowController() has run, which the constructor
// sees to.
VQX3UserPopupViewController* VQX3UserDashboardViewController::userPopup() const {
    return m_userPopupWindowController ? m_userPopupWindowController->userPopupViewController() : nullptr;
}

VQX3UserPopupWindowController* VQX3UserDashboardViewController::userPopupWindowController() {
    if (!m_userPopupWindowController) {
        // Presence comes as a function and not as a pointer, so the popup gets the manager that
        // exists when it asks. m_callFeatures is null outside full mode.
        m_userPopupWindowController = new VQX3UserPopupWindowController(
            m_session, m_callFeatures, [] { return VQX3MainWindowHosts::ownUser().presenceManager(); }, this);
        handUserDetailsToPopup();
    }
    return m_userPopupWindowController;
}

// Fills in the user's name and number afresh, then opens the popup. The avatar, the presence
// button and the name label call it with false.
void VQX3UserDashboardViewController::showUserPopupWindow(bool focusNote) {
    ++m_userPopupRequests;
    auto* controller = userPopupWindowController();
    auto* popup = controller->userPopupViewController();
    auto name = m_userName;
    // The name comes from the first source that has one: the stored details, then the own user,
    // then the text on the name label. A first or last name alone is enough to stop the search, so
    // halves from different sources are not mixed.
    if (name.first.isEmpty() && name.second.isEmpty()) {
        name = VQX3MainWindowHosts::ownUser().name();
    }
    if (name.first.isEmpty() && name.second.isEmpty()) {
        name.first = m_nameLabel->text();
    }
    popup->setUserFirstName(name.first, name.second);
    // An empty number is not passed on, so it does not overwrite one the popup already has.
    if (const QString number = m_session->callEngineSettings().sipUserName(); !number.isEmpty()) {
        popup->setUserNumber(number);
    }
    // Over the main window's top-left corner.
    controller->showAt(window()->mapToGlobal(QPoint(0, 0)), focusNote);
}

// Does nothing when the popup was not made; going through userPopupWindowController() instead
// would create one just to clean it up.
void VQX3UserDashboardViewController::cleanupUserPopup() {
    if (m_userPopupWindowController) {
        m_userPopupWindowController->cleanup();
    }
}

// The common end for the Home settings and the calendar filter: the button goes off and the shade
// that was asked for on opening is dismissed.
void VQX3UserDashboardViewController::settingsPopupDidClose() {
    m_activeTabButton->setState(false);
    if (auto* base = qobject_cast<VQX3BaseWindow*>(window())) {
        base->dismissContentShadeView();
    }
}

// Sending all calls outranks forwarding, and forwarding outranks presence. With both features on,
// the badge shows "icf-presence-icon-sac".
QString VQX3UserDashboardViewController::presenceBadgeImageName(bool sendAllCalls, bool forwarding,
                                                                KXPresenceState presenceState) {
    if (sendAllCalls) {
        return QStringLiteral("icf-presence-icon-sac");
    }
    if (forwarding) {
        return QStringLiteral("icf-presence-icon-cf");
    }
    return VQX3Presence::imageNameForPresenceState(presenceState);
}

// Redraws the badge from the stored presence and the current call features. Called without a
// presence, it keeps the last one. If the user goes away while forwarding is on, the forwarding
// badge stays but the new state is stored; when forwarding ends, the call without a presence then
// shows "away".
void VQX3UserDashboardViewController::setPresenceBadgeForPresence(std::optional<KXPresenceState> presenceState) {
    if (presenceState) {
        m_presenceState = *presenceState;
    }
    VQX3Log::debug("[%@] Set presence bagde for presence: %@", ClassName, QString::number(int(m_presenceState)));
    // Without a manager both features count as off, and the badge shows the presence.
    auto features = VQX3CallFeatureManager::ofSession(*m_session);
    const bool sendAllCalls = features && features->isSendAllCallsEnabled();
    const bool forwarding =
        features && (features->isCallForwardingEnabled() || features->isCallForwardingBusyNoAnswerEnabled() ||
                     features->isEnhancedCallForwardingEnabled());
    m_presenceBadgeImageName = presenceBadgeImageName(sendAllCalls, forwarding, m_presenceState);
    // The test has to match presenceBadgeImageName: feature badges are found by the name it
    // returned, while presence images come from VQX3Presence. If one changes without the other,
    // the name and the picture part ways.
    const QImage image = sendAllCalls || forwarding ? VQX3MainWindowImages::imageNamed(m_presenceBadgeImageName)
                                                    : VQX3Presence::imageForPresenceState(m_presenceState);
    m_presenceButton->setNormalImage(image);
    m_presenceButton->setHoverImage(image);
    m_presenceButton->update();
}

// Swaps the images and the accessible description together, so the state is not told by the
// picture alone. m_voiceMailImageName keeps the name of the normal image: with a message waiting
// it is "message-waiting-indicator-active-normal".
void VQX3UserDashboardViewController::setVoiceMailControlState(bool messageWaiting) {
    if (!m_voiceMailButton) {
        return;
    }
    const QString base = messageWaiting ? QStringLiteral("message-waiting-indicator-active")
                                        : QStringLiteral("message-waiting-indicator");
    m_voiceMailImageName = base + QStringLiteral("-normal");
    m_voiceMailButton->setNormalImage(VQX3MainWindowImages::imageNamed(m_voiceMailImageName));
    m_voiceMailButton->setHoverImage(VQX3MainWindowImages::imageNamed(base + QStringLiteral("-hover")));
    m_voiceMailButton->setAccessibleDescription(
        messageWaiting ? VQX3LocalizedString("VQX3VoiceMailNewMessageTooltip", "New messages")
                       : VQX3LocalizedString("VQX3VoiceMailTooltip", "No new messages"));
}

// The button dials the voicemail server, so it is enabled just while an audio call can be started.
// Whether a message waits plays no part here.
void VQX3UserDashboardViewController::updateVoiceMailButtonState() {
    if (!m_voiceMailButton) {
        return;
    }
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("updateVoiceMailButtonState"));
    const bool enabled = m_session->audioFeatureManager().audioCallCanBeStarted();
    VQX3Log::debug("[%@] changing voice mail button enabled to '%hhd'", ClassName, enabled);
    m_voiceMailButton->setEnabled(enabled);
}

// Run once when the button is built and again at each login state change. Fetching the manager
// registers the delegate with it, and its present state is then read by hand, because the delegate
// tells of changes from that point on. Without a manager, as can happen after signing out, the
// button goes back to "No new messages".
void VQX3UserDashboardViewController::followVoiceMailManager() {
    const auto voicemail = voiceMailManager();
    setVoiceMailControlState(voicemail && voicemail->messageWaiting());
}

// The manager is fetched at the click, so the call goes to the mailbox of the current connection;
// without one the click does nothing.
void VQX3UserDashboardViewController::voiceMailButtonClicked() {
    if (auto voicemail = voiceMailManager()) {
        voicemail->callVoiceMailServer();
    }
}
