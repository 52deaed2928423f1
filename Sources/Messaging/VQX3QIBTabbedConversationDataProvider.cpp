#include "VQX3QIBTabbedConversationDataProvider.h"

#include "VQX3MessagingConversation.h"
#include "VQX3QIBMessagingManager.h"
#include "VQX3QIBTabbedConversationRows.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/CocoaFormat.h"

#include <QListWidget>

VQX3QIBTabbedConversationDataProvider::VQX3QIBTabbedConversationDataProvider(
    std::shared_ptr<VQX3QIBMessagingManager> manager)
    : m_manager(std::move(manager)) {}

int VQX3QIBTabbedConversationDataProvider::numberOfRows() const {
    return m_manager ? int(m_manager->openedConversationArray().size()) : 0;
}

std::shared_ptr<VQX3MessagingConversation> VQX3QIBTabbedConversationDataProvider::conversationAtRow(int row) const {
    if (!m_manager) {
        return nullptr;
    }
    const auto opened = m_manager->openedConversationArray();
    return row >= 0 && row < opened.size() ? opened.at(row) : nullptr;
}

VQX3QIBTabbedConversationDataProvider::TitleLook
VQX3QIBTabbedConversationDataProvider::titleLook(bool unreadSinceLastAccess, bool& wasUpdated,
                                                 bool& hasNewUnreadedMessage, bool selected, bool windowIsKey) {
    if (unreadSinceLastAccess && !wasUpdated) {
        wasUpdated = true;
        hasNewUnreadedMessage = true;
        return TitleLook::New;
    }
    if (!unreadSinceLastAccess) {
        return TitleLook::Opened;
    }
    return selected && windowIsKey ? TitleLook::Opened : TitleLook::New;
}

QString VQX3QIBTabbedConversationDataProvider::unreadTooltip(int unreadCount) {
    if (unreadCount <= 99) {
        return QString();
    }
    return cocoaFormat(VQX3LocalizedString("VQX3QIBToolTipUnreadMessages", "%li unread messages"), qint64(unreadCount));
}

QString VQX3QIBTabbedConversationDataProvider::titleForName(const QString& name) {
    return name.isEmpty() ? VQX3LocalizedString("VQX3CreatedConversationTitle", "created conversation") : name;
}

void VQX3QIBTabbedConversationDataProvider::reloadData(QListWidget* tabs, int selectedRow, bool windowIsKey) const {
    if (!tabs || !m_manager) {
        return;
    }
    tabs->clear();
    const auto opened = m_manager->openedConversationArray();
    for (int row = 0; row < opened.size(); ++row) {
        const auto& conversation = opened.at(row);
        QString title = titleForName(conversation->messagingConversationName());
        if (conversation->hasUnreadMessages()) {
            title += QStringLiteral(" (%1)").arg(conversation->unreadBadgeDescription());
        }
        bool wasUpdated = conversation->wasUpdated();
        bool hasNew = conversation->hasNewUnreadedMessage();
        const TitleLook look = titleLook(conversation->hasUnreadMessagesSinceLastAccess(), wasUpdated, hasNew,
                                         row == selectedRow, windowIsKey);
        conversation->setWasUpdated(wasUpdated);
        conversation->setHasNewUnreadedMessage(hasNew);
        auto* item = new QListWidgetItem(title, tabs);
        item->setData(Qt::UserRole, conversation->conversationId());
        item->setData(Qt::AccessibleTextRole, title);
        item->setData(VQX3QIBTabbedConversationRowDelegate::UnreadRole, conversation->unreadMessageCount());
        item->setData(VQX3QIBTabbedConversationRowDelegate::NewRole, look == TitleLook::New);
        QString tooltip = conversation->conversationNameTooltip();
        if (const QString unread = unreadTooltip(conversation->unreadMessageCount()); !unread.isEmpty()) {
            tooltip = tooltip.isEmpty() ? unread : tooltip + QLatin1Char('\n') + unread;
        }
        item->setToolTip(tooltip);
    }
}

void VQX3QIBTabbedConversationDataProvider::selectionDidChange(int row) const {
    if (!shouldSelectRow(row)) {
        return;
    }
    if (auto conversation = conversationAtRow(row)) {
        if (auto delegate = m_delegate.lock()) {
            delegate->didChangeConversation(conversation);
        }
    }
}

void VQX3QIBTabbedConversationDataProvider::didRightClickOnConversation(
    const QPoint& globalPoint, const std::shared_ptr<VQX3MessagingConversation>& conversation) const {
    if (auto delegate = m_delegate.lock()) {
        delegate->didRightClickOnConversation(globalPoint, conversation);
    }
}
