// The strip's parts that follow the signed-in user: name and picture from the user
// details, the presence note of compact mode, the bridged line chosen for outgoing
// calls, and the Messages tab's message-search popover.

#include "VQX3UserDashboardViewController.h"

#include "Sources/Core/VQX3MessagingNotifications.h"

#include "VQX3ClientMainViewController.h"
#include "VQX3MainWindowController.h"
#include "VQX3MainWindowHosts.h"
#include "VQX3MainWindowImages.h"
#include "VQX3QIBSearchSettingsMenuViewController.h"

#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3LineAppearanceGroup.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetails.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Core/Container/VQX3Container.h"

#include <QGraphicsOpacityEffect>
#include "Sources/Core/VQX3ContactNotifications.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3ToggledPopover.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3NSImageExtension.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Tells the strip when its popover goes, however it went.
class PopoverCloseWatcher : public QObject {
public:
    // The parent owns the watcher, but the filter does not install itself: the caller must pass it
    // to installEventFilter on the object to be watched.
    PopoverCloseWatcher(QObject* parent, std::function<void()> closed) : QObject(parent), m_closed(std::move(closed)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Hide is the one event that follows a click outside, a closing by code or a window going
        // away alike, so no separate close path needs to be tracked.
        if (event->type() == QEvent::Hide && m_closed) {
            m_closed();
        }
        // The event is passed on, not consumed, so the watched popover still handles its own
        // hiding.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_closed;
};

} // namespace

