#pragma once

class QMenu;

// The room systems register themselves: a conference's room-system link gets its
// sharing manager, and the menu bar's Tovrel submenu and the tray icon's open the one
// Tovrel list window, whose stream server stops when the application ends.
namespace VQX3RoomSystemsInstall {

void install();
// Adds the Tovrel submenu to the tray icon's menu.
void addTovrelMenuToDockMenu(QMenu* dockMenu);
void cleanUp();

} // namespace VQX3RoomSystemsInstall
