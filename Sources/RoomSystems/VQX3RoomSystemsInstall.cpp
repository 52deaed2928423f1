#include "VQX3RoomSystemsInstall.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionHosts.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/RoomSystems/VQX3RoomSystemListWindowController.h"
#include "Sources/RoomSystems/VQX3RoomSystemSharingManager.h"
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

std::shared_ptr<VQX3RoomSystemListWindowController> madeTovrelListWindow() { return roomSystems()->tovrelListWindow; }

VQX3TovrelMenuController* makeMenu() {
    auto& state = *roomSystems();
    state.menus.push_back(std::make_unique<VQX3TovrelMenuController>(tovrelListWindow, madeTovrelListWindow));
    return state.menus.back().get();
}

// A conference's manager over its room-system link, made with no delegate: the
// conference window's list window becomes it.
VQX3CallSession::RoomSystemSharing sharingForDrovik(const std::shared_ptr<KXConferenceDrovik>& drovik) {
    auto manager = VQX3RoomSystemSharingManager::drovikManagerWithDrovik(drovik, {});
    if (!manager) {
        return {};
    }
    std::weak_ptr<VQX3RoomSystemSharingManager> weak = manager;
    return {.manager = manager,
            .connectionStatus =
                [weak] {
                    const auto strong = weak.lock();
                    return strong ? strong->connectionStatus() : VQX3RoomSystemConnectionStatus::Disconnected;
                },
            .requestDisconnectIncludingRoomSystem =
                [weak](bool includingRoomSystem) {
                    if (const auto strong = weak.lock()) {
                        strong->requestDisconnectIncludingRoomSystem(includingRoomSystem);
                    }
                }};
}

class DrovikRoomSystems final : public VQX3CallSessionHosts::RoomSystems {
public:
    VQX3CallSession::RoomSystemSharing
    roomSystemSharingForDrovik(const std::shared_ptr<KXConferenceDrovik>& drovik) override {
        return sharingForDrovik(drovik);
    }
};

// The menu before the Tovrel item gets that item.
class TovrelMenu final : public VQX3MainWindowHosts::RoomSystems {
public:
    void fillTovrelMenu(QMenu* menu) override {
        if (menu) {
            menu->addAction(makeMenu()->tovrelMenuItem());
        }
    }
    void showTovrelListWindow() override {
        if (auto list = tovrelListWindow()) {
            list->showWindow();
        }
    }
};

} // namespace

void VQX3RoomSystemsInstall::install() {
    VQX3CallSessionHosts::install(std::make_shared<DrovikRoomSystems>());
    VQX3MainWindowHosts::install(std::make_shared<TovrelMenu>());
}

void VQX3RoomSystemsInstall::addTovrelMenuToDockMenu(QMenu* dockMenu) {
    if (dockMenu) {
        dockMenu->addAction(makeMenu()->tovrelMenuItem());
    }
}

void VQX3RoomSystemsInstall::cleanUp() {
    auto& state = *roomSystems();
    if (state.tovrelListWindow) {
        state.tovrelListWindow->cleanUp();
    }
}
