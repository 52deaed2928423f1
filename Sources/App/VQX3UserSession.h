#pragma once

#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/CallUI/VQX3CallMenusSession.h"
#include "Sources/Collaboration/VQX3CollaborationSession.h"
#include "Sources/Contacts/VQX3ContactsSession.h"
#include "Sources/UserNotifications/VQX3UserNotificationsSession.h"

#include <memory>

class VQX3Container;
class VQX3EWSProvider;

// The signed-in user's session: the one way the libraries reach the user's managers.
// The application makes it over its object graph before the libraries install their
// answers, hands it to each library's install() (each sees the part of its own layer),
// and the libraries hand what they take from it into the constructors of what they
// make.
//
// The application's session owns the user's managers (call sessions, connection, cloud
// and OAuth sign-ins): it makes each at its first ask, after the graph's first fetch has
// made the graph's singletons, so they come in the order the start has always made them,
// and the graph's definitions of them answer the session's. What is the process's rather
// than the user's (the client library, the window manager, the devices) stays the
// graph's. The connection manager keeps the managers the user's services are handed to
// (the contact list, call history and meetings among them, made at the first sign-in,
// re-targeted at each later one and emptied of the user's data at each sign-out); what
// is one sign-in's (the SDK user, its presence and messaging managers) is the
// connection's current sign-in (VQX3UserSignIn): begun at each sign-in, ended at the
// logout's completion, nullptr while signed out. The session never keeps the graph
// alive: when the graph ends it lets its managers go with the graph's own objects, and
// from then on every manager answers nullptr.
class VQX3UserSession final : public VQX3CallHistorySession,
                              public VQX3CollaborationSession,
                              public VQX3CallMenusSession,
                              public VQX3ContactsSession,
                              public VQX3UserNotificationsSession,
                              public std::enable_shared_from_this<VQX3UserSession> {
public:
    // The application's session, owning the user's managers over this graph, whose
    // definitions of them forward to it.
    static std::shared_ptr<VQX3UserSession> owningUserManagers(std::weak_ptr<VQX3Container> container);
    // A session whose every manager is the graph's (a graph a test made of its own
    // definitions).
    explicit VQX3UserSession(std::weak_ptr<VQX3Container> container);
    ~VQX3UserSession() override;

    std::shared_ptr<VQX3CallSessionManager> callSessionManager() override;
    std::shared_ptr<VQX3ConnectionManager> connectionManager() override;
    std::shared_ptr<VQX3Devices> devices() override;
    std::shared_ptr<VQX3ContactsManager> contactsManager() override;
    std::shared_ptr<VQX3CloudManager> cloudManager() override;
    std::shared_ptr<VQX3OAuthManager> oAuthManager() override;
    std::shared_ptr<VQXLClient> client() override;
    std::shared_ptr<VQX3WindowManager> windowManager() override;
    std::shared_ptr<VQX3MainWindowController> mainWindowController() override;
    std::shared_ptr<VQX3ConfigFactory> configFactory() override;
    std::shared_ptr<VQX3ProxyAuthenticationManager> proxyAuthenticationManager() override;
    std::shared_ptr<VQX3CallLogsManager> callLogsManager() override;
    std::shared_ptr<VQX3EWSProvider> meetingsManager() override;
    std::shared_ptr<VQX3CollaborationManager> collaborationManager() override;
    // The graph's, made with the notification windows at the launch.
    std::shared_ptr<VQX3UserNotificationManager> userNotificationManager() override;
    // The user's call menus, made at the first ask over this session (for a test's own
    // graph too: the menus are no entry of the graph).
    std::shared_ptr<VQX3CallMenuManager> callMenuManager() override;
    // The user's mail add-in over the client library, made at the first ask (for a
    // test's own graph too: it is no entry of the graph).
    std::shared_ptr<VQX3OutlookAddOnProvider> outlookAddOnProvider() override;
    // The process's one alert presenter and error center, which outlive every session.
    VQX3AlertHandler& alertHandler() override;
    VQX3ErrorCenter& errorCenter() override;
    // The process's one player of call sounds, which outlives every session.
    VQX3AudioHelper& sounds() override;
    // The process's link handler and software updates, made at the first ask.
    std::shared_ptr<VQX3ProtocolHandler> protocolHandler() override;
    std::shared_ptr<VQX3UpdatesManager> updatesManager() override;
    // Every part posts its problems there.
    VQX3ErrorPosting& errorPosts() override;
    // The user's display name as their contacts know it, which a portal meeting without a
    // name of its own is joined under.
    QString userDisplayName() override;
    // The connection's current messaging manager's check of the contacts' addresses.
    std::shared_ptr<VQX3MessagingAddressValidation> messagingAddressValidation() override;

    // The graph is ending: the managers the session made are let go (each ends once
    // its last holder lets it go, the graph's entries among them) and none is made
    // again.
    void end();

private:
    VQX3UserSession(std::weak_ptr<VQX3Container> container, bool ownsUserManagers);

    template <class T>
    std::shared_ptr<T> component() const;
    template <class T, class Make>
    std::shared_ptr<T> owned(std::shared_ptr<T>& slot, Make make);

    const std::weak_ptr<VQX3Container> m_container;
    const bool m_ownsUserManagers;
    bool m_ended = false;

    std::shared_ptr<VQX3CallSessionManager> m_callSessionManager;
    std::shared_ptr<VQX3ConnectionManager> m_connectionManager;
    std::shared_ptr<VQX3CloudManager> m_cloudManager;
    std::shared_ptr<VQX3OAuthManager> m_oAuthManager;
    std::shared_ptr<VQX3CallMenuManager> m_callMenuManager;
    std::shared_ptr<VQX3OutlookAddOnProvider> m_outlookAddOnProvider;
};
