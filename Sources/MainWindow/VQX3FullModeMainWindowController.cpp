/*
 * Drives the full client's main window by filling one content area, under one toolbar, with
 * whichever tab is chosen. A tab switch marks the dashboard tab and the tab button, makes the view
 * the root of a shared navigation controller, and records it with its toolbar as the current
 * content. The dial pad and the staging area live in helper objects, which reach back into the
 * window through private host interfaces and share one lookup of the call manager. compose has to
 * run before tabs are switched, since the switches give up without a user dashboard. Telephone
 * links are passed on to the staging area.
 */
#include "VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/MainWindow/VQX3MainWindowBottomBarViewController.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3NSString.h"
#include "Platform/Foundation/Localization.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QVariantAnimation>

// The parameter has been moved into the base by the time the helpers are made, so they must take
// this->session(). The casts to Host are written out because those bases are private: make_unique
// could not convert to them itself, while a member of this class may.
VQX3FullModeMainWindowController::VQX3FullModeMainWindowController(std::shared_ptr<VQX3MainWindowSession> session,
                                                                   QString windowNibName, QString bottomBarNibName,
                                                                   QString userDashboardNibName)
    : VQX3MainWindowController(std::move(session), std::move(windowNibName), std::move(bottomBarNibName),
                               std::move(userDashboardNibName)),
      m_dialPad(std::make_unique<VQX3FullModeDialPad>(static_cast<VQX3FullModeDialPad::Host&>(*this), this->session())),
      m_stagingArea(std::make_unique<VQX3FullModeStagingArea>(static_cast<VQX3FullModeStagingArea::Host&>(*this),
                                                              this->session())) {}

QWidget* VQX3FullModeMainWindowController::dialPadWindow() const { return mainWindow(); }

QWidget* VQX3FullModeMainWindowController::stagingAreaWindow() const { return mainWindow(); }

VQX3FullModeMainWindowController::~VQX3FullModeMainWindowController() = default;

// The base composes first, because the keypad button is searched for in the dial bar and would not
// be found before the bar exists. weak_from_this gives a usable pointer only once a shared pointer
// owns the window, so this cannot move into the constructor.
void VQX3FullModeMainWindowController::compose() {
    VQX3MainWindowController::compose();
    // The Messages badge from the start.
    didUpdateConversation();
    makeContactListsAndToolbar();
    installKeyHandler();
    if (auto* button = m_dialPad->dialPadButton()) {
        const std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
        // The button is the context object, so the connection ends with it. The weak pointer keeps
        // the click from prolonging the window's life, or from reaching a window that is gone; it
        // is typed for the base class, hence the downcast.
        QObject::connect(button, &QAbstractButton::clicked, button, [weak] {
            if (auto strong = std::static_pointer_cast<VQX3FullModeMainWindowController>(weak.lock())) {
                strong->toggleMainWindowDialPadWithString(QString());
            }
        });
    }
}

VQX3ClientMainViewController* VQX3FullModeMainWindowController::mainViewController() {
    return new VQX3ClientMainViewController;
}

std::unique_ptr<VQX3MainWindowStatusBarViewController> VQX3FullModeMainWindowController::statusBarViewController() {
    return std::make_unique<VQX3MainWindowStatusBarViewController>(this);
}

// Created on first use and then reused, so showContent and switchToIM replace the root of the same
// controller instead of stacking up new ones.
VQX3NavigationController* VQX3FullModeMainWindowController::contentNavigationController() {
    if (!m_contentNavigationController) {
        m_contentNavigationController = new VQX3NavigationController(clientMainViewController());
    }
    return m_contentNavigationController;
}

QWidget* VQX3FullModeMainWindowController::dialBarContainer() const {
    return clientMainViewController() ? clientMainViewController()->dialBarContainer() : nullptr;
}

// Builds a new view on each call, unlike switchToIM, which keeps its list between visits. The
// dashboard check comes first because it is missing until the window is composed, and then nothing
// is changed.
void VQX3FullModeMainWindowController::showContent(const QString& className, VQX3DashboardTab dashboardTab,
                                                   VQX3ToggleButton* tab) {
    if (!userDashboardViewController()) {
        return;
    }
    userDashboardViewController()->setActiveTab(dashboardTab);
    tabBarViewController()->selectButton(tab);
    QWidget* content = VQX3MainWindowHosts::makeView(className, clientMainViewController()->dataContainer());
    if (auto* navigation = contentNavigationController()) {
        navigation->setRootViewController(content);
    }
    adoptTransientScreen(content);
    setCurrentContent(content, dialBarViewController());
}

void VQX3FullModeMainWindowController::switchToIM() {
    if (!userDashboardViewController()) {
        return;
    }
    userDashboardViewController()->setActiveTab(VQX3DashboardTab::Messaging);
    tabBarViewController()->selectButton(tabBarViewController()->imButton());
    // The list is held by a QPointer: it survives a switch to another tab, but if the widget has
    // been destroyed the pointer reads null and a new list is made.
    if (!m_conversationListViewController) {
        m_conversationListViewController = VQX3MainWindowHosts::makeView(
            QStringLiteral("VQX3ConversationsListViewController"), clientMainViewController()->dataContainer());
    }
    // A list made for an earlier manager follows the current one.
    VQX3MainWindowHosts::messaging().updateMessagingManager(m_conversationListViewController);
    if (auto* navigation = contentNavigationController()) {
        navigation->setRootViewController(m_conversationListViewController);
    }
    // Keeps whatever toolbar is current, whereas showContent puts the dial bar there. The dial
    // bar's filter and add buttons are then both turned off, as neither applies to messages.
    setCurrentContent(m_conversationListViewController, currentToolBarViewController());
    dialBar().updateDialBarButtons(false, false);
}

