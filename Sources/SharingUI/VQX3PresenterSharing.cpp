/*
 * Keeps one shared record with the presenter's sharing window controller and the open sharing-type
 * menu, and opens, replaces and closes both through it. Showing the window for a collaboration
 * first closes a controller that belongs to a different one, and reuses a controller that already
 * matches. The plain menu and the popover share a single menu entry, so opening one closes the
 * other. Each new menu's native window id is added to the sharing's unshareable windows.
 */
#include "VQX3PresenterSharing.h"

#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3CollaborationManager.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/SharingUI/VQX3ContentSharingWindowController.h"
#include "Sources/SharingUI/VQX3SharingTypeSelectionViewController.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {
struct Presenting {
    std::shared_ptr<VQX3ContentSharingWindowController> controller;
    // Not an owner: the menu deletes itself after closing, and the pointer then turns null, so a
    // later close() cannot reach a dead widget.
    QPointer<QWidget> menu;
};

// Lets its window go once the window is hidden.
class ReleasedWhenHidden : public QObject {
public:
    // The window is the filter's parent, which ends the filter together with it and lets
    // eventFilter() recognise it through parent().
    explicit ReleasedWhenHidden(QWidget* window) : QObject(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == parent()) {
            // Deletion is deferred because the window is still handling this very hide event.
            watched->deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }
};

Presenting& presenting() {
    static SharedSlot<Presenting> slot([](Presenting& value) {
        // An open menu is closed before the record is emptied; overwriting the record alone would
        // lose the pointer and leave the menu on screen.
        if (value.menu) {
            value.menu->close();
        }
        value = Presenting();
    });
    return *slot;
}
} // namespace

void VQX3PresenterSharing::showContentSharingWindowForCollaboration(
    const std::shared_ptr<VQX3Collaboration>& collaboration) {
    auto& state = presenting();
    // Showing for A and then for B closes A's window and makes a new controller below; showing for
    // A twice keeps the first one.
    if (state.controller && state.controller->collaboration() != collaboration) {
        state.controller->close();
        state.controller.reset();
    }
    if (!state.controller) {
        state.controller = VQX3ContentSharingWindowController::initWithCollaboration(collaboration);
    }
    state.controller->showWindow();
    state.controller->updateSharingState();
}

void VQX3PresenterSharing::removeContentSharingWindowForCollaboration(
    const std::shared_ptr<VQX3Collaboration>& collaboration) {
    auto& state = presenting();
    // Once another collaboration has taken over the window, a late removal for the earlier one
    // changes nothing.
    if (state.controller && state.controller->collaboration() == collaboration) {
        // The frame leaves the screen now, whoever still holds its controller.
        state.controller->close();
        state.controller.reset();
    }
}

std::shared_ptr<VQX3ContentSharingWindowController> VQX3PresenterSharing::contentSharingWindowController() {
    return presenting().controller;
}

bool VQX3PresenterSharing::openSharingMenuForCollaboration(const std::shared_ptr<VQX3Collaboration>& collaboration,
                                                           QWidget* anchor) {
    if (!collaboration) {
        return false;
    }
    auto& state = presenting();
    if (state.menu) {
        state.menu->close();
    }
    auto* menu = new VQX3SharingTypeSelectionViewController(collaboration);
    menu->setFromView(anchor);
    menu->setWindowFlags(Qt::Popup);
    // Closing the menu frees it, which also clears the weak pointer in the shared record.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The size must be settled first, since the centring below uses the menu's width and height.
    menu->adjustSize();
    QPoint at;
    if (anchor) {
        const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
        // Centred under the anchor with a gap of 4: an anchor 100 wide and 30 high at global (200,
        // 50) gives below = (250, 80), so a menu 180 wide lands at (160, 84).
        at = QPoint(below.x() - menu->width() / 2, below.y() + 4);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // With neither an anchor nor a primary screen, the position stays at (0, 0).
        at = screen->availableGeometry().center() - QPoint(menu->width() / 2, menu->height() / 2);
    }
    menu->move(at);
    menu->show();
    // The menu is never captured in the user's own screen share.
    if (auto sharing = collaboration->contentSharing()) {
        sharing->unshareableWindowsIDs().insert(quint32(menu->winId()));
    }
    state.menu = menu;
    return true;
}

QWidget* VQX3PresenterSharing::openSharingPopover(const std::shared_ptr<VQX3Collaboration>& collaboration,
                                                  QWidget* sender, double preferredArrowPosition, qint64 edgeMask,
                                                  std::optional<QWidget*> fromView,
                                                  bool closesWhenAnyWindowDisappears) {
    // Unlike the plain menu, the popover cannot do without its widget, because it is placed
    // against the sender's rectangle.
    if (!collaboration || !sender) {
        return nullptr;
    }
    auto& state = presenting();
    if (state.menu) {
        state.menu->close();
    }
    auto* popover = new VQX3Popover();
    popover->setClosesWhenResignsKey(true);
    popover->setClosesWhenAnyWindowDisappears(closesWhenAnyWindowDisappears);
    popover->setPreferredArrowPosition(preferredArrowPosition);
    popover->setEdgeMask(edgeMask);
    popover->setPopoverBackgroundColor(QColor(Qt::transparent));
    auto* menu = new VQX3SharingTypeSelectionViewController(collaboration);
    // Only an absent from-view falls back to the sender; a null pointer passed explicitly is
    // handed on as null.
    menu->setFromView(fromView ? *fromView : sender);
    menu->adjustSize();
    popover->setSubViewController(menu);
    // Released once it has closed, whichever way.
    popover->installEventFilter(new ReleasedWhenHidden(popover));
    popover->showRelativeToRect(QRectF(sender->rect()), sender);
    if (auto sharing = collaboration->contentSharing()) {
        sharing->unshareableWindowsIDs().insert(quint32(popover->winId()));
    }
    state.menu = popover;
    return popover;
}

QWidget* VQX3PresenterSharing::openSharingMenu() {
    // A menu whose window has closed may stay behind, unseen, for the application picker
    // it opened: it is no longer open.
    QWidget* menu = presenting().menu;
    // The visibility test also leaves out a popover that is hidden but still waiting for its
    // deferred deletion.
    return menu && menu->isVisible() ? menu : nullptr;
}
