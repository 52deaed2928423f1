#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QDateTime>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class ScheduledTimer;
enum class VQX3PortalURLAction : quint64;
class VQX3PortalURLData;

class VQX3MainWindowSession;

// The URLs that reach a main window: configuration, messaging and portal links (a
// portal link's call confirmed by the user), and the callback URL a portal link arms
// for the call it started, opened once that call rings.
class VQX3MainWindowURLDispatch {
public:
    // Seconds a callback URL waits for the call its link started to ring.
    inline static constexpr double CallbackURLTimeout = 60.0;
    inline static constexpr double PortalLinkMaximumAge = 120.0;
    // What the dispatch is given of the window the links reach.
    class Host {
    public:
        virtual ~Host() = default;
        // A link came in: the window comes forward (out of the dock, or raised).
        virtual void urlDispatchBringWindowForward() = 0;
        // A device-management link opens the audio and video profiles.
        virtual void urlDispatchOpenDeviceSettings() = 0;
        // A link none of the dispatch's kinds: the window's form may know it.
        virtual void urlDispatchHandleOtherURL(const QUrl& url, const QDateTime& receivedDate) = 0;
    };

    // The session (non-null) answers the client's mode and the calls a link places.
    VQX3MainWindowURLDispatch(Host& host, std::shared_ptr<VQX3MainWindowSession> session);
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
    // Follows the calls a portal link started: their callback URL opens when they ring
    // and goes when they fail or end.
    void subscribeToLinkedCallNotifications();
    // Whether a callback URL may be opened for a link naming that portal: http(s) only,
    // and on the portal's own host when the link names one.
    static bool isAcceptableCallbackURL(const QUrl& callbackURL, const QUrl& portalURL);
    // Whether a link's portal is the one the user's configuration names (https, same
    // host): only that portal hears the client's information.
    static bool isConfiguredPortal(const QUrl& portalURL, const QUrl& configuredPortal);
    // The portal the configuration names ("conferenceConfiguration.conferencePortalUri").
    QUrl configuredPortalURL() const;

private:
    void linkedCallDidBeginAlerting(const Notification& notification);
    void linkedCallDidFail(const Notification& notification);
    void linkedCallDidFailWithReason(const Notification& notification);
    void linkedCallDidEnd(const Notification& notification);
    // A portal link's bridge number, dialled once the user confirms it (the full client only).
    void dialBridgeNumberAfterConfirmation(const VQX3PortalURLData& portal, VQX3PortalURLAction action,
                                           const QUrl& acceptedCallback);
    Host& m_host;
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    std::vector<ObserverToken> m_observers;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    QUrl m_urlToOpenIfDialSucceeds;
    qint64 m_callbackCallId = 0;
    qint64 m_lastFailedCallId = 0;
    std::shared_ptr<ScheduledTimer> m_callbackTimeout;
};
