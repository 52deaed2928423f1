#pragma once

#include "VQX3CallHistorySession.h"
#include "VQX3CallLogRowView.h"

#include "Sources/Core/VQX3VideoType.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class KXEditableContact;
class VQX3CallLogConversationMenu;
class VQX3CallLogMeetingJoin;
class VQX3ContactContextMenuController;
class ObserverToken;
class ScheduledTimer;
class VQX3CallLogsManager;
class VQX3ContactsManager;
class VQX3PlaceholderView;
class VQX3ScrollView;
class QMimeData;
struct VQX3VerdakDialRequest;

inline const QString VQX3AutomationCallLogsListViewIdentifier =
    QStringLiteral("VQX3AutomationCallLogsListViewIdentifier");
inline const QString VQX3AutomationCallLogsPlaceholderViewIdentifier =
    QStringLiteral("VQX3AutomationCallLogsPlaceholderViewIdentifier");

// The History list: one row per filtered history entry of the call-logs manager, or a
// placeholder text while there is none. It calls back, rejoins past portal meetings
// and asks its owner to open an entry's details. Reloads on every history update.
// Row views are made only for the entries on screen (and a few either side); scrolling
// hands the views that leave the screen to the entries that come onto it, so that a
// history of any length costs what a screenful does.
// To a screen reader it is a list named "Call history" whose items are the rows; to
// the keyboard it is one tab stop (the current row and its buttons), the arrows moving
// between the rows.
class VQX3CallLogsListView : public QWidget, public VQX3CallLogViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogsListView");
    inline static const QString TableIdentifier = QStringLiteral("VQX3AutomationCallLogsTableIdentifier");
    // The place a call back from the list counts as in the usage analytics.
    static constexpr qint64 RecentsListCallOrigination = 6;

    // Who carries out a call back: the number, video or not, and whether dialing rules
    // apply. By default the session's call session manager.
    using CallStarter = std::function<void(const QString& number, bool video, bool applyDialingRules)>;
    // Who joins a past portal meeting: by default the shared portal dialer, with the
    // alerts of a failed join.
    using MeetingJoiner = std::function<void(const VQX3VerdakDialRequest& request)>;

    // The list shows the session's current call log, asked at each use (a new sign-in
    // brings its own); `manager`, when given (a test's own log), is shown while it lives,
    // held weakly. The calls, contacts and the shared control of its rows are the
    // session's.
    VQX3CallLogsListView(std::shared_ptr<VQX3CallLogsManager> manager, std::shared_ptr<VQX3CallHistorySession> session,
                         QWidget* parent = nullptr);
    ~VQX3CallLogsListView() override;

    void setCallStarter(CallStarter starter) { m_callStarter = std::move(starter); }
    void setMeetingJoiner(MeetingJoiner joiner) { m_meetingJoiner = std::move(joiner); }
    // Told which entry to show in detail.
    void setDetailsHandler(std::function<void(const VQX3CallLogItemPtr&)> handler) {
        m_detailsHandler = std::move(handler);
    }

    // Told of a new contact to show in the contact form (the caller of an entry added
    // to the contacts).
    using NewContactHandler = std::function<void(const std::shared_ptr<KXEditableContact>& contact)>;
    void setNewContactHandler(NewContactHandler handler) { m_newContactHandler = std::move(handler); }
    // Opens a contact menu next to a row: 0 the audio-call numbers, 1 the video-call
    // numbers, 3 the full menu. A number picked in it comes back through
    // contextMenuDidRequestCallWithAddress(). By default the list's own contact menu.
    using ContactMenuPresenter = std::function<void(const std::shared_ptr<VQX3Contact>& contact,
                                                    const VQX3CallLogItemPtr& item, int menuType, QWidget* row)>;
    void setContactMenuPresenter(ContactMenuPresenter presenter) { m_contactMenuPresenter = std::move(presenter); }

    // A new contact holding the entry's remote number as its default number, made by the
    // contacts manager (nothing without one).
    static std::shared_ptr<KXEditableContact> editableContactFromLogItem(VQX3ContactsManager* contacts,
                                                                         const VQX3CallLogItemPtr& item);
    // Adds the entry's remote number to a new contact as its default work number.
    static void addRemoteNumberOfLogItem(const VQX3CallLogItemPtr& item, KXEditableContact& contact);

    void reloadData();
    // After the local calendar day changed (at midnight, or found on waking from
    // sleep): a reload soon after on the main thread, so that "Today" and
    // "Yesterday" stay true.
    void reloadDataAfterDayChange();
    // The next local midnight after the instant: when the list reloads next.
    static QDateTime nextDayChangeAfter(const QDateTime& now);
    VQX3ScrollView* scrollView() const { return m_scrollView; }
    // The row views made, in the order of their rows: those of the entries on screen and
    // a few either side (every entry of a short history), the first for `firstShownRow()`.
    QList<VQX3CallLogRowView*> rows() const { return m_rows; }
    quint64 firstShownRow() const { return m_firstRow; }
    // The view of an entry, while it is made (else nothing).
    VQX3CallLogRowView* viewForRow(quint64 row) const;
    // The entries [first, end) that get row views, for `count` entries of `rowHeight`
    // seen from `offset` through a viewport `viewportHeight` high: those on screen with
    // `ShownRowsMargin` either side, and never fewer than `MinimumShownRows` while the
    // history has them.
    static constexpr quint64 ShownRowsMargin = 4;
    // (Each row view costs its buttons and a contact look-up: a list not yet shown makes
    // about a screenful, not more.)
    static constexpr quint64 MinimumShownRows = 12;
    static std::pair<quint64, quint64> shownRowsRange(quint64 count, int rowHeight, int offset, int viewportHeight);
    VQX3PlaceholderView* placeholderView() const { return m_placeholder; }
    // The placeholder text for a manager state.
    static QString placeholderTextForState(quint64 state);

    // The call-back and rejoin rules.
    void callWithCallLogItem(const VQX3CallLogItemPtr& item, bool video);
    void joinMeetingWithCallLogItem(const VQX3CallLogItemPtr& item, bool video);
    // The presentation-only question, the callback popover and the join alerts.
    const std::shared_ptr<VQX3CallLogMeetingJoin>& meetingJoin() const { return m_meetingJoin; }
    VQX3VideoType videoTypePreferringVideoUsage(bool video) const;
    // A number was picked in an entry's contact menu: a past portal meeting is rejoined,
    // anything else dials the picked number.
    void contextMenuDidRequestCallWithAddress(const QString& address, const VQX3CallLogItemPtr& item, bool video);

    // Entries dragged out of the list become contacts: the groups of the rows are taken
    // when the drag starts, and the list fills as their remote contacts are resolved.
    // The contacts manager is told that contacts of the history are dragged, and holds
    // the list as it fills. The first row's contact is handed to `firstContact`.
    std::shared_ptr<QList<std::shared_ptr<VQX3Contact>>>
    callLogContactsForDraggedRows(const QList<quint64>& rows,
                                  std::function<void(const std::shared_ptr<VQX3Contact>&)> firstContact = {});
    // What a drag of these rows carries: the drag image and the staging area's drop
    // image, filled in once the first row's contact is known (then `written` is told).
    QMimeData* mimeDataForDraggedRows(const QList<quint64>& rows, std::function<void()> written = {});
    // Puts the images of a drag of `count` contacts, the first being `contact`, on `data`.
    // The contacts manager's orders name the contact (the default orders without one).
    static void processPasteboardWithContact(const std::shared_ptr<VQX3Contact>& contact, qint64 count, QMimeData* data,
                                             const VQX3ContactsManager* contacts);
    // The name under the drag image: the contact's for one, else the number of contacts.
    static QString dragTitleForContact(const std::shared_ptr<VQX3Contact>& contact, qint64 count,
                                       const VQX3ContactsManager* contacts);
    // Drags a row out of the list as a contact (a blocking drag loop). The drag shows the
    // row's badge from its start, so it starts once the badge is drawn (the row's
    // contact resolved), provided the button is still held then.
    void startDragForRow(quint64 row) override;
    void rowDidTakeKeyFocus(quint64 row) override;
    void moveKeyFocusFromRow(quint64 row, int key) override;
    // The row that Tab reaches in the list; the arrows move it.
    quint64 keyboardCurrentRow() const { return m_keyboardCurrentRow; }

    // --- VQX3CallLogViewDelegate -----------------------------------------------------
    void showCallLogDetails(quint64 row) override;
    void audioCallForCallLogWithIndex(quint64 row) override;
    void videoCallForCallLogWithIndex(quint64 row) override;
    bool isSharedControlEnabled() const override;
    bool isSharedControlConnectedToEndpoint() const override;
    bool isOtherPhoneActivated() const override;
    void makeFavoriteCallLogWithIndex(quint64 row) override;
    void addContactFromCallLogWithIndex(quint64 row) override;
    void addContactFromCallLogWithContact(const std::shared_ptr<VQX3Contact>& contact) override;
    void showMoreInfoForCallLogWithContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row) override;
    void showAudioCallMenuForContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row) override;
    void showVideoCallMenuForContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row) override;
    void imForCallLogWithIndex(quint64 row) override;
    void showConversationListForContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row) override;

    // The contact or conversation menu last opened; at most one is open.
    VQX3ContactContextMenuController* contextMenu() const { return m_contextMenu.get(); }
    VQX3CallLogConversationMenu* conversationMenu() const { return m_conversationMenu.get(); }
    void closeContextMenu();
    void closeConversationsList();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // While the current row is off screen the list holds the keyboard focus itself.
    void keyPressEvent(QKeyEvent* event) override;

