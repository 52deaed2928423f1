#pragma once

#include "VQX3CallLogMenuPopover.h"
#include "VQX3CallLogMessaging.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class VQX3Contact;
class VQX3HoverButton;
class VQX3Popover;
class VQX3PopoverDelegate;
class QWidget;

inline const QString VQX3AutomationCallLogConversationMenuIdentifier =
    QStringLiteral("VQX3AutomationCallLogConversationMenuIdentifier");
inline const QString VQX3AutomationCallLogConversationMenuWindowIdentifier =
    QStringLiteral("VQX3AutomationCallLogConversationMenuWindowIdentifier");
inline const QString VQX3AutomationConversationMenuItemIdentifier =
    QStringLiteral("VQX3AutomationConversationMenuItemIdentifier");

// The list of a history party's conversations, opened from the message button's right
// click: one line per active conversation (newest first) to continue it, and "New
// conversation". The conversations come from messaging through the history's hooks;
// the menu tells its owner when it is ready to be shown. Closing posts
// "VQX3ContactContextMenuDidCloseNotification", like the contact menus.
class VQX3CallLogConversationMenu : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogConversationMenu");
    using ReadyHandler = std::function<void(VQX3CallLogConversationMenu* menu, quint64 contactIndex)>;

    VQX3CallLogConversationMenu(std::shared_ptr<VQX3Contact> contact, quint64 contactIndex);
    ~VQX3CallLogConversationMenu() override;

    // Collects the conversations, builds the menu and then calls the handler (later,
    // while the menu exists).
    void configure(ReadyHandler ready);
    quint64 contactIndex() const { return m_contactIndex; }
    const QList<VQX3CallLogConversation>& conversations() const { return m_conversations; }
    QList<VQX3HoverButton*> entryButtons() const { return m_menu.buttons(); }
    VQX3Popover* menuWindow() const;
    bool isMenuOpen() const { return m_menu.isOpen(); }
    void showRelativeToRect(const QRect& rect, QWidget* view);
    void closeMenu();
    // Index 0 up to the conversations' count continues one; the last starts a new one.
    void choose(qsizetype index);

private:
    void build(const QList<VQX3CallLogConversation>& conversations);

    std::shared_ptr<VQX3Contact> m_contact;
    quint64 m_contactIndex = 0;
    QList<VQX3CallLogConversation> m_conversations;
    VQX3CallLogMenuPopover m_menu;
};
