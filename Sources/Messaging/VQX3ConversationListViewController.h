#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class VQX3CallsSession;
class VQX3ConversationViewEnvironment;

class QListView;
class VQX3MenuFlowController;
class VQX3MenuNode;
class VQX3MenuWindow;
class VQX3Popover;
class VQX3QIBConversationPopUpMenuViewController;
class VQX3HoverButton;
class VQX3MessagingConversation;
class VQX3QIBMessagingManager;
enum class VQX3MessagingManagerState : unsigned;
class VQX3Tap2CallMainController;

inline const QString VQX3AutomationConversationsListViewControllerIdentifier =
    QStringLiteral("VQX3AutomationConversationsListViewControllerIdentifier");
inline const QString VQX3AutomationQibShortcutsMenuIdentifier =
    QStringLiteral("VQX3AutomationQibShortcutsMenuIdentifier");
inline const QString VQX3AutomationQibMultiPartyShortcutsMenuIdentifier =
    QStringLiteral("VQX3AutomationQibMultiPartyShortcutsMenuIdentifier");
inline const QString VQX3AutomationQibContactShortcutsMenuIdentifier =
    QStringLiteral("VQX3AutomationQibContactShortcutsMenuIdentifier");

// The rows of the Messages list: a placeholder while nothing can be listed (its text
// by the manager's state), the recent search phrases while the search field is open,
// the conversations (most recent first, no drafts) or the search results, and the
// "No search result." row after a search that found nothing.
class VQX3ConversationListModel : public QAbstractListModel {
public:
    enum class RowKind : int { Placeholder = 0, Error = 1, Phrase = 2, Conversation = 3, NoResult = 4 };
    enum Role {
        KindRole = Qt::UserRole + 1,
        LastMessageRole,
        TimeRole,
        UnreadRole,
        ErrorTypeRole,
        // A conversation row's pictures: the other party's avatar (the multi-party
        // picture for several people), its presence dot (only with a matched contact),
        // the badge of the conversation's type, the attachment icon's name (empty without
        // attachments).
        AvatarRole,
        PresenceImageRole,
        TypeImageRole,
        AttachmentImageRole,
        // The unread badge's text, empty while it is hidden (no unread content, or the
        // conversation is no longer active and shows the historical badge instead).
        BadgeRole,
        BadgeImageRole,
        HistoricalRole,
        LookRole,
    };
    // The text looks of a conversation row: opened, new of provider type 0, new of any
    // other provider; hovered rows are drawn white over the orange ground.
    enum class Look : int { Opened = 0, NewProviderZero = 1, NewOther = 2 };
    struct RowLook {
        QString nameColor;
        QString messageColor;
        QString timeColor;
        int nameSize = 12;
        int messageSize = 11;
        int timeSize = 11;
        bool bold = false;
        QString badgeImage;
    };
    static Look lookFor(unsigned providerType, bool unreadSinceLastAccess);
    static RowLook rowLook(Look look, bool hovered);
    // The unread badge's text: hidden (empty) without unread content or for a conversation
    // that is no longer active.
    static QString badgeText(int unreadCount, const QString& description, bool active);
    // Writes the opened or new look a conversation's row takes to the debug log.
    static void logLookOf(VQX3MessagingConversation& conversation);

    explicit VQX3ConversationListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setManager(const std::shared_ptr<VQX3QIBMessagingManager>& manager) { m_manager = manager; }
    // Takes the phrases or conversations anew; each conversation recomputes its name.
    void reload(bool searchActive);
    bool searchActive() const { return m_searchActive; }
    int numberOfConversationsToShow() const;
    RowKind kindOfRow(int row) const;
    std::shared_ptr<VQX3MessagingConversation> conversationAtRow(int row) const;
    QString phraseAtRow(int row) const;
    // The last-message line during a search: "(1 match)" or "(n matches)" before the
    // message (a blank before it without results).
    static QString searchMessageForMessage(const QString& message, qsizetype results);
    // The placeholder's text for the manager's state and availability.
    static QString placeholderText(VQX3MessagingManagerState state, bool available);
    int rowHeight() const;
    // Where a conversation row draws its parts: the name with the time at the right on
    // the upper line, the last message with the unread badge at the right below. While
    // the shortcuts stand over the row's right end (shortcutsRoom, from the row's right
    // edge) the time is not drawn (an empty rectangle) and the texts and the badge end
    // before them.
    struct ConversationRowRects {
        QRect name;
        QRect time;
        QRect lastMessage;
        QRect badge;
    };
    static ConversationRowRects conversationRowRects(const QRect& row, int timeWidth, int badgeWidth,
                                                     int shortcutsRoom);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // The row's text as shown (DisplayRole) or as read out (AccessibleTextRole).
    QVariant rowText(const QModelIndex& index, RowKind kind, int role) const;

    std::shared_ptr<VQX3QIBMessagingManager> m_manager;
    bool m_searchActive = false;
    QList<std::shared_ptr<VQX3MessagingConversation>> m_conversations;
    QStringList m_phrases;
};

// The content of the main window's Messages tab: the conversation-history list. It is
// the messaging manager's search delegate while it lives. A conversation row opens the
// conversation in the messaging window; the row under the pointer shows its shortcuts
// (open, call, the conversation menu). A phrase row searches for its phrase.
class VQX3ConversationListViewController : public QWidget {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConversationsListViewController");
    // The four shortcuts of the hovered row take this much of its right end.
    static constexpr int ShortcutsWidth = 96;
    inline static const QString ListIdentifier = QStringLiteral("VQX3AutomationQIBConversationHistoryListIdentifier");
    inline static const QString OpenButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationHistoryOpenButtonIdentifier");
    inline static const QString CallButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationHistoryCallButtonIdentifier");
    inline static const QString VideoButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationHistoryVideoButtonIdentifier");
    inline static const QString MenuButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationHistoryMenuButtonIdentifier");
    inline static const QString StartNewConversationItemIdentifier =
        QStringLiteral("VQX3AutomationQibStartNewConversationMenuItemIdentifier");
    inline static const QString MarkAllAsReadItemIdentifier =
        QStringLiteral("VQX3AutomationQibShortcutsMarkAllAsReadeMenuItemIdentifier");
    inline static const QString LeaveItemIdentifier =
        QStringLiteral("VQX3AutomationQibShortcutsLeaveConversationMenuItemIdentifier");

