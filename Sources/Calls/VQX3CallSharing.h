#pragma once

#include "Sources/Core/VQX3RoomSystemConnectionStatus.h"

#include <functional>
#include <memory>
#include <optional>

class KXCollaboration;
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
    bool isP2PCallBFCPSharingActive() const;
    // The conference section's receive-only-sharing setting.
    bool receiveOnlySharingEnabled() const;
    // Whether the call's collaboration shares content, shows its whiteboard or receives
    // a library sharing; false without a collaboration.
    bool collaborationActive() const;
    // Data sharing on this call; once it succeeded the call counts as escalated.
    void addCollaboration();
    bool escalatedFromP2P() const { return m_escalatedFromP2P; }

    // The collaboration of a call, as the collaboration subsystem (above this one)
    // reports it; without a reporter no call has one.
    struct CollaborationState {
        bool exists = false;
        bool isBFCPCollaboration = false;
        bool isSharingActive = false;
        // The SDK's collaboration object, for the figures of its session.
        std::shared_ptr<KXCollaboration> collaboration;
        bool isWhiteboardActive = false;
        bool isLibrarySharingReceivingContent = false;
    };
    CollaborationState collaborationState() const;
    // A conference's room-system manager, which the room-system layer above this one
    // makes over the conference's room-system link: the manager itself (for the screens
    // that show it), its connection status and its disconnection.
    struct RoomSystemSharing {
        std::shared_ptr<void> manager;
        std::function<VQX3RoomSystemConnectionStatus()> connectionStatus;
        std::function<void(bool includingRoomSystem)> requestDisconnectIncludingRoomSystem;
    };
    // Made on first use; none for a call that is no conference, without a link or
    // without a factory.
    const RoomSystemSharing* roomSystemSharingManager();

private:
    VQX3CallSession& m_session;
    std::optional<RoomSystemSharing> m_roomSystemSharing;
    bool m_escalatedFromP2P = false;
};
