/*
 * Runs a bar of buttons docked to a screen edge, driven by hover, mouse drags and notifications.
 * Contact buttons pass hover requests to the hover controller, which calls back openWidget or
 * closeWidget after its delay, while the popover's own enter and exit cancel or renew the close. A
 * drag moves the window as the space window previews the nearest edge, and the release hands that
 * edge to setEdge, which stores it. After docking, hiding or revealing, reserveEdge passes on the
 * strip now held. The buttons exist only once updateContacts has run, and close takes them away
 * again.
 */
#include "VQX3EngagementBarWindow.h"

#include "VQX3EngagementBarButton.h"
#include "VQX3EngagementBarContentView.h"
#include "VQX3InstantConnectionWidgetViewController.h"
#include "VQX3PresenceButton.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Toolkit/VQX3WindowPlacement.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

// Passes the popover's enter and exit on to the bar. The pointer is neither owned nor checked, so
// these calls must end before the bar does.
class VQX3EngagementBarWindow::PopoverDelegate : public VQX3PopoverDelegate {
public:
    explicit PopoverDelegate(VQX3EngagementBarWindow* bar) : m_bar(bar) {}
    void mouseDidEnterPopover(VQX3Popover*) override { m_bar->mouseDidEnterPopover(); }
    void mouseDidExitPopover(VQX3Popover*) override { m_bar->mouseDidExitPopover(); }

private:
    VQX3EngagementBarWindow* m_bar;
};

namespace {
// One place in the fixed part of the bar. The object name is held by address and read when the
// button is built, so the table copies no strings.
struct FixedButton {
    const char* image; // null: a separator
    const QString* objectName;
    const char* nameKey; // what a screen reader reads
    const char* name;
};
// The buttons are added in this order. The image name is also the key for the button's action:
// showMainWindowForFixedButton and buildWidgets compare it, so a name changed here must be changed
// there too.
const FixedButton FixedButtons[] = {
    {"engbar-search", &VQX3AutomationEngagementBarSearchButtonIdentifier, "VQX3EngagementBarWindow.search", "Search"},
    {"engbar-nexboard", &VQX3AutomationEngagementBarNexboardButtonIdentifier, "VQX3EngagementBarWindow.nexboard",
     "Nexboard"},
    {nullptr, nullptr, nullptr, nullptr},
    {"engbar-mwi", &VQX3AutomationEngagementBarVoicemailButtonIdentifier, "VQX3EngagementBarWindow.voicemail",
     "Voicemail"},
    {"engbar-call", &VQX3AutomationEngagementBarCallButtonIdentifier, "VQX3EngagementBarWindow.call", "Dial pad"},
    {"current_user_avatar", &VQX3AutomationEngagementBarPresenceButtonIdentifier, "VQX3EngagementBarWindow.presence",
     "My presence"},
    {nullptr, nullptr, nullptr, nullptr},
    {"engbar-favorites", &VQX3AutomationEngagementBarFavoritesButtonIdentifier, "VQX3EngagementBarWindow.favorites",
     "Favorites"},
    {"engbar-contacts", &VQX3AutomationEngagementBarContactsButtonIdentifier, "VQX3EngagementBarWindow.contacts",
     "Contacts"},
    {"engbar-history", &VQX3AutomationEngagementBarHistoryButtonIdentifier, "VQX3EngagementBarWindow.history",
     "History"},
    {"engbar-im", &VQX3AutomationEngagementBarMessagesButtonIdentifier, "VQX3EngagementBarWindow.messages", "Messages"},
    {nullptr, nullptr, nullptr, nullptr}};
} // namespace

