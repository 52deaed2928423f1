/*
 * Decides what a click, an activation without a position or a hover does on a message row, and
 * opens the matching menu or file. The click overload of rowActivated sorts by the part of the row
 * that was hit and hands some rows to the overload without a position. The host supplies the
 * table, its rows, the attachment controllers and the conversation. Error menus are kept per
 * message in m_errorMenus, while the links menu and the save window are made anew for each
 * showing. The joined-text hover label opens and closes the added-participants menu, with
 * m_hoverLabelRow and m_entered holding its state.
 */
#include "VQX3ConversationRowMenus.h"

#include "VQX3AddedParticipantsMenuController.h"
#include "VQX3ConversationViewController.h"
#include "VQX3MessageAttachmentController.h"
#include "VQX3QIBMessageRowDelegate.h"
#include "VQX3QIBMessagesDataProvider.h"
#include "VQX3QIBSendMessageErrorMenuController.h"

#include "Sources/Toolkit/VQX3LinkLabel.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QListView>
#include <QMenu>
#include <QUrl>

// The position is in viewport coordinates, like the rectangles from visualRect it is compared
// with. A file row without a controller is handled by the same branch as a text row.
void VQX3ConversationRowMenus::rowActivated(int tableRow, const QPoint& position) {
    const VQX3MessageRowKind kind = m_host.rowMenusRows()->kindOfRow(tableRow);
    const bool file = kind == VQX3MessageRowKind::OutgoingAttachment || kind == VQX3MessageRowKind::IncomingAttachment;
    const auto controller = file ? m_host.rowMenusAttachmentForRow(tableRow) : nullptr;
    const QModelIndex index = m_host.rowMenusRows()->indexForTableRow(tableRow);
    if (!controller) {
        // A link of the text, where it is painted.
        const auto* rows = dynamic_cast<const VQX3QIBMessageRowDelegate*>(m_host.rowMenusTable()->itemDelegate());
        // Links of a failed message are not looked up, so a click anywhere on such a row leads to
        // its error menu.
        const bool failed = m_host.rowMenusRows()->data(index, VQX3QIBMessagesDataProvider::FailedRole).toBool();
        if (const QUrl link =
                rows && !failed ? rows->linkAt(m_host.rowMenusTable()->visualRect(index), index, position) : QUrl();
            !link.isEmpty()) {
            openLink(link);
        } else if (failed ||
                   (kind != VQX3MessageRowKind::OutgoingMessage && kind != VQX3MessageRowKind::IncomingMessage)) {
            // Reached by failed rows and by rows that are not plain messages. A click beside the
            // links of a message that did not fail does nothing.
            rowActivated(tableRow); // a text's links list only for the keyboard
        }
        return;
    }
    const auto parts = VQX3QIBMessageRowDelegate::fileRowParts(m_host.rowMenusTable()->visualRect(index), index);
    if (parts.attachmentBubble.contains(position)) {
        const QRectF bubble(parts.attachmentBubble);
        // While the send-failed view shows, the bubble answers to its retry and delete buttons. A
        // click elsewhere in it ends here, so the file is not opened.
        if (controller->bubble().look().sendFailedViewShown) {
            if (VQX3AttachmentBubbleView::retryButtonRect(bubble).contains(position)) {
                controller->retryAction();
            } else if (VQX3AttachmentBubbleView::deleteButtonRect(bubble).contains(position)) {
                controller->deleteUnsendAttachmentAction();
            }
            return;
        }
        controller->openAttachment(m_host.rowMenusView());
    } else if (parts.errorButton.contains(position) && !controller->errorButtonTitle().isEmpty()) {
        // The click must hit the button's rectangle and the controller must have a title for it;
        // without a title the click goes on to the link check.
        showErrorMessageMenuForRow(tableRow);
    } else if (const auto* rows =
                   dynamic_cast<const VQX3QIBMessageRowDelegate*>(m_host.rowMenusTable()->itemDelegate())) {
        // A link of the text under the file.
        if (const QUrl link = rows->linkAt(m_host.rowMenusTable()->visualRect(index), index, position);
            !link.isEmpty()) {
            openLink(link);
        }
    }
}

