#pragma once

class VQX3CallSession;

// Whether and how a call shares content: adding a collaboration to it, sharing over
// BFCP in a two-party call, and whether the user may start sharing now. Owned by its
// call session and never outliving it.
class VQX3CallSharing {
public:
    explicit VQX3CallSharing(VQX3CallSession& session) : m_session(session) {}
    VQX3CallSharing(const VQX3CallSharing&) = delete;
    VQX3CallSharing& operator=(const VQX3CallSharing&) = delete;

    bool addCollaborationCapabilityAllowed() const;
    bool canStartBFCPSharingInP2PCall() const;
    // Whether the user can start sharing in the call now: by adding a collaboration to
    // it, over BFCP in a two-party call, or in a conference whose collaboration runs, as
    // its moderator, presenter or lecturer.
    bool startSharingCapabilityAllowed() const;
    bool isP2PCallBFCPSharingActive() const;
    // The conference section's receive-only-sharing setting.
    bool receiveOnlySharingEnabled() const;
    // Whether the call's collaboration shares content, shows its whiteboard or receives
    // a library sharing; false without a collaboration.
    bool collaborationActive() const;
    // Data sharing on this call; once it succeeded the call counts as escalated.
    void addCollaboration();

private:
    VQX3CallSession& m_session;
};