// Runs once while the strip is built. The name label and the error triangle must already exist,
// because their text and visibility are read here, and the column's parent widget must already be
// in the row, because its index decides where the status group goes.
void VQX3UserDashboardViewController::setupUserDetailsAndStatus(QBoxLayout* row, QBoxLayout* column) {
    // The status group of compact mode: the name over the presence note, each cut at
    // the tail to the field's width. It stands in the full client's user column.
    m_statusView = new QWidget(this);
    m_statusView->setObjectName(VQX3AutomationDashboardStatusViewIdentifier);
    auto* group = new QVBoxLayout(m_statusView);
    group->setSpacing(0);
    const QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
    m_nameTextField = new VQX3TextLabel(m_nameLabel->text(), m_statusView);
    m_nameTextField->setObjectName(VQX3AutomationDashboardNameTextFieldIdentifier);
    m_nameTextField->setFont(font);
    m_nameTextField->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlue")));
    // The label's text is first name, space, last name, so a missing part leaves a space at one
    // end; trimming keeps it out of the spoken name.
    m_nameTextField->setAccessibleName(m_nameLabel->text().trimmed());
    m_statusTextField = new VQX3TextLabel(QString(), m_statusView);
    m_statusTextField->setObjectName(VQX3AutomationDashboardStatusTextFieldIdentifier);
    m_statusTextField->setFont(font);
    m_statusTextField->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_statusTextField->setAccessibleName(VQX3LocalizedString("VQX3UserDashboard.presenceNote", "Presence note"));
    group->addWidget(m_nameTextField);
    group->addWidget(m_statusTextField);
    // The group starts hidden; the compact-mode observer below shows it through
    // setUserStatusViewVisible.
    m_statusView->hide();
    // The place is worked out from the user column's present index, before the bridged-line button
    // goes in. Stretch 1 lets the group take up spare width in the row.
    row->insertWidget(row->indexOf(column->parentWidget()) + 1, m_statusView, 1, Qt::AlignVCenter);
    m_statusTextField->setText(VQX3MainWindowHosts::ownUser().presenceNote());
    m_statusTextField->setAccessibleDescription(m_statusTextField->text());
    // Without a second avatar yet; after the triangle while it shows.
    setStatusViewConstraints(8, m_errorTriangleButton->isHidden() ? 40 : 80);

    // Only the full-mode nib gets this button. updateBridgedLineAppearanceButton tests for it, so
    // the observer further down can be registered in either case.
    if (m_nibName == FullModeNibName) {
        m_bridgedLineAppearanceButton = new VQX3UserAvatarButton(this);
        m_bridgedLineAppearanceButton->setObjectName(VQX3AutomationDashboardBridgedLineButtonIdentifier);
        m_bridgedLineAppearanceButton->setFixedSize(30, 30);
        m_bridgedLineAppearanceButton->setFocusPolicy(Qt::StrongFocus);
        m_bridgedLineAppearanceButton->setCursor(Qt::PointingHandCursor);
        QImage avatar = VQX3MainWindowImages::imageNamed(QStringLiteral("kx_default_avatar"));
        m_bridgedLineAppearanceButton->setNormalImage(avatar);
        m_bridgedLineAppearanceButton->setHoverImage(avatar);
        auto* opacity = new QGraphicsOpacityEffect(m_bridgedLineAppearanceButton);
        opacity->setOpacity(0.9);
        m_bridgedLineAppearanceButton->setGraphicsEffect(opacity);
        // The tooltip is given as a function and not as a fixed text, because both the chosen
        // group and the contact behind its owner can change after this setup.
        m_bridgedLineAppearanceButton->setCustomTooltipMessageBlock([this] { return bridgedLineTooltip(); });
        // Index 1 is right after the row's first item; whatever stood there or later, the status
        // group included, moves one place on.
        row->insertWidget(1, m_bridgedLineAppearanceButton, 0, Qt::AlignVCenter);
        connect(m_bridgedLineAppearanceButton, &QAbstractButton::clicked, this, [] {
            NotificationCenter::defaultCenter().post(VQX3OpenFeatureManagerLineAppearancePopupButtonNotification);
        });
        // A group may already be active before the first change notification, so visibility, left
        // margin and accessible name are set at once.
        updateBridgedLineAppearanceButton();
    }

    auto& center = NotificationCenter::defaultCenter();
    m_detailsObservers.push_back(center.addObserver(
        VQX3UserDetailsDidChangeNotification, [this](const Notification&) { updateUserDetails(); }, this));
    m_detailsObservers.push_back(center.addObserver(
        VQX3PresenceManager::DidReceiveSelfPresenceNotification,
        [this](const Notification&) {
            // The label may cut a long note at its tail; the accessible description carries the
            // whole text and has to be renewed with it.
            m_statusTextField->setText(VQX3MainWindowHosts::ownUser().presenceNote());
            m_statusTextField->setAccessibleDescription(m_statusTextField->text());
        },
        this));
    m_detailsObservers.push_back(center.addObserver(
        VQX3CallSessionManagerDidChangeActiveLineAppearanceGroupNotification,
        [this](const Notification&) { updateBridgedLineAppearanceButton(); }, this));
    m_detailsObservers.push_back(center.addObserver(
        VQX3MainWindowDidEnterCompactModeNotification,
        [this](const Notification&) {
            // The flag must be set first: setUserStatusViewVisible returns without doing anything
            // while it is false.
            m_compactModeEnabled = true;
            setUserStatusViewVisible(true);
        },
        this));
    m_detailsObservers.push_back(center.addObserver(
        VQX3MainWindowDidEnterFullModeNotification,
        [this](const Notification&) {
            // The reverse order of entering compact mode: the group is hidden while the flag is
            // still true, since clearing the flag first would leave the compact group on show in
            // full mode.
            setUserStatusViewVisible(false);
            m_compactModeEnabled = false;
        },
        this));
    // The search-messages switch follows whether messaging is available.
    m_detailsObservers.push_back(center.addObserver(
        VQX3MessagingManagerDidChangeProviderAvailability,
        [this](const Notification&) {
            // The switch is made when the search popover first opens. Until then there is nothing
            // to update, and showMessagingSearchMenu sets the enabled state itself.
            if (m_searchMessagesSwitch) {
                const auto unread = VQX3MainWindowHosts::messaging().unreadConversations();
                m_searchMessagesSwitch->setEnabled(unread && unread->messagingAvailable);
            }
        },
        this));
    m_detailsObservers.push_back(center.addObserver(
        VQX3UnifiedSearchViewControllerCancelSearchActionNotification,
        [this](const Notification&) { cancelQIBSearch(); }, this));
    // The observers report only later changes, so the details already present are shown here.
    updateUserDetails();
}

