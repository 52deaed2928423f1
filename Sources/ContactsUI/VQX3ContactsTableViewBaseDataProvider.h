#pragma once

#include "VQX3ContactListLayout.h"

#include "Sources/CallHistory/VQX3ContactContextMenuController.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"

#include "Platform/VornuKexcore/Presence/KXPresence.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class ObserverToken;
struct Notification;
class QMimeData;
class VQX3ContactsManager;
class VQX3MainWindowSession;
struct VQX3ContactRowEnvironment;
class VQX3ConversationMenuSelection;
class VQX3QIBConversationPopUpMenuViewController;
class VQX3MenuNode;
class VQX3ContactsTableViewBaseDataProvider;

// The main window's side of a contact list: the contact details it is asked to show.
class VQX3ContactsTableViewDataProviderDelegate {
public:
    virtual ~VQX3ContactsTableViewDataProviderDelegate() = default;
    virtual void contactsTableViewDataProviderDidRequestDetailsForContact(VQX3ContactsTableViewBaseDataProvider&,
                                                                          const VQX3ContactPtr&) {}
    virtual void contactsTableViewDataProviderDidRequestDetailsForSavableContact(VQX3ContactsTableViewBaseDataProvider&,
                                                                                 const VQX3ContactPtr&) {}
    virtual void contactsTableViewDataProviderDidRequestReloadOfContactDetails(VQX3ContactsTableViewBaseDataProvider&) {
    }
    virtual void contactsTableViewDataProviderDidRequestCloseOfContactDetails(VQX3ContactsTableViewBaseDataProvider&) {}
    virtual void contactsTableViewDataProviderDidRequestReloadOfSearchResult(VQX3ContactsTableViewBaseDataProvider&) {}
    // Part of the window's side of the lists; the providers send none of these three.
    virtual void contactsTableViewDataProviderDidRequestChatWindowForContact(VQX3ContactsTableViewBaseDataProvider&,
                                                                             const VQX3ContactPtr&) {}
    virtual void
    contactsTableViewDataProviderDidRequestChatWindowForConversation(VQX3ContactsTableViewBaseDataProvider&,
                                                                     const QString& /*conversationId*/) {}
    virtual void contactsTableViewDataProviderDidRequestReloadOfContactsList(VQX3ContactsTableViewBaseDataProvider&) {}
    // Return or Enter chose these contacts (the selected ones, in list order): true when
    // the window took them (an open staging area gathers them), false to open the
    // current one's details as usual.
    virtual bool contactsTableViewDataProviderDidChooseContacts(VQX3ContactsTableViewBaseDataProvider&,
                                                                const QList<VQX3ContactPtr>&) {
        return false;
    }
};

