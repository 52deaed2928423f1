#include "VQX3ConferenceMenuController.h"

#include "VQX3ParticipantsFilterItemView.h"

#include "Sources/Toolkit/VQX3MenuItemViews.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

namespace {

// The filter and sorting entries: a checkmark, a title and a grey description.
// Registered with every controller, so that it is there again after the shared
// instances are reset.
void registerFilterItemView() { VQX3ParticipantsFilterItemView::registerWithMenuItemViewFactory(); }

} // namespace

VQX3ConferenceMenuController::VQX3ConferenceMenuController() : m_menuFlowController(VQX3MenuFlowController::make()) {
    registerFilterItemView();
}

VQX3ConferenceMenuController::~VQX3ConferenceMenuController() {
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
    }
}

bool VQX3ConferenceMenuController::containsEnabledClickableChild(const std::shared_ptr<VQX3MenuNode>& root) {
    if (!root) {
        return false;
    }
    for (const auto& child : root->children()) {
        if (child->enabled() && child->onClickHandler()) {
            return true;
        }
    }
    return false;
}

VQX3MenuWindow* VQX3ConferenceMenuController::windowForTree(const std::shared_ptr<VQX3MenuNode>& tree,
                                                            double arrowPosition, qint64 edgeMask,
                                                            const QString& automationIdentifier, bool withArrow) {
    if (m_window) {
        m_menuFlowController->updateMenuWithRootNode(tree);
        return m_window;
    }
    m_window = new VQX3MenuWindow(m_menuFlowController, tree);
    m_window->setPreferredArrowPosition(arrowPosition);
    m_window->setEdgeMask(edgeMask);
    if (!withArrow) {
        m_window->setArrowHeight(0);
        m_window->setArrowWidth(0);
    }
    m_window->setObjectName(automationIdentifier);
    return m_window;
}
