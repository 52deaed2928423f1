#include "VQX3CallLogConversationMenu.h"

#include "VQX3ContactContextMenuController.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

#include <QVBoxLayout>

#include <algorithm>

VQX3CallLogConversationMenu::VQX3CallLogConversationMenu(std::shared_ptr<VQX3Contact> contact, quint64 contactIndex)
    : m_contact(std::move(contact)), m_contactIndex(contactIndex) {
    setObjectName(VQX3AutomationCallLogConversationMenuIdentifier);
}

VQX3CallLogConversationMenu::~VQX3CallLogConversationMenu() = default;

VQX3Popover* VQX3CallLogConversationMenu::menuWindow() const { return m_menu.window(); }

void VQX3CallLogConversationMenu::configure(ReadyHandler ready) {
    QPointer<VQX3CallLogConversationMenu> guard(this);
    const auto& hooks = VQX3CallLogMessaging::hooks();
    const auto finish = [guard, ready](const QList<VQX3CallLogConversation>& conversations) {
        if (!guard) {
            return;
        }
        guard->build(conversations);
        if (ready) {
            ready(guard, guard->m_contactIndex);
        }
    };
    if (!m_contact) {
        QMetaObject::invokeMethod(
            this, [finish] { finish({}); }, Qt::QueuedConnection);
        return;
    }
    hooks.getAllConversationForContact(
        m_contact, [finish](const QList<VQX3CallLogConversation>& conversations, const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error("[%@] Could not get the conversations: %@. { Called from: %@ }", ClassName,
                               error->localizedDescription(), QStringLiteral("configureWithMessagingManager:"));
            }
            finish(conversations);
        });
}

void VQX3CallLogConversationMenu::build(const QList<VQX3CallLogConversation>& conversations) {
    m_conversations = conversations;
    // Newest first.
    std::stable_sort(m_conversations.begin(), m_conversations.end(),
                     [](const VQX3CallLogConversation& a, const VQX3CallLogConversation& b) {
                         return a.latestEntryDate > b.latestEntryDate;
                     });
    QStringList titles;
    for (const auto& conversation : m_conversations) {
        const QString when = conversation.latestEntryDate.isValid()
                                 ? VQX3NSDate::formattedDateTimeStringForCallLog(conversation.latestEntryDate)
                                 : QString();
        const QString title = conversation.title.isEmpty()
                                  ? VQX3LocalizedString("VQX3ConversationMenu.untitled", "Conversation")
                                  : conversation.title;
        titles.append(when.isEmpty() ? title : QStringLiteral("%1 (%2)").arg(title, when));
    }
    titles.append(VQX3LocalizedString("VQX3ConversationMenu.newConversation", "New conversation"));
    m_menu.build({VQX3AutomationCallLogConversationMenuWindowIdentifier, QString(),
                  VQX3AutomationConversationMenuItemIdentifier, 220},
                 titles, [this](qsizetype index) { choose(index); });
}

void VQX3CallLogConversationMenu::showRelativeToRect(const QRect& rect, QWidget* view) {
    m_menu.showRelativeToRect(rect, view);
}

void VQX3CallLogConversationMenu::closeMenu() { m_menu.close(); }

void VQX3CallLogConversationMenu::choose(qsizetype index) {
    if (index < 0 || index > m_conversations.size()) {
        return;
    }
    closeMenu();
    const auto& hooks = VQX3CallLogMessaging::hooks();
    if (index < m_conversations.size()) {
        hooks.openConversationWindowForConversationId(m_conversations.at(index).conversationId);
        return;
    }
    const QString address = VQX3CallLogMessaging::defaultMessagingAddress(m_contact);
    if (address.isEmpty()) {
        VQX3Log::error("[%@] No messaging address to start a conversation with. { Called from: %@ }", ClassName,
                       QStringLiteral("newConversation:"));
        return;
    }
    hooks.createConversationForProviderType(0, address, nullptr);
}
