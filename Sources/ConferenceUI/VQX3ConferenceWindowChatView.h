#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class KXChatMessage;
class KXParticipant;
class QHBoxLayout;
class VQX3FlippedTableView;
class VQX3ClickableTableView;
class VQX3CustomComboBoxMenu;
class QPushButton;
class QVBoxLayout;
class VQX3ConferenceChatCellView;
class VQX3ConferenceChatMessagesModel;
class VQX3ConferenceChatTabBarButton;
class VQX3HoverButton;
class VQX3InputChatTextView;
class VQX3LineView;
class VQX3Popover;

inline const QString VQX3AutomationConferenceWindowChatViewIdentifier =
    QStringLiteral("VQX3AutomationConferenceWindowChatViewIdentifier");
inline const QString VQX3AutomationConferenceChatTabBarIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatTabBarIdentifier");
inline const QString VQX3AutomationConferenceChatParticipantsButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatParticipantsButtonIdentifier");
inline const QString VQX3AutomationConferenceChatMessagesTableIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatMessagesTableIdentifier");
inline const QString VQX3AutomationConferenceChatBottomBarIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatBottomBarIdentifier");
inline const QString VQX3AutomationConferenceRosterChatInputTextViewIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterChatInputTextViewIdentifier");
inline const QString VQX3AutomationConferenceChatClearButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatClearButtonIdentifier");
inline const QString VQX3AutomationConferenceChatParticipantsMenuIdentifier =
    QStringLiteral("VQX3AutomationConferenceChatParticipantsMenuIdentifier");

// What the chat panel asks of its controller.
class VQX3ConferenceWindowChatViewDelegate {
public:
    virtual ~VQX3ConferenceWindowChatViewDelegate() = default;
    // Shows the participant's private conversation, or the public one for none.
    virtual void setupPrivateChatWithParticipant(const std::shared_ptr<KXParticipant>& participant) = 0;
    virtual void retrieveParticipantsWithCompletionHandler(
        std::function<void(const std::optional<QList<std::shared_ptr<KXParticipant>>>&)> handler) = 0;
    virtual bool hasUnreadMessages(const std::shared_ptr<KXParticipant>& participant) = 0;
    // The first participant of the list with that id, or none.
    static std::shared_ptr<KXParticipant>
    participantObjectFromArray(const QList<std::shared_ptr<KXParticipant>>& participants, const QString& participantId);
};

// The conference chat's panel, top to bottom: the tab bar (the public and the private
// conversations' tabs, and the button of the participant menu), a line, the messages
// (the newest at the bottom), a line and the input bar with its clear button.
class VQX3ConferenceWindowChatView : public QWidget {
    Q_OBJECT
public:
    static constexpr int InputBarHeight = 40;
    static constexpr int InputBarMaximumHeight = 70;
    static constexpr int ParticipantMenuMaximumRows = 12;
    static constexpr int ParticipantMenuMinimumWidth = 240;
    static constexpr int TabBarLeftMargin = 5;
    static constexpr int TabBarSpacing = 9;
    static constexpr int TabBarHeight = 34;
    static constexpr int TabBarMinWidth = 150;
    static constexpr int ButtonSpacing = 9;
    static constexpr int MoreButtonWidth = 30;
    static constexpr int InputTextViewLeftMargin = 11;
    static constexpr int ClearButtonRightMargin = 10;
    static constexpr int ClearButtonMaximumHeight = 20;
    // The input's right edge from the bar's edge while the clear button shows.
    static constexpr int InputRightMarginWithClearButton = 40;

    explicit VQX3ConferenceWindowChatView(QWidget* parent = nullptr);
    ~VQX3ConferenceWindowChatView() override;

    void setUiDelegate(VQX3ConferenceWindowChatViewDelegate* delegate) { m_delegate = delegate; }
    VQX3FlippedTableView* messagesTable() const { return m_messages; }
    VQX3ConferenceChatMessagesModel* messagesModel() const { return m_messagesModel; }
    int messageCount() const;
    VQX3InputChatTextView* inputTextView() const { return m_input; }
    VQX3LineView* bottomBarView() const { return m_bottomBar; }
    VQX3LineView* tabBarBottomSeparator() const { return m_tabBarBottomSeparator; }
    VQX3LineView* bottomSeparator() const { return m_bottomSeparator; }
    QWidget* tabBarButtonsView() const { return m_tabBarButtonsView; }
    VQX3HoverButton* clearButton() const { return m_clearButton; }
    VQX3HoverButton* participantsButton() const { return m_participantsButton; }
    VQX3HoverButton* moreChatParticipantsButton() const { return m_participantsButton; }
    // The input's text container's line-fragment padding and 11: the input's right
    // margin while the clear button is hidden.
    int normalChatViewInputTextViewRightMargin() const;
    int textInputScrollViewTrailing() const { return m_inputTrailing; }
    // The input bar's height and 36 (the tab bar and the two separators): the chat is
    // never dragged lower. It is the view's minimum height.
    double minimumHeightForChat() const;

