#pragma once

#include <memory>

class KXUser;
class VQX3PresenceManager;
class VQX3QIBMessagingManager;

// One sign-in of the user: the signed-in SDK user, the delegates it reports to, and the
// presence and messaging managers made anew for that user. The connection manager makes
// it as the client library hands over the user and ends it at the logout's completion;
// a later sign-in gets a new one, with nothing of this user in it. The managers that are
// kept from one sign-in to the next and re-targeted (call features, contacts, shared
// control, other phone, headset, call history, meetings) and those replaced at the next
// sign-in (voicemail, portal) are the connection manager's, not the sign-in's.
class VQX3UserSignIn final {
public:
    // The sign-in of the user given, whose delegates (set by the caller on the user)
    // this sign-in keeps alive: the SDK user holds them weakly.
    VQX3UserSignIn(std::shared_ptr<KXUser> user, std::shared_ptr<void> delegates);
    ~VQX3UserSignIn();
    VQX3UserSignIn(const VQX3UserSignIn&) = delete;
    VQX3UserSignIn& operator=(const VQX3UserSignIn&) = delete;

    void setPresenceManager(std::shared_ptr<VQX3PresenceManager> manager);
    void setMessagingManager(std::shared_ptr<VQX3QIBMessagingManager> manager);

    // The steps of the sign-out, each done once, in the order the connection manager
    // calls them: the user stops reporting to its delegates; the messaging manager, then
    // the presence manager, let their SDK objects go while the user is still there.
    void clearDelegates();
    void cleanUpManagers();
    // Ends the sign-in: the steps above not yet done, then the managers and the user go.
    // Once ended, every accessor answers nullptr; ending again does nothing.
    void end();
    bool hasEnded() const { return m_ended; }

    std::shared_ptr<KXUser> user() const { return m_user; }
    std::shared_ptr<VQX3PresenceManager> presenceManager() const { return m_presenceManager; }
    std::shared_ptr<VQX3QIBMessagingManager> messagingManager() const { return m_messagingManager; }

private:
    std::shared_ptr<KXUser> m_user;
    std::shared_ptr<void> m_delegates;
    std::shared_ptr<VQX3PresenceManager> m_presenceManager;
    std::shared_ptr<VQX3QIBMessagingManager> m_messagingManager;
    bool m_delegatesCleared = false;
    bool m_cleanedUp = false;
    bool m_ended = false;
};