VQX3EngagementBarWindow::VQX3EngagementBarWindow(std::shared_ptr<VQX3MainWindowSession> session)
    : m_session(std::move(session)), m_spaceWindow(std::make_unique<VQX3EdgeWindow>(true)), m_hoverOpenController(this),
      m_popoverDelegate(std::make_shared<PopoverDelegate>(this)) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationEngagementBarWindowIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3EngagementBarContentView.accessibility", "Engagement Bar"));
    m_spaceWindow->setObjectName(VQX3AutomationEngagementBarSpaceWindowIdentifier);
    m_contentView = new VQX3EngagementBarContentView(this);
    roundView()->setBackgroundColor(
        VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3EngagementBarBackgroundColor")));
    // The callbacks capture the bar itself, so it holds the tokens and lets them go in its
    // destructor.
    m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
        VQX3PresenceManager::DidReceiveSelfPresenceNotification,
        [this](const Notification& notification) { setPresenceImageButtonWithPresenceState(notification); }));
    // A dark theme turned on or off while the bar shows: its strip follows.
    m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
        VQX3ColorExtension::VQX3ThemeAppearanceDidChangeNotification, [this](const Notification&) {
            roundView()->setBackgroundColor(
                VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3EngagementBarBackgroundColor")));
            update();
        }));
    for (const QString& name : {VQX3ContactsManagerDidFinishContactsLoading, VQX3ContactReloadedNotification}) {
        m_observers.push_back(
            NotificationCenter::defaultCenter().addObserver(name, [this](const Notification&) { updateContacts(); }));
    }
    // Attaching at creation stores nothing.
    setEdge(VQX3WindowCalculator::Right, QGuiApplication::primaryScreen());
    // From here on, each call of the bar's own setEdge also writes the edge to the configuration.
    m_storesEdge = true;
    // Shown beside the windows the user works in, never taking their focus by itself.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

// Restarts the countdown: the earlier timer is cancelled first, so several leaves in a row end in
// one hide, counted from the last. The conditions are tested when the timer fires, because within
// that second the pointer may come back, a drag may begin or a card may open. If one of them holds
// the bar out, nothing is rescheduled here; a later leave or popover exit starts a new countdown.
void VQX3EngagementBarWindow::scheduleAutohide() {
    cancelAutohide();
    // A weak pointer, so a callback that runs after the bar is destroyed does nothing.
    QPointer<VQX3EngagementBarWindow> guard(this);
    m_autohideTimer = Clock::current().schedule(AutohideDelaySeconds, false, [guard] {
        if (!guard) {
            return;
        }
        if (guard->m_autohides && !guard->m_dragging && !guard->underMouse() &&
            !(guard->m_currentPopover && guard->m_currentPopover->isVisible())) {
            guard->hideAtEdge();
        }
    });
}

void VQX3EngagementBarWindow::cancelAutohide() {
    if (m_autohideTimer) {
        m_autohideTimer->cancel();
        m_autohideTimer.reset();
    }
}

VQX3EngagementBarWindow::~VQX3EngagementBarWindow() {
    if (isVisible()) {
        // reserveEdge would not do here: the window still counts as visible, so it would reserve
        // the strip again instead of giving it up.
        VQX3WindowPlacement::setReservedFrame(nullptr, QRect());
    }
    cancelAutohide();
    m_observers.clear();
    // The popover was created without a parent. It is deleted at once, not with deleteLater, while
    // the members that its enter and exit calls reach still exist.
    if (m_currentPopover) {
        delete m_currentPopover.data();
    }
}

void VQX3EngagementBarWindow::showEngagementBar() {
    auto factory = m_session->configFactory();
    auto config = factory ? factory->currentConfig() : nullptr;
    // The edge is optional in the configuration; without a configuration or a stored value the bar
    // goes to the right.
    const int edge = config && config->application().engagementBarEdge()
                         ? int(*config->application().engagementBarEdge())
                         : int(VQX3WindowCalculator::Right);
    // A bar that was shrunk at its edge is reset to the full state first, so that setEdge docks it
    // with its content showing.
    m_autohidden = false;
    m_contentView->show();
    setEdge(edge, QGuiApplication::primaryScreen());
    show();
    raise();
    applicationDidChangeScreenParameters();
    // Needed again after show(): if the bar was hidden, the reserveEdge inside setEdge found it
    // invisible and reserved nothing.
    reserveEdge();
    setAutohides(config && config->application().engagementBarVisibilityType() == 1);
}

