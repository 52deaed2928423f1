/*
 * Builds and shows a conversation's menus: its drop-down menu, participant list, right-click menu,
 * attachment menu and the panel for adding participants. Each menu starts as a tree of nodes made
 * from the conversation's state at that moment, goes to a flow controller and is shown in a
 * popover window beside a view or at a point. A click runs a guarded handler, which acts on the
 * conversation, asks the delegate, or opens another of these menus. The four menus toggle: a call
 * that finds its menu open only closes it. The object must be owned by a shared pointer, because
 * handlers and popovers refer back to it weakly.
 */
#include "VQX3MessagingMenuController.h"

#include "VQX3ConversationViewEnvironment.h"
#include "VQX3MessagingConversation.h"
#include "VQX3MessagingLimits.h"
#include "VQX3MessagingParticipant.h"
#include "VQX3ParticipantSelectionMenuViewController.h"
#include "VQX3QIBMessagingManager.h"
#include "VQX3Tap2CallMainController.h"

#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QWidget>

namespace {
// The format uses Cocoa's "%@" placeholders, filled in order with the class name and then the
// method. The callers pass plain C strings in Objective-C selector spelling, hence the conversion
// to QString.
void logMenuCall(const char* method) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessagingMenuController::ClassName,
                   QString::fromLatin1(method));
}

// The line is itself the format, so it must hold exactly one "%@", which receives the class name.
// Text that came from a user would not be suitable here, since a percent sign in it would be read
// as a placeholder.
void logClicked(const char* line) { VQX3Log::debug(QString::fromLatin1(line), VQX3MessagingMenuController::ClassName); }

// A flow controller that does not exist yet counts as closed, so the show methods can ask this
// before their first menu has been built.
bool isOpen(const std::shared_ptr<VQX3MenuFlowController>& flowController) {
    return flowController && flowController->menuOpen();
}
} // namespace

VQX3MessagingMenuController::VQX3MessagingMenuController(std::shared_ptr<VQX3CallsSession> session,
                                                         std::shared_ptr<VQX3ConversationViewEnvironment> environment)
    : m_session(std::move(session)), m_environment(std::move(environment)) {
    // The check reads the members and not the parameters, which are already empty after the moves
    // above. Like every Q_ASSERT it is compiled out when QT_NO_DEBUG is defined, so callers have
    // to pass both objects.
    Q_ASSERT(m_session && m_environment);
}

std::shared_ptr<VQX3MessagingMenuController>
VQX3MessagingMenuController::create(std::shared_ptr<VQX3CallsSession> session,
                                    std::shared_ptr<VQX3ConversationViewEnvironment> environment) {
    // The shared pointer has to exist before any menu is built, because guarded() calls
    // shared_from_this(), which throws std::bad_weak_ptr for an object that no shared pointer
    // owns.
    auto controller = std::shared_ptr<VQX3MessagingMenuController>(
        new VQX3MessagingMenuController(std::move(session), std::move(environment)));
    // Set after construction and with the session read back from the controller, since the
    // parameter was moved into the constructor call.
    controller->m_tap2CallMainController = VQX3Tap2CallMainController::create(controller->m_session);
    return controller;
}

// Detaches before it closes: the delegates are cleared first, so closing a menu during destruction
// does not call back to a button or to this half-destroyed object. The flow controllers come
// before their windows, and the loop works on copies of the shared pointers, which keeps each one
// alive until its turn is over.
VQX3MessagingMenuController::~VQX3MessagingMenuController() {
    for (const auto& flowController : {m_menuFlowController, m_participantListMenuFlowController,
                                       m_rightClickMenuFlowController, m_attachmentSelectionMenuFlowController}) {
        if (flowController) {
            flowController->setDelegate({});
            flowController->closeMenu();
        }
    }
    releaseWindow(m_menuWindow);
    releaseWindow(m_participantListMenuWindow);
    releaseWindow(m_rightClickMenuWindow);
    releaseWindow(m_attachmentSelectionMenuWindow);
    if (m_patricipantSelectionPopover) {
        m_patricipantSelectionPopover->setPopoverDelegate({});
        m_patricipantSelectionPopover->close();
        // Deletion is left to the event loop, so the popover is not destroyed underneath one of
        // its own event handlers that may still be on the stack.
        m_patricipantSelectionPopover->deleteLater();
    }
}

