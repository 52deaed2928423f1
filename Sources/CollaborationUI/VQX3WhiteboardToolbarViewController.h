#pragma once

#include "VQX3CollaborationToolbarViewController.h"

class VQX3WhiteboardToolsDelegate;

// The whiteboard's toolbar controller: the collaboration toolbar's, over the
// whiteboard's toolbar view, which keeps the arrow pointer whatever the canvas's tool.
class VQX3WhiteboardToolbarViewController : public VQX3CollaborationToolbarViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3WhiteboardToolbarViewController");

    VQX3WhiteboardToolbarViewController(std::shared_ptr<KXActiveParticipant> localParticipant, QString presenterName,
                                        bool presenterIsLocal, VQX3CollaborationToolbarViewControllerDelegate* delegate,
                                        VQX3WhiteboardToolsDelegate* whiteboardToolsDelegate);

    VQX3WhiteboardToolsDelegate* whiteboardToolsDelegate() const { return m_whiteboardToolsDelegate; }
    // Once the view is on screen the pointer over it is the arrow.
    void viewDidAppear();

private:
    VQX3WhiteboardToolsDelegate* m_whiteboardToolsDelegate = nullptr;
};
