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
#include "Sources/MainWindow/VQX3MainWindowServices.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

namespace {
std::shared_ptr<VQX3CallSessionManager> eventsCallSessionManager() {
    auto container = VQX3Container::defaultContainer();
    return container ? container->component<VQX3CallSessionManager>() : nullptr;
}

qint64 callIdOf(const Notification& notification) { return notification.object.toLongLong(); }
} // namespace

void VQX3MainWindowController::subscribeToNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
    auto on = [&](const QString& name, std::function<void(VQX3MainWindowController&, const Notification&)> handler) {
        m_observers.push_back(center.addObserver(name, [weak, handler](const Notification& notification) {
            if (auto self = weak.lock()) {
                handler(*self, notification);
            }
        }));
    };
    on(VQX3NotificationRemoteCallJoinDidFinish, [](VQX3MainWindowController&, const Notification& notification) {
        if (notification.userInfo.contains(QStringLiteral("VQXNotificationUserInfoErrorKey"))) {
            VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                QString(), VQX3LocalizedString("VQX3MainWindowController.RemoteCallJoinErrorAlert.Text",
                                               "The call could not have been picked up."));
        }
    });
    on(VQX3CallDidBeginRemoteAlertingNotification,
       [](VQX3MainWindowController& self, const Notification& notification) {
           // Only the call that the link started opens its callback URL.
           if (!self.m_urlToOpenIfDialSucceeds.isEmpty() && self.m_callbackCallId != 0 &&
               callIdOf(notification) == self.m_callbackCallId) {
               const QUrl url = self.m_urlToOpenIfDialSucceeds;
               self.clearCallbackURL();
               self.openCallBackURLIfNeeded(url);
           }
       });
    on(VQX3NotificationCallDidFail, [](VQX3MainWindowController& self, const Notification& notification) {
        self.m_lastFailedCallId = callIdOf(notification);
    });
    on(VQX3NotificationCallDidFailWithReason, [](VQX3MainWindowController& self, const Notification& notification) {
        const Error error = notification.userInfo.value(VQX3CallFailedReasonKey).value<Error>();
        const bool ours = self.m_callbackCallId != 0 && self.m_lastFailedCallId == self.m_callbackCallId;
        if (ours && error.code() != 320 && error.code() != 321) {
            self.clearCallbackURL();
        }
    });
    on(VQX3CallDidEndNotification, [](VQX3MainWindowController& self, const Notification& notification) {
        if (self.m_callbackCallId != 0 && callIdOf(notification) == self.m_callbackCallId) {
            self.clearCallbackURL();
        }
    });
    on(VQX3CallStackViewWillResizeNotification,
       [](VQX3MainWindowController& self, const Notification&) { self.resizeCallStack(); });
    on(VQX3ToggleFeaturesManagerNotification,
       [](VQX3MainWindowController& self, const Notification&) { self.toggleFeaturesManager(); });
    on(VQX3ToggleFeaturesManagerAttachedStateNotification,
       [](VQX3MainWindowController& self, const Notification&) { self.toggleFeaturesManagerAttachedState(); });
    on(VQX3CloseFeaturesManagerWindowNotification,
       [](VQX3MainWindowController& self, const Notification&) { self.closeFeaturesManagerWindow(); });
    on(VQX3OpenFeatureManagerLineAppearancePopupButtonNotification,
       [](VQX3MainWindowController& self, const Notification&) {
           self.openFeatureManagerLineAppearancePopupButtonNotification();
       });
    on(VQX3ProtocolHandlerDidReceiveURLNotification,
       [](VQX3MainWindowController& self, const Notification& n) { self.protocolHandlerDidReceiveURLNotification(n); });
    on(VQX3CallLogManagerDidUpdateMissedCallLogsCountNotification,
       [](VQX3MainWindowController& self, const Notification&) {
           if (self.m_tabBarViewController) {
               self.m_tabBarViewController->showBadgeWithMissedCallsNumber(
                   VQX3MainWindowHosts::callHistory().missedCallLogs());
           }
       });
    on(VQX3CloudManagerDidChangeConnectionStatusNotification, [](VQX3MainWindowController& self, const Notification&) {
        self.updateDialBarViewController();
        if (auto* navigation = self.contentNavigationController()) {
            navigation->refreshNavigationBar();
        }
    });
    on(VQX3HIDServiceRedialButtonNotification, [](VQX3MainWindowController& self, const Notification&) {
        VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("handleHIDRedialAction:"));
        auto calls = eventsCallSessionManager();
        if (calls && calls->hasNonMDAActiveCalls()) {
            return;
        }
        VQX3Log::info("[%@] No active calls. Bringing app to front", ClassName);
        self.bringAppToFront();
    });
}