// The QPointer turns null by itself when the window is destroyed elsewhere, so this can be called
// whether or not a window exists. Clearing it afterwards matters as well: the show methods and the
// destructor take a non-null pointer to mean a window that can still be used.
void VQX3MessagingMenuController::releaseWindow(QPointer<VQX3MenuWindow>& window) {
    if (window) {
        window->release();
    }
    window = nullptr;
}

// Wraps a menu action so that it runs only while this controller is alive. The handler sits in a
// menu node, which may outlive the controller; with a weak pointer a late click does nothing. The
// lock also keeps the controller alive until the action returns, even if the action drops the last
// other owner. The node argument is ignored, as the handlers capture what they need.
std::function<void(const std::shared_ptr<VQX3MenuNode>&)> VQX3MessagingMenuController::guarded(Handler handler) const {
    // In this const method shared_from_this() yields a pointer to const, while the handlers take a
    // reference they can modify, so the constness is cast away here once.
    return [weak = std::weak_ptr<VQX3MessagingMenuController>(
                std::const_pointer_cast<VQX3MessagingMenuController>(shared_from_this())),
            handler = std::move(handler)](const std::shared_ptr<VQX3MenuNode>&) {
        if (auto self = weak.lock()) {
            handler(*self);
        }
    };
}

// Every row of the menus is made here. An empty automation identifier and a null click handler are
// both accepted; the participant list uses them for rows that only show text.
std::shared_ptr<VQX3MenuNode>
VQX3MessagingMenuController::menuItemWithTitle(const QString& title, const QString& description,
                                               const QString& automationIdentifier, bool enabled, bool drawSeparator,
                                               std::function<void(const std::shared_ptr<VQX3MenuNode>&)> clickHandler) {
    VQX3MenuNode::Values values;
    values.title = title;
    values.description = description;
    values.automationIdentifier = automationIdentifier;
    values.enabled = enabled;
    values.drawSeparator = drawSeparator;
    values.onClickHandler = std::move(clickHandler);
    values.type = 0;
    values.representedFeatureEnabled = false;
    return VQX3MenuNode::make(std::move(values));
}

// The row size is set on the flow controller before the window is constructed from it. The window
// gets no parent here and the callers keep it in a QPointer, which does not own it, so it lives
// until releaseWindow() lets go of it.
VQX3MenuWindow*
VQX3MessagingMenuController::makeMenuWindow(const std::shared_ptr<VQX3MenuFlowController>& flowController,
                                            const std::shared_ptr<VQX3MenuNode>& root, const QString& identifier) {
    flowController->setWidthOfView(ItemWidth);
    flowController->setHeightOfView(ItemHeight);
    auto* window = new VQX3MenuWindow(flowController, root);
    window->setObjectName(identifier);
    window->setWindowOpacity(MenuAlpha);
    return window;
}

// --- Showing --------------------------------------------------------------------------

void VQX3MessagingMenuController::showConversationMenuForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, QWidget* relativeToView) {
    // The open test comes before the argument checks, so a second click on the button closes the
    // menu even when no conversation or view is passed any more.
    if (isOpen(m_menuFlowController)) {
        m_menuFlowController->closeMenu();
        return;
    }
    if (!conversation || !relativeToView) {
        return;
    }
    // Built anew for each opening, because the enabled state of a row is read from the
    // conversation only once, while the tree is made.
    const auto root = conversationMenuForConversation(conversation);
    // Flow controller and window are created together on the first opening and kept. Later
    // openings only swap the tree, so the same window can serve another conversation. If the
    // window was destroyed in the meantime, the QPointer is null and a new pair replaces the old
    // one.
    if (!m_menuWindow) {
        m_menuFlowController = VQX3MenuFlowController::make();
        m_menuWindow = makeMenuWindow(m_menuFlowController, root, ConversationMenuIdentifier);
    } else {
        m_menuFlowController->updateMenuWithRootNode(root);
    }
    m_menuWindow->setPreferredArrowPosition(1.0);
    m_menuWindow->setArrowWidth(relativeToView->width());
    m_menuWindow->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Left);
    m_menuWindow->showRelativeToRect(QRectF(relativeToView->rect()), relativeToView);
    // Marks the menu as open for the isOpen() test at the top, which turns the next call into a
    // close.
    m_menuFlowController->setMenuOpen(true);
}

