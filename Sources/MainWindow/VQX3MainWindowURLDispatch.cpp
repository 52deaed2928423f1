// The URLs that reach the program through the main window: configuration, messaging
// and portal links, and the callback URLs of portal links.

#include "VQX3MainWindowURLDispatch.h"

#include "Sources/Core/VQX3PortalURLAction.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Configuration/VQX3ConfigurationURLParser.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowServices.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

namespace {
qint64 notifiedCallId(const Notification& notification) { return notification.object.toLongLong(); }
} // namespace

VQX3MainWindowURLDispatch::VQX3MainWindowURLDispatch(Host& host, std::shared_ptr<VQX3MainWindowSession> session)
    : m_host(host), m_session(std::move(session)) {}

VQX3MainWindowURLDispatch::~VQX3MainWindowURLDispatch() {
    if (m_callbackTimeout) {
        m_callbackTimeout->cancel();
    }
}

void VQX3MainWindowURLDispatch::subscribeToLinkedCallNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    auto observe = [this, &center](const QString& name,
                                   void (VQX3MainWindowURLDispatch::*handler)(const Notification&)) {
        m_observers.push_back(center.addObserver(
            name, [this, handler, alive = std::weak_ptr<int>(m_alive)](const Notification& notification) {
                if (alive.lock()) {
                    (this->*handler)(notification);
                }
            }));
    };
    observe(VQX3CallDidBeginRemoteAlertingNotification, &VQX3MainWindowURLDispatch::linkedCallDidBeginAlerting);
    observe(VQX3NotificationCallDidFail, &VQX3MainWindowURLDispatch::linkedCallDidFail);
    observe(VQX3NotificationCallDidFailWithReason, &VQX3MainWindowURLDispatch::linkedCallDidFailWithReason);
    observe(VQX3CallDidEndNotification, &VQX3MainWindowURLDispatch::linkedCallDidEnd);
}

void VQX3MainWindowURLDispatch::linkedCallDidBeginAlerting(const Notification& notification) {
    // Only the call that the link started opens its callback URL.
    if (!m_urlToOpenIfDialSucceeds.isEmpty() && m_callbackCallId != 0 &&
        notifiedCallId(notification) == m_callbackCallId) {
        const QUrl url = m_urlToOpenIfDialSucceeds;
        clearCallbackURL();
        openCallBackURLIfNeeded(url);
    }
}

void VQX3MainWindowURLDispatch::linkedCallDidFail(const Notification& notification) {
    m_lastFailedCallId = notifiedCallId(notification);
}

void VQX3MainWindowURLDispatch::linkedCallDidFailWithReason(const Notification& notification) {
    const Error error = notification.userInfo.value(VQX3CallFailedReasonKey).value<Error>();
    const bool ours = m_callbackCallId != 0 && m_lastFailedCallId == m_callbackCallId;
    if (ours && error.code() != 320 && error.code() != 321) {
        clearCallbackURL();
    }
}

void VQX3MainWindowURLDispatch::linkedCallDidEnd(const Notification& notification) {
    if (m_callbackCallId != 0 && notifiedCallId(notification) == m_callbackCallId) {
        clearCallbackURL();
    }
}

void VQX3MainWindowURLDispatch::protocolHandlerDidReceiveURLNotification(const Notification& notification) {
    m_host.urlDispatchBringWindowForward();
    const QUrl url = notification.userInfo.value(VQX3ProtocolHandlerDidReceiveURLNotificationURLKey).toUrl();
    const QDateTime date =
        notification.userInfo.value(VQX3ProtocolHandlerDidReceiveURLNotificationDateKey).toDateTime();
    dispatchURL(url, date);
}

void VQX3MainWindowURLDispatch::dispatchURL(const QUrl& url, const QDateTime& receivedDate) {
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
                VQX3Log::info("[%@] SessionId is not nil. Send client info to portal",
                              VQX3MainWindowController::ClassName);
                links.sendClientInfo(*portal);
            } else {
                VQX3Log::warn("[%@] The link's portal is not the configured one: no client info is sent",
                              VQX3MainWindowController::ClassName);
            }
        }
        if (action == VQX3PortalURLAction::DeviceManagement) {
            VQX3Log::info("[%@] Open Device Managament window. { Called from: %@ }",
                          VQX3MainWindowController::ClassName,
                          QStringLiteral("protocolHandlerDidReceiveURLNotification:"));
            m_host.urlDispatchOpenDeviceSettings();
            return;
        }
        const double age = receivedDate.isValid() ? std::abs(receivedDate.msecsTo(Clock::current().now()) / 1000.0) : 0;
        if (age > PortalLinkMaximumAge) {
            VQX3Log::warn("[%@] Time expired for processing notification! %.2f seconds have ellapsed",
                          VQX3MainWindowController::ClassName, age);
            return;
        }
        const QUrl callbackURL = portal->callbackURL;
        const QUrl acceptedCallback = isAcceptableCallbackURL(callbackURL, portal->portalURL) ? callbackURL : QUrl();
        if (!callbackURL.isEmpty() && acceptedCallback.isEmpty()) {
            VQX3Log::warn("[%@] Callback URL refused: not on the portal's host", VQX3MainWindowController::ClassName);
        }
        if (!portal->ACBrandingURL.isEmpty()) {
            // The meeting is joined once its branding is here, or could not be had in 3 s.
            clearCallbackURL();
            const VQX3PortalURLData data = *portal;
            VQX3MainWindowHosts::links().retrieveLinkBranding(
                data.ACBrandingURL, [this, alive = std::weak_ptr<int>(m_alive), data](const QVariant& branding) {
                    if (alive.lock()) {
                        joinMeetingWithPortalData(data, branding);
                    }
                });
            return;
        }
        if (!portal->portalURL.isEmpty() && !portal->meetingID.isEmpty()) {
            clearCallbackURL();
            joinMeetingWithPortalData(*portal);
            return;
        }
        dialBridgeNumberAfterConfirmation(*portal, action, acceptedCallback);
        return;
    }
    VQX3Log::warn("[%@] Incorrect url received", VQX3MainWindowController::ClassName);
    m_host.urlDispatchHandleOtherURL(url, receivedDate);
}

