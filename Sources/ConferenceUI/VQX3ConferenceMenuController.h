#pragma once

#include "Sources/Toolkit/VQX3MenuFlowController.h"

#include <QPointer>
#include <QString>

#include <memory>

class VQX3MenuNode;

// The base of the roster's popover menus: one flow controller and, made on first use,
// one menu window that every later showing reuses with a rebuilt tree.
class VQX3ConferenceMenuController : public VQX3MenuFlowControlerDelegate {
public:
    VQX3ConferenceMenuController();
    ~VQX3ConferenceMenuController() override;
    VQX3ConferenceMenuController(const VQX3ConferenceMenuController&) = delete;
    VQX3ConferenceMenuController& operator=(const VQX3ConferenceMenuController&) = delete;

    std::shared_ptr<VQX3MenuFlowController> menuFlowController() const { return m_menuFlowController; }
    bool isMenuOpen() const { return m_menuFlowController->menuOpen(); }
    void closeMenu() { m_menuFlowController->closeMenu(); }
    void setMenuOpen(bool open) { m_menuFlowController->setMenuOpen(open); }
    virtual void updateMenu() {}
    VQX3MenuWindow* window() const { return m_window; }

    void menuDidClose() override {}

    // True when the tree has a child that is enabled and can be clicked.
    static bool containsEnabledClickableChild(const std::shared_ptr<VQX3MenuNode>& root);

protected:
    // Makes the window for the tree on first use, else hands the tree to the flow controller.
    VQX3MenuWindow* windowForTree(const std::shared_ptr<VQX3MenuNode>& tree, double arrowPosition, qint64 edgeMask,
                                  const QString& automationIdentifier, bool withArrow = true);

private:
    std::shared_ptr<VQX3MenuFlowController> m_menuFlowController;
    QPointer<VQX3MenuWindow> m_window;
};