void VQX3MessagingMenuController::showParticipantListMenuForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, QWidget* relativeToView) {
    if (isOpen(m_participantListMenuFlowController)) {
        m_participantListMenuFlowController->closeMenu();
        return;
    }
    if (!conversation || !relativeToView) {
        return;
    }
    // Unlike the conversation menu, this one keeps its root node too. The window starts with an
    // empty root, and the call below fills that same node again on every opening, so the list
    // follows people who joined or left since the last time.
    if (!m_participantListMenuWindow) {
        m_participantListMenuFlowController = VQX3MenuFlowController::make();
        m_participantListRootNode = std::make_shared<VQX3MenuNode>();
        m_participantListMenuWindow =
            makeMenuWindow(m_participantListMenuFlowController, m_participantListRootNode, ParticipantMenuIdentifier);
    }
    participantListMenuNodeForConversation(conversation, m_participantListRootNode,
                                           m_participantListMenuFlowController);
    m_participantListMenuWindow->setPreferredArrowPosition(0.0);
    m_participantListMenuWindow->setArrowWidth(relativeToView->width());
    m_participantListMenuWindow->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Left);
    m_participantListMenuWindow->showRelativeToRect(QRectF(relativeToView->rect()), relativeToView);
    m_participantListMenuFlowController->setMenuOpen(true);
}

void VQX3MessagingMenuController::showRightClickMenuForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, QWidget* relativeToView, const QPoint& inPoint) {
    logMenuCall("showRightClickMenuForConversation:relativeToView:inPoint:");
    if (isOpen(m_rightClickMenuFlowController)) {
        m_rightClickMenuFlowController->closeMenu();
        return;
    }
    if (!conversation || !relativeToView) {
        return;
    }
    // A new menu every time.
    if (m_rightClickMenuFlowController) {
        // The old flow controller is detached before its window is released, so that taking the
        // old menu down reports to nobody.
        m_rightClickMenuFlowController->setDelegate({});
    }
    releaseWindow(m_rightClickMenuWindow);
    m_rightClickMenuFlowController = VQX3MenuFlowController::make();
    m_rightClickMenuFlowController->setIgnoreRelativeViewWhenClosing(true);
    // An empty rectangle at the clicked point serves as the anchor. The same rectangle is captured
    // by the call and add-participant rows, which use it to place the menus they open.
    const QRectF rect(QPointF(inPoint), QSizeF(0, 0));
    auto root = std::make_shared<VQX3MenuNode>();
    m_rightClickMenuWindow = makeMenuWindow(m_rightClickMenuFlowController, root, RightClickMenuIdentifier);
    // The top-level window is passed on instead of the clicked view, and the rows that open
    // another menu use it as the widget to attach to.
    rightClickMenuNodeForConversation(conversation, root, rect, relativeToView->window());
    // The window was constructed with a root that had no children yet, so the filled tree has to
    // be handed over before the menu is shown.
    m_rightClickMenuFlowController->updateMenuWithRootNode(root);
    m_rightClickMenuWindow->setPreferredArrowPosition(0.0);
    m_rightClickMenuWindow->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
    m_rightClickMenuWindow->showRelativeToRect(rect, relativeToView);
    m_rightClickMenuFlowController->setMenuOpen(true);
}

