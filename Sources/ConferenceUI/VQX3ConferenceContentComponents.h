#pragma once

#include <functional>
#include <memory>

class KXActiveParticipant;
class KXParticipant;
class VQX3Collaboration;
class VQX3CollaborationComponentViewController;
class VQX3CollaborationComponentViewControllerDelegate;
class VQX3ContentSharing;
class VQX3LibrarySharing;

// A received content component as the conference window holds it: the component, and
// what the window tells it as the presenter's sharing runs.
struct VQX3ConferenceContentComponent {
    std::shared_ptr<VQX3CollaborationComponentViewController> component;
    // The first frame is shown: the content appears and its placeholder goes.
    std::function<void()> didShowFirstFrame;
    // The presenter paused or resumed sharing.
    std::function<void()> updatePauseOverlayVisibility;
};

// Who makes the received content components a conference window shows (received screen
// sharing, received library sharing); the application installs them at launch. Without a
// maker the window shows nothing for that content.
struct VQX3ConferenceContentComponents {
    using Delegate = std::weak_ptr<VQX3CollaborationComponentViewControllerDelegate>;
    std::function<VQX3ConferenceContentComponent(const std::shared_ptr<VQX3ContentSharing>& contentSharing,
                                                 const std::shared_ptr<VQX3Collaboration>& collaboration,
                                                 const std::shared_ptr<KXActiveParticipant>& localParticipant,
                                                 const std::shared_ptr<KXParticipant>& presenter, Delegate delegate)>
        receiveContentSharing;
    std::function<VQX3ConferenceContentComponent(const std::shared_ptr<VQX3LibrarySharing>& librarySharing,
                                                 const std::shared_ptr<VQX3Collaboration>& collaboration,
                                                 const std::shared_ptr<KXActiveParticipant>& localParticipant,
                                                 const std::shared_ptr<KXParticipant>& presenter, Delegate delegate)>
        receiveLibrarySharing;

    static VQX3ConferenceContentComponents& shared();
};