private:
    class MenuCallDelegate;
    void buildScrollView(const QPalette& background);
    void makeCallActions();
    void observeChanges();
    void sizeDocument(int width, int rowHeight);
    void releaseFocusFrom(const QList<VQX3CallLogRowView*>& spare);
    VQX3CallLogRowView* fillRowView(VQX3CallLogRowView* view, QList<VQX3CallLogRowView*>& spare, quint64 row,
                                    bool reconfigure);
    // Sizes the document to the entries and gives the entries in view their row views;
    // `reconfigure` configures every view again (after the history changed).
    void layoutRows(bool reconfigure);
    void presentContactMenu(const std::shared_ptr<VQX3Contact>& contact, const VQX3CallLogItemPtr& item, int menuType,
                            QWidget* row);
    void showContextMenuForContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row, int menuType);
    void setKeyboardCurrentRow(quint64 row);
    // Runs the drag of a row that carries `data`, when the button is still held.
    void runDrag(QMimeData* data);

    // The call log shown now (none before the first sign-in; empty while signed out).
    std::shared_ptr<VQX3CallLogsManager> manager() const;

    const std::weak_ptr<VQX3CallLogsManager> m_givenManager;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
    VQX3ScrollView* m_scrollView = nullptr;
    QWidget* m_document = nullptr;
    QList<VQX3CallLogRowView*> m_rows;
    quint64 m_firstRow = 0;
    quint64 m_count = 0;
    quint64 m_keyboardCurrentRow = 0;
    // A row's drag waiting for its badge: what it will carry.
    QPointer<QMimeData> m_pendingDrag;
    VQX3PlaceholderView* m_placeholder = nullptr;
    CallStarter m_callStarter;
    MeetingJoiner m_meetingJoiner;
    std::shared_ptr<VQX3CallLogMeetingJoin> m_meetingJoin;
    std::function<void(const VQX3CallLogItemPtr&)> m_detailsHandler;
    // The last-conversation lookup of the latest message request, kept until it answers.
    std::shared_ptr<void> m_lastConversation;
    NewContactHandler m_newContactHandler;
    ContactMenuPresenter m_contactMenuPresenter;
    std::shared_ptr<MenuCallDelegate> m_menuCallDelegate;
    std::shared_ptr<VQX3ContactContextMenuController> m_contextMenu;
    std::unique_ptr<VQX3CallLogConversationMenu> m_conversationMenu;
    std::unique_ptr<ObserverToken> m_updates;
    std::unique_ptr<ObserverToken> m_menuClosed;
    void scheduleDayChange();
    std::shared_ptr<ScheduledTimer> m_dayChange;
    // The rows' pictures, drawn once for all rows until the appearance changes.
    QImage rowImage(const QString& name);
    QHash<QString, QImage> m_rowImages;
    std::unique_ptr<ObserverToken> m_appearance;
    std::shared_ptr<void> m_wakeSubscription;
};