void VQX3MessagingMenuController::showAttachmentMenuForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, QWidget* relativeToView) {
    if (isOpen(m_attachmentSelectionMenuFlowController)) {
        m_attachmentSelectionMenuFlowController->closeMenu();
        return;
    }
    if (!conversation || !relativeToView) {
        return;
    }
    if (m_attachmentSelectionMenuFlowController) {
        // The old flow controller may still carry the delegate of the button that opened it, set
        // at the end of this method. Clearing it keeps the button from hearing about the old menu
        // while the new one is being put up.
        m_attachmentSelectionMenuFlowController->setDelegate({});
    }
    releaseWindow(m_attachmentSelectionMenuWindow);
    m_attachmentSelectionMenuFlowController = VQX3MenuFlowController::make();
    // The tree is made on every opening, since it depends on the active call, the clipboard and
    // the provider's limits, all of which can change between two clicks.
    const auto root = attachmentMenuNodeForConversation(conversation);
    m_attachmentSelectionMenuWindow =
        makeMenuWindow(m_attachmentSelectionMenuFlowController, root, AttachmentMenuIdentifier);
    // Makes popoverDidCloseByUserInteraction() hear when the user dismisses this window. The
    // pointer is weak, so the window does not keep the controller alive.
    m_attachmentSelectionMenuWindow->setPopoverDelegate(weak_from_this());
    m_attachmentSelectionMenuFlowController->updateMenuWithRootNode(root);
    m_attachmentSelectionMenuWindow->setPreferredArrowPosition(0.0);
    m_attachmentSelectionMenuWindow->setArrowWidth(relativeToView->width());
    m_attachmentSelectionMenuWindow->setEdgeMask(VQX3PopoverPlacement::Left | VQX3PopoverPlacement::Above);
    const QRectF bounds(relativeToView->rect());
    // The anchor is the view's rectangle moved up by 10 and widened by 5 on the right. A button of
    // 40 by 30 gives x 0, y -10, width 45 and height 30, so its right edge lies at 45 instead of
    // 40.
    const QRectF anchor(bounds.x(), bounds.y() - 10, bounds.width() + 5, bounds.height());
    m_attachmentSelectionMenuWindow->showRelativeToRect(anchor, relativeToView);
    m_attachmentSelectionMenuFlowController->setMenuOpen(true);
    // A button that opens menus hears when this one closes.
    if (auto* button = qobject_cast<VQX3HoverWithMenuButton*>(relativeToView)) {
        m_attachmentSelectionMenuFlowController->setDelegate(button->menuDelegate());
    }
}

void VQX3MessagingMenuController::showAddParticipantMenuForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, QWidget* relativeToView, QWidget* window,
    const QRectF& rect) {
    // One of the two anchors is enough. A view takes precedence and is used with its own bounds;
    // only without one are the window and the rectangle used, as the right-click menu does.
    if (!conversation || (!relativeToView && !window)) {
        return;
    }
    // A new panel every time: it starts from the whole list with nothing checked.
    if (m_patricipantSelectionPopover) {
        m_patricipantSelectionPopover->setPopoverDelegate({});
        m_patricipantSelectionPopover->close();
        m_patricipantSelectionPopover->deleteLater();
    }
    auto* panel = new VQX3ParticipantSelectionMenuViewController(conversation->contactsManager());
    m_participantSelectionMenuViewController = panel;
    // The panel may report a selection after this controller is gone, so the callback holds it
    // weakly and then drops the selection.
    panel->setMenuDelegate([weak = weak_from_this()](const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                                     const std::shared_ptr<VQX3MessagingConversation>& to) {
        if (auto self = weak.lock()) {
            self->addSelectedParticipants(contacts, to);
        }
    });
    auto* popover = new VQX3Popover();
    m_patricipantSelectionPopover = popover;
    popover->setPopoverBackgroundColor(QColor(Qt::transparent));
    popover->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
    popover->setClosesWhenResignsKey(true);
    popover->setRoundCorners(true);
    popover->setArrowHeight(0);
    popover->setArrowWidth(0);
    popover->setPreferredArrowPosition(0.1);
    QColor ground = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    ground.setAlphaF(0.85);
    popover->setPopoverBackgroundColor(ground);
    popover->setSubViewController(panel);
    // The panel is told its conversation before it loads its rows, so the first load already
    // applies to the right one.
    panel->configureForConversation(conversation);
    panel->reloadData();
    if (relativeToView) {
        popover->showRelativeToRect(QRectF(relativeToView->rect()), relativeToView);
    } else {
        popover->showRelativeToRect(rect, window);
    }
    // Focus is set last, with the popover on screen, so the user can start typing at once.
    panel->searchParticipantField()->setFocus();
}