// Carries the user's details to the labels, the avatar button and the popup. If the contacts
// manager, its provider or the details are missing, it returns early and what is shown stays as it
// is.
void VQX3UserDashboardViewController::updateUserDetails() {
    const auto contacts = m_session->contactsManager();
    const auto provider = contacts ? contacts->userDetailsProvider() : nullptr;
    const auto details = provider ? provider->userDetails() : nullptr;
    if (!details) {
        return;
    }
    QString first = details->firstName();
    const QString last = details->lastName();
    // The display name is used only when both name parts are empty, and it goes in whole as the
    // first name. "Front Desk" gives the pair "Front Desk" and "", the label text "Front Desk "
    // and the accessible name "Front Desk".
    if (first.isEmpty() && last.isEmpty() && !details->displayName().isEmpty()) {
        first = details->displayName();
    }
    m_userName = {first, last};
    // With no name of any kind the labels keep their earlier text instead of showing a lone space.
    if (!first.isEmpty() || !last.isEmpty()) {
        m_nameLabel->setText(first + QLatin1Char(' ') + last);
        m_nameLabel->setAccessibleName(m_nameLabel->text().trimmed());
        m_nameTextField->setText(m_nameLabel->text());
        m_nameTextField->setAccessibleName(m_nameLabel->accessibleName());
    }
    m_hasAvatarImage = details->hasAvatarImage();
    // This must follow the name update, because defaultAvatarImage may draw the initial of the
    // name label's text. It must also come before the next two calls, which both read
    // m_avatarImage.
    m_avatarImage = m_hasAvatarImage ? details->avatarImage() : defaultAvatarImage();
    showAvatarImage();
    handUserDetailsToPopup();
    update();
}

// Passes on the stored m_userName and m_avatarImage, so both must be up to date before the call.
// Without a popup it does nothing.
void VQX3UserDashboardViewController::handUserDetailsToPopup() {
    auto* popup = userPopup();
    if (!popup) {
        return;
    }
    // The popup shows the same name (the display name when there is no other) and the
    // same picture, the default one where the user has none.
    popup->setUserFirstName(m_userName.first, m_userName.second);
    popup->setAvatarImage(m_avatarImage);
}

