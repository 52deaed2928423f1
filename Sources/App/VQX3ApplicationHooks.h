#pragma once

// The application's lower layers reach the layers above them only through hooks
// that they declare: the controls' tooltip presenter, the call context of the
// analytics reports, the headset vendor's registration, the configuration
// operations' environment and the error list's sign-in services. install() fills
// them with the application's own objects; the delegate calls it before the
// object graph is built. Hooks a test has already set are left as they are.

#include <QtGlobal>

#include <memory>

class QMenu;
class QString;
class VQX3QIBMessagingManager;

namespace VQX3ApplicationHooks {

// The signed-in user's messaging manager, or nullptr.
std::shared_ptr<VQX3QIBMessagingManager> signedInMessagingManager();

void install();
// The one Tovrel list window, opened from the menu bar's Tovrel submenu and the tray
// icon's; its stream server stops when the application ends.
void installRoomSystems();
// Adds the Tovrel submenu to the tray icon's menu.
void addTovrelMenuToDockMenu(QMenu* dockMenu);
void cleanUpRoomSystems();

} // namespace VQX3ApplicationHooks
