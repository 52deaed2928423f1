#pragma once

#include "VQX3CallLogItem.h"

#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class ContactGroup;
class VQX3CallLogsManager;
class VQX3Contact;
class VQX3MainWindowSession;
class VQX3MenuNode;
class QWidget;

inline const QString VQX3AutomationContactContextMenuWindowIdentifier =
    QStringLiteral("VQX3AutomationContactContextMenuWindowIdentifier");

// The kinds of contact menu.
enum VQX3ContactContextMenuType : unsigned {
    VQX3ContactContextMenuTypeAudioCall = 0,
    VQX3ContactContextMenuTypeVideoCall = 1,
    VQX3ContactContextMenuTypeMessaging = 2,
    VQX3ContactContextMenuTypeFull = 3
};

// What a list keeps as the menu open next to one of its rows (a contact's menu or a
// contact's conversations menu).
class VQX3ContactContextMenuProtocol {
public:
    virtual ~VQX3ContactContextMenuProtocol() = default;
    // The window that shows the menu, its tree built anew.
    virtual VQX3MenuWindow* menuWindow() = 0;
    virtual bool isMenuOpen() const = 0;
    virtual double menuWidth() const = 0;
    virtual void closeMenu() = 0;
    virtual void setMenuOpen(bool open) = 0;
    virtual qint64 contactIndex() const = 0;
    virtual void setContactIndex(qint64 index) = 0;
    // The row the menu belongs to, held weakly.
    virtual QWidget* ownerRowView() const { return nullptr; }
    virtual void setOwnerRowView(QWidget*) {}
};

// The opener's side of a contact menu: it starts the calls picked in it.
class VQX3ContactContextMenuControllerCallDelegate {
public:
    virtual ~VQX3ContactContextMenuControllerCallDelegate() = default;
    virtual void contextMenuDidRequestAudioCallWithAddress(const QString& address, const VQX3CallLogItemPtr& item) = 0;
    virtual void contextMenuDidRequestVideoCallWithAddress(const QString& address, const VQX3CallLogItemPtr& item) = 0;
    // A history entry's details: the history list shows them.
    virtual void contextMenuDidRequestDetailsForCallLog(const VQX3CallLogItemPtr&) {}
};