// Activation without a position, so one action is chosen for the whole row. An error comes before
// the normal action: a file with an error title gets its error menu instead of being opened.
void VQX3ConversationRowMenus::rowActivated(int tableRow) {
    const VQX3MessageRowKind kind = m_host.rowMenusRows()->kindOfRow(tableRow);
    const bool file = kind == VQX3MessageRowKind::OutgoingAttachment || kind == VQX3MessageRowKind::IncomingAttachment;
    if (const auto controller = file ? m_host.rowMenusAttachmentForRow(tableRow) : nullptr) {
        if (!controller->errorButtonTitle().isEmpty()) {
            showErrorMessageMenuForRow(tableRow);
        } else {
            controller->openAttachment(m_host.rowMenusView());
        }
        return;
    }
    if (m_host.rowMenusRows()
            ->data(m_host.rowMenusRows()->indexForTableRow(tableRow), VQX3QIBMessagesDataProvider::FailedRole)
            .toBool()) {
        // Tested before the message kinds, so a failed text shows its error menu even when it
        // contains links.
        showErrorMenuForRow(tableRow);
    } else if (kind == VQX3MessageRowKind::OutgoingAttachment || kind == VQX3MessageRowKind::IncomingAttachment) {
        if (auto controller = m_host.rowMenusAttachmentForRow(tableRow)) {
            controller->openAttachment(m_host.rowMenusView());
        }
    } else if (m_host.rowMenusRows()->kindOfRow(tableRow) == VQX3MessageRowKind::Participants) {
        showAddedParticipantsForRow(tableRow);
    } else if (kind == VQX3MessageRowKind::OutgoingMessage || kind == VQX3MessageRowKind::IncomingMessage) {
        const QRect row = m_host.rowMenusTable()->visualRect(m_host.rowMenusRows()->indexForTableRow(tableRow));
        // The menu pops up at a screen position, so the row's centre is mapped from viewport to
        // global coordinates.
        showLinksMenuForRow(tableRow, m_host.rowMenusTable()->viewport()->mapToGlobal(row.center()));
    }
}

// Returns the open menu, or nullptr when the row has no links; a menu from an earlier call is then
// left alone.
QMenu* VQX3ConversationRowMenus::showLinksMenuForRow(int tableRow, const QPoint& globalPosition) {
    const QVariantList links =
        m_host.rowMenusRows()
            ->data(m_host.rowMenusRows()->indexForTableRow(tableRow), VQX3QIBMessagesDataProvider::LinksRole)
            .toList();
    if (links.isEmpty()) {
        return nullptr;
    }
    // One links menu exists at a time; the previous one is deleted before its pointer is reused.
    delete m_saveMenu.data();
    m_saveMenu = new QMenu(m_host.rowMenusView());
    m_saveMenu->setObjectName(VQX3AutomationQIBMessageLinksMenuIdentifier);
    m_saveMenu->setAccessibleName(VQX3LocalizedString("VQX3QIBMessageLinksMenu", "Links"));
    for (const QVariant& value : links) {
        // The entry shows where the link really goes.
        const QUrl url = value.toMap().value(QStringLiteral("url")).toUrl();
        QAction* open = m_saveMenu->addAction(url.toDisplayString());
        // The url is captured by value because the loop variable is gone when the entry is chosen.
        // The view as context object ends the connection when the view is destroyed.
        QObject::connect(open, &QAction::triggered, m_host.rowMenusView(), [this, url] { openLink(url); });
    }
    m_saveMenu->popup(globalPosition);
    return m_saveMenu;
}

// Clicked links and menu entries both come through here, so openAllowedLink decides on them in one
// place.
void VQX3ConversationRowMenus::openLink(const QUrl& url) const { VQX3LinkLabel::openAllowedLink(url, m_linkOpener); }

VQX3MenuWindow* VQX3ConversationRowMenus::saveMenuWindow() const { return m_menuWindow; }

