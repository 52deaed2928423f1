/*
 * Keeps one popover window and one flow controller and refills them for whichever row is asked
 * for, so a second row's list replaces the first. m_key records the row last shown, and together
 * with the controller's open flag it decides whether a request is a repeat. Openings are posted
 * from showForNames, closings from menuDidClose.
 */
#include "VQX3AddedParticipantsMenuController.h"

#include "VQX3SystemRowTexts.h"

#include "Sources/Toolkit/VQX3MenuNode.h"

#include "Platform/Foundation/Notifications.h"

#include <QWidget>

std::shared_ptr<VQX3AddedParticipantsMenuController> VQX3AddedParticipantsMenuController::create() {
    // The weak_from_this call in showForNames needs the object to be owned by a shared pointer,
    // and make_shared cannot reach the private constructor.
    return std::shared_ptr<VQX3AddedParticipantsMenuController>(new VQX3AddedParticipantsMenuController());
}

VQX3AddedParticipantsMenuController::~VQX3AddedParticipantsMenuController() {
    if (m_menuFlowController) {
        // The delegate is cleared before the menu closes, so that closing does not call back into
        // an object being destroyed.
        m_menuFlowController->setDelegate({});
        m_menuFlowController->closeMenu();
    }
    if (m_menuWindow) {
        m_menuWindow->release();
    }
}

std::shared_ptr<VQX3MenuNode> VQX3AddedParticipantsMenuController::menuForNames(const QStringList& names) {
    auto root = std::make_shared<VQX3MenuNode>();
    QList<std::shared_ptr<VQX3MenuNode>> entries;
    VQX3MenuNode::Values header;
    header.title = VQX3SystemRowTexts::addedParticipantsTitle(names.size());
    header.enabled = false;
    header.drawSeparator = true;
    entries.append(VQX3MenuNode::make(header));
    for (const QString& name : names) {
        VQX3MenuNode::Values entry;
        entry.title = name;
        entries.append(VQX3MenuNode::make(entry));
    }
    root->setChildren(entries);
    return root;
}

void VQX3AddedParticipantsMenuController::showForNames(const QStringList& names, QWidget* view, const QRect& rect,
                                                       const QString& key) {
    // A single name needs no list. The same key is refused only while the list is open, so a
    // closed list can be opened again for its row.
    if (!view || names.size() < 2 || (isMenuOpen() && key == m_key)) {
        return;
    }
    const auto root = menuForNames(names);
    if (m_menuWindow) {
        m_menuFlowController->updateMenuWithRootNode(root);
    } else {
        m_menuFlowController = VQX3MenuFlowController::make(weak_from_this());
        m_menuFlowController->setWidthOfView(MenuWidth);
        m_menuFlowController->setHeightOfView(ItemHeight);
        m_menuWindow = new VQX3MenuWindow(m_menuFlowController, root);
        m_menuWindow->setObjectName(WindowIdentifier);
        m_menuWindow->setWindowOpacity(0.9);
        m_menuWindow->setPreferredArrowPosition(0);
        m_menuWindow->setArrowWidth(rect.width());
        m_menuWindow->setEdgeMask(VQX3PopoverPlacement::Left | VQX3PopoverPlacement::Above);
    }
    m_key = key;
    m_menuWindow->showRelativeToRect(QRectF(rect), view);
    // The flag is set before the post, so an observer that asks isMenuOpen gets true.
    m_menuFlowController->setMenuOpen(true);
    NotificationCenter::defaultCenter().post(DidChangeMenuVisibilityNotification, true);
}

void VQX3AddedParticipantsMenuController::closeMenu() {
    if (isMenuOpen()) {
        m_menuFlowController->closeMenu();
    }
}

void VQX3AddedParticipantsMenuController::menuDidClose() {
    // The value posted is the controller's flag at this moment, not a fixed false.
    NotificationCenter::defaultCenter().post(DidChangeMenuVisibilityNotification,
                                             m_menuFlowController && m_menuFlowController->menuOpen());
}