// Turning autohide off brings a shrunk bar out at once. Turning it on hides nothing yet: the
// countdown starts now if the pointer is elsewhere, otherwise when it leaves the bar.
void VQX3EngagementBarWindow::setAutohides(bool autohides) {
    m_autohides = autohides;
    if (!autohides) {
        cancelAutohide();
        showFromEdge();
    } else if (!underMouse()) {
        scheduleAutohide();
    }
}

// Shrinks the bar without hiding the window: only the content is hidden, so the pointer can still
// enter the remaining strip and reach enterEvent. A second call, or a call on a hidden bar,
// changes nothing.
void VQX3EngagementBarWindow::hideAtEdge() {
    if (m_autohidden || !isVisible()) {
        return;
    }
    m_autohidden = true;
    m_contentView->hide();
    setGeometry(VQX3WindowCalculator::autohiddenFrameForEdge(previousEdge(), visibleFrameOf(previousScreen())));
    // The geometry is now the thin strip, so only that much is kept from the other windows.
    reserveEdge();
    update();
}

void VQX3EngagementBarWindow::showFromEdge() {
    if (!m_autohidden) {
        return;
    }
    m_autohidden = false;
    m_contentView->show();
    // The base class is called directly, because the bar's own setEdge would save the unchanged
    // edge to the configuration at every reveal.
    VQX3EdgeWindow::setEdge(previousEdge(), previousScreen());
    reserveEdge();
}

void VQX3EngagementBarWindow::enterEvent(QEnterEvent* event) {
    VQX3EdgeWindow::enterEvent(event);
    cancelAutohide();
    showFromEdge();
}

void VQX3EngagementBarWindow::leaveEvent(QEvent* event) {
    VQX3EdgeWindow::leaveEvent(event);
    // Moving from the bar into an open card also comes here; the countdown then runs out without
    // hiding, as the card is still visible.
    if (m_autohides) {
        scheduleAutohide();
    }
}

void VQX3EngagementBarWindow::storeEdge(int edge) {
    auto factory = m_session->configFactory();
    auto config = factory ? factory->currentConfig() : nullptr;
    // Without a configuration the bar still moves, but its new edge is not kept.
    if (!config) {
        return;
    }
    config->application().setEngagementBarEdge(edge);
    // A failed write is reported by the configuration itself, and saved again later.
    config->save();
}

void VQX3EngagementBarWindow::setEdge(int edge, QScreen* screen) {
    if (m_storesEdge) {
        storeEdge(edge);
    }
    // Bottom (0) and top (1) give direction 0, left (2) and right (3) give 1. The content gets its
    // direction before the base class docks the window.
    m_contentView->setFlowDirection(edge > VQX3WindowCalculator::Top ? 1 : 0);
    VQX3EdgeWindow::setEdge(edge, screen);
    reserveEdge();
}

void VQX3EngagementBarWindow::reserveEdge() {
    // The program's windows keep out of the strip the bar holds, and move out of it.
    if (isVisible()) {
        VQX3WindowPlacement::setReservedFrame(previousScreen(), geometry());
    } else {
        VQX3WindowPlacement::setReservedFrame(nullptr, QRect());
    }
}

VQX3EngagementBarButton* VQX3EngagementBarWindow::makeButton(const QString& imageBaseName, const QString& objectName) {
    auto* button = new VQX3EngagementBarButton(imageBaseName, m_contentView);
    button->setObjectName(objectName);
    button->setAccessibleDescription(
        VQX3LocalizedString("VQX3EngagementBarWindow.button.accessibility", "Engagement Bar Plain Button"));
    // Each button is named for what it does by its maker; a placeholder is an empty
    // place for a contact until the contacts are loaded.
    button->setAccessibleName(VQX3LocalizedString("VQX3EngagementBarWindow.placeholder", "No contact"));
    return button;
}