// Returns the window shown, or nullptr when the row has no attachment controller or its file
// cannot be saved.
VQX3MenuWindow* VQX3ConversationRowMenus::showSaveAttachmetMenuForRow(int tableRow) {
    const auto controller = m_host.rowMenusAttachmentForRow(tableRow);
    // Only a file on this machine (ready to open or opened) can be saved.
    if (!controller || !controller->canSave()) {
        return nullptr;
    }
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessageAttachmentController::ClassName,
                   QStringLiteral("showSaveAttachmetMenu"));
    VQX3MenuNode::Values values;
    values.title = VQX3LocalizedString("VQX3QIBSaveAttachmentMenuItemTitle", "Save attachment");
    values.type = 0;
    values.enabled = true;
    values.representedFeatureEnabled = false;
    values.drawSeparator = false;
    // The menu has closed when the handler runs.
    values.onClickHandler = [weak = std::weak_ptr(controller),
                             view = QPointer<QWidget>(m_host.rowMenusView())](const std::shared_ptr<VQX3MenuNode>&) {
        // The controller is held weakly and the view through a QPointer, as either may be gone
        // when the entry is chosen. Without the controller nothing happens.
        if (auto chosen = weak.lock()) {
            chosen->showSavePanel(view);
        }
    };
    auto root = std::make_shared<VQX3MenuNode>();
    root->setChildren({VQX3MenuNode::make(std::move(values))});
    const QModelIndex index = m_host.rowMenusRows()->indexForTableRow(tableRow);
    const QRect button =
        VQX3QIBMessageRowDelegate::fileRowParts(m_host.rowMenusTable()->visualRect(index), index).attachmentBubble;
    // The size is used for both the menu and its anchor. A bubble at (100, 40) measuring 200 by 60
    // gives an anchor of the same size at (200, 70).
    const double width = button.width();
    const double height = button.height();
    // Each right click makes the menu anew.
    if (m_menuWindow) {
        // The earlier window is released before a new flow controller and window take the fields,
        // so the two showings share no state.
        m_menuWindow->release();
    }
    m_menuFlowController = VQX3MenuFlowController::make();
    m_menuFlowController->setWidthOfView(width);
    m_menuWindow = new VQX3MenuWindow(m_menuFlowController, root);
    m_menuWindow->setObjectName(VQX3MessageAttachmentController::SaveItemIdentifier);
    m_menuWindow->setPreferredArrowPosition(1.0);
    m_menuWindow->setArrowWidth(width);
    m_menuWindow->setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Left);
    // Half the button's width to the right and half its height down of the button.
    m_menuWindow->showRelativeToRect(QRectF(button.left() + width / 2, button.top() + height / 2, width, height),
                                     m_host.rowMenusTable()->viewport());
    m_menuFlowController->setMenuOpen(true);
    return m_menuWindow;
}

// For attachment rows. It needs the message, its controller and a conversation, and does nothing
// if one is missing.
void VQX3ConversationRowMenus::showErrorMessageMenuForRow(int tableRow) {
    const auto message = m_host.rowMenusRows()->messageAtRow(tableRow);
    const auto controller = m_host.rowMenusAttachmentForRow(tableRow);
    if (!message || !controller || !m_host.rowMenusConversation()) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessageAttachmentController::ClassName,
                   QStringLiteral("showErrorMessageMenu:"));
    m_errorMenu = errorMenuForMessage(message);
    const QModelIndex index = m_host.rowMenusRows()->indexForTableRow(tableRow);
    const QRectF button =
        VQX3QIBMessageRowDelegate::fileRowParts(m_host.rowMenusTable()->visualRect(index), index).errorButton;
    // downloadFailed() tells the menu whether a download or a send went wrong; showErrorMenuForRow
    // passes false here. The button's rectangle is in the coordinates of the viewport passed with
    // it.
    m_errorMenu->showMenuForConversation(m_host.rowMenusConversation(), message, m_host.rowMenusTable()->viewport(),
                                         controller->downloadFailed(), button.toRect());
}

// Finds or makes the error menu for a message and tidies the others in the same pass: open ones
// are closed, and those whose message is gone or no longer listed are dropped. The message must
// not be null, because an expired owner also locks to null and would match it.
std::shared_ptr<VQX3QIBSendMessageErrorMenuController>
VQX3ConversationRowMenus::errorMenuForMessage(const std::shared_ptr<KXMessage>& message) {
    // Rows whose message has left the list take their menus with them.
    const auto* rows = m_host.rowMenusRows();
    const auto listed = [rows](const std::shared_ptr<KXMessage>& candidate) {
        for (int row = 0; row < rows->numberOfRows(); ++row) {
            // Compares pointers, not ids, so a message replaced by another object with the same id
            // counts as no longer listed.
            if (rows->messageAtRow(row) == candidate) {
                return true;
            }
        }
        return false;
    };
    std::shared_ptr<VQX3QIBSendMessageErrorMenuController> mine;
    for (auto it = m_errorMenus.begin(); it != m_errorMenus.end();) {
        const auto owner = it->first.lock();
        if (owner == message) {
            mine = it->second;
            ++it;
            continue;
        }
        if (it->second->isMenuOpen()) {
            // Done before the entry may be erased, and also for messages still in the list, so one
            // message's error menu does not stay open beside another's.
            it->second->closeMenu();
        }
        if (!owner || !listed(owner)) {
            it = m_errorMenus.erase(it);
        } else {
            ++it;
        }
    }
    if (!mine) {
        mine = VQX3QIBSendMessageErrorMenuController::create();
        // Added after the loop, since an insertion during it could invalidate the iterator. The
        // message is stored as a weak owner, so the entry does not keep it alive.
        m_errorMenus.emplace_back(message, mine);
    }
    return mine;
}

