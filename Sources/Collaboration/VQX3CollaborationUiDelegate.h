#pragma once

#include <memory>

class KXParticipant;
class QWidget;
class VQX3Collaboration;
class VQX3ContentSharing;
class VQX3LibrarySharing;

// What the window showing a call's collaboration (its conference window) is told of it.
class VQX3CollaborationUiDelegate {
public:
    using Participant = std::shared_ptr<KXParticipant>;
    virtual ~VQX3CollaborationUiDelegate() = default;
    virtual void didInitializeCollaboration() = 0;
    virtual void didEndCollaboration() = 0;
    virtual void didStartReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>& contentSharing) = 0;
    virtual void didChangeReceivedFrame() = 0;
    virtual void didPauseReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>& contentSharing) = 0;
    virtual void didResumeReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>& contentSharing) = 0;
    virtual void didEndReceivingContentSharing(const std::shared_ptr<VQX3ContentSharing>& contentSharing) = 0;
    // A participant started sharing: the first notice, before didStartReceivingContentSharing.
    virtual void didInitialRecivingContentSharing(const std::shared_ptr<VQX3ContentSharing>& contentSharing,
                                                  const Participant& presenter) = 0;
    virtual void startContentSharingForCollaboration(const std::shared_ptr<VQX3Collaboration>& collaboration) = 0;
    virtual void removeContentSharingForCollaboration(const std::shared_ptr<VQX3Collaboration>& collaboration) = 0;
    virtual void didStartReceivingLibrarySharing(const std::shared_ptr<VQX3LibrarySharing>& librarySharing,
                                                 const Participant& presenter) = 0;
    virtual void didEndReceivingLibrarySharing(const std::shared_ptr<VQX3LibrarySharing>& librarySharing) = 0;
    // Capabilities, the presenter privilege or the moderator privilege changed.
    virtual void didChangeCapabilities() = 0;

    // The sharing-type menu's application picker shown inside the window, over the
    // component of its content area: possible while one is there. The menu removes the
    // picker's view itself and then says so with addWhiteboardToolbar.
    virtual bool canShowSharingApplicationSelectionView() const { return false; }
    virtual void showSharingApplicationSelectionView(QWidget* view) { (void)view; }
    virtual void addWhiteboardToolbar() {}
};
