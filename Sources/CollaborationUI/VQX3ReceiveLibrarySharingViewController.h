#pragma once

#include "VQX3CollaborationComponentViewController.h"

#include <memory>

class KXActiveParticipant;
class KXParticipant;
class VQX3Collaboration;
class VQX3LibrarySharing;
class VQX3ReceiveLibrarySharingView;

// What the conference window shows while a participant shares a library document: the
// reduced toolbar, the slide slider and the notice that the document cannot be viewed
// in this client.
class VQX3ReceiveLibrarySharingViewController : public VQX3CollaborationComponentViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ReceiveLibrarySharingViewController");

    VQX3ReceiveLibrarySharingViewController(
        std::shared_ptr<VQX3LibrarySharing> librarySharing, const std::shared_ptr<VQX3Collaboration>& collaboration,
        std::shared_ptr<KXActiveParticipant> localParticipant, const std::shared_ptr<KXParticipant>& presenter,
        std::weak_ptr<VQX3CollaborationComponentViewControllerDelegate> delegate = {});
    ~VQX3ReceiveLibrarySharingViewController() override;

    std::shared_ptr<VQX3LibrarySharing> librarySharing() const { return m_librarySharing; }
    VQX3ReceiveLibrarySharingView* librarySharingView() const;
    QWidget* brandingView() const override;

private:
    std::shared_ptr<VQX3LibrarySharing> m_librarySharing;
};