// Rebuilds the whole bar. The lists hold plain pointers to buttons, so they are emptied together
// with the content view. Placeholders go in before the contacts: if there are no contacts yet,
// addContactsToBar returns early and the empty places stay.
void VQX3EngagementBarWindow::updateContacts() {
    for (QWidget* element : m_contentView->elements()) {
        m_contentView->removeWidget(element);
    }
    m_contactsOnBar.clear();
    m_contactButtons.clear();
    m_placeholders.clear();
    m_ownPresenceButton = nullptr;
    buildWidgets();
    addPlaceholdersToBar();
    addContactsToBar();
    roundView()->setBackgroundColor(
        VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3EngagementBarBackgroundColor")));
    // The edge has not changed, so only the direction is applied to the new elements, without
    // going through setEdge and saving.
    m_contentView->setFlowDirection(previousEdge() > VQX3WindowCalculator::Top ? 1 : 0);
    update();
}

void VQX3EngagementBarWindow::setPresenceImageButtonWithPresenceState(const Notification& notification) {
    // Kept, so that the avatar made again with the bar's buttons shows it too.
    m_ownPresence = notification.object.value<KXPresencePtr>();
    showOwnPresence();
}

void VQX3EngagementBarWindow::buildWidgets() {
    for (const auto& fixed : FixedButtons) {
        if (!fixed.image) {
            m_contentView->addSeparator();
            continue;
        }
        const QString image = QString::fromLatin1(fixed.image);
        // The avatar is a different button class and gets no press action here, so it is built
        // apart from the plain buttons.
        if (image == QLatin1String("current_user_avatar")) {
            // The own presence: the avatar with the presence badge over its corner.
            auto* presence = new VQX3PresenceButton(image, m_contentView);
            presence->setObjectName(*fixed.objectName);
            presence->setAccessibleName(VQX3LocalizedString(fixed.nameKey, fixed.name));
            presence->setAccessibleDescription(
                VQX3LocalizedString("VQX3EngagementBarWindow.button.accessibility", "Engagement Bar Plain Button"));
            const QString avatar = VQX3LocalizedString(
                "VQX3EngagementBarWindow.presenceButton.foregroundImage.accessibility", "Engagement Bar Avatar");
            const QString status = VQX3LocalizedString(
                "VQX3EngagementBarWindow.presenceButton.statusImage.accessibility", "Engagement Bar Presence Status");
            const QString background =
                VQX3LocalizedString("VQX3EngagementBarWindow.presenceButton.backgroundImage.accessibility",
                                    "Engagement Bar Avatar Background");
            presence->setForegroundImageAccessibilityDescription(avatar);
            presence->setPresenceStatusImageAccessibilityDescription(status);
            presence->setBackgroundImageAccessibilityDescription(background);
            // Must be set before showOwnPresence, which does nothing without the button. This is
            // how a presence received earlier gets onto a newly built avatar.
            m_ownPresenceButton = presence;
            showOwnPresence();
            m_contentView->addWidget(presence);
            continue;
        }
        auto* button = makeButton(image, *fixed.objectName);
        button->setAccessibleName(VQX3LocalizedString(fixed.nameKey, fixed.name));
        // The contacts shortcut needs its own action, as showMainWindowForFixedButton has no
        // branch for its image name.
        if (button->imageBaseName() == QLatin1String("engbar-contacts")) {
            button->setPressAction([this](VQX3HoverView*) { showMainWindowWithContacts(); });
        } else {
            // The name is captured by value, since the action runs long after this loop has ended.
            button->setPressAction(
                [this, name = button->imageBaseName()](VQX3HoverView*) { showMainWindowForFixedButton(name); });
        }
        m_contentView->addWidget(button);
    }
}

void VQX3EngagementBarWindow::showOwnPresence() {
    // A notification can arrive before the buttons are built or after close; the presence is then
    // only kept, and buildWidgets shows it later.
    if (!m_ownPresenceButton) {
        return;
    }
    // The user's presence: its state's picture; none without a presence.
    m_ownPresenceButton->setPresenceStatusImage(
        m_ownPresence ? VQX3Presence::imageForPresenceState(m_ownPresence->overallState()) : QImage());
}

void VQX3EngagementBarWindow::addPlaceholdersToBar() {
    for (int i = 0; i < MaxContacts; ++i) {
        auto* placeholder =
            makeButton(QStringLiteral("engbar-avatar"), VQX3AutomationEngagementBarPlaceholderIdentifier);
        m_placeholders.append(placeholder);
        m_contentView->addWidget(placeholder);
    }
}

void VQX3EngagementBarWindow::removeContactsPlaceholders() {
    for (auto* placeholder : std::as_const(m_placeholders)) {
        m_contentView->removeWidget(placeholder);
    }
    m_placeholders.clear();
}

void VQX3EngagementBarWindow::addContactsToBar() {
    auto contactsManager = m_session->contactsManager();
    // Returning before the placeholders are removed leaves the three empty places on the bar.
    if (!contactsManager || contactsManager->contactsCount() == 0) {
        return;
    }
    // Five contacts give three buttons. Two give two buttons and no placeholder, because all
    // placeholders are removed as soon as there is one contact.
    const int count = qMin(contactsManager->contactsCount(), MaxContacts);
    removeContactsPlaceholders();
    const auto sorted = contactsManager->sortedContacts();
    // The second bound covers a sorted list that is shorter than the count asked for above.
    for (int i = 0; i < count && i < sorted.size(); ++i) {
        auto* button = makeButton(QStringLiteral("engbar-contacts-n"),
                                  VQX3AutomationEngagementBarContactButtonIdentifier + QString::number(i));
        button->setAccessibleName(sorted[i]->displayName());
        // The tag is the contact's index in m_contactsOnBar, by which openWidget finds it, so the
        // button and the contact must be appended in the same pass and order.
        button->setTag(i);
        // Hover-begin and hover-end actions of the hover view; a screen reader or the
        // keyboard opens the card with a press.
        button->setHoverBeginAction(
            [this](VQX3HoverView* view) { showContactPopover(static_cast<VQX3EngagementBarButton*>(view)); });
        button->setHoverEndAction(
            [this](VQX3HoverView* view) { closeContactPopover(static_cast<VQX3EngagementBarButton*>(view)); });
        button->setPressAction(
            [this](VQX3HoverView* view) { showContactPopover(static_cast<VQX3EngagementBarButton*>(view)); });
        m_contentView->addWidget(button);
        m_contactsOnBar.append(sorted[i]);
        m_contactButtons.append(button);
    }
}

// Empties the bar and hides it; the window object lives on. QWidget::close is not virtual, so a
// call through a QWidget pointer does not come here. After this, updateContacts has to run before
// the bar has buttons again.
void VQX3EngagementBarWindow::close() {
    m_contactsOnBar.clear();
    m_contactButtons.clear();
    m_placeholders.clear();
    m_ownPresenceButton = nullptr;
    // Takes the first element afresh each time, so the loop ends only because removeWidget takes
    // the element out of the list.
    while (!m_contentView->elements().isEmpty()) {
        m_contentView->removeWidget(m_contentView->elements().first());
    }
    if (m_currentPopover) {
        m_currentPopover->close();
    }
    m_spaceWindow->hide();
    cancelAutohide();
    hide();
    // Comes after hide(), since the strip is given up only when the window is no longer visible.
    reserveEdge();
}

// --- Hover -------------------------------------------------------------------------------

void VQX3EngagementBarWindow::showContactPopover(VQX3EngagementBarButton* button) {
    // A bar being dragged passes its buttons under the pointer, and those hovers should not queue
    // cards. Hover and press both come through here, so a press also waits out the controller's
    // delay.
    if (!m_dragging) {
        m_hoverOpenController.requestOpenForWidget(button);
    }
}

void VQX3EngagementBarWindow::closeContactPopover(VQX3EngagementBarButton* button) {
    if (!m_dragging) {
        m_hoverOpenController.requestCloseForWidget(button);
    }
}

// Called by the hover controller after its delay, so everything is checked anew: meanwhile the
// button may have left this window, the bar may have been hidden or the contacts may have become
// fewer. With two contacts on the bar, a button with tag 2 opens nothing.
void VQX3EngagementBarWindow::openWidget(QWidget* widget) {
    auto* button = dynamic_cast<VQX3EngagementBarButton*>(widget);
    if (!button || button->window() != this || !isVisible() || button->tag() < 0 ||
        button->tag() >= m_contactsOnBar.size()) {
        return;
    }
    // Only one card is open at a time. The old popover is deleted later, from the event loop, so
    // that any of its own code still running can finish first.
    if (m_currentPopover) {
        m_currentPopover->close();
        m_currentPopover->deleteLater();
    }
    auto* popover = new VQX3Popover;
    popover->setObjectName(VQX3AutomationEngagementBarPopoverIdentifier);
    popover->setPopoverDelegate(m_popoverDelegate);
    popover->setClosesWhenResignsKey(true);
    popover->setArrowWidth(32);
    popover->setArrowHeight(16);
    popover->setPopoverBackgroundColor(
        VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3InstantConnectionWidgetPopoverBackgroundColor")));
    popover->setFloatingLevel(true);
    auto* card = new VQX3InstantConnectionWidgetViewController(m_session);
    card->setContact(m_contactsOnBar[button->tag()]);
    popover->setSubViewController(card);
    popover->showRelativeToRect(QRectF(button->rect()), button);
    // Both are weak pointers: they turn null when the popover is deleted or the button is
    // destroyed in a rebuild, and the hover methods test them before use.
    m_currentPopover = popover;
    m_currentWidget = button;
}

// The widget is not needed, as there is a single popover. The order of the requests matters
// instead: going from one contact to the next queues a close and then an open, so the old card
// closes and the new one stays.
void VQX3EngagementBarWindow::closeWidget(QWidget*) {
    if (m_currentPopover) {
        m_currentPopover->close();
    }
}

// Leaving the button has queued a close, which must be dropped for the card to stay open. If the
// pointer leaves the button at 0 s and reaches the card at 0.1 s, the close due at 0.2 s never
// runs.
void VQX3EngagementBarWindow::mouseDidEnterPopover() {
    if (m_currentWidget) {
        m_hoverOpenController.discardRequestsForWidget(m_currentWidget);
    }
}

void VQX3EngagementBarWindow::mouseDidExitPopover() {
    // The close is queued under the same button, so coming back to the card within the delay
    // discards it once more.
    if (m_currentWidget) {
        m_hoverOpenController.requestCloseForWidget(m_currentWidget);
    }
    // The countdown begun when the pointer left the bar may have run out while the card was open,
    // so it starts again here. The close is due after 0.2 s and the hide check after 1 s, so by
    // then the card no longer holds the bar out.
    if (m_autohides && !underMouse()) {
        scheduleAutohide();
    }
}

// Acts only if the main window is already open. It is brought forward first and then switched by
// image name; a name without a branch only brings it forward.
void VQX3EngagementBarWindow::showMainWindowForFixedButton(const QString& imageBaseName) {
    auto windows = m_session->windowManager();
    if (!windows || !windows->isMainWindowOpen()) {
        return;
    }
    windows->changeFocusToMainWindow();
    if (imageBaseName == QLatin1String("engbar-search")) {
        windows->switchMainWindowToContactsWithSearchFocus(true);
    } else if (imageBaseName == QLatin1String("engbar-nexboard")) {
        windows->switchMainWindowToNexboardWithSettingsWindow(false);
    } else if (imageBaseName == QLatin1String("engbar-mwi")) {
        auto connection = m_session->connectionManager();
        // Without a connection or a voicemail manager no call is made, and the main window simply
        // stays in front.
        if (auto voiceMail = connection ? connection->voiceMailManager() : nullptr) {
            voiceMail->callVoiceMailServer();
        }
    } else if (imageBaseName == QLatin1String("engbar-call")) {
        if (auto main = windows->mainWindowController()) {
            main->setMainWindowDialPadVisible(true);
        }
    } else if (imageBaseName == QLatin1String("engbar-favorites")) {
        windows->switchMainWindowToFavorites();
    } else if (imageBaseName == QLatin1String("engbar-history")) {
        windows->switchMainWindowToCallLogs();
    } else if (imageBaseName == QLatin1String("engbar-im")) {
        windows->switchMainWindowToMessages();
    }
}

void VQX3EngagementBarWindow::showMainWindowWithContacts() {
    if (auto windows = m_session->windowManager()) {
        windows->changeFocusToMainWindow();
        // Opens the same place as the search button, but without asking for the search focus.
        windows->switchMainWindowToContactsWithSearchFocus(false);
    }
}

void VQX3EngagementBarWindow::resizeEvent(QResizeEvent* event) {
    VQX3EdgeWindow::resizeEvent(event);
    // The content view is sized by hand and has to follow each change of the window, including the
    // shrinking at the edge.
    m_contentView->setGeometry(rect());
}

// --- Dragging ----------------------------------------------------------------------------

void VQX3EngagementBarWindow::mousePressEvent(QMouseEvent* event) {
    // A press alone is not yet a drag: m_dragging is set by the first move, so a plain click does
    // not hold back hover requests. The position is kept in window coordinates, and accepting the
    // press makes the following moves and the release come to this window.
    m_pressed = true;
    m_initialLocation = event->position().toPoint();
    event->accept();
}

void VQX3EngagementBarWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed) {
        return;
    }
    m_dragging = true;
    // The preview comes to the front with the keyboard, and the program over the others.
    if (!m_spaceWindow->isVisible()) {
        m_spaceWindow->show();
    }
    if (!m_spaceWindow->isActiveWindow()) {
        m_spaceWindow->raise();
        m_spaceWindow->activateWindow();
    }
    // The press point is turned back into screen coordinates with the window's present position.
    // With the window at (100, 200) and a press at (10, 20) it is (110, 220), so a pointer at
    // (130, 225) is 20 to the right and 5 below. The window moves with each event, so this is
    // worked out anew each time.
    const QRect frame = VQX3WindowCalculator::draggedFrame(geometry(), event->globalPosition().toPoint(),
                                                           geometry().topLeft() + m_initialLocation,
                                                           visibleFrameOf(QGuiApplication::primaryScreen()));
    setGeometry(frame);
    QScreen* screen = getCurrentScreen();
    // The same nearest-edge calculation as on release, so the preview shows the edge where the bar
    // would land. The reserved strip stays as it was during the drag.
    m_spaceWindow->setEdge(VQX3WindowCalculator::getNearestEdgeForFrame(frame, visibleFrameOf(screen)), screen);
    event->accept();
}

// Ends the drag by docking at the edge nearest to where the bar was dropped. The bar's setEdge
// does the rest: it saves the edge, turns the content and reserves the new strip. A click without
// a move takes the same path.
void VQX3EngagementBarWindow::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = false;
    m_dragging = false;
    QScreen* screen = getCurrentScreen();
    setEdge(VQX3WindowCalculator::getNearestEdgeForFrame(geometry(), visibleFrameOf(screen)), screen);
    m_spaceWindow->hide();
    event->accept();
}
