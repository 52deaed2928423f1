/*
 * Runs the main window in its reduced form, choosing the main view by application mode and making
 * the navigation and Join Meeting screen on first use. A click on the tab cancels the dial bar
 * search, switches the tab, the navigation root and the content together, and then refreshes the
 * call log badge.
 */
#include "VQX3LimitedModeMainWindowController.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowServices.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3RazuRuGuestModeClientMainViewController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/Windows/VQX3MainWindow.h"

qint64 VQX3LimitedModeMainWindowController::windowAppearanceDelay() const {
    return VQX3MainWindowServices::applicationMode(*session()) != VQXLApplicationMode::Guest ? 3 : 0;
}

// Each call makes a new view without a parent, so the caller takes charge of it. Modes other than
// NamedMeetingOnly get the guest view.
VQX3ClientMainViewController* VQX3LimitedModeMainWindowController::mainViewController() {
    if (VQX3MainWindowServices::applicationMode(*session()) == VQXLApplicationMode::NamedMeetingOnly) {
        return new VQX3ClientMainViewController;
    }
    return new VQX3RazuRuGuestModeClientMainViewController;
}

VQX3NavigationController* VQX3LimitedModeMainWindowController::contentNavigationController() {
    if (!m_contentNavigationController) {
        m_contentNavigationController = new VQX3RazuRuModeNavigationController(clientMainViewController());
    }
    return m_contentNavigationController;
}

QWidget* VQX3LimitedModeMainWindowController::joinMeetingViewController() {
    if (!m_joinMeetingViewController) {
        // The screen is a child of the data container and is held by a guarded pointer, so it is
        // made again if that container has been destroyed.
        m_joinMeetingViewController = VQX3MainWindowHosts::makeView(QStringLiteral("VQX3JoinMeetingViewController"),
                                                                    clientMainViewController()->dataContainer());
    }
    return m_joinMeetingViewController;
}

void VQX3LimitedModeMainWindowController::switchToJoinMeeting() {
    // Without a dashboard nothing is switched, so the tab and the content stay in step.
    if (!userDashboardViewController()) {
        return;
    }
    userDashboardViewController()->setActiveTab(VQX3DashboardTab::JoinMeeting);
    tabBarViewController()->selectButton(tabBarViewController()->joinMeetingButton());
    QWidget* screen = joinMeetingViewController();
    if (auto* navigation = contentNavigationController()) {
        navigation->setRootViewController(screen);
    }
    setCurrentContent(screen, nullptr);
}

void VQX3LimitedModeMainWindowController::joinMeetingTabClicked() {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("joinMeetingTabClicked"),
                  QStringLiteral("tab bar"));
    // The search is ended before the switch, so it is no longer active when the new screen comes
    // up.
    dialBar().cancelDialBarSearch();
    switchToJoinMeeting();
    callLogs().updateCallLogBadge();
}

void VQX3LimitedModeMainWindowController::toCompactMode() {
    VQX3MainWindowController::toCompactMode();
    if (auto* main = clientMainViewController()) {
        // Comes after the base class's change, so no content toolbar is left in the compact
        // window.
        main->setContentToolbarView(nullptr);
    }
}

// The string is ignored: the window is raised and the pad of the active call is toggled instead.
void VQX3LimitedModeMainWindowController::toggleMainWindowDialPadWithString(const QString&) {
    if (mainWindow()) {
        mainWindow()->raise();
    }
    VQX3MainWindowHosts::callControls().toggleDialPadForCallStackActiveItem(callStackViewController());
}
