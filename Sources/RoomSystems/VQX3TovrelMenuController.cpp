#include "VQX3TovrelMenuController.h"

#include "VQX3RoomSystemListWindowController.h"

#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QAction>
#include <QMenu>

VQX3TovrelMenuController::VQX3TovrelMenuController(WindowProvider tovrelListWindow, QObject* parent)
    : VQX3TovrelMenuController(tovrelListWindow, tovrelListWindow, parent) {}

VQX3TovrelMenuController::VQX3TovrelMenuController(WindowProvider tovrelListWindow, WindowProvider madeWindow,
                                                   QObject* parent)
    : QObject(parent), m_window(std::move(tovrelListWindow)), m_madeWindow(std::move(madeWindow)),
      m_rootMenu(std::make_unique<QMenu>()), m_actionsMenu(std::make_unique<QMenu>()) {
    m_actionsMenu->setTitle(VQX3LocalizedString("VQX3MainMenuTovrelItemTitle", "Tovrel"));
    m_actionsMenu->setObjectName(VQX3AutomationTovrelActionsMenuIdentifier);
    m_tovrelMenuItem = m_rootMenu->addMenu(m_actionsMenu.get());
    m_tovrelMenuItem->setObjectName(VQX3AutomationTovrelMenuItemIdentifier);
    m_disconnectItem = new QAction(VQX3LocalizedString("VQX3MainMenuEndTovrelItemTitle", "End Tovrel"), this);
    m_disconnectItem->setObjectName(VQX3AutomationEndTovrelMenuItemIdentifier);
    m_searchItem = m_actionsMenu->addAction(
        VQX3LocalizedString("VQX3MainMenuSearchForEndpointsItemTitle", "Search for Endpoints"));
    m_searchItem->setObjectName(VQX3AutomationSearchForEndpointsMenuItemIdentifier);
    m_manualItem = m_actionsMenu->addAction(
        VQX3LocalizedString("VQX3MainMenuEnterManualLocationItemTitle", "Enter a Manual Location"));
    m_manualItem->setObjectName(VQX3AutomationEnterManualLocationMenuItemIdentifier);
    connect(m_searchItem, &QAction::triggered, this, &VQX3TovrelMenuController::startTovrelEndpointRetrieval);
    connect(m_manualItem, &QAction::triggered, this, &VQX3TovrelMenuController::enterManualTovrelLocation);
    connect(m_disconnectItem, &QAction::triggered, this, &VQX3TovrelMenuController::disconnectTovrelEndpoint);
    connect(m_actionsMenu.get(), &QMenu::aboutToShow, this, &VQX3TovrelMenuController::menuNeedsUpdate);
    connect(m_rootMenu.get(), &QMenu::aboutToShow, this, &VQX3TovrelMenuController::menuNeedsUpdate);
    menuNeedsUpdate();
}

VQX3TovrelMenuController::~VQX3TovrelMenuController() = default;

std::shared_ptr<VQX3RoomSystemListWindowController> VQX3TovrelMenuController::window() const {
    return m_window ? m_window() : nullptr;
}

void VQX3TovrelMenuController::menuNeedsUpdate() {
    auto list = m_madeWindow ? m_madeWindow() : nullptr;
    const bool connected = list && list->connected();
    const bool busy = list && list->activityInProgress();
    const bool present = m_actionsMenu->actions().contains(m_disconnectItem);
    if (connected && !present) {
        m_actionsMenu->insertAction(m_actionsMenu->actions().value(0), m_disconnectItem);
    } else if (!connected && present) {
        m_actionsMenu->removeAction(m_disconnectItem);
    }
    m_disconnectItem->setEnabled(connected);
    m_searchItem->setEnabled(!busy && !connected);
    m_manualItem->setEnabled(!busy && !connected);
}

// The window manager is asked afresh each time: it keeps the one list window.
void VQX3TovrelMenuController::showTovrelListWindow() {
    if (auto windows = VQX3Container::defaultContainer()->component<VQX3WindowManager>()) {
        windows->showTovrelListWindow();
    }
}

void VQX3TovrelMenuController::startTovrelEndpointRetrieval() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("startTovrelEndpointRetrieval"));
    showTovrelListWindow();
    if (auto list = window()) {
        list->setManualEndpointInputViewExpanded(false);
        list->initiateEndpointRetrieval();
    }
}

void VQX3TovrelMenuController::enterManualTovrelLocation() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("enterManualTovrelLocation"));
    showTovrelListWindow();
    if (auto list = window()) {
        list->setManualEndpointInputViewExpanded(true);
    }
}

void VQX3TovrelMenuController::disconnectTovrelEndpoint() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("disconnectTovrelEndpoint"));
    if (auto list = window()) {
        list->disconnectIncludingRoomSystem(false);
    }
}
