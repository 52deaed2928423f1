#include "VQX3ReceiveSharingToolbarViewController.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QAbstractButton>

VQX3ReceiveSharingToolbarViewController::VQX3ReceiveSharingToolbarViewController(
    std::shared_ptr<KXActiveParticipant> localParticipant, QString presenterName,
    VQX3CollaborationToolbarViewControllerDelegate* delegate)
    : VQX3CollaborationToolbarViewController(std::move(localParticipant), std::move(presenterName), false, delegate) {
    VQX3HoverButton* button = remoteControlButton();
    toolbarView()->setRemoteControlButton(button);
    connect(button, &QAbstractButton::clicked, this, [delegate] {
        VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("remoteControl:"),
                       ClassName);
        if (delegate) {
            delegate->initiateRemoteControl();
        }
    });
    toolbarView()->setCustomToolsView(button);
}

VQX3HoverButton* VQX3ReceiveSharingToolbarViewController::remoteControlButton() {
    auto* button = new VQX3HoverButton;
    button->setObjectName(VQX3AutomationReceiveSharingToolbarViewRemoteControlButtonIdentifier);
    button->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-grantCtrl-n")));
    button->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-grantCtrl-h")));
    button->setDisabledImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-grantCtrl-d")));
    button->setButtonType(VQX3HoverButton::MomentaryChange);
    button->setFixedSize(24, 28);
    button->setEnabled(false);
    return button;
}