void VQX3MainWindowURLDispatch::dialBridgeNumberAfterConfirmation(const VQX3PortalURLData& portal,
                                                                  VQX3PortalURLAction action,
                                                                  const QUrl& acceptedCallback) {
    const QString bridge = portal.bridgeNumber;
    if (!bridge.isEmpty() && VQX3MainWindowServices::applicationMode(*m_session) == VQXLApplicationMode::Full) {
        clearCallbackURL();
        const QString subject = portal.subject;
        // A link from a web page never dials by itself: the user confirms the number.
        m_session->alertHandler().showAlertWithTitle(
            VQX3LocalizedString("VQX3MainWindowController.ConfirmLinkCall.Title", "Call this number?"), bridge,
            QStringList{VQX3LocalizedString("VQX3Common.Call", "Call"),
                        VQX3LocalizedString("VQX3Common.Cancel", "Cancel")},
            VQX3MainWindowIdentifier, QString(),
            [this, alive = std::weak_ptr<int>(m_alive), bridge, subject, action, acceptedCallback](qint64 index) {
                auto calls = alive.lock() ? m_session->callSessionManager() : nullptr;
                if (!alive.lock() || !calls || index != 0) {
                    return;
                }
                auto session = action == VQX3PortalURLAction::Video
                                   ? calls->startVideoCallWithNumber(bridge, std::nullopt, nullptr,
                                                                     VQX3VideoType::VideoEnabled, subject)
                                   : calls->startCallWithNumber(bridge, std::nullopt, nullptr, subject);
                if (session) {
                    bindCallbackURL(acceptedCallback, session->callId());
                }
            });
    }
}

void VQX3MainWindowURLDispatch::joinMeetingWithPortalData(const VQX3PortalURLData& data,
                                                          const std::optional<QVariant>& brandingData) {
    auto& links = VQX3MainWindowHosts::links();
    const qint64 callId =
        brandingData ? links.joinMeetingWithBrandingData(data, *brandingData) : links.joinMeeting(data);
    // No call started (the meeting cannot be joined now): nothing to call back for.
    if (callId != 0 && isAcceptableCallbackURL(data.callbackURL, data.portalURL)) {
        bindCallbackURL(data.callbackURL, callId);
    }
}

void VQX3MainWindowURLDispatch::bindCallbackURL(const QUrl& url, qint64 callId) {
    clearCallbackURL();
    if (url.isEmpty() || callId == 0) {
        return;
    }
    m_urlToOpenIfDialSucceeds = url;
    m_callbackCallId = callId;
    m_callbackTimeout =
        Clock::current().schedule(CallbackURLTimeout, false, [this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock()) {
                VQX3Log::info("[%@] The linked call did not ring in time: its callback URL is dropped",
                              VQX3MainWindowController::ClassName);
                m_callbackTimeout.reset();
                clearCallbackURL();
            }
        });
}

void VQX3MainWindowURLDispatch::clearCallbackURL() {
    if (m_callbackTimeout) {
        m_callbackTimeout->cancel();
        m_callbackTimeout.reset();
    }
    m_urlToOpenIfDialSucceeds = QUrl();
    m_callbackCallId = 0;
}

void VQX3MainWindowURLDispatch::openCallBackURLIfNeeded(const QUrl& url) {
    if (url.isEmpty()) {
        return;
    }
    VQX3Log::info("[%@] Opening the callback URL %@", VQX3MainWindowController::ClassName,
                  VQX3ProtocolHandler::logDescription(url));
    VQX3MainWindowHosts::links().openURL(url);
}

bool VQX3MainWindowURLDispatch::isAcceptableCallbackURL(const QUrl& callbackURL, const QUrl& portalURL) {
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

bool VQX3MainWindowURLDispatch::isConfiguredPortal(const QUrl& portalURL, const QUrl& configuredPortal) {
    return portalURL.isValid() && !portalURL.host().isEmpty() &&
           portalURL.scheme().toLower() == QLatin1String("https") && configuredPortal.isValid() &&
           portalURL.host().compare(configuredPortal.host(), Qt::CaseInsensitive) == 0;
}

QUrl VQX3MainWindowURLDispatch::configuredPortalURL() const {
    return QUrl(m_session->callEngineSettings()
                    .configurationValue(QStringLiteral("conferenceConfiguration.conferencePortalUri"))
                    .toString());
}
