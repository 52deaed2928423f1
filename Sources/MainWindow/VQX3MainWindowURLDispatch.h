#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QDateTime>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>

class ScheduledTimer;
enum class VQX3PortalURLAction : quint64;
class VQX3MainWindowController;
class VQX3PortalURLData;

// The URLs that reach a main window: configuration, messaging and portal links (a
// portal link's call confirmed by the user), and the callback URL a portal link arms
// for the call it started, opened once that call rings.
class VQX3MainWindowURLDispatch {
public:
    // Seconds a callback URL waits for the call its link started to ring.
    inline static constexpr double CallbackURLTimeout = 60.0;
    inline static constexpr double PortalLinkMaximumAge = 120.0;
    explicit VQX3MainWindowURLDispatch(VQX3MainWindowController& controller);
    ~VQX3MainWindowURLDispatch();
    VQX3MainWindowURLDispatch(const VQX3MainWindowURLDispatch&) = delete;
    VQX3MainWindowURLDispatch& operator=(const VQX3MainWindowURLDispatch&) = delete;

    void protocolHandlerDidReceiveURLNotification(const Notification& notification);
    void dispatchURL(const QUrl& url, const QDateTime& receivedDate);
    // With the branding when it was downloaded first.
    void joinMeetingWithPortalData(const VQX3PortalURLData& data, const std::optional<QVariant>& brandingData = {});
    void openCallBackURLIfNeeded(const QUrl& url);
    QUrl urlToOpenIfDialSucceeds() const { return m_urlToOpenIfDialSucceeds; }
    qint64 callbackCallId() const { return m_callbackCallId; }
    // Arms the callback URL of a portal link for the call it started.
    void bindCallbackURL(const QUrl& url, qint64 callId);
    void clearCallbackURL();
    // Whether a callback URL may be opened for a link naming that portal: http(s) only,
    // and on the portal's own host when the link names one.
    static bool isAcceptableCallbackURL(const QUrl& callbackURL, const QUrl& portalURL);
    // Whether a link's portal is the one the user's configuration names (https, same
    // host): only that portal hears the client's information.
    static bool isConfiguredPortal(const QUrl& portalURL, const QUrl& configuredPortal);
    // The portal the configuration names ("conferenceConfiguration.conferencePortalUri").
    static QUrl configuredPortalURL();

private:
    // A portal link's bridge number, dialled once the user confirms it (the full client only).
    void dialBridgeNumberAfterConfirmation(const VQX3PortalURLData& portal, VQX3PortalURLAction action,
                                           const QUrl& acceptedCallback);
    friend class VQX3MainWindowController;
    VQX3MainWindowController& m_controller;
    QUrl m_urlToOpenIfDialSucceeds;
    qint64 m_callbackCallId = 0;
    qint64 m_lastFailedCallId = 0;
    std::shared_ptr<ScheduledTimer> m_callbackTimeout;
};