// What the Contacts and Favorites lists share: the rows as a model (one row per
// VQX3ContactListRow, each contact's texts kept from the refresh and its presence
// following the contact, one row at a time), every request a row makes (calls,
// conversation, menus, favourite flag, details, a call dropped on the row) and the
// drag of contacts out of the list.
class VQX3ContactsTableViewBaseDataProvider : public QAbstractListModel,
                                              public VQX3ContactContextMenuControllerCallDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactsTableViewBaseDataProvider");
    // The place a call started from a contact list counts as in the usage analytics.
    static constexpr qint64 ContactsListCallOrigination = 3;
    // The call a call-stack row drags: its id as 8 bytes in host order.
    inline static const QString CallIdPasteboardType = QStringLiteral("application/x-com.vornu.lorimel.call-id");

    enum Role : int {
        KindRole = Qt::UserRole + 1, // VQX3ContactListRow::Kind as int
        ContactRole,                 // VQX3ContactPtr
        GroupRole,                   // std::shared_ptr<ContactGroup>
        NoteRole,                    // the presence note
        PresenceStateRole,           // the overall presence state (1 none)
        FavoriteRole,                // a favourite, while favourites are allowed
        SearchResultRole,            // a directory search result (savable, not saved)
        TitleRole,                   // header title, message or placeholder text
        LoadingRole,
        MoreMatchesRole,
        ExpandedRole,
        BottomSeparatorRole,
        IndexRole,
        SectionRole,
        ErrorRole,          // the error text of a failed search
        ElementsRole,       // a header's or group's number of elements
        AttributedNameRole, // the name as the list sorts it
        BoldRangesRole,     // the ranges of it drawn bold, each a point (start, length)
        SortableRole        // the contact has something to sort by
    };

    // Who carries out a call: by default the container's call session manager.
    using CallStarter = std::function<void(const QString& number, bool video)>;
    // Who starts a conversation with a contact's default messaging address: by default
    // the connection manager's messaging manager.
    using ConversationStarter = std::function<void(const VQX3ContactPtr& contact)>;

    // The rows' calls and conversations go through `session` (non-null); the contacts
    // are the session's at each use, or `manager`'s while it lives when given (a test's
    // own, held weakly).
    explicit VQX3ContactsTableViewBaseDataProvider(std::shared_ptr<VQX3MainWindowSession> session,
                                                   std::shared_ptr<VQX3ContactsManager> manager = nullptr,
                                                   QObject* parent = nullptr);
    ~VQX3ContactsTableViewBaseDataProvider() override;

    void setDelegate(std::weak_ptr<VQX3ContactsTableViewDataProviderDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    std::shared_ptr<VQX3ContactsTableViewDataProviderDelegate> delegate() const { return m_delegate.lock(); }
    void setCallStarter(CallStarter starter) { m_callStarter = std::move(starter); }
    void setConversationStarter(ConversationStarter starter) { m_conversationStarter = std::move(starter); }
    std::shared_ptr<VQX3ContactsManager> contactsManager() const;
    const std::shared_ptr<VQX3MainWindowSession>& session() const { return m_session; }
    // What the rows show of the user's capabilities at this moment.
    VQX3ContactRowEnvironment rowEnvironment() const;

    // Rebuilds the rows from the manager.
    virtual void refreshContactsList() {}
    // The contact groups changed (the object of the change: nothing, a group name or a
    // group); only a list that shows groups acts.
    virtual void refreshContactGroupsList(const QVariant&) {}
    // The manager the provider is registered with (the one shown when it registered).
    std::shared_ptr<VQX3ContactsManager> attachedContactsManager() const { return m_attachedManager.lock(); }
    // Every row, made whole when asked for: the list itself reads its rows one at a time
    // (rowAt), so a list of many contacts makes the records of the rows it shows.
    const std::vector<VQX3ContactListRow>& rows() const;
    // Whether every row is as high as the first (a list of them is laid out uniformly).
    bool rowsAllOneHeight() const;
    // While a list lays its rows out it asks every row's size: the application's font
    // size (to scale the rows' heights by) is read once for the whole layout, not per row.
    void setLayoutFontPixelSize(std::optional<float> pixels);
    // The height of a row as the list lays it out (its size hint's), asked of every row.
    int layoutHeightOfRow(int row) const;
    const VQX3ContactListRow* rowAt(int row) const;
    // The table rows showing a contact (a contact may show in its group and the list).
    QList<int> rowsOfContact(const VQX3Contact* contact) const { return rowsByContact().value(contact); }

    // --- QAbstractItemModel ---
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rowCount; }
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }

    // --- Requests of a contact row (by table row; rows without a contact are dropped) ---
    void startAudioCallForContactAtRow(int row);
    void startVideoCallForContactAtRow(int row);
    void startConversationForContactAtRow(int row);
    // One change per contact at a time: a second click while the first has not
    // answered is dropped.
    void changeFavoriteFlagForContactAtRow(int row);
    bool isFavoriteChangePending(const VQX3Contact* contact) const { return m_favoriteChanges.contains(contact); }
    // Details: a directory search result asks for the savable contact's form.
    void openDetailsForContactAtRow(int row);
    // The contacts of the rows chosen with Return or Enter, handed to the delegate; true
    // when it took them.
    bool chooseContactsAtRows(const QList<int>& rows);
    // Opens a contact menu next to `anchor`: 0 the call numbers, 1 the video numbers,
    // 3 the full menu. At most one is open; the list does not scroll while it is.
    // The menu shows by the row's rectangle in the anchor (by default the anchor's own).
    void openContextMenuForContactAtRow(int row, int menuType, QWidget* anchor,
                                        std::optional<QRect> rowRect = std::nullopt);
    void closeContextMenu();
    VQX3ContactContextMenuController* contextMenu() const { return m_contextMenu.get(); }
    // Where a row's menu is shown: x half the row's width less the menu's width, 5 below
    // the row's top, the row's size (in the row's top-left coordinates).
    static QRectF contextMenuAnchorRect(const QRectF& rowRect, double menuWidth);
    // The contact's conversations to continue and its addresses to start one at, next
    // to `anchor` once messaging has answered (the message button's right click).
    void openConversationsListForContactAtRow(int row, QWidget* anchor);
    // The messaging pop-up's window while its menu is open.
    VQX3MenuWindow* conversationsMenuWindow() const;
    bool isConversationsMenuOpen() const;
    // The conversations menu closed: the row loses its mark, the list scrolls again.
    void conversationsMenuDidClose();
    int contextMenuRow() const { return m_contextMenuRow; }
    // A call of the call stack dropped on a row: only from this process, exactly 8
    // bytes, of a call that exists and is no conference; asks before transferring.
    // Answers whether the drop was taken.
    bool transferDroppedCall(const QMimeData* data, bool fromThisProcess, int row);
    // The call id of a call-stack drag, when the data holds exactly one.
    static std::optional<quint64> callIdFromMimeData(const QMimeData* data);

    // The contacts of the rows being dragged, in row order, handed to the manager.
    QList<VQX3ContactPtr> draggedContactsForRows(QList<int> rows) const;
    // Dragged contacts dropped on the list before `row`; only the Favorites list takes them.
    virtual bool acceptDrop(int row) {
        Q_UNUSED(row);
        return false;
    }
    // The drag ended: the manager holds no dragged contacts any more.
    void draggingSessionEnded(const void* table = nullptr, const void* session = nullptr, QPointF point = {},
                              Qt::DropAction operation = Qt::IgnoreAction);
    // A drag operation's name for the log: "None", "Copy", "Link", "Move" or "Unknown".
    static QString stringWithDragOperation(Qt::DropAction operation);

    // --- VQX3ContactContextMenuControllerCallDelegate ---
    void contextMenuDidRequestAudioCallWithAddress(const QString& address, const VQX3CallLogItemPtr& item) override;
    void contextMenuDidRequestVideoCallWithAddress(const QString& address, const VQX3CallLogItemPtr& item) override;

    // "VQX3ContactsTableViewBaseDataProvider=0x…", the end of the list's log lines.
    QString description() const;
    // How a row's log lines name it: the row class, its index, its menu and its contact.
    QString rowViewDescription(int row) const;
    // The list's selection changed: no contact drag is in progress any more.
    void selectionDidChange(const void* table = nullptr);

    // The text of a row for screen readers.
    static QString accessibleTextForRow(const VQX3ContactListRow& row);

