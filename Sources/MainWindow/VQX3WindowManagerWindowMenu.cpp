/*
 * Adds the main window to the Window menu under the localized application name and takes it out
 * again. Both the window and the menu are reached through the main window controller, so without a
 * controller neither call has any effect.
 */
#include "VQX3WindowManager.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/MainWindow/VQX3MainMenuController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/Windows/VQX3MainWindow.h"

bool VQX3WindowManager::listMainWindowInWindowMenu() {
    QWidget* window = m_mainWindowController ? m_mainWindowController->mainWindow() : nullptr;
    VQX3MainMenuController* menu = m_mainWindowController ? m_mainWindowController->mainMenuController() : nullptr;
    if (!window || !menu) {
        return false;
    }
    menu->addWindowsItem(window, VQX3LocalizedString("VQX3Common.AppName", "Vornu Lorimel"));
    return true;
}

void VQX3WindowManager::unlistMainWindowFromWindowMenu() {
    QWidget* window = m_mainWindowController ? m_mainWindowController->mainWindow() : nullptr;
    // Only the menu is required here; the window is handed over even when it is null.
    if (VQX3MainMenuController* menu =
            m_mainWindowController ? m_mainWindowController->mainMenuController() : nullptr) {
        menu->removeWindowsItem(window);
    }
}
