#include "VQX3WhiteboardToolbarViewController.h"

#include "VQX3WhiteboardToolbarView.h"

VQX3WhiteboardToolbarViewController::VQX3WhiteboardToolbarViewController(
    std::shared_ptr<KXActiveParticipant> localParticipant, QString presenterName, bool presenterIsLocal,
    VQX3CollaborationToolbarViewControllerDelegate* delegate, VQX3WhiteboardToolsDelegate* whiteboardToolsDelegate)
    : VQX3CollaborationToolbarViewController(std::move(localParticipant), std::move(presenterName), presenterIsLocal,
                                             delegate),
      m_whiteboardToolsDelegate(whiteboardToolsDelegate) {
    setToolbarView(new VQX3WhiteboardToolbarView);
}

void VQX3WhiteboardToolbarViewController::viewDidAppear() {
    if (auto* view = toolbarView()) {
        view->setCursor(Qt::ArrowCursor);
    }
}