// A plain lookup: unlike errorMenuForMessage it creates, closes and drops nothing, and returns
// nullptr if no menu was made for the row's message.
std::shared_ptr<VQX3QIBSendMessageErrorMenuController>
VQX3ConversationRowMenus::errorMenuControllerForRow(int tableRow) const {
    const auto message = m_host.rowMenusRows()->messageAtRow(tableRow);
    for (const auto& [owner, menu] : m_errorMenus) {
        // The null test matters because an expired owner locks to null and would otherwise match a
        // row without a message.
        if (message && owner.lock() == message) {
            return menu;
        }
    }
    return nullptr;
}

void VQX3ConversationRowMenus::showErrorMenuForRow(int tableRow) {
    const auto message = m_host.rowMenusRows()->messageAtRow(tableRow);
    if (!message || !m_host.rowMenusConversation()) {
        return;
    }
    m_errorMenu = errorMenuForMessage(message);
    // Next to the row's red send-failed button.
    const QModelIndex index = m_host.rowMenusRows()->indexForTableRow(tableRow);
    const QRect row = m_host.rowMenusTable()->visualRect(index);
    const QRect button = VQX3QIBMessageRowDelegate::sendFailedButtonRect(row, index);
    // If the row has no send-failed button its rectangle is empty, and the menu is placed by the
    // whole row instead.
    m_errorMenu->showMenuForConversation(m_host.rowMenusConversation(), message, m_host.rowMenusTable()->viewport(),
                                         false, button.isEmpty() ? row : button);
}

void VQX3ConversationRowMenus::showAddedParticipantsForRow(int tableRow) {
    const auto message = m_host.rowMenusRows()->messageAtRow(tableRow);
    if (!message) {
        return;
    }
    const QModelIndex index = m_host.rowMenusRows()->indexForTableRow(tableRow);
    const QStringList names =
        m_host.rowMenusRows()->data(index, VQX3QIBMessagesDataProvider::AddedParticipantsRole).toStringList();
    // One name or none opens no menu; it takes at least two.
    if (names.size() < 2) {
        return;
    }
    // Made at first use and kept, so one controller serves all rows and closing it closes the menu
    // whichever row opened it.
    if (!m_addedParticipantsMenu) {
        m_addedParticipantsMenu = VQX3AddedParticipantsMenuController::create();
    }
    m_addedParticipantsMenu->showForNames(names, m_host.rowMenusTable()->viewport(),
                                          m_host.rowMenusTable()->visualRect(index), message->messageId());
}

namespace {
// The hover label's delegate: the row's part in the hover.
class HoverLabelDelegate : public VQX3HoverTextFieldDelegate {
public:
    // Both callbacks must be set, since they are called untested and an empty std::function throws
    // when called.
    HoverLabelDelegate(std::function<void()> entered, std::function<void()> exited)
        : m_entered(std::move(entered)), m_exited(std::move(exited)) {}
    void mouseDidEntered() override { m_entered(); }
    void mouseDidExited() override { m_exited(); }

private:
    std::function<void()> m_entered;
    std::function<void()> m_exited;
};
} // namespace

