#pragma once

#include <memory>

class KXUser;
class VQX3CallLogsManager;
class VQX3ContactsManager;
class VQX3EWSProvider;
class VQX3PresenceManager;
class VQX3QIBMessagingManager;
class VQX3SharedControlManager;
class VQX3VoiceMailManager;

// One sign-in of the user: the signed-in SDK user and the managers whose state is that
// user's (the contact list, the desk phone's shared control, presence, voicemail, call
// history, messaging, meetings). The connection manager makes it as the client library
// hands over the user and ends it at the logout's completion, once the client library has
// finished with the user; a later sign-in gets a new one, with nothing of this user in it.
class VQX3UserSignIn final {
public:
    // The sign-in of the user given, whose delegates (set by the caller on the user)
    // this sign-in keeps alive: the SDK user holds them weakly. What is the process's (the
    // connection state, the network monitor, the other-phone, headset and call-feature
    // managers re-targeted at each user) is not in it.
    VQX3UserSignIn(std::shared_ptr<KXUser> user, std::shared_ptr<void> delegates);
    ~VQX3UserSignIn();
    VQX3UserSignIn(const VQX3UserSignIn&) = delete;
    VQX3UserSignIn& operator=(const VQX3UserSignIn&) = delete;

    // The sign-in's managers, in the order the sign-in makes them.
    void setContactsManager(std::shared_ptr<VQX3ContactsManager> manager);
    void setSharedControlManager(std::shared_ptr<VQX3SharedControlManager> manager);
    void setPresenceManager(std::shared_ptr<VQX3PresenceManager> manager);
    void setVoiceMailManager(std::shared_ptr<VQX3VoiceMailManager> manager);
    void setCallLogsManager(std::shared_ptr<VQX3CallLogsManager> manager);
    void setMessagingManager(std::shared_ptr<VQX3QIBMessagingManager> manager);
    void setMeetingsManager(std::shared_ptr<VQX3EWSProvider> manager);

    // Ends the sign-in: the user stops reporting to it, then its managers end in the
    // reverse order of their making (the messaging and presence managers let their SDK
    // objects go while the user is still there), then the user goes. Once ended,
    // every accessor answers nullptr; ending again does nothing.
    void end();
    bool hasEnded() const { return m_ended; }

    std::shared_ptr<KXUser> user() const { return m_user; }
    std::shared_ptr<VQX3ContactsManager> contactsManager() const { return m_contactsManager; }
    std::shared_ptr<VQX3SharedControlManager> sharedControlManager() const { return m_sharedControlManager; }
    std::shared_ptr<VQX3PresenceManager> presenceManager() const { return m_presenceManager; }
    std::shared_ptr<VQX3VoiceMailManager> voiceMailManager() const { return m_voiceMailManager; }
    std::shared_ptr<VQX3CallLogsManager> callLogsManager() const { return m_callLogsManager; }
    std::shared_ptr<VQX3QIBMessagingManager> messagingManager() const { return m_messagingManager; }
    std::shared_ptr<VQX3EWSProvider> meetingsManager() const { return m_meetingsManager; }

private:
    std::shared_ptr<KXUser> m_user;
    std::shared_ptr<void> m_delegates;
    std::shared_ptr<VQX3ContactsManager> m_contactsManager;
    std::shared_ptr<VQX3SharedControlManager> m_sharedControlManager;
    std::shared_ptr<VQX3PresenceManager> m_presenceManager;
    std::shared_ptr<VQX3VoiceMailManager> m_voiceMailManager;
    std::shared_ptr<VQX3CallLogsManager> m_callLogsManager;
    std::shared_ptr<VQX3QIBMessagingManager> m_messagingManager;
    std::shared_ptr<VQX3EWSProvider> m_meetingsManager;
    bool m_ended = false;
};