// The flag, the list and the search itself are switched before the main view is checked, so the
// search state is right even when there is nothing to animate.
void VQX3FullModeMainWindowController::searchMessgesActionWithState(bool on) {
    m_messageSearchActive = on;
    VQX3MainWindowHosts::messaging().setSearchActive(m_conversationListViewController, on);
    // The dial bar's field searches messages, or the messaging manager's search ends.
    VQX3MainWindowHosts::messageSearch().searchMessages(on);
    auto* main = clientMainViewController();
    if (!main) {
        return;
    }
    // The tab bar slides up out of view and the strip narrows, or both come back.
    const std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
    // The window may close while the animation runs, so the callback holds it weakly and checks
    // the main view again before laying it out.
    main->animateMessageSearch(on, [weak] {
        if (auto strong = weak.lock(); strong && strong->clientMainViewController()) {
            VQX3NSViewExtension::layoutSubtreeIfNeeded(strong->clientMainViewController());
        }
    });
}

void VQX3FullModeMainWindowController::didChangeEnhancedSearch() {
    auto* main = clientMainViewController();
    QWidget* bar = dialBarViewController();
    // When another toolbar, such as the contact details one, occupies the place, its height must
    // not follow the dial bar's rows.
    if (!main || !bar || main->contentToolbarView() != bar) {
        return;
    }
    // The rows of the enhanced search open below the field: the toolbar's place follows.
    main->animateContentToolbarHeight(std::max(34, bar->sizeHint().height()));
}

void VQX3FullModeMainWindowController::navigationControllerDidNavigateBackToController(
    VQX3NavigationController& navigation, QWidget* controller) {
    VQX3MainWindowController::navigationControllerDidNavigateBackToController(navigation, controller);
    // The null test matters: if the call history list does not exist, a null controller would
    // otherwise compare equal to it and switch on the filter button.
    if (controller && controller == callLogs().callLogsListViewController()) {
        dialBar().updateDialBarButtons(true, false);
    }
}

// A click ends a running dial bar search before the switch, which switchToIM by itself does not
// do, so code that calls it directly leaves the search alone.
void VQX3FullModeMainWindowController::imTabClicked() {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("imTabClicked"),
                  QStringLiteral("tab bar"));
    dialBar().cancelDialBarSearch();
    switchToIM();
    callLogs().updateCallLogBadge();
}

void VQX3FullModeMainWindowController::toCompactMode() {
    VQX3MainWindowController::toCompactMode();
    // After the base has switched modes the dial bar is put back as the content toolbar, with the
    // same minimum of 34 as in didChangeEnhancedSearch; without a dial bar the height is exactly
    // 34.
    if (auto* main = clientMainViewController()) {
        main->setContentToolbarView(
            dialBarViewController(),
            std::max(34, dialBarViewController() ? dialBarViewController()->sizeHint().height() : 0));
    }
    dialBar().updateDialBarButtons(false, false);
}

// The date is not used. An empty number is only logged here and the link still goes on, so that
// the staging area can tell the user. The log gets logDescription's text instead of the link
// itself.
void VQX3FullModeMainWindowController::handleURL(const QUrl& url, const QDateTime&) {
    if (VQX3StagingAreaViewController::isURLSupported(url)) {
        if (VQX3StagingAreaViewController::dialStringFromURL(url).isEmpty()) {
            VQX3Log::warn("[%@] Call link without a usable number %@", ClassName,
                          VQX3ProtocolHandler::logDescription(url));
        }
        // The staging area is in the main window: a link opened while it is closed
        // brings it back. A link without a number is refused there, with the alert
        // "Could not add number to staging area, because URL is invalid.".
        bringAppToFront();
        // Tested after the window is brought forward. An area already on screen gets the number
        // added to what it holds; otherwise it is toggled with the link and an empty contact list.
        if (m_stagingArea->isConferenceStagingAreaVisible()) {
            m_stagingArea->addNumberFromURL(url);
        } else {
            m_stagingArea->toggleConferenceStagingArea(false, {}, url);
        }
        return;
    }
    VQX3Log::warn("[%@] Incorrect url received %@", ClassName, VQX3ProtocolHandler::logDescription(url));
}

// --- Conference staging area -------------------------------------------------------------

std::shared_ptr<VQX3CallSessionManager> VQX3FullModeMainWindowController::stagingCallSessionManager() const {
    // A manager given to setCallSessionManager wins, but it is held weakly, so once it is
    // destroyed the session's manager takes over. The dial pad and the staging area both ask
    // through here at each use, which keeps them on the same engine.
    if (auto manager = m_callSessionManager.lock()) {
        return manager;
    }
    return session()->callSessionManager();
}

// --- Dial pad ----------------------------------------------------------------------------

void VQX3FullModeMainWindowController::toggleMainWindowDialPadWithString(const QString& string) {
    // The keypad click wired in compose arrives here with a null string, meaning no key to play.
    m_dialPad->toggleMainWindowDialPadWithString(string);
}

// Can be called repeatedly with the same value, unlike the toggle above, because the dial pad
// compares the value with its own state first.
void VQX3FullModeMainWindowController::setMainWindowDialPadVisible(bool visible) {
    m_dialPad->setMainWindowDialPadVisible(visible);
}