signals:
    // The list stops scrolling while a row menu is open.
    void scrollingEnabledChanged(bool enabled);
    // The row should come to the top of the list (a group just made or renamed).
    void rowShouldScrollToTop(int row);

protected:
    // Replaces all rows (a full reset of the model); the same rows again only refresh
    // what each row shows, and tell of the rows whose look changed.
    void setRows(VQX3ContactListRows rows);
    void setRows(std::vector<VQX3ContactListRow> rows) { setRows(VQX3ContactListRows{std::move(rows), {}}); }
    VQX3ContactPtr contactAtRow(int row) const;
    // The rows as they were set (the contacts' rows not made).
    const VQX3ContactListRows& setRowsLayout() const { return m_rows; }
    // The contact a contact row (of the list or a search result) shows, looked up when
    // the row is first shown: by default the row's own.
    virtual VQX3ContactPtr contactOfContactRow(const VQX3ContactListRow& row) const { return row.contact; }

protected:
    // Registers with the manager shown now when it is not the one registered with (a new
    // sign-in brings its own) and answers whether it did; the subclasses call it once they
    // are made, and a manager's posting that its list has loaded calls it again, followed
    // by a rebuild of the rows when it registered anew.
    bool followContactsManager();
    virtual void attachToManager(const std::shared_ptr<VQX3ContactsManager>& manager,
                                 const std::shared_ptr<VQX3ContactsManager>& previous) {
        Q_UNUSED(manager);
        Q_UNUSED(previous);
    }