// Lays a real label over the painted joined text, so that the hover can be followed by widget
// events. The label is made once and then moved from row to row.
void VQX3ConversationRowMenus::pointerOverJoinedText(int tableRow, const QRect& textRect) {
    if (!m_participantHoverLabel) {
        auto* label = new VQX3HoverTextField(QString(), m_host.rowMenusTable()->viewport());
        label->setObjectName(VQX3AutomationQIBLeaveJoinConversationDescriptionHoverLabelIdentifier);
        label->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3QIBMessageDateLabelFontName"),
                                                      QStringLiteral("VQX3QIBMessageDateLabelFontSize")));
        // The row's grey as the label's own colour: with no hover or normal colour set it
        // dims to 0.7 while the pointer is on it and comes back to 1.0 after.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
        label->setPalette(palette);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setFocusPolicy(Qt::NoFocus);
        // Both callbacks work on this object's fields, so it must live as long as the label can
        // report the pointer.
        m_hoverLabelDelegate = std::make_shared<HoverLabelDelegate>(
            [this] {
                // m_entered keeps a repeated enter from showing the menu twice, and a row of -1
                // means that the label belongs to no row.
                if (m_entered || m_hoverLabelRow < 0) {
                    return;
                }
                m_entered = true;
                m_host.rowMenusRows()->setHoveredTableRow(m_hoverLabelRow);
                showAddedParticipantsForRow(m_hoverLabelRow);
            },
            [this] {
                m_entered = false;
                if (m_addedParticipantsMenu) {
                    m_addedParticipantsMenu->closeMenu();
                }
                m_host.rowMenusRows()->setHoveredTableRow(-1);
                // Until pointerOverJoinedText sets a row again, a late enter finds -1 and is
                // ignored.
                m_hoverLabelRow = -1;
                if (m_participantHoverLabel) {
                    m_participantHoverLabel->hide();
                }
            });
        label->setHoverDelegate(m_hoverLabelDelegate);
        m_participantHoverLabel = label;
    }
    auto* label = m_participantHoverLabel.data();
    if (m_hoverLabelRow != tableRow && label->hover()) {
        // Ends the old row's hover before the new row is stored. Going from row 3 to row 5, the
        // exit callback closes the menu of row 3, sets the row to -1 and hides the label; if 5
        // were stored first, that reset would wipe it.
        label->handleMouseExited();
    }
    m_hoverLabelRow = tableRow;
    const QModelIndex index = m_host.rowMenusRows()->indexForTableRow(tableRow);
    label->setText(index.data(VQX3QIBMessagesDataProvider::BodyRole).toString());
    label->setAccessibleName(label->text());
    // A little wider than the text, so that the label wraps it as the row did.
    label->setGeometry(textRect.adjusted(-2, 0, 2, 0));
    // Needed on a change of row too, because the exit callback has just hidden the label.
    label->show();
    label->raise();
    // The pointer is on it already: its hover starts now, not at the next move.
    if (!label->hover()) {
        // Comes last because the enter callback reads m_hoverLabelRow. When the pointer stays on
        // the same row the label is already hovered, and the menu is not shown again.
        label->handleMouseEntered();
    }
}

VQX3HoverTextField* VQX3ConversationRowMenus::participantHoverLabel() const { return m_participantHoverLabel.data(); }

void VQX3ConversationRowMenus::pointerOffJoinedText() {
    if (m_participantHoverLabel && m_participantHoverLabel->isVisible()) {
        if (m_participantHoverLabel->hover()) {
            // The exit callback does the whole clean-up: menu, hovered row, label and
            // m_hoverLabelRow.
            m_participantHoverLabel->handleMouseExited();
        } else {
            // A visible label without hover has no exit to report, so it is hidden and its row
            // reset directly.
            m_participantHoverLabel->hide();
            m_hoverLabelRow = -1;
        }
    } else if (m_addedParticipantsMenu) {
        // With no label showing, the menu may still be open from rowActivated, which shows it
        // without the label.
        m_addedParticipantsMenu->closeMenu();
    }
}

// Scrolling is the opposite of the menu being open: true or 1 turns it off, false or 0 turns it
// on. A value of another type, even a string that toBool could convert, is logged and leaves the
// setting unchanged.
void VQX3ConversationRowMenus::setScrollable(const QVariant& menuOpen) {
    // The joined list says whether it is open; anything else is not its word.
    if (menuOpen.typeId() != QMetaType::Bool && menuOpen.typeId() != QMetaType::Int) {
        VQX3Log::error(QStringLiteral("[%@] Scroll cannot be changed becouse is not proper notification object"),
                       VQX3ConversationViewController::ClassName);
        return;
    }
    m_tableScrollingEnabled = !menuOpen.toBool();
}
