/*
 * Forwards a menu node's recording questions to its call's moderation state, locking the weak
 * reference afresh each time so no answer is cached.
 */
#include "VQX3CallMenuRecordingState.h"

#include "Sources/Calls/VQX3CallSession.h"

std::shared_ptr<VQX3CallSession> VQX3CallMenuRecordingState::sessionOf(const VQX3MenuNode& node) {
    // The cast gives null for an absent state as well as another kind, so one test covers both.
    const auto state = std::dynamic_pointer_cast<VQX3CallMenuRecordingState>(node.callSession());
    return state ? state->session() : nullptr;
}

bool VQX3CallMenuRecordingState::pauseRecordingCapabilityAllowed() const {
    // The local shared pointer keeps the call alive until the query returns.
    const auto session = m_session.lock();
    return session && session->moderation().pauseRecordingCapabilityAllowed();
}

bool VQX3CallMenuRecordingState::resumeRecordingCapabilityAllowed() const {
    const auto session = m_session.lock();
    return session && session->moderation().resumeRecordingCapabilityAllowed();
}

bool VQX3CallMenuRecordingState::isConferenceRecordingPaused() const {
    const auto session = m_session.lock();
    return session && session->moderation().isConferenceRecordingPaused();
}