private:
    struct Cache {
        // The contact as the rows hand it out, made once: a scroll copies this value, not
        // the contact's own shared pointer, whose counts lie all over the heap.
        QVariant contact;
        QString display;
        QString sortedName;
        QVariantList boldRanges;
        bool sortable = true;
        QString note;
        KXPresenceState presence = KXPresenceState::NoPresence;
        bool favorite = false;
        // Whether the row's look has been worked out yet (rows are, when first asked for).
        bool made = false;
        // The same look (the contact is the row's own).
        bool looksAs(const Cache& other) const {
            return display == other.display && sortedName == other.sortedName && boldRanges == other.boldRanges &&
                   note == other.note && presence == other.presence && favorite == other.favorite;
        }
    };
    void startCall(int row, bool video);
    // The contact of a row that can make requests, or the error line and nothing.
    VQX3ContactPtr validContactAtRow(int row) const;
    void openDetailsForContact(const VQX3ContactPtr& contact);
    void showConversationsMenu(const std::shared_ptr<VQX3QIBConversationPopUpMenuViewController>& popup, qsizetype row,
                               QWidget* anchor);
    void handlePresenceLoaded(const VQX3Contact* contact);
    // "VQX3ContactContextMenuDidCloseNotification": our own menu closed.
    void contactListRowDidCloseMenuNotification(const Notification& notification);
    static Cache cacheForRow(const VQX3ContactListRow& row, int sortOrder, unsigned displayOrder);
    // What a row shows, worked out the first time it is asked for with the order and
    // favourites setting of the last setRows: a list of many contacts shows a screenful.
    const Cache& cacheAt(std::size_t row) const;
    Cache freshCacheAt(std::size_t row) const;

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    const std::weak_ptr<VQX3ContactsManager> m_manager;
    std::weak_ptr<VQX3ContactsManager> m_attachedManager;
    std::unique_ptr<ObserverToken> m_loadedObserver;
    std::weak_ptr<VQX3ContactsTableViewDataProviderDelegate> m_delegate;
    VQX3ContactListRows m_rows;
    int m_rowCount = 0;
    // The records of the contact rows asked for so far, by table row (stable in place).
    mutable std::unordered_map<std::size_t, VQX3ContactListRow> m_madeRows;
    mutable std::vector<VQX3ContactListRow> m_allRows;
    mutable bool m_allRowsMade = false;
    // The looks worked out so far, by row: a list of 100,000 contacts shows a screenful.
    mutable std::unordered_map<std::size_t, Cache> m_cache;
    std::optional<float> m_layoutFontPixels;
    // A contact row's height at that size, worked out once for the layout.
    int m_layoutContactRowHeight = 0;
    int m_cacheSortOrder = 0;
    unsigned m_cacheDisplayOrder = 0;
    bool m_cacheFavoritesAllowed = true;
    // The rows of each contact, made when first looked up after the rows changed.
    const QHash<const VQX3Contact*, QList<int>>& rowsByContact() const;
    mutable QHash<const VQX3Contact*, QList<int>> m_rowsByContact;
    mutable bool m_rowsByContactMade = false;
    CallStarter m_callStarter;
    ConversationStarter m_conversationStarter;
    std::shared_ptr<VQX3ContactContextMenuController> m_contextMenu;
    std::shared_ptr<VQX3ConversationMenuSelection> m_conversationSelection;
    std::shared_ptr<VQX3QIBConversationPopUpMenuViewController> m_conversationsPopup;
    QPointer<VQX3MenuWindow> m_conversationsPopupWindow;
    QPointer<QWidget> m_conversationsAnchor;
    int m_contextMenuRow = -1;
    std::shared_ptr<VQX3ContactContextMenuControllerCallDelegate> m_menuDelegate;
    std::unique_ptr<ObserverToken> m_presenceObserver;
    std::unique_ptr<ObserverToken> m_menuClosedObserver;
    std::unique_ptr<ObserverToken> m_avatarObserver;
    QSet<const VQX3Contact*> m_favoriteChanges;
};