// The floating menu of one contact row or one history entry, as a tree of menu nodes
// in a menu window: the phone numbers (calls, or in the full menu a choice of audio or
// video on the row), the messaging addresses, the contact's or the entry's details,
// the contact's removal, the entry's removal from the history, "Add to Group" with a
// submenu of the groups, and "Remove from Group" for a row inside a group. Made for one
// opening; its closing posts "VQX3ContactContextMenuDidCloseNotification" with the
// controller as object.
class VQX3ContactContextMenuController : public QObject,
                                         public VQX3ContactContextMenuProtocol,
                                         public VQX3MenuFlowControlerDelegate,
                                         public std::enable_shared_from_this<VQX3ContactContextMenuController> {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactContextMenuController");
    inline static const QString DidCloseNotification = QStringLiteral("VQX3ContactContextMenuDidCloseNotification");
    inline static const QString MessagingActionsSetKey = QStringLiteral("VQX3MenuNodeMessagingActionsSetKey");
    // The place a call started from the menu counts as in the usage analytics.
    static constexpr qint64 CallOrigination = 3;
    // The item views the menu's nodes are drawn with.
    static constexpr qint64 AddToGroupNodeType = 1;
    static constexpr qint64 GroupNodeType = 3;
    static constexpr qint64 CommandNodeType = 7;
    static constexpr qint64 PhoneNodeType = 9;
    static constexpr qint64 AudioOrVideoPhoneNodeType = 10;
    static constexpr qint64 MessagingNodeType = 11;

    // The contact may be missing for a history entry; the entry and the group are held
    // weakly, and so are the call delegate and the call log a history entry is removed
    // from. The session (non-null) answers the user's contacts, calls, connection and
    // windows the menu's entries act on.
    static std::shared_ptr<VQX3ContactContextMenuController>
    create(std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3Contact> contact,
           const VQX3CallLogItemPtr& callLogItem, unsigned menuType,
           std::weak_ptr<VQX3ContactContextMenuControllerCallDelegate> callDelegate,
           const std::shared_ptr<ContactGroup>& group = nullptr, std::weak_ptr<VQX3CallLogsManager> callLogs = {});
    ~VQX3ContactContextMenuController() override;

    std::shared_ptr<VQX3Contact> contact() const { return m_contact; }
    std::shared_ptr<ContactGroup> group() const { return m_group.lock(); }
    VQX3CallLogItemPtr logItem() const { return m_logItem.lock(); }
    unsigned menuType() const { return m_menuType; }

    // The tree as the menu shows it now (a call-history contact made first for an entry
    // without one).
    std::shared_ptr<VQX3MenuNode> contactMenuNode();

    // --- VQX3ContactContextMenuProtocol ---
    VQX3MenuWindow* menuWindow() override;
    // The window as it is, without building the tree; none while closed.
    VQX3MenuWindow* window() const { return m_window; }
    bool isMenuOpen() const override;
    double menuWidth() const override;
    double menuHeight() const;
    void closeMenu() override;
    void setMenuOpen(bool open) override;
    qint64 contactIndex() const override { return m_contactIndex; }
    void setContactIndex(qint64 index) override { m_contactIndex = index; }
    QWidget* ownerRowView() const override { return m_ownerRowView; }
    void setOwnerRowView(QWidget* row) override { m_ownerRowView = row; }

    // --- VQX3MenuFlowControlerDelegate ---
    void menuDidClose() override;

    // The commands of the entries.
    void makeAudioCall(const QString& address);
    void makeVideoCall(const QString& address);
    void openContactDetails();
    void openCallLogDetails();
    void removeContact();
    void removeCallLogItem();
    void addContactToGroup(const std::shared_ptr<ContactGroup>& group);
    void removeContactFromGroup();

    // The contact's endpoints of a type: 0 phone, 1 e-mail, 2 valid messaging addresses.
    QList<VQX3ContactEndpoint> endpointsForEndpointType(unsigned type) const;
    QString validTypeNameForEndpoint(const VQX3ContactEndpoint& endpoint) const;
    // Calls can be made from the menu: the full client, and desk-phone shared control off
    // or connected to the desk phone.
    bool callingPossible() const;
    bool phoneEntriesEnabled() const;

private:
    VQX3ContactContextMenuController(std::shared_ptr<VQX3MainWindowSession> session,
                                     std::shared_ptr<VQX3Contact> contact, const VQX3CallLogItemPtr& callLogItem,
                                     unsigned menuType,
                                     std::weak_ptr<VQX3ContactContextMenuControllerCallDelegate> callDelegate,
                                     const std::shared_ptr<ContactGroup>& group,
                                     std::weak_ptr<VQX3CallLogsManager> callLogs);
    void phoneEntryClicked(const std::shared_ptr<VQX3MenuNode>& node, const QString& address);
    void messagingEntryClicked(const std::shared_ptr<VQX3MenuNode>& node, const QString& address);
    // Fills the "Add to Group" entry's submenu as the groups are reported.
    void fillAddToGroupSubmenu(const std::shared_ptr<VQX3MenuNode>& entry);

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    const std::weak_ptr<VQX3CallLogsManager> m_callLogs;
    std::shared_ptr<VQX3Contact> m_contact;
    std::weak_ptr<ContactGroup> m_group;
    std::weak_ptr<VQX3CallLogItem> m_logItem;
    unsigned m_menuType = VQX3ContactContextMenuTypeAudioCall;
    std::weak_ptr<VQX3ContactContextMenuControllerCallDelegate> m_callDelegate;
    QPointer<QWidget> m_ownerRowView;
    qint64 m_contactIndex = -1;
    QPointer<VQX3MenuWindow> m_window;
    std::shared_ptr<VQX3MenuFlowController> m_menuFlowController;
};
