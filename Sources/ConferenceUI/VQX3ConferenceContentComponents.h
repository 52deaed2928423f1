#pragma once

#include <functional>
#include <memory>

class KXActiveParticipant;
class KXParticipant;
class VQX3Collaboration;
class VQX3CollaborationComponentViewController;
class VQX3CollaborationComponentViewControllerDelegate;
class VQX3LibrarySharing;

// Who makes the received library-sharing component a conference window shows; the
// application installs it at launch. Without it the window shows nothing for a shared
// library (its slides still reach the collaboration).
struct VQX3ConferenceContentComponents {
    using Delegate = std::weak_ptr<VQX3CollaborationComponentViewControllerDelegate>;
    std::function<std::shared_ptr<VQX3CollaborationComponentViewController>(
        const std::shared_ptr<VQX3LibrarySharing>& librarySharing,
        const std::shared_ptr<VQX3Collaboration>& collaboration,
        const std::shared_ptr<KXActiveParticipant>& localParticipant, const std::shared_ptr<KXParticipant>& presenter,
        Delegate delegate)>
        receiveLibrarySharing;

    static VQX3ConferenceContentComponents& shared();
};
