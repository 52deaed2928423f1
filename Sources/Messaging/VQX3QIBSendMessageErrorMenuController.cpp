#include "VQX3QIBSendMessageErrorMenuController.h"

#include "VQX3MessagingConversation.h"

#include "Sources/Toolkit/VQX3MenuNode.h"

#include "Platform/Foundation/Localization.h"

#include <QWidget>

std::shared_ptr<VQX3QIBSendMessageErrorMenuController> VQX3QIBSendMessageErrorMenuController::create() {
    return std::shared_ptr<VQX3QIBSendMessageErrorMenuController>(new VQX3QIBSendMessageErrorMenuController());
}

VQX3QIBSendMessageErrorMenuController::~VQX3QIBSendMessageErrorMenuController() {
    if (m_menuFlowController) {
        m_menuFlowController->setDelegate({});
        m_menuFlowController->closeMenu();
    }
    if (m_menuWindow) {
        m_menuWindow->release();
    }
}

std::shared_ptr<VQX3MenuNode>
VQX3QIBSendMessageErrorMenuController::menuForMessage(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                      const std::shared_ptr<KXMessage>& message,
                                                      bool failedDownloadAttachment) {
    auto root = std::make_shared<VQX3MenuNode>();
    QList<std::shared_ptr<VQX3MenuNode>> entries;
    VQX3MenuNode::Values tryAgain;
    tryAgain.title = VQX3LocalizedString("VQX3QIBErrorMenuTryAgainButton", "Try again");
    tryAgain.automationIdentifier = TryAgainIdentifier;
    tryAgain.onClickHandler = [conversation, message](const std::shared_ptr<VQX3MenuNode>&) {
        if (conversation) {
            conversation->retrySendMessage(message);
        }
    };
    entries.append(VQX3MenuNode::make(tryAgain));
    if (!failedDownloadAttachment) {
        VQX3MenuNode::Values remove;
        remove.title = VQX3LocalizedString("VQX3QIBErrorMenuDeleteButton", "Delete");
        remove.automationIdentifier = DeleteIdentifier;
        remove.onClickHandler = [conversation, message](const std::shared_ptr<VQX3MenuNode>&) {
            if (conversation) {
                conversation->removeErrorMessage(message);
            }
        };
        entries.append(VQX3MenuNode::make(remove));
    }
    root->setChildren(entries);
    return root;
}

void VQX3QIBSendMessageErrorMenuController::showMenuForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, const std::shared_ptr<KXMessage>& message,
    QWidget* view, bool failedDownloadAttachment, const QRect& rect) {
    if (isMenuOpen()) {
        closeMenu();
        return;
    }
    if (!view) {
        return;
    }
    const auto root = menuForMessage(conversation, message, failedDownloadAttachment);
    if (m_menuWindow) {
        m_menuFlowController->updateMenuWithRootNode(root);
    } else {
        m_menuFlowController = VQX3MenuFlowController::make(weak_from_this());
        m_menuFlowController->setWidthOfView(ItemWidth);
        m_menuWindow = new VQX3MenuWindow(m_menuFlowController, root);
        m_menuWindow->setObjectName(WindowIdentifier);
        m_menuWindow->setWindowOpacity(0.9);
        m_menuWindow->setRoundCorners(true);
        m_menuWindow->setPreferredArrowPosition(0.0);
        m_menuWindow->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Left);
    }
    m_menuWindow->showRelativeToRect(QRectF(rect.isEmpty() ? view->rect() : rect), view);
    m_menuFlowController->setMenuOpen(true);
}

void VQX3QIBSendMessageErrorMenuController::closeMenu() {
    if (m_menuFlowController) {
        m_menuFlowController->closeMenu();
    }
}
