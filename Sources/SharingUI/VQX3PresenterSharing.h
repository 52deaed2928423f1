#pragma once

#include <optional>

#include <memory>

class QWidget;
class VQX3Collaboration;
class VQX3ContentSharingWindowController;

// The one presenter sharing window of the process and the sharing-type menu of a call,
// as the window manager and the call menus reach them (through hooks).
namespace VQX3PresenterSharing {
// Made once per presenting, shown and brought up to date.
void showContentSharingWindowForCollaboration(const std::shared_ptr<VQX3Collaboration>& collaboration);
// Closes the sharing window only when it belongs to this collaboration.
void removeContentSharingWindowForCollaboration(const std::shared_ptr<VQX3Collaboration>& collaboration);
std::shared_ptr<VQX3ContentSharingWindowController> contentSharingWindowController();
// Opens the collaboration's sharing-type menu under the anchor (centred on the screen
// without one); false without a collaboration.
bool openSharingMenuForCollaboration(const std::shared_ptr<VQX3Collaboration>& collaboration,
                                     QWidget* anchor = nullptr);
// The conference window's sharing popover: the collaboration's sharing-type menu in a
// popover at the sender (the arrow at the preferred position, on the edges of the
// mask), that closes when it loses the keyboard or any window disappears and goes once
// closed; it is never captured in the user's own screen share. Null without a
// collaboration. It is the open menu until it goes.
// The from-view is the sender unless given; the video component's menu closes only
// when it loses the keyboard.
QWidget* openSharingPopover(const std::shared_ptr<VQX3Collaboration>& collaboration, QWidget* sender,
                            double preferredArrowPosition, qint64 edgeMask,
                            std::optional<QWidget*> fromView = std::nullopt, bool closesWhenAnyWindowDisappears = true);
// The open menu, if any.
QWidget* openSharingMenu();
} // namespace VQX3PresenterSharing
