/*
 * Connects the configuration, the devices and the analytics to the calls session through three
 * small adapters. Each adapter shares ownership of the session and asks it for its managers at
 * every question instead of keeping them, so a manager that appears, changes or goes away later is
 * followed. Where a manager pointer is empty, the yes-or-no questions answer false. install
 * creates the adapters and hands each one to the part that asks with it.
 */
#include "VQX3CallsInstall.h"

#include "Platform/Foundation/SharedInstances.h"

#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"

#include <utility>

namespace {

// The calls a sign-out or a reset of the configuration affects.
class ConfigurationCalls final : public VQX3ConfigurationUtils::Calls {
public:
    explicit ConfigurationCalls(std::shared_ptr<VQX3CallsSession> session) : m_session(std::move(session)) {}
    bool logoutAffectingCallsExist() override {
        // The manager is held in a local for the length of the call, so it cannot go away between
        // the check and its use.
        auto sessions = m_session->callSessionManager();
        return sessions && sessions->logoutAffectingCallsExist();
    }
    bool isSharedControlEnabled() override {
        auto connection = m_session->connectionManager();
        return connection && connection->isSharedControlEnabled();
    }
    void endAllCalls() override {
        if (auto sessions = m_session->callSessionManager()) {
            sessions->endAllCalls();
        }
    }
    // A wipe leaves other-phone mode first, so the other phone stops ringing for this user.
    bool hasOtherPhoneManager() override { return otherPhoneManager() != nullptr; }
    // The completion may be empty. It carries no error, so the caller learns that the attempt is
    // over, not whether it worked.
    void deactivateOtherPhoneMode(VQX3ConfigurationUtils::Completion completion) override {
        auto manager = otherPhoneManager();
        if (!manager) {
            // The qualified name runs the base class's own version; a plain call would come back
            // to this override and recurse without end.
            VQX3ConfigurationUtils::Calls::deactivateOtherPhoneMode(std::move(completion));
            return;
        }
        // A failure is dropped on purpose of the signature: the completion runs either way, so
        // whoever waits for it is not held up by an error.
        manager->deactivateOtherPhoneModeWithCompletionHandler([completion](const std::optional<Error>&) {
            if (completion) {
                completion();
            }
        });
    }

private:
    // Two steps can come up empty, the connection manager and its other-phone manager; both give
    // null, which the callers above check.
    std::shared_ptr<VQX3OtherPhoneManager> otherPhoneManager() const {
        auto connection = m_session->connectionManager();
        return connection ? connection->otherPhoneManager() : nullptr;
    }
    const std::shared_ptr<VQX3CallsSession> m_session;
};

// The established call the devices follow, and the call modes that hold their sounds back.
class DevicesCalls final : public VQX3Devices::Calls {
public:
    explicit DevicesCalls(std::shared_ptr<VQX3CallsSession> session) : m_session(std::move(session)) {}
    bool activeCallExists() override {
        auto sessions = m_session->callSessionManager();
        return sessions && sessions->findActiveCall() != nullptr;
    }
    bool activeCallSendsVideo() override {
        auto sessions = m_session->callSessionManager();
        // Without a session manager or an active call this is null, and the answer below is then
        // false rather than a crash.
        auto call = sessions ? sessions->findActiveCall() : nullptr;
        return call && call->media().callHasOutgoingVideo();
    }
    bool isSharedControlEnabled() override {
        auto connection = m_session->connectionManager();
        return connection && connection->isSharedControlEnabled();
    }
    bool isOtherPhoneActivated() override { return m_session->audioFeatureManager().isOtherPhoneActivated(); }

private:
    const std::shared_ptr<VQX3CallsSession> m_session;
};

// What a call origination report reads: the line mode and the selected speaker's type.
class OriginationContext final : public VQX3Analytics::CallContextSource {
public:
    explicit OriginationContext(std::shared_ptr<VQX3CallsSession> session) : m_session(std::move(session)) {}
    VQX3Analytics::CallContext callContext() override {
        VQX3Analytics::CallContext context;
        auto connection = m_session->connectionManager();
        context.sharedControl = connection && connection->isSharedControlEnabled();
        auto devices = m_session->devices();
        // With no devices or no selected speaker the type is left as the context was constructed,
        // and the report still gets its line mode.
        if (auto speaker = devices ? devices->selectedSpeakerDevice() : nullptr) {
            context.speakerDeviceType = speaker->type();
        }
        return context;
    }

private:
    const std::shared_ptr<VQX3CallsSession> m_session;
};

} // namespace

// Needs a session that is not null: the assertion checks it only in debug builds, and the adapters
// use the pointer unchecked. The adapters keep the session alive for as long as they themselves
// are held.
void VQX3CallsInstall::install(const std::shared_ptr<VQX3CallsSession>& session) {
    Q_ASSERT(session);
    VQX3ConfigurationUtils::installCalls(std::make_shared<ConfigurationCalls>(session));
    VQX3Devices::installCalls(std::make_shared<DevicesCalls>(session));
    VQX3Analytics::installCallContextSource(std::make_shared<OriginationContext>(session));
}
