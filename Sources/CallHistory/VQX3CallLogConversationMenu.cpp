#include "VQX3CallLogConversationMenu.h"

#include "VQX3ContactContextMenuController.h"

#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3NSDate.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

class ConversationMenuCloseWatch : public VQX3PopoverDelegate {
public:
    explicit ConversationMenuCloseWatch(std::function<void()> closed) : m_closed(std::move(closed)) {}
    void popoverDidClose(VQX3Popover*) override {
        if (m_closed) {
            m_closed();
        }
    }

private:
    std::function<void()> m_closed;
};

} // namespace

VQX3CallLogConversationMenu::VQX3CallLogConversationMenu(std::shared_ptr<VQX3Contact> contact, quint64 contactIndex)
    : m_contact(std::move(contact)), m_contactIndex(contactIndex) {
    setObjectName(ClassName);
}

VQX3CallLogConversationMenu::~VQX3CallLogConversationMenu() { delete m_menuWindow; }

VQX3Popover* VQX3CallLogConversationMenu::menuWindow() const { return m_menuWindow; }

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
    if (!m_contact || !hooks.getAllConversationForContact) {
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
    delete m_menuWindow;
    m_buttons.clear();
    m_menuWindow = new VQX3Popover();
    m_menuWindow->setObjectName(QStringLiteral("VQX3CallLogConversationMenuWindow"));
    m_menuWindow->setClosesWhenResignsKey(true);
    auto* content = new QWidget;
    content->setMinimumWidth(220);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(0);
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
    for (qsizetype index = 0; index < titles.size(); ++index) {
        auto* button = new VQX3HoverButton(content);
        button->setObjectName(QStringLiteral("VQX3AutomationConversationMenuItem%1Identifier").arg(index));
        button->setButtonTitle(titles.at(index));
        button->setAccessibleName(titles.at(index));
        button->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        button->setHorizontalTitleMargin(14);
        button->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
        button->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        button->setHoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
        button->setFixedHeight(26);
        connect(button, &QAbstractButton::clicked, this, [this, index] { choose(index); });
        column->addWidget(button);
        m_buttons.append(button);
    }
    m_menuWindow->setSubViewController(content);
    QPointer<VQX3CallLogConversationMenu> guard(this);
    m_closeWatch = std::make_shared<ConversationMenuCloseWatch>([guard] {
        if (guard && guard->m_menuOpen && !guard->m_closing) {
            guard->closeMenu();
        }
    });
    m_menuWindow->setPopoverDelegate(m_closeWatch);
}

void VQX3CallLogConversationMenu::showRelativeToRect(const QRect& rect, QWidget* view) {
    if (!m_menuWindow || !view) {
        return;
    }
    m_menuWindow->showRelativeToRect(QRectF(rect), view);
    m_menuOpen = true;
}

void VQX3CallLogConversationMenu::closeMenu() {
    if (m_closing) {
        return;
    }
    m_closing = true;
    const bool wasOpen = m_menuOpen;
    m_menuOpen = false;
    if (m_menuWindow && m_menuWindow->isVisible()) {
        m_menuWindow->close();
    }
    m_closing = false;
    if (wasOpen) {
        NotificationCenter::defaultCenter().post(VQX3ContactContextMenuController::DidCloseNotification);
    }
}

void VQX3CallLogConversationMenu::choose(qsizetype index) {
    if (index < 0 || index > m_conversations.size()) {
        return;
    }
    closeMenu();
    const auto& hooks = VQX3CallLogMessaging::hooks();
    if (index < m_conversations.size()) {
        if (hooks.openConversationWindowForConversationId) {
            hooks.openConversationWindowForConversationId(m_conversations.at(index).conversationId);
        }
        return;
    }
    const QString address = VQX3CallLogMessaging::defaultMessagingAddress(m_contact);
    if (address.isEmpty()) {
        VQX3Log::error("[%@] No messaging address to start a conversation with. { Called from: %@ }", ClassName,
                       QStringLiteral("newConversation:"));
        return;
    }
    if (hooks.createConversationForProviderType) {
        hooks.createConversationForProviderType(0, address, nullptr);
    }
}
