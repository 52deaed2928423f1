#pragma once

#include "Sources/Toolkit/VQX3MenuNode.h"

#include <memory>

class VQX3CallSession;

// The recording state a call menu's node reads, over the call it was made for: the
// call is held weakly, and a call that has ended answers no to every question.
class VQX3CallMenuRecordingState : public VQX3MenuNodeRecordingState {
public:
    explicit VQX3CallMenuRecordingState(std::weak_ptr<VQX3CallSession> session) : m_session(std::move(session)) {}
    static std::shared_ptr<VQX3CallMenuRecordingState> make(const std::shared_ptr<VQX3CallSession>& session) {
        return std::make_shared<VQX3CallMenuRecordingState>(session);
    }
    // The call of the node's recording state; empty when the node has none, another
    // kind of state, or its call has ended.
    static std::shared_ptr<VQX3CallSession> sessionOf(const VQX3MenuNode& node);

    std::shared_ptr<VQX3CallSession> session() const { return m_session.lock(); }

    bool pauseRecordingCapabilityAllowed() const override;
    bool resumeRecordingCapabilityAllowed() const override;
    bool isConferenceRecordingPaused() const override;

private:
    std::weak_ptr<VQX3CallSession> m_session;
};