// Closes what is open and leaves the windows in place for the next opening. The right-click menu
// is not among them. The paste and attach-file rows call this before they hand over to the
// delegate. The panel has no flow controller, so its visibility is tested instead.
void VQX3MessagingMenuController::closeAllMenus() {
    for (const auto& flowController :
         {m_menuFlowController, m_participantListMenuFlowController, m_attachmentSelectionMenuFlowController}) {
        if (isOpen(flowController)) {
            flowController->closeMenu();
        }
    }
    if (m_patricipantSelectionPopover && m_patricipantSelectionPopover->isVisible()) {
        m_patricipantSelectionPopover->close();
    }
}

// Passes the panel's selection on to the delegate, which does the adding. Without a delegate the
// selection is dropped after the log line.
void VQX3MessagingMenuController::addSelectedParticipants(
    const QList<std::shared_ptr<VQX3Contact>>& contacts,
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    logMenuCall("addSelectedParticipants:toConversation:");
    if (auto target = delegate()) {
        target->addSelectedParticipants(contacts, conversation);
    }
}

// Only the attachment menu's window is tracked here; any other popover is just logged. Once its
// pointer is cleared, the next opening and the destructor no longer touch the window the user has
// closed.
void VQX3MessagingMenuController::popoverDidCloseByUserInteraction(VQX3Popover* popover) {
    logMenuCall("popoverDidCloseByUserInteraction:");
    if (popover && popover == m_attachmentSelectionMenuWindow.data()) {
        m_attachmentSelectionMenuWindow = nullptr;
    }
}

// --- Trees ----------------------------------------------------------------------------

std::shared_ptr<VQX3MenuNode> VQX3MessagingMenuController::conversationMenuForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    // The three rows are present for every conversation and are greyed out when they do not apply,
    // so their positions stay the same. Each handler captures the conversation by shared pointer,
    // which keeps it alive as long as the tree exists.
    auto root = std::make_shared<VQX3MenuNode>();
    QList<std::shared_ptr<VQX3MenuNode>> entries;
    entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3EditSubjectTitle", "Edit Subject"), QString(),
                                     EditSubjectItemIdentifier, conversation->canChangeSubject(), false,
                                     guarded([conversation](VQX3MessagingMenuController& self) {
                                         logClicked("[%@] Change Subject menu item clicked");
                                         // Changing the subject needs input from the user, so it
                                         // goes to the delegate, while marking as read and leaving
                                         // are carried out on the conversation directly.
                                         if (auto target = self.delegate()) {
                                             target->willChangeSubjectForConversation(conversation);
                                         }
                                     })));
    entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3MarkAllAsReadTitle", "Mark All as Read"), QString(),
                                     MarkAllAsReadItemIdentifier, conversation->hasUnreadMessages(), false,
                                     guarded([conversation](VQX3MessagingMenuController&) {
                                         logClicked("[%@] Mark all content as read menu item clicked");
                                         conversation->markAllContentAsRead();
                                     })));
    entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3LeaveConversationTitle", "Leave Conversation"), QString(),
                                     LeaveItemIdentifier, conversation->canLeave(), false,
                                     guarded([conversation](VQX3MessagingMenuController&) {
                                         logClicked("[%@] Leave conversation menu item clicked");
                                         conversation->leaveConversation();
                                     })));
    root->setChildren(entries);
    return root;
}

