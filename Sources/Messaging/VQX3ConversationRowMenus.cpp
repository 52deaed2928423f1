#include "VQX3ConversationRowMenus.h"

#include "VQX3AddedParticipantsMenuController.h"
#include "VQX3ConversationViewController.h"
#include "VQX3MessageAttachmentController.h"
#include "VQX3MessageLinkFinder.h"
#include "VQX3QIBMessagesDataProvider.h"
#include "VQX3QIBSendMessageErrorMenuController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QListView>
#include <QMenu>
#include <QUrl>

void VQX3ConversationRowMenus::rowActivated(int tableRow) {
    const VQX3MessageRowKind kind = m_pane.m_provider->kindOfRow(tableRow);
    if (m_pane.m_provider->data(m_pane.m_provider->indexForTableRow(tableRow), VQX3QIBMessagesDataProvider::FailedRole)
            .toBool()) {
        showErrorMenuForRow(tableRow);
    } else if (kind == VQX3MessageRowKind::OutgoingAttachment || kind == VQX3MessageRowKind::IncomingAttachment) {
        if (auto controller = m_pane.attachmentControllerForRow(tableRow)) {
            controller->openAttachment(m_pane.m_view);
        }
    } else if (m_pane.m_provider->kindOfRow(tableRow) == VQX3MessageRowKind::Participants) {
        showAddedParticipantsForRow(tableRow);
    }
}

QMenu* VQX3ConversationRowMenus::showLinksMenuForRow(int tableRow, const QPoint& globalPosition) {
    const QVariantList links =
        m_pane.m_provider->data(m_pane.m_provider->indexForTableRow(tableRow), VQX3QIBMessagesDataProvider::LinksRole)
            .toList();
    if (links.isEmpty()) {
        return nullptr;
    }
    delete m_saveMenu.data();
    m_saveMenu = new QMenu(m_pane.m_view);
    m_saveMenu->setObjectName(VQX3AutomationQIBMessageLinksMenuIdentifier);
    m_saveMenu->setAccessibleName(VQX3LocalizedString("VQX3QIBMessageLinksMenu", "Links"));
    for (const QVariant& value : links) {
        // The entry shows where the link really goes.
        const QUrl url = value.toMap().value(QStringLiteral("url")).toUrl();
        QAction* open = m_saveMenu->addAction(url.toDisplayString());
        QObject::connect(open, &QAction::triggered, m_pane.m_view, [url] { VQX3MessageLinkFinder::openLink(url); });
    }
    m_saveMenu->popup(globalPosition);
    return m_saveMenu;
}

QMenu* VQX3ConversationRowMenus::showSaveAttachmentMenuForRow(int tableRow, const QPoint& globalPosition) {
    const auto controller = m_pane.attachmentControllerForRow(tableRow);
    if (!controller || !controller->canSave()) {
        return nullptr;
    }
    delete m_saveMenu.data();
    m_saveMenu = new QMenu(m_pane.m_view);
    m_saveMenu->setAccessibleName(VQX3LocalizedString("VQX3QIBSaveAttachmentMenuItemTitle", "Save attachment"));
    QAction* save = m_saveMenu->addAction(m_saveMenu->accessibleName());
    save->setObjectName(VQX3MessageAttachmentController::SaveItemIdentifier);
    QObject::connect(save, &QAction::triggered, m_pane.m_view,
                     [weak = std::weak_ptr(controller), view = m_pane.m_view] {
                         if (auto chosen = weak.lock()) {
                             chosen->showSavePanel(view);
                         }
                     });
    m_saveMenu->popup(globalPosition);
    return m_saveMenu;
}

void VQX3ConversationRowMenus::showErrorMenuForRow(int tableRow) {
    const auto message = m_pane.m_provider->messageAtRow(tableRow);
    if (!message || !m_pane.m_conversation) {
        return;
    }
    if (!m_errorMenu) {
        m_errorMenu = VQX3QIBSendMessageErrorMenuController::create();
    }
    m_errorMenu->showMenuForConversation(m_pane.m_conversation, message, m_pane.m_table->viewport(), false,
                                         m_pane.m_table->visualRect(m_pane.m_provider->indexForTableRow(tableRow)));
}

void VQX3ConversationRowMenus::showAddedParticipantsForRow(int tableRow) {
    const auto message = m_pane.m_provider->messageAtRow(tableRow);
    if (!message) {
        return;
    }
    const QModelIndex index = m_pane.m_provider->indexForTableRow(tableRow);
    const QStringList names =
        m_pane.m_provider->data(index, VQX3QIBMessagesDataProvider::AddedParticipantsRole).toStringList();
    if (names.size() < 2) {
        return;
    }
    if (!m_addedParticipantsMenu) {
        m_addedParticipantsMenu = VQX3AddedParticipantsMenuController::create();
    }
    m_addedParticipantsMenu->showForNames(names, m_pane.m_table->viewport(), m_pane.m_table->visualRect(index),
                                          message->messageId());
}

void VQX3ConversationRowMenus::setScrollable(const QVariant& menuOpen) {
    // The joined list says whether it is open; anything else is not its word.
    if (menuOpen.typeId() != QMetaType::Bool && menuOpen.typeId() != QMetaType::Int) {
        VQX3Log::error(QStringLiteral("[%@] Scroll cannot be changed becouse is not proper notification object"),
                       VQX3ConversationViewController::ClassName);
        return;
    }
    m_tableScrollingEnabled = !menuOpen.toBool();
}
