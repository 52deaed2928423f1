#pragma once

#include "VQX3CollaborationToolbarViewController.h"

class VQX3HoverButton;

inline const QString VQX3AutomationReceiveSharingToolbarViewRemoteControlButtonIdentifier =
    QStringLiteral("VQX3AutomationReceiveSharingToolbarViewRemoteControlButtonIdentifier");

// The toolbar of a received sharing: the collaboration toolbar with the button that
// asks the presenter for control of their computer.
class VQX3ReceiveSharingToolbarViewController : public VQX3CollaborationToolbarViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ReceiveSharingToolbarViewController");

    VQX3ReceiveSharingToolbarViewController(std::shared_ptr<KXActiveParticipant> localParticipant,
                                            QString presenterName,
                                            VQX3CollaborationToolbarViewControllerDelegate* delegate);

    // A new, disabled remote-control button.
    static VQX3HoverButton* remoteControlButton();
};