void VQX3MessagingMenuController::participantListMenuNodeForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, const std::shared_ptr<VQX3MenuNode>& rootMenuNode,
    const std::shared_ptr<VQX3MenuFlowController>& flowController) {
    QList<std::shared_ptr<VQX3MenuNode>> entries;
    // The heading is a disabled row without a handler, set off by a separator. A count of 3 gives
    // "People (3)". The count and the rows come from different calls on the conversation, and
    // empty participants are skipped below, so the two need not match.
    entries.append(
        menuItemWithTitle(cocoaFormat(VQX3LocalizedString("VQX3AvtiveParticipantsLabelWithCounter", "People (%lu)"),
                                      quint64(conversation->numberOfParticipantsInConversation())),
                          QString(), QString(), false, true, nullptr));
    for (const auto& participant : conversation->participants()) {
        addMenuNodeForParticipant(participant, entries, conversation);
    }
    rootMenuNode->setChildren(entries);
    // Replacing the children of a root that is already on display changes only the tree; the
    // reload makes the flow controller take it up. Without a flow controller just the node is
    // filled.
    if (flowController) {
        flowController->reloadWithRootMenuNode(rootMenuNode);
    }
}

void VQX3MessagingMenuController::addMenuNodeForParticipant(
    const std::shared_ptr<VQX3MessagingParticipant>& participant, QList<std::shared_ptr<VQX3MenuNode>>& menuItemsArray,
    const std::shared_ptr<VQX3MessagingConversation>&) {
    if (!participant) {
        return;
    }
    // The row is enabled, so it is not greyed out like the heading, but it has no handler and a
    // click starts no action.
    menuItemsArray.append(
        menuItemWithTitle(participant->participantDisplayName(), QString(), QString(), true, false, nullptr));
}

