#include "VQX3HeadsetCallEngine.h"

#include "VQX3CallSessionManager.h"

std::optional<VQX3EnhancedAudioDeviceCallSnapshot> VQX3HeadsetCallEngine::callSessionWithID(qint64 callId) const {
    auto manager = sessions();
    auto session = manager ? manager->callSessionWithID(callId) : nullptr;
    if (!session) {
        return std::nullopt;
    }
    VQX3EnhancedAudioDeviceCallSnapshot snapshot;
    snapshot.callId = session->callId();
    snapshot.isConference = session->isConference();
    snapshot.callIsHeld = session->callIsHeld();
    snapshot.isAudioMuted = session->media().isAudioMuted();
    snapshot.remoteDisplayName = session->identity().remoteDisplayName();
    snapshot.remoteDisplayNumber = session->identity().remoteDisplayNumber();
    snapshot.remoteAddress = session->identity().remoteAddress();
    return snapshot;
}

std::optional<qint64> VQX3HeadsetCallEngine::findActiveCall() const {
    auto manager = sessions();
    auto session = manager ? manager->findActiveCall() : nullptr;
    if (!session) {
        return std::nullopt;
    }
    return session->callId();
}

void VQX3HeadsetCallEngine::acceptAudioCallWithId(qint64 callId) {
    if (auto manager = sessions()) {
        manager->acceptAudioCallWithId(callId);
    }
}

void VQX3HeadsetCallEngine::ignoreOrEndCallWithId(qint64 callId) {
    if (auto manager = sessions()) {
        manager->ignoreOrEndCallWithId(callId);
    }
}

void VQX3HeadsetCallEngine::ignoreOrEndCallWithId(qint64 callId, std::function<void(bool)> completion) {
    if (auto manager = sessions()) {
        manager->ignoreOrEndCallWithId(callId, std::move(completion));
    } else if (completion) {
        completion(false);
    }
}

void VQX3HeadsetCallEngine::holdCallWithId(qint64 callId) {
    if (auto manager = sessions()) {
        manager->holdCallWithId(callId);
    }
}

void VQX3HeadsetCallEngine::unholdCallWithId(qint64 callId) {
    if (auto manager = sessions()) {
        manager->unholdCallWithId(callId);
    }
}

void VQX3HeadsetCallEngine::setAudioMuted(qint64 callId, bool muted) {
    auto manager = sessions();
    if (auto session = manager ? manager->callSessionWithID(callId) : nullptr) {
        session->setAudioMuted(muted);
    }
}

std::optional<VQX3EnhancedAudioDeviceRemoteContact> VQX3HeadsetCallEngine::remoteContactForCallID(qint64 callId) const {
    auto manager = sessions();
    auto session = manager ? manager->callSessionWithID(callId) : nullptr;
    if (!session || !m_contactLookup) {
        return std::nullopt;
    }
    return m_contactLookup(*session);
}