void VQX3MainWindowController::protocolHandlerDidReceiveURLNotification(const Notification& notification) {
    if (m_mainWindow) {
        if (m_mainWindow->isMinimized()) {
            m_mainWindow->showNormal();
        } else if (m_mainWindow->isActiveWindow()) {
            m_mainWindow->raise();
        }
    }
    const QUrl url = notification.userInfo.value(VQX3ProtocolHandlerDidReceiveURLNotificationURLKey).toUrl();
    const QDateTime date =
        notification.userInfo.value(VQX3ProtocolHandlerDidReceiveURLNotificationDateKey).toDateTime();
    dispatchURL(url, date);
}

void VQX3MainWindowController::dispatchURL(const QUrl& url, const QDateTime& receivedDate) {
    // Configuration links first, then messaging links, then portal links.
    if (auto configuration = VQX3ConfigurationURLParser::parse(url);
        configuration && !configuration->configurationFileURL.isEmpty()) {
        VQX3ConfigurationUtils::configureWithWebAddress(configuration->configurationFileURL,
                                                        configuration->shouldReset);
        return;
    }
    auto& links = VQX3MainWindowHosts::links();
    if (links.openMessagingLink(url)) {
        return;
    }
    const auto portal = links.portalLink(url);
    const VQX3PortalURLAction action = portal ? portal->action : VQX3PortalURLAction::None;
    if (action != VQX3PortalURLAction::None) {
        if (!portal->sessionID.isEmpty()) {
            if (isConfiguredPortal(portal->portalURL, configuredPortalURL())) {
                VQX3Log::info("[%@] SessionId is not nil. Send client info to portal", ClassName);
                links.sendClientInfo(*portal);
            } else {
                VQX3Log::warn("[%@] The link's portal is not the configured one: no client info is sent", ClassName);
            }
        }
        if (action == VQX3PortalURLAction::DeviceManagement) {
            VQX3Log::info("[%@] Open Device Managament window. { Called from: %@ }", ClassName,
                          QStringLiteral("protocolHandlerDidReceiveURLNotification:"));
            audioVideoProfilesButtonClicked(nullptr);
            return;
        }
        const double age = receivedDate.isValid() ? std::abs(receivedDate.msecsTo(Clock::current().now()) / 1000.0) : 0;
        if (age > PortalLinkMaximumAge) {
            VQX3Log::warn("[%@] Time expired for processing notification! %.2f seconds have ellapsed", ClassName, age);
            return;
        }
        const QUrl callbackURL = portal->callbackURL;
        const QUrl acceptedCallback = isAcceptableCallbackURL(callbackURL, portal->portalURL) ? callbackURL : QUrl();
        if (!callbackURL.isEmpty() && acceptedCallback.isEmpty()) {
            VQX3Log::warn("[%@] Callback URL refused: not on the portal's host", ClassName);
        }
        if (!portal->portalURL.isEmpty() && !portal->meetingID.isEmpty()) {
            clearCallbackURL();
            joinMeetingWithPortalData(*portal);
            return;
        }
        const QString bridge = portal->bridgeNumber;
        if (!bridge.isEmpty() && VQX3MainWindowServices::applicationMode() == VQXLApplicationMode::Full) {
            clearCallbackURL();
            const QString subject = portal->subject;
            // A link from a web page never dials by itself: the user confirms the number.
            std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
            VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                VQX3LocalizedString("VQX3MainWindowController.ConfirmLinkCall.Title", "Call this number?"), bridge,
                QStringList{VQX3LocalizedString("VQX3Common.Call", "Call"),
                            VQX3LocalizedString("VQX3Common.Cancel", "Cancel")},
                VQX3MainWindowIdentifier, QString(), [weak, bridge, subject, action, acceptedCallback](qint64 index) {
                    auto self = weak.lock();
                    auto calls = eventsCallSessionManager();
                    if (!self || !calls || index != 0) {
                        return;
                    }
                    auto session = action == VQX3PortalURLAction::Video
                                       ? calls->startVideoCallWithNumber(bridge, std::nullopt, nullptr,
                                                                         VQX3VideoType::VideoEnabled, subject)
                                       : calls->startCallWithNumber(bridge, std::nullopt, nullptr, subject);
                    if (session) {
                        self->bindCallbackURL(acceptedCallback, session->callId());
                    }
                });
        }
        return;
    }
    VQX3Log::warn("[%@] Incorrect url received", ClassName);
    handleURL(url, receivedDate);
}