// Fills the given root with eight rows when calling is allowed and six when it is not. The rows
// repeat the conversation menu's actions and add calls, participants and closing.
void VQX3MessagingMenuController::rightClickMenuNodeForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, const std::shared_ptr<VQX3MenuNode>& rootMenuNode,
    const QRectF& inRect, QWidget* window) {
    QList<std::shared_ptr<VQX3MenuNode>> entries;
    const auto availability = m_environment->callAvailability(m_session->callSessionManager());
    // A handler runs later than this method, when the window may be gone. The QPointer then reads
    // as null instead of dangling, and the add-participant row opens nothing.
    const QPointer<QWidget> contentView = window;
    // Two levels of refusal: when calling is not allowed at all, both call rows are left out; when
    // it is allowed but no remote participant has a phone number, or that kind of call cannot
    // start now, the row is shown disabled.
    if (availability.callingAllowed) {
        const bool callable = !conversation->remoteMessagingParticipantsWithPhoneNumber().isEmpty();
        // The outer lambda captures by reference because it is only used inside this block. The
        // inner one outlives the method as a click handler, so it copies everything it needs,
        // including whether the call is a video call.
        const auto call = [&](bool video) {
            return guarded([conversation, inRect, contentView, video](VQX3MessagingMenuController& self) {
                self.m_tap2CallMainController->showVideoCallMenu(video, true, conversation, inRect, contentView);
            });
        };
        entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3QIBStartVoiceCallItemTitle", "Start a Voice Call"),
                                         QString(), RightClickStartVoiceCallItemIdentifier,
                                         callable && availability.audioCallCanBeStarted, false, call(false)));
        entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3QIBStartVideoCallItemTitle", "Start a Video Call"),
                                         QString(), RightClickStartVideoCallItemIdentifier,
                                         callable && availability.videoCallCanBeStarted, true, call(true)));
    }
    entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3QIBParticipantsListItemTitle", "Participants..."),
                                     QString(), RightClickParticipantsListItemIdentifier, true, false,
                                     guarded([conversation](VQX3MessagingMenuController& self) {
                                         logClicked("[%@] Participants menu item clicked");
                                         const auto target = self.delegate();
                                         // The list is anchored to a view that the delegate
                                         // supplies, not to the clicked point. With no delegate
                                         // the view is null, and the call can close an open list
                                         // but not show one.
                                         self.showParticipantListMenuForConversation(
                                             conversation, target ? target->participantListRelativeView() : nullptr);
                                     })));
    entries.append(
        menuItemWithTitle(VQX3LocalizedString("VQX3QIBAddParticipantsItemTitle", "Add Participant(s)..."), QString(),
                          RightClickAddParticipantsItemIdentifier, conversation->canAddParticipants(), true,
                          guarded([conversation, inRect, contentView](VQX3MessagingMenuController& self) {
                              logClicked("[%@] Add participant menu item clicked");
                              // The null view selects the window and rectangle as anchor, so the
                              // panel opens from the rectangle of the original click.
                              self.showAddParticipantMenuForConversation(conversation, nullptr, contentView, inRect);
                          })));
    entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3EditSubjectTitle", "Edit Subject"), QString(),
                                     RightClickEditSubjectItemIdentifier, conversation->canChangeSubject(), false,
                                     guarded([conversation](VQX3MessagingMenuController& self) {
                                         logClicked("[%@] Change Subject menu item clicked");
                                         if (auto target = self.delegate()) {
                                             target->willChangeSubjectForConversation(conversation);
                                         }
                                     })));
    entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3MarkAllAsReadTitle", "Mark All as Read"), QString(),
                                     RightClickMarkAllAsReadItemIdentifier, conversation->hasUnreadMessages(), false,
                                     guarded([conversation](VQX3MessagingMenuController&) {
                                         logClicked("[%@] Mark all content as read menu item clicked");
                                         conversation->markAllContentAsRead();
                                     })));
    entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3LeaveConversationTitle", "Leave Conversation"), QString(),
                                     RightClickLeaveItemIdentifier, conversation->canLeave(), true,
                                     guarded([conversation](VQX3MessagingMenuController&) {
                                         logClicked("[%@] Leave conversation menu item clicked");
                                         conversation->leaveConversation();
                                     })));
    entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3Common.close", "Close"), QString(),
                                     RightClickCloseItemIdentifier, true, false,
                                     guarded([conversation](VQX3MessagingMenuController& self) {
                                         logClicked("[%@] Close conversation menu item clicked");
                                         // The manager is held weakly. If it is gone by the time
                                         // of the click, the row does nothing.
                                         if (auto manager = self.m_manager.lock()) {
                                             manager->closeConversation(conversation);
                                         }
                                     })));
    rootMenuNode->setChildren(entries);
}

// Decides the rows, their order and their enabled state from five flags alone, without touching
// the session or the clipboard. With rich content, an audio-only call and nothing to paste, the
// result is record audio off, record video off, take photo on, paste off and attach file on.
// Without rich content only paste and attach file remain.
QList<VQX3MessagingMenuController::AttachmentMenuEntry>
VQX3MessagingMenuController::attachmentMenuEntries(bool richContentAllowed, bool hasActiveCall, bool activeCallHasVideo,
                                                   bool pasteboardAttachable, bool hasExternalParticipant) {
    QList<AttachmentMenuEntry> entries;
    if (richContentAllowed) {
        entries.append({AttachmentMenuItem::RecordAudio, !hasActiveCall});
        entries.append({AttachmentMenuItem::RecordVideo, !hasActiveCall});
        // Recording is blocked by any active call, but taking a photo only by one that has video.
        entries.append({AttachmentMenuItem::TakePhoto, !(hasActiveCall && activeCallHasVideo)});
    }
    // An external participant disables pasting even when the clipboard holds something that could
    // be attached; attaching a file stays enabled.
    entries.append({AttachmentMenuItem::Paste, pasteboardAttachable && !hasExternalParticipant});
    entries.append({AttachmentMenuItem::AttachFile, true});
    return entries;
}

