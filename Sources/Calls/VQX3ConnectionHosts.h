#pragma once

#include <QString>

#include <memory>

class KXCallFeatureService;
class KXCallLogService;
class KXContactService;
class KXUnifiedPortalService;
class KXUser;
class VQX3CallFeatureManager;
class VQX3CallLogsManager;
class VQX3ContactsManager;
class VQX3EWSProvider;
class VQX3PresenceManager;
class VQX3QIBMessagingManager;
class VQX3UnifiedPortalJoinService;

// What the connection manager asks of the layers above it at each sign-in and sign-out:
// the per-user managers they make or re-target for the signed-in user. Each library installs
// its answers at launch; until then each answer is a neutral one (the manager the
// connection has stays, nobody is told).
namespace VQX3ConnectionHosts {

// The one call-feature manager of the process, made at the first sign-in and handed
// each later user's service (the answer is the manager to keep).
class CallFeatures {
public:
    virtual ~CallFeatures() = default;
    virtual std::shared_ptr<VQX3CallFeatureManager>
    callFeatureManagerForService(const std::shared_ptr<VQX3CallFeatureManager>& existing,
                                 const std::shared_ptr<KXCallFeatureService>& service) = 0;
    // The user ignored the last call that rang: a pending pickup alert may ring again.
    virtual void didIgnoreAllAlertingCalls(const std::shared_ptr<VQX3CallFeatureManager>&) {}
};
class NeutralCallFeatures : public CallFeatures {
public:
    std::shared_ptr<VQX3CallFeatureManager>
    callFeatureManagerForService(const std::shared_ptr<VQX3CallFeatureManager>& existing,
                                 const std::shared_ptr<KXCallFeatureService>&) override {
        return existing;
    }
};

// The one call-history manager, made at the first sign-in and handed each signed-in
// user's call-log service, which empties it for that user's entries (the answer is the
// manager to keep). At sign-out it lets the user's service go and forgets the user's
// entries and missed calls, so that nothing of them is shown while signed out or to the
// next user before that user's history has loaded.
class CallLog {
public:
    virtual ~CallLog() = default;
    virtual std::shared_ptr<VQX3CallLogsManager>
    callLogsManagerForService(const std::shared_ptr<VQX3CallLogsManager>& existing,
                              const std::shared_ptr<KXCallLogService>& service) = 0;
    virtual void signOutCallLogsManager(const std::shared_ptr<VQX3CallLogsManager>&) {}
};
class NeutralCallLog : public CallLog {
public:
    std::shared_ptr<VQX3CallLogsManager> callLogsManagerForService(const std::shared_ptr<VQX3CallLogsManager>& existing,
                                                                   const std::shared_ptr<KXCallLogService>&) override {
        return existing;
    }
};

// The video-meeting portal manager of each signed-in user, made from the user's portal
// service (the answer is the manager to keep).
class Portal {
public:
    virtual ~Portal() = default;
    virtual std::shared_ptr<VQX3UnifiedPortalJoinService>
    unifiedPortalManagerForService(const std::shared_ptr<VQX3UnifiedPortalJoinService>& existing,
                                   const std::shared_ptr<KXUnifiedPortalService>& service) = 0;
};
class NeutralPortal : public Portal {
public:
    std::shared_ptr<VQX3UnifiedPortalJoinService>
    unifiedPortalManagerForService(const std::shared_ptr<VQX3UnifiedPortalJoinService>& existing,
                                   const std::shared_ptr<KXUnifiedPortalService>&) override {
        return existing;
    }
};

// The messaging manager of each signed-in user: made at sign-in (the answer is the
// manager to keep), ended at sign-out, and told when the user unregistered from all
// servers with SIP enabled.
class Messaging {
public:
    virtual ~Messaging() = default;
    virtual std::shared_ptr<VQX3QIBMessagingManager>
    messagingManagerForUser(const std::shared_ptr<VQX3QIBMessagingManager>& existing,
                            const std::shared_ptr<KXUser>& user) = 0;
    virtual void endMessagingManager(const std::shared_ptr<VQX3QIBMessagingManager>& manager) = 0;
    virtual void messagingManagerDidUnregister(const std::shared_ptr<VQX3QIBMessagingManager>& manager) = 0;
};
class NeutralMessaging : public Messaging {
public:
    std::shared_ptr<VQX3QIBMessagingManager>
    messagingManagerForUser(const std::shared_ptr<VQX3QIBMessagingManager>& existing,
                            const std::shared_ptr<KXUser>&) override {
        return existing;
    }
    void endMessagingManager(const std::shared_ptr<VQX3QIBMessagingManager>&) override {}
    void messagingManagerDidUnregister(const std::shared_ptr<VQX3QIBMessagingManager>&) override {}
};

// The presence manager of each signed-in user: a new one at every sign-in (the answer),
// cleaned up at sign-out, when it leaves its presence objects and service.
class Presence {
public:
    virtual ~Presence() = default;
    virtual std::shared_ptr<VQX3PresenceManager> presenceManagerForUser(const std::shared_ptr<KXUser>& user) = 0;
    virtual void cleanUpPresenceManager(const std::shared_ptr<VQX3PresenceManager>& manager) = 0;
};
class NeutralPresence : public Presence {
public:
    std::shared_ptr<VQX3PresenceManager> presenceManagerForUser(const std::shared_ptr<KXUser>&) override {
        return nullptr;
    }
    void cleanUpPresenceManager(const std::shared_ptr<VQX3PresenceManager>&) override {}
};

// The one contacts manager, made at the first sign-in and handed each signed-in user's
// contact service (the answer is the manager to keep): its list is emptied for reloading
// once the calls have the user, it tells the signed-in user's own display name (null
// when unknown), and at sign-out the service is taken away from it.
class Contacts {
public:
    virtual ~Contacts() = default;
    virtual std::shared_ptr<VQX3ContactsManager>
    contactsManagerForService(const std::shared_ptr<VQX3ContactsManager>& existing,
                              const std::shared_ptr<KXContactService>& service) = 0;
    virtual void clearContactList(const std::shared_ptr<VQX3ContactsManager>& manager) = 0;
    virtual QString userDisplayName(const std::shared_ptr<VQX3ContactsManager>& manager) = 0;
    virtual void removeContactService(const std::shared_ptr<VQX3ContactsManager>& manager) = 0;
};
class NeutralContacts : public Contacts {
public:
    std::shared_ptr<VQX3ContactsManager> contactsManagerForService(const std::shared_ptr<VQX3ContactsManager>& existing,
                                                                   const std::shared_ptr<KXContactService>&) override {
        return existing;
    }
    void clearContactList(const std::shared_ptr<VQX3ContactsManager>&) override {}
    QString userDisplayName(const std::shared_ptr<VQX3ContactsManager>&) override { return QString(); }
    void removeContactService(const std::shared_ptr<VQX3ContactsManager>&) override {}
};

// The one calendar provider of the user's meetings, made at the first sign-in: started at
// each sign-in (the answer is the provider to keep) and stopped at each sign-out.
class Calendar {
public:
    virtual ~Calendar() = default;
    virtual std::shared_ptr<VQX3EWSProvider> startMeetingsManager(const std::shared_ptr<VQX3EWSProvider>& existing) = 0;
    virtual void stopMeetingsManager(const std::shared_ptr<VQX3EWSProvider>& manager) = 0;
};
class NeutralCalendar : public Calendar {
public:
    std::shared_ptr<VQX3EWSProvider> startMeetingsManager(const std::shared_ptr<VQX3EWSProvider>& existing) override {
        return existing;
    }
    void stopMeetingsManager(const std::shared_ptr<VQX3EWSProvider>&) override {}
};

// What the application delegate and the client delegate answer: whether the
// application is among the session's login items (and making it so), and forgetting
// the error of the last unexpected sign-out once the user is registered again.
class Application {
public:
    virtual ~Application() = default;
    virtual bool launchOnLogin() = 0;
    virtual void setLaunchOnLogin(bool launch) = 0;
    virtual void clearLastLogoutError() = 0;
};
class NeutralApplication : public Application {
public:
    bool launchOnLogin() override { return false; }
    void setLaunchOnLogin(bool) override {}
    void clearLastLogoutError() override {}
};

// Told when the headset vendor's own application registers with the SDK (true) or
// leaves it (false): while it is registered it has the headset, so the application
// stops its own headset interactions.
class HeadsetVendorApp {
public:
    virtual ~HeadsetVendorApp() = default;
    virtual void headsetVendorAppDidChangeRegistration(bool registered) = 0;
};
class NeutralHeadsetVendorApp : public HeadsetVendorApp {
public:
    void headsetVendorAppDidChangeRegistration(bool) override {}
};

// The installed answers, or the neutral ones.
CallFeatures& callFeatures();
CallLog& callLog();
Portal& portal();
Messaging& messaging();
Presence& presence();
Contacts& contacts();
Calendar& calendar();
Application& application();
HeadsetVendorApp& headsetVendorApp();

// Installs a library's answers (an empty pointer goes back to the neutral ones) and
// gives back those it replaces. One reset of the shared instances empties them all.
std::shared_ptr<CallFeatures> install(std::shared_ptr<CallFeatures> answers);
std::shared_ptr<CallLog> install(std::shared_ptr<CallLog> answers);
std::shared_ptr<Portal> install(std::shared_ptr<Portal> answers);
std::shared_ptr<Messaging> install(std::shared_ptr<Messaging> answers);
std::shared_ptr<Presence> install(std::shared_ptr<Presence> answers);
std::shared_ptr<Contacts> install(std::shared_ptr<Contacts> answers);
std::shared_ptr<Calendar> install(std::shared_ptr<Calendar> answers);
std::shared_ptr<Application> install(std::shared_ptr<Application> answers);
std::shared_ptr<HeadsetVendorApp> install(std::shared_ptr<HeadsetVendorApp> answers);

} // namespace VQX3ConnectionHosts