void VQX3MainWindowController::joinMeetingWithPortalData(const VQX3PortalURLData& data) {
    const qint64 callId = VQX3MainWindowHosts::links().joinMeeting(data);
    // No call started (the meeting cannot be joined now): nothing to call back for.
    if (callId != 0 && isAcceptableCallbackURL(data.callbackURL, data.portalURL)) {
        bindCallbackURL(data.callbackURL, callId);
    }
}

bool VQX3MainWindowController::isAcceptableCallbackURL(const QUrl& callbackURL, const QUrl& portalURL) {
    if (!callbackURL.isValid() || callbackURL.isEmpty()) {
        return false;
    }
    const QString scheme = callbackURL.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        return false;
    }
    if (callbackURL.host().isEmpty()) {
        return false;
    }
    return portalURL.isEmpty() || callbackURL.host().compare(portalURL.host(), Qt::CaseInsensitive) == 0;
}

bool VQX3MainWindowController::isConfiguredPortal(const QUrl& portalURL, const QUrl& configuredPortal) {
    return portalURL.isValid() && !portalURL.host().isEmpty() &&
           portalURL.scheme().toLower() == QLatin1String("https") && configuredPortal.isValid() &&
           portalURL.host().compare(configuredPortal.host(), Qt::CaseInsensitive) == 0;
}

QUrl VQX3MainWindowController::configuredPortalURL() {
    return QUrl(
        VQX3CallEngineSettings::configurationValue(QStringLiteral("conferenceConfiguration.conferencePortalUri"))
            .toString());
}

void VQX3MainWindowController::bindCallbackURL(const QUrl& url, qint64 callId) {
    clearCallbackURL();
    if (url.isEmpty() || callId == 0) {
        return;
    }
    m_urlToOpenIfDialSucceeds = url;
    m_callbackCallId = callId;
    std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
    m_callbackTimeout = Clock::current().schedule(CallbackURLTimeout, false, [weak] {
        if (auto self = weak.lock()) {
            VQX3Log::info("[%@] The linked call did not ring in time: its callback URL is dropped", ClassName);
            self->m_callbackTimeout.reset();
            self->clearCallbackURL();
        }
    });
}

void VQX3MainWindowController::clearCallbackURL() {
    if (m_callbackTimeout) {
        m_callbackTimeout->cancel();
        m_callbackTimeout.reset();
    }
    m_urlToOpenIfDialSucceeds = QUrl();
    m_callbackCallId = 0;
}

void VQX3MainWindowController::openCallBackURLIfNeeded(const QUrl& url) {
    if (url.isEmpty()) {
        return;
    }
    VQX3Log::info("[%@] Opening the callback URL %@", ClassName, VQX3ProtocolHandler::logDescription(url));
    VQX3MainWindowHosts::links().openURL(url);
}

void VQX3MainWindowController::resizeCallStack() {
    if (!m_clientMainViewController) {
        return;
    }
    m_clientMainViewController->lockDataContainerHeight();
    std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
    Clock::current().schedule(0.2, false, [weak] {
        if (auto self = weak.lock(); self && self->m_clientMainViewController) {
            self->m_clientMainViewController->unlockDataContainerHeight();
        }
    });
}
