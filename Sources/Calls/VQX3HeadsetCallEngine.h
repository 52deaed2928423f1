#pragma once

#include "Sources/Devices/VQX3EnhancedAudioDeviceCallEngine.h"

#include <functional>
#include <memory>

class VQX3CallSession;
class VQX3CallSessionManager;

// The call engine as the headset bridge sees it: the call session manager's calls
// by id and its operations on them.
class VQX3HeadsetCallEngine : public VQX3EnhancedAudioDeviceCallEngine {
public:
    using SessionsProvider = std::function<std::shared_ptr<VQX3CallSessionManager>()>;
    // Resolves a call's remote party to a contact (the contact list sits above the
    // call engine); may be empty.
    using ContactLookup = std::function<std::optional<VQX3EnhancedAudioDeviceRemoteContact>(const VQX3CallSession&)>;

    explicit VQX3HeadsetCallEngine(SessionsProvider sessions, ContactLookup contactLookup = {})
        : m_sessions(std::move(sessions)), m_contactLookup(std::move(contactLookup)) {}

    std::optional<VQX3EnhancedAudioDeviceCallSnapshot> callSessionWithID(qint64 callId) const override;
    std::optional<qint64> findActiveCall() const override;
    void acceptAudioCallWithId(qint64 callId) override;
    void ignoreOrEndCallWithId(qint64 callId) override;
    void ignoreOrEndCallWithId(qint64 callId, std::function<void(bool)> completion) override;
    void holdCallWithId(qint64 callId) override;
    void unholdCallWithId(qint64 callId) override;
    void setAudioMuted(qint64 callId, bool muted) override;
    std::optional<VQX3EnhancedAudioDeviceRemoteContact> remoteContactForCallID(qint64 callId) const override;

private:
    std::shared_ptr<VQX3CallSessionManager> sessions() const { return m_sessions ? m_sessions() : nullptr; }

    SessionsProvider m_sessions;
    ContactLookup m_contactLookup;
};
