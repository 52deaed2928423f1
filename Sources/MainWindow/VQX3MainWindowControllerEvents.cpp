// What the main window does when other parts of the program signal it: the observed
// notifications, the dispatch of the URLs that reach the program, portal links and
// their callback URLs, and the headset's redial button.

#include "VQX3MainWindowController.h"

#include "Sources/Core/VQX3PortalURLAction.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/CallFeatures/VQX3CallFeaturesManagerViewController.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/Configuration/VQX3ConfigurationURLParser.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

void VQX3MainWindowController::observe(const QString& name,
                                       std::function<void(VQX3MainWindowController&, const Notification&)> handler) {
    std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
    m_observers.push_back(
        NotificationCenter::defaultCenter().addObserver(name, [weak, handler](const Notification& notification) {
            if (auto self = weak.lock()) {
                handler(*self, notification);
            }
        }));
}

void VQX3MainWindowController::subscribeToNotifications() {
    observe(VQX3NotificationRemoteCallJoinDidFinish,
            [](VQX3MainWindowController& self, const Notification& notification) {
                if (notification.userInfo.contains(QStringLiteral("VQXNotificationUserInfoErrorKey"))) {
                    self.session()->alertHandler().showAlertWithTitle(
                        QString(), VQX3LocalizedString("VQX3MainWindowController.RemoteCallJoinErrorAlert.Text",
                                                       "The call could not have been picked up."));
                }
            });
    m_urlDispatch->subscribeToLinkedCallNotifications();
    observe(VQX3CallStackViewWillResizeNotification,
            [](VQX3MainWindowController& self, const Notification&) { self.resizeCallStack(); });
    observe(VQX3ToggleFeaturesManagerNotification,
            [](VQX3MainWindowController& self, const Notification&) { self.featuresPanel().toggleFeaturesManager(); });
    observe(VQX3ToggleFeaturesManagerAttachedStateNotification,
            [](VQX3MainWindowController& self, const Notification&) {
                self.featuresPanel().toggleFeaturesManagerAttachedState();
            });
    observe(VQX3CloseFeaturesManagerWindowNotification, [](VQX3MainWindowController& self, const Notification&) {
        self.featuresPanel().closeFeaturesManagerWindow();
    });
    observe(VQX3OpenFeatureManagerLineAppearancePopupButtonNotification,
            [](VQX3MainWindowController& self, const Notification&) {
                self.featuresPanel().openFeatureManagerLineAppearancePopupButtonNotification();
            });
    observe(VQX3ProtocolHandlerDidReceiveURLNotification, [](VQX3MainWindowController& self, const Notification& n) {
        self.urlDispatch().protocolHandlerDidReceiveURLNotification(n);
    });
    observe(VQX3CallLogManagerDidUpdateMissedCallLogsCountNotification,
            [](VQX3MainWindowController& self, const Notification&) {
                if (self.m_tabBarViewController) {
                    self.m_tabBarViewController->showBadgeWithMissedCallsNumber(
                        VQX3MainWindowHosts::callHistory().missedCallLogs());
                }
            });
    observe(VQX3CloudManagerDidChangeConnectionStatusNotification,
            [](VQX3MainWindowController& self, const Notification&) {
                self.dialBar().updateDialBarViewController(self.contentNavigationController());
                if (auto* navigation = self.contentNavigationController()) {
                    navigation->refreshNavigationBar();
                }
            });
    observe(VQX3HIDServiceRedialButtonNotification, [](VQX3MainWindowController& self, const Notification&) {
        VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("handleHIDRedialAction:"));
        auto calls = self.session()->callSessionManager();
        if (calls && calls->hasNonMDAActiveCalls()) {
            return;
        }
        VQX3Log::info("[%@] No active calls. Bringing app to front", ClassName);
        self.bringAppToFront();
    });
}

void VQX3MainWindowController::urlDispatchBringWindowForward() {
    if (m_mainWindow) {
        if (m_mainWindow->isMinimized()) {
            m_mainWindow->showNormal();
        } else if (m_mainWindow->isActiveWindow()) {
            m_mainWindow->raise();
        }
    }
}

void VQX3MainWindowController::resizeCallStack() {
    if (!m_clientMainViewController) {
        return;
    }
    m_clientMainViewController->lockDataContainerHeight();
    std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
    // The list animates to its new height; the container is let go 0.2 s after that.
    VQX3MainWindowHosts::callControls().updateCallStackViewHeight(m_callStackViewController, [weak] {
        Clock::current().schedule(0.2, false, [weak] {
            if (auto self = weak.lock(); self && self->m_clientMainViewController) {
                self->m_clientMainViewController->unlockDataContainerHeight();
            }
        });
    });
}
