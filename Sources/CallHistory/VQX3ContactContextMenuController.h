#pragma once

#include "VQX3CallLogMenuPopover.h"

#include "VQX3CallLogItem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class ContactGroup;
class VQX3Contact;
class VQX3HoverButton;
class VQX3Popover;
class VQX3PopoverDelegate;
class QWidget;

inline const QString VQX3AutomationContactContextMenuControllerIdentifier =
    QStringLiteral("VQX3AutomationContactContextMenuControllerIdentifier");
inline const QString VQX3AutomationContactContextMenuWindowIdentifier =
    QStringLiteral("VQX3AutomationContactContextMenuWindowIdentifier");
inline const QString VQX3AutomationContactContextMenuViewIdentifier =
    QStringLiteral("VQX3AutomationContactContextMenuViewIdentifier");
inline const QString VQX3AutomationContactContextMenuItemIdentifier =
    QStringLiteral("VQX3AutomationContactContextMenuItemIdentifier");

// Told what was picked in a contact menu.
class VQX3ContactContextMenuControllerCallDelegate {
public:
    virtual ~VQX3ContactContextMenuControllerCallDelegate() = default;
    virtual void contextMenuDidRequestAudioCallWithAddress(const QString& address, const VQX3CallLogItemPtr& item) = 0;
    virtual void contextMenuDidRequestVideoCallWithAddress(const QString& address, const VQX3CallLogItemPtr& item) = 0;
    // The full menu's other choices.
    virtual void contextMenuDidRequestMessageWithAddress(const QString&, const std::shared_ptr<VQX3Contact>&) {}
    virtual void contextMenuDidRequestDetailsForCallLog(const VQX3CallLogItemPtr&) {}
    // A contact's own menu: its details (the savable form for a contact not yet in the list).
    virtual void contextMenuDidRequestDetailsForContact(const std::shared_ptr<VQX3Contact>&) {}
    virtual void contextMenuDidRequestRemoveCallLog(const VQX3CallLogItemPtr&) {}
};

// The menu of a contact or history entry in a small popover: type 0 lists the numbers
// to call, 1 the numbers to video call, 3 the full menu (the numbers for both, the
// messaging addresses, the details of the contact or entry, the contact's removal or the
// entry's removal from the history, the favourite star, the groups that take the
// contact). A row inside a group offers its removal from that group in every menu. A
// party that is no contact offers the entry's own number. The numbers are disabled
// while no call can be made from here (a meeting-only client, a desk phone not
// connected). Closing posts "VQX3ContactContextMenuDidCloseNotification".
class VQX3ContactContextMenuController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactContextMenuController");
    inline static const QString DidCloseNotification = QStringLiteral("VQX3ContactContextMenuDidCloseNotification");
    enum MenuType : int { AudioNumbers = 0, VideoNumbers = 1, FullMenu = 3 };
    enum class Action : int {
        AudioCall,
        VideoCall,
        Message,
        Favorite,
        AddToGroup,
        Details,
        RemoveFromHistory,
        RemoveContact,
        RemoveFromGroup
    };
    struct Entry {
        Action action;
        QString title;
        QString address;
        // The group of an "add to group" or "remove from group" entry.
        std::shared_ptr<ContactGroup> group = {};
        bool enabled = true;
        QString toolTip = {};
    };

    // The call delegate is held weakly, and so is the group the row stands in (none
    // outside a group and for history entries).
    VQX3ContactContextMenuController(std::shared_ptr<VQX3Contact> contact, VQX3CallLogItemPtr item, int menuType,
                                     std::weak_ptr<VQX3ContactContextMenuControllerCallDelegate> callDelegate,
                                     const std::shared_ptr<ContactGroup>& group = nullptr);
    ~VQX3ContactContextMenuController() override;

    // What the menu offers, in order.
    static QList<Entry> entriesForContact(const std::shared_ptr<VQX3Contact>& contact, const VQX3CallLogItemPtr& item,
                                          int menuType, const std::shared_ptr<ContactGroup>& group = nullptr);
    // Calls can be made from the menu: the full client, and a desk phone in shared
    // control connected.
    static bool phoneEntriesEnabled();
    const QList<Entry>& entries() const { return m_entries; }
    VQX3Popover* menuWindow() const;
    QList<VQX3HoverButton*> entryButtons() const { return m_menu.buttons(); }
    bool isMenuOpen() const { return m_menu.isOpen(); }
    void setMenuOpen(bool open) { m_menu.setOpen(open); }
    // Shows the menu next to the rectangle of the view.
    void showRelativeToRect(const QRect& rect, QWidget* view);
    void closeMenu();
    void choose(qsizetype index);

private:
    std::shared_ptr<VQX3Contact> m_contact;
    VQX3CallLogItemPtr m_item;
    int m_menuType = AudioNumbers;
    std::weak_ptr<VQX3ContactContextMenuControllerCallDelegate> m_callDelegate;
    std::weak_ptr<ContactGroup> m_group;
    QList<Entry> m_entries;
    VQX3CallLogMenuPopover m_menu;
};