    // The tabs: the public one first, then one per private conversation.
    QList<VQX3ConferenceChatTabBarButton*> chatTabsButtonsArray() const { return m_tabs; }
    VQX3ConferenceChatTabBarButton* chatTabBarButtonForParticipantId(const QString& participantId) const;
    // A tab for the participant, unselected; the one there already when it has one.
    VQX3ConferenceChatTabBarButton* setupTabBarButtonWithParticipant(const std::shared_ptr<KXParticipant>& participant);
    // Selects the tab (the public one for an empty id) and hides its unread dot.
    void enableChatTabButtonForParticipantId(const QString& participantId);
    void disableTabBarButtons();
    void showClearButton();
    void hideClearButton();
    // The participant menu, filled from the controller's list of participants: the
    // private chats whose tab is out of sight, one row that tells, then everyone without
    // a private chat.
    void showParticipantsMenu();
    VQX3Popover* participantsPopover() const;
    QList<VQX3ConferenceChatCellView*> participantMenuCells() const { return m_menuCells; }
    VQX3CustomComboBoxMenu* comboBoxMenu() const { return m_comboBoxMenu; }
    // The participant menu's rows: the cell of a row, and a click on a row.
    VQX3ConferenceChatCellView* tableViewViewForRow(int row);
    void tableViewDidClickedRow(VQX3ClickableTableView* table, qint64 row);
    // Rows: section 1 the private chats out of sight, 2 the informative row, 3 the
    // participants to start one with; the largest integer for a row outside.
    int numberOfRowsInTable() const;
    qint64 sectionOfRow(int row) const;
    QString titleForRow(int row) const;
    double longestTitleWidth() const;
    // Places the tabs left to right and hides every one that does not fit whole.
    void setupConstraintsForTabBar();
    // Moves the participant's tab right after the public one and shows it.
    void reorderChatTabButtonsWithParticipant(const std::shared_ptr<KXParticipant>& participant);
    void setInputBarHeight(int height);
    // Shows the conversation; the newest end stays in sight when it was and the table
    // is visible, but only where the caller scrolls (the private path does not).
    void reloadMessages(const QList<std::shared_ptr<KXChatMessage>>& messages, bool scrollToTheLastMessage);
    void scrollToTheLastMessage();
    bool isAtNewestEnd() const;
    // The private chats in the order they were opened or chosen, the latest first (tab
    // order after a reorder).
    QList<std::shared_ptr<KXParticipant>> activeChatParticipantsArray() const { return m_allActiveChats; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutInputBar();
    void tabClicked(VQX3ConferenceChatTabBarButton* tab);
    bool isTabFullyShown(const VQX3ConferenceChatTabBarButton* tab) const;
    void reloadParticipantMenu();
    void participantMenuDidClickRow(int row);
    class MenuTableClicks;

    VQX3ConferenceWindowChatViewDelegate* m_delegate = nullptr;
    QHBoxLayout* m_tabLayout = nullptr;
    QList<VQX3ConferenceChatTabBarButton*> m_tabs;
    VQX3HoverButton* m_participantsButton = nullptr;
    VQX3FlippedTableView* m_messages = nullptr;
    VQX3ConferenceChatMessagesModel* m_messagesModel = nullptr;
    VQX3LineView* m_tabBarBottomSeparator = nullptr;
    VQX3LineView* m_bottomSeparator = nullptr;
    VQX3LineView* m_bottomBar = nullptr;
    VQX3InputChatTextView* m_input = nullptr;
    VQX3HoverButton* m_clearButton = nullptr;
    int m_inputTrailing = 0;
    QList<std::shared_ptr<KXParticipant>> m_allActiveChats;
    QWidget* m_tabStrip = nullptr;
    QWidget* m_tabBarButtonsView = nullptr;
    QPointer<VQX3Popover> m_participantsPopover;
    VQX3CustomComboBoxMenu* m_comboBoxMenu = nullptr;
    std::shared_ptr<MenuTableClicks> m_menuTableDelegate;
    QList<VQX3ConferenceChatCellView*> m_menuCells;
    QList<std::shared_ptr<KXParticipant>> m_activeChatParticipants;
    QList<std::shared_ptr<KXParticipant>> m_chatParticipants;
};