std::shared_ptr<VQX3MenuNode> VQX3MessagingMenuController::attachmentMenuNodeForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    // Gathers the flags for attachmentMenuEntries() and turns the result into nodes. If the
    // manager is gone or has no limits for this provider, rich content counts as not allowed,
    // which leaves the two basic rows.
    const auto manager = m_manager.lock();
    const auto limits = manager ? manager->limitsForProviderType(conversation->providerType()) : nullptr;
    const bool rich = limits && limits->richContentAllowed();
    const auto sessions = m_session->callSessionManager();
    const bool activeCall = sessions && sessions->hasActiveCall();
    // The call is looked up and tested on its own, so a missing call object reads as a call
    // without video rather than being dereferenced.
    const auto call = sessions ? sessions->findActiveCall() : nullptr;
    const bool callVideo = call && call->media().callHasVideo();
    // A test function, when set, replaces the look at the system clipboard. Both variants receive
    // the rich content flag, since it has a part in what may be attached. The answer holds for
    // this opening of the menu only.
    const bool attachable =
        m_pasteboardTest
            ? m_pasteboardTest(rich)
            : VQX3MessagingConversation::canAttachFileFromPasteboard(QApplication::clipboard()->mimeData(), rich);
    QList<std::shared_ptr<VQX3MenuNode>> entries;
    for (const auto& entry :
         attachmentMenuEntries(rich, activeCall, callVideo, attachable, conversation->hasExternalParticipant())) {
        // Each kind of entry gets its title, identifier and handler here, while order and enabled
        // state are taken over unchanged from the list.
        switch (entry.item) {
        case AttachmentMenuItem::RecordAudio:
            entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3QIBRecordAudioMenuItemTitle", "Record Audio"),
                                             QString(), RecordAudioItemIdentifier, entry.enabled, false,
                                             guarded([](VQX3MessagingMenuController& self) {
                                                 if (auto target = self.delegate()) {
                                                     target->willShowCaptureAudioMenu();
                                                 }
                                             })));
            break;
        case AttachmentMenuItem::RecordVideo:
            entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3QIBRecordVideoMenuItemTitle", "Record Video"),
                                             QString(), RecordVideoItemIdentifier, entry.enabled, false,
                                             guarded([](VQX3MessagingMenuController& self) {
                                                 if (auto target = self.delegate()) {
                                                     target->willShowCaptureVideoMenu();
                                                 }
                                             })));
            break;
        case AttachmentMenuItem::TakePhoto:
            entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3QIBTakePhotoMenuItemTitle", "Take a Photo"),
                                             QString(), TakePhotoItemIdentifier, entry.enabled, false,
                                             guarded([](VQX3MessagingMenuController& self) {
                                                 if (auto target = self.delegate()) {
                                                     target->willShowCapturePhotoMenu();
                                                 }
                                             })));
            break;
        case AttachmentMenuItem::Paste:
            entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3QIBPasteMenuItemTitle", "Paste from Clipboard"),
                                             QString(), PasteItemIdentifier, entry.enabled, false,
                                             guarded([](VQX3MessagingMenuController& self) {
                                                 // The menus are closed before the delegate starts
                                                 // attaching, so they are out of the way of anything
                                                 // it shows.
                                                 self.closeAllMenus();
                                                 if (auto target = self.delegate()) {
                                                     target->willAttachFileFromClipboard();
                                                 }
                                             })));
            break;
        case AttachmentMenuItem::AttachFile:
            entries.append(menuItemWithTitle(VQX3LocalizedString("VQX3QIBAttachFileMenuItemTitle", "Attach File"),
                                             QString(), AttachFileItemIdentifier, entry.enabled, false,
                                             guarded([conversation](VQX3MessagingMenuController& self) {
                                                 logClicked("[%@] Attach file menu item clicked");
                                                 // Closing comes first here too, so no menu is left
                                                 // open over the file selection that the delegate is
                                                 // asked to show.
                                                 self.closeAllMenus();
                                                 if (auto target = self.delegate()) {
                                                     target->willShowFilesSelection(conversation);
                                                 }
                                             })));
            break;
        }
    }
    auto root = std::make_shared<VQX3MenuNode>();
    root->setChildren(entries);
    return root;
}