    // The session (non-null) gives the call sessions the call shortcuts follow; the
    // environment (non-null) tells which calls can start.
    VQX3ConversationListViewController(const std::shared_ptr<VQX3QIBMessagingManager>& manager,
                                       std::shared_ptr<VQX3CallsSession> session,
                                       std::shared_ptr<VQX3ConversationViewEnvironment> environment,
                                       QWidget* parent = nullptr);
    ~VQX3ConversationListViewController() override;

    void updateMessagingManager(const std::shared_ptr<VQX3QIBMessagingManager>& manager);
    void setSearchActive(bool active);
    bool searchActive() const { return m_model->searchActive(); }
    void didUpdateConversation();
    void didUpdateConversationData();
    VQX3ConversationListModel* model() const { return m_model; }
    QListView* tableView() const;
    // Activates a row as a click would: a conversation opens, a phrase is searched.
    void activateRow(int row);
    // The conversation menu of a row ("Mark All as Read", "Leave Conversation").
    VQX3MenuWindow* showConversationMenuForRow(int row);
    // The call shortcuts of a row: a one-to-one conversation calls its participant's
    // preferred number at once (nothing without one); several people open the
    // tap-to-call popover to choose whom.
    void showLeftClickCallActionForRow(int row, bool video);
    // A right click on a call shortcut: always the tap-to-call popover.
    void showRightClickCallMenuForRow(int row, bool video);
    // A right click on the open shortcut: for several people "Start a new
    // conversation:" with all of them, else the participant's contact's messaging
    // menu (none without a contact).
    VQX3MenuWindow* showRightClickConversationMenuForRow(int row);
    std::shared_ptr<VQX3Tap2CallMainController> tap2CallController() const { return m_tap2Call; }
    // The row the shortcuts stand over, or -1.
    int hoveredRow() const { return m_hoveredRow; }
    void showShortcutsForRow(int row);
    // The call shortcuts of the hovered row: shown only where calling is allowed, enabled
    // where the conversation's participants can be called while the call gate is open,
    // the tooltip the number or "No Phone Number". Run again by the call gates, the
    // participants' updates and changed conversation data; until then, after the rows
    // were taken anew, both call shortcuts name the number.
    void updateDialButtonStates();
    // Whether a menu of a row is open, its own or the tap-to-call one (the row stays
    // hovered and the list does not scroll meanwhile).
    bool menuIsOpen() const;
    // The shortcut menu shown last (the contact's messaging menu included), while it exists.
    VQX3MenuWindow* menuWindow() const { return m_menuWindow; }
    bool scrollingEnabled() const { return !menuIsOpen(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTable();
    void buildShortcuts();
    void observeCallGates();
    void connectShortcuts();
    // A right click brings the window to the front first.
    void raiseForRightClick();
    VQX3MenuWindow* showShortcutMenu(const QList<std::shared_ptr<VQX3MenuNode>>& entries, const QString& identifier,
                                     QWidget* anchor);
    void releaseShortcutMenu();
    void callMenuForRow(int row, bool video);
    // The row whose menu or tap-to-call popover is open, or -1.
    void setCurrentRow(int row);
    void popoverDidOpen(VQX3Popover* popover);
    void popoverDidCloseByUserInteraction(VQX3Popover* popover);
    // A row's menu closed: the hovered look stays only under the pointer.
    void menuDidClose();
    // Takes the rows anew: their call shortcuts name the number until reported again.
    void reloadRows(bool searchActive);
    void showDialButtonStates();
    class Relay;
    std::shared_ptr<VQX3QIBMessagingManager> m_manager;
    std::shared_ptr<Relay> m_relay;
    std::shared_ptr<VQX3Tap2CallMainController> m_tap2Call;
    VQX3ConversationListModel* m_model = nullptr;
    QPointer<QListView> m_table;
    QPointer<QWidget> m_shortcuts;
    QPointer<VQX3HoverButton> m_open;
    QPointer<VQX3HoverButton> m_call;
    QPointer<VQX3HoverButton> m_videoCall;
    QPointer<VQX3HoverButton> m_menuButton;
    class PopoverRelay;
    std::shared_ptr<PopoverRelay> m_popoverRelay;
    std::shared_ptr<VQX3MenuNode> m_rootMenuNode;
    std::shared_ptr<VQX3MenuFlowController> m_menuFlowController;
    QPointer<VQX3MenuWindow> m_menuWindow;
    std::shared_ptr<VQX3QIBConversationPopUpMenuViewController> m_messagesPopup;
    int m_currentRow = -1;
    int m_hoveredRow = -1;
    // The call states were reported again since the rows were taken: for every row (a
    // gate, changed conversation data) or for the rows of these conversations (their
    // participants' updates).
    bool m_callStatesReported = false;
    QSet<const void*> m_callStatesReportedFor;
    ObserverToken m_participantObserver;
    std::vector<ObserverToken> m_pictureObservers;
    ObserverToken m_callMenuObserver;
    const std::shared_ptr<VQX3CallsSession> m_session;
    const std::shared_ptr<VQX3ConversationViewEnvironment> m_environment;
};