QImage VQX3UserDashboardViewController::defaultAvatarImage() const {
    QImage image = VQX3ToolkitImages::imageNamed(QStringLiteral("presence-avatar-default"));
    if (!image.isNull()) {
        return image;
    }
    // Without the bundle's picture: the user's initial on a mid-blue disc.
    image = QImage(72, 72, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without this fill the corners outside the disc could show
    // garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    painter.drawEllipse(QRectF(0, 0, 72, 72));
    painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    QFont initial =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"), QStringLiteral("VQX3DefaultFontSize"));
    // Scales the font from a 30-pixel avatar to this 72-pixel canvas in whole numbers: 13 becomes
    // 13 * 72 / 30 = 31. A font set in points reports a pixel size of -1, which would come out
    // negative, and Qt needs a size above zero, hence the lower bound of 1.
    initial.setPixelSize(std::max(1, initial.pixelSize() * 72 / 30));
    painter.setFont(initial);
    // Trimming comes before the first letter is taken, so a user with only a last name, " smith"
    // in the label, gets "S" and not a blank. An empty name leaves the plain disc.
    painter.drawText(QRectF(0, 0, 72, 72), Qt::AlignCenter, m_nameLabel->text().trimmed().left(1).toUpper());
    return image;
}

void VQX3UserDashboardViewController::showAvatarImage() {
    // The avatar button shows it filled into 72 x 72 (the user popup takes it as it is).
    m_avatarButton->setNormalImage(
        VQX3NSImageExtension::resizeImage(m_avatarImage, QSizeF(72, 72), VQX3NSImageExtension::ScalingMode::Fill, 3));
}

QString VQX3UserDashboardViewController::userNameText() const { return m_nameLabel->text(); }

QWidget* VQX3UserDashboardViewController::nameLabel() const { return m_nameLabel; }

// Brings the button into line with the active line group. It is called at setup and on each change
// of the active group, and does nothing where the button was not made.
void VQX3UserDashboardViewController::updateBridgedLineAppearanceButton() {
    if (!m_bridgedLineAppearanceButton) {
        return;
    }
    const auto calls = m_session->callSessionManager();
    const bool chosen = calls && calls->activeLineAppearanceGroup();
    m_bridgedLineAppearanceButton->setVisible(chosen);
    // The group's left margin is 20 beside the visible button and 8 without it. The empty second
    // value leaves the right margin alone, which depends on the error triangle.
    setStatusViewConstraints(chosen ? 20 : 8, std::nullopt);
    m_bridgedLineAppearanceButton->setAccessibleName(chosen ? bridgedLineTooltip() : QString());
}

// Looks the group up anew on each call, so the text follows the current choice. Without a call
// manager or an active group the result is an empty string.
QString VQX3UserDashboardViewController::bridgedLineTooltip() const {
    const auto calls = m_session->callSessionManager();
    const auto group = calls ? calls->activeLineAppearanceGroup() : nullptr;
    if (!group) {
        return QString();
    }
    const QString owner = group->lineOwnerAddress();
    const auto contacts = m_session->contactsManager();
    const auto contact = contacts ? contacts->contactForPhoneNumberAddress(owner) : nullptr;
    // An owner who is not among the contacts is named by the address itself, so for address 200
    // the text reads "Call as 200 (200)" in English.
    const QString name = contact ? contact->contactDisplayForCase(0, contacts->contactDisplayOrder()) : owner;
    return cocoaFormat(VQX3LocalizedString("VQX3UserDashboardViewController.callAsTooltip", "Call as %@ (%@)"), name,
                       owner);
}

// Swaps the compact group and the full name column, so that one is shown when the other is hidden.
// Outside compact mode the call is ignored, which is why the mode observers must change
// m_compactModeEnabled in the right order.
void VQX3UserDashboardViewController::setUserStatusViewVisible(bool visible) {
    if (!m_compactModeEnabled) {
        return;
    }
    // The group stands in for the full client's name and status line.
    m_statusView->setVisible(visible);
    // It is the label's parent that is hidden, so whatever else sits in that column goes with the
    // name.
    m_nameLabel->parentWidget()->setVisible(!visible);
}

// Changes only the sides that are given. Starting from left 8 and right 40, a call with 20 and no
// trailing value gives left 20 and right 40. Top and bottom are set to 0 each time, which removes
// the style's default margins.
void VQX3UserDashboardViewController::setStatusViewConstraints(std::optional<int> leading,
                                                               std::optional<int> trailing) {
    if (!m_statusView) {
        return;
    }
    QMargins margins = m_statusView->layout()->contentsMargins();
    margins.setTop(0);
    margins.setBottom(0);
    if (leading) {
        margins.setLeft(*leading);
    }
    if (trailing) {
        margins.setRight(*trailing);
    }
    m_statusView->layout()->setContentsMargins(margins);
}

// Reads the margin from the layout, the only place it is kept. The group must exist, so
// setupUserDetailsAndStatus has to run first.
int VQX3UserDashboardViewController::statusViewLeadingConstraint() const {
    return m_statusView->layout()->contentsMargins().left();
}

int VQX3UserDashboardViewController::statusViewTrailingConstraint() const {
    return m_statusView->layout()->contentsMargins().right();
}

void VQX3UserDashboardViewController::showMessagingSearchMenu() {
    // A new popover every time, with the one search option view.
    if (m_searchSettingsMenuViewController) {
        // Takes the option view out of the old popover before that is deleted; Qt deletes a
        // widget's children with it, and the view and its switch are used again below.
        m_searchSettingsMenuViewController->setParent(nullptr);
    }
    // On the first call the pointer is null, and deleting null does nothing.
    delete m_messagingSearchMenuWindow.data();
    auto* popover = new VQX3ToggledPopover(VQX3Popover::FullSizeContentViewStyleMask | 1);
    popover->setObjectName(VQX3AutomationDashboardMessagesSearchMenuIdentifier);
    // The view is made and connected once. Connecting on each opening would run searchMessages
    // several times for one toggle.
    if (!m_searchSettingsMenuViewController) {
        m_searchSettingsMenuViewController = new VQX3QIBSearchSettingsMenuViewController();
        m_searchMessagesSwitch = m_searchSettingsMenuViewController->searchMessagesButton();
        // The state is restored before the signal is connected, so setting it does not start a
        // search. m_searchMessagesOn may already have been changed by searchMessages before the
        // switch existed.
        m_searchMessagesSwitch->setChecked(m_searchMessagesOn);
        connect(m_searchMessagesSwitch, &QCheckBox::toggled, this, [this](bool on) { searchMessages(on); });
    }
    m_searchSettingsMenuViewController->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    popover->setSubViewController(m_searchSettingsMenuViewController);
    popover->setPopoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    popover->setClosesWhenResignsKey(true);
    popover->setClosesWhenAnyWindowDisappears(true);
    popover->setArrowWidth(0);
    popover->setArrowHeight(0);
    popover->setRoundCorners(true);
    popover->setShowAndHideAnimated(true);
    popover->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
    const auto unread = VQX3MainWindowHosts::messaging().unreadConversations();
    // A missing conversations object counts as messaging being unavailable and disables the
    // switch.
    m_searchMessagesSwitch->setEnabled(unread && unread->messagingAvailable);
    // The watcher is a child of the popover, so it is deleted with it and each new popover gets
    // its own.
    popover->installEventFilter(new PopoverCloseWatcher(popover, [this] { settingsPopupDidClose(); }));
    m_messagingSearchMenuWindow = popover;
    popover->showRelativeToRect(QRectF(m_activeTabButton->rect()), m_activeTabButton);
    m_searchMessagesSwitch->setFocus(Qt::PopupFocusReason);
}

// Reached from the switch and from cancelQIBSearch. The state and the tab title are changed first,
// then the popover is closed, and the search itself is switched last.
void VQX3UserDashboardViewController::searchMessages(bool on) {
    m_searchMessagesOn = on;
    const QString title = on ? VQX3LocalizedString("VQX3MainWindowController.tabBar.qib.search", "Search All Messages")
                             : VQX3LocalizedString("VQX3MainWindowController.tabBar.qib", "Messages");
    // The active tab button shows the title of whichever tab is open, so it is retitled only on
    // the Messages tab. The new title has another length, so the button is fitted again.
    if (m_activeTab == VQX3DashboardTab::Messaging) {
        m_activeTabButton->setButtonTitle(title);
        m_activeTabButton->setAccessibleName(title);
        fitActiveTabButton();
    }
    // The cast gives null when no popover has been made or it has gone, as when the search is
    // cancelled from elsewhere.
    if (auto* popover = qobject_cast<VQX3Popover*>(m_messagingSearchMenuWindow.data())) {
        popover->closePopover();
    }
    // An action that has been set replaces the default message search; the two are not both run.
    if (m_messageSearchAction) {
        m_messageSearchAction(on);
    } else {
        VQX3MainWindowHosts::messageSearch().searchMessages(on);
    }
}

void VQX3UserDashboardViewController::cancelQIBSearch() {
    if (m_searchMessagesSwitch) {
        // Without the blocker, clearing a checked switch would emit toggled and run
        // searchMessages(false) once here and again below.
        const QSignalBlocker block(m_searchMessagesSwitch);
        m_searchMessagesSwitch->setChecked(false);
    }
    // Called directly, so that the search is also switched off when the switch has not been made
    // yet or is already unchecked.
    searchMessages(false);
}
