#pragma once

#include <memory>

class KXCallFeatureService;
class KXCallLogService;
class KXUnifiedPortalService;
class KXUser;
class VQX3CallFeatureManager;
class VQX3QIBMessagingManager;
class VQX3UnifiedPortalJoinService;

// What the connection manager asks of the layers above it at each sign-in and sign-out:
// the per-user managers they make and end with the signed-in user. Each library installs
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
};
class NeutralCallFeatures : public CallFeatures {
public:
    std::shared_ptr<VQX3CallFeatureManager>
    callFeatureManagerForService(const std::shared_ptr<VQX3CallFeatureManager>& existing,
                                 const std::shared_ptr<KXCallFeatureService>&) override {
        return existing;
    }
};

// Handed each signed-in user's call-log service at sign-in.
class CallLog {
public:
    virtual ~CallLog() = default;
    virtual void callLogServiceDidChange(const std::shared_ptr<KXCallLogService>& service) = 0;
};
class NeutralCallLog : public CallLog {
public:
    void callLogServiceDidChange(const std::shared_ptr<KXCallLogService>&) override {}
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

// Told of the SDK user at every sign-in and of none at sign-out, so that the per-user
// managers of higher layers (presence) begin and end with it.
class SignedInUser {
public:
    virtual ~SignedInUser() = default;
    virtual void signedInUserDidChange(const std::shared_ptr<KXUser>& user) = 0;
};
class NeutralSignedInUser : public SignedInUser {
public:
    void signedInUserDidChange(const std::shared_ptr<KXUser>&) override {}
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
SignedInUser& signedInUser();
HeadsetVendorApp& headsetVendorApp();

// Installs a library's answers (an empty pointer goes back to the neutral ones) and
// gives back those it replaces. One reset of the shared instances empties them all.
std::shared_ptr<CallFeatures> install(std::shared_ptr<CallFeatures> answers);
std::shared_ptr<CallLog> install(std::shared_ptr<CallLog> answers);
std::shared_ptr<Portal> install(std::shared_ptr<Portal> answers);
std::shared_ptr<Messaging> install(std::shared_ptr<Messaging> answers);
std::shared_ptr<SignedInUser> install(std::shared_ptr<SignedInUser> answers);
std::shared_ptr<HeadsetVendorApp> install(std::shared_ptr<HeadsetVendorApp> answers);

} // namespace VQX3ConnectionHosts
