#include "VQX3ReceiveLibrarySharingViewController.h"

#include "VQX3ReceiveLibrarySharingView.h"

#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Sources/Collaboration/VQX3LibrarySharing.h"

VQX3ReceiveLibrarySharingViewController::VQX3ReceiveLibrarySharingViewController(
    std::shared_ptr<VQX3LibrarySharing> librarySharing, const std::shared_ptr<VQX3Collaboration>& collaboration,
    std::shared_ptr<KXActiveParticipant> localParticipant, const std::shared_ptr<KXParticipant>& presenter,
    std::weak_ptr<VQX3CollaborationComponentViewControllerDelegate> delegate)
    : VQX3CollaborationComponentViewController(std::move(delegate)), m_librarySharing(std::move(librarySharing)) {
    setCollaboration(collaboration);
    const QString presenterName = presenter ? presenter->displayName() : QString();
    auto toolbar = std::make_unique<VQX3CollaborationToolbarViewController>(std::move(localParticipant), presenterName,
                                                                            false, this);
    auto* toolbarView = toolbar->toolbarView();
    setToolbarViewController(std::move(toolbar));
    toolbarViewController()->setCollaboration(collaboration);
    auto* view = new VQX3ReceiveLibrarySharingView(this, toolbarView, presenterName);
    setView(view);
    installSliderToolbar();
    setZoomsContentScrollView(true);
    setFittedToWindowSize(true);
    connect(view, &VQX3SharingView::frameDidChange, this, [this] { fitToWindowSize(); });
}

VQX3ReceiveLibrarySharingViewController::~VQX3ReceiveLibrarySharingViewController() {
    releaseSlideControllers();
    delete view();
}

VQX3ReceiveLibrarySharingView* VQX3ReceiveLibrarySharingViewController::librarySharingView() const {
    return qobject_cast<VQX3ReceiveLibrarySharingView*>(view());
}

QWidget* VQX3ReceiveLibrarySharingViewController::brandingView() const { return librarySharingView(); }
