/*
 * Adds the room system menu to the main window's menus and the dock menu, and keeps what those
 * menus need in one shared slot. Each menu filled gets its own controller, while the controllers
 * share one list window that is made on first use.
 */
#include "VQX3ApplicationHooks.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/RoomSystems/VQX3RoomSystemListWindowController.h"
#include "Sources/RoomSystems/VQX3TovrelMenuController.h"

#include <QAction>
#include <QMenu>

namespace {

struct RoomSystems {
    std::shared_ptr<VQX3RoomSystemListWindowController> tovrelListWindow;
    std::vector<std::unique_ptr<VQX3TovrelMenuController>> menus;
};

SharedSlot<RoomSystems>& roomSystems() {
    static SharedSlot<RoomSystems> slot;
    return slot;
}

// Made on first use and kept for the life of the application.
std::shared_ptr<VQX3RoomSystemListWindowController> tovrelListWindow() {
    auto& state = *roomSystems();
    if (!state.tovrelListWindow) {
        state.tovrelListWindow = VQX3RoomSystemListWindowController::tovrelSharingWindowController();
    }
    return state.tovrelListWindow;
}

// The function itself is passed on, so the controller can fetch the window when it needs it. The
// returned pointer stays good as the vector grows, because the vector moves the unique_ptrs and
// not the controllers.
VQX3TovrelMenuController* makeMenu() {
    auto& state = *roomSystems();
    state.menus.push_back(std::make_unique<VQX3TovrelMenuController>(tovrelListWindow));
    return state.menus.back().get();
}

} // namespace

void VQX3ApplicationHooks::installRoomSystems() {
    auto& services = VQX3MainWindowHosts::services();
    // A filler already in place is kept, so a second install changes nothing.
    if (services.fillTovrelMenu) {
        return;
    }
    services.fillTovrelMenu = [](QMenu* menu) {
        if (menu) {
            menu->addAction(makeMenu()->tovrelMenuItem());
        }
    };
}

void VQX3ApplicationHooks::addTovrelMenuToDockMenu(QMenu* dockMenu) {
    if (dockMenu) {
        dockMenu->addAction(makeMenu()->tovrelMenuItem());
    }
}

void VQX3ApplicationHooks::cleanUpRoomSystems() {
    auto& state = *roomSystems();
    // Read from the slot directly, so that cleaning up does not make a window.
    if (state.tovrelListWindow) {
        state.tovrelListWindow->cleanUp();
    }
}
