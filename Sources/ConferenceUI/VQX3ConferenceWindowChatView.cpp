#include "VQX3ConferenceWindowChatView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Conference/KXChat.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Sources/ConferenceUI/VQX3ConferenceChatCellView.h"
#include "Sources/ConferenceUI/VQX3ConferenceChatTabBarButton.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3Tables.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Messaging/VQX3InputChatTextView.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include "Sources/ConferenceUI/VQX3ConferenceChatMessagesModel.h"
#include "Sources/Messaging/VQX3QIBMessageRowDelegate.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QStandardItemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QTextDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

std::shared_ptr<KXParticipant> VQX3ConferenceWindowChatViewDelegate::participantObjectFromArray(
    const QList<std::shared_ptr<KXParticipant>>& participants, const QString& participantId) {
    for (const auto& participant : participants) {
        if (participant && participant->participantId() == participantId) {
            return participant;
        }
    }
    return nullptr;
}

// The participant menu's table reports its clicks to the panel while the panel lives.
class VQX3ConferenceWindowChatView::MenuTableClicks : public VQX3ClickableTableViewDelegate {
public:
    explicit MenuTableClicks(VQX3ConferenceWindowChatView* panel) : m_panel(panel) {}
    void tableViewDidClickedRow(VQX3ClickableTableView* table, qint64 row) override {
        if (m_panel) {
            m_panel->tableViewDidClickedRow(table, row);
        }
    }

private:
    QPointer<VQX3ConferenceWindowChatView> m_panel;
};

VQX3ConferenceWindowChatView::VQX3ConferenceWindowChatView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationConferenceWindowChatViewIdentifier);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The tab bar: the tabs from the left, the participant menu's button at the right.
    auto* tabStrip = m_tabStrip = new QWidget(this);
    tabStrip->setObjectName(VQX3AutomationConferenceChatTabBarIdentifier);
    tabStrip->setFixedHeight(TabBarHeight);
    m_tabLayout = new QHBoxLayout(tabStrip);
    m_tabLayout->setContentsMargins(0, 0, ButtonSpacing, 0);
    m_tabLayout->setSpacing(ButtonSpacing);
    // One that does not fit whole is hidden and its chat is found in the participant menu.
    m_tabBarButtonsView = new QWidget(tabStrip);
    m_tabBarButtonsView->setMinimumWidth(TabBarMinWidth);
    m_tabBarButtonsView->installEventFilter(this);
    m_tabLayout->addWidget(m_tabBarButtonsView, 1);
    m_participantsButton = new VQX3HoverButton(tabStrip);
    m_participantsButton->setObjectName(VQX3AutomationConferenceChatParticipantsButtonIdentifier);
    m_participantsButton->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("conf-chat-menu-n")));
    m_participantsButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("conf-chat-menu-h")));
    m_participantsButton->setToolTip(
        VQX3LocalizedString("VQX3ConferenceChat.participantsButton.accessibility", "Start a private chat"));
    m_participantsButton->setAccessibleName(m_participantsButton->toolTip());
    m_participantsButton->setFocusPolicy(Qt::StrongFocus);
    m_participantsButton->setFixedSize(MoreButtonWidth, TabBarHeight);
    m_tabLayout->addWidget(m_participantsButton, 0, Qt::AlignTop);
    connect(m_participantsButton, &QAbstractButton::clicked, this, [this] { showParticipantsMenu(); });
    layout->addWidget(tabStrip);
    setupTabBarButtonWithParticipant(nullptr);
    m_tabs.first()->setChecked(true);

    m_tabBarBottomSeparator = new VQX3LineView(this);
    m_tabBarBottomSeparator->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    m_tabBarBottomSeparator->setFixedHeight(1);
    layout->addWidget(m_tabBarBottomSeparator);

    // The messages, the newest at the bottom, as the messaging window's text rows.
    m_messages = new VQX3FlippedTableView(this);
    m_messages->setObjectName(VQX3AutomationConferenceChatMessagesTableIdentifier);
    m_messages->setAccessibleName(VQX3LocalizedString("VQX3ConferenceChat.messages.accessibility", "Chat messages"));
    // One column, no header, no grid, each row as high as its message.
    m_messages->horizontalHeader()->hide();
    m_messages->horizontalHeader()->setStretchLastSection(true);
    m_messages->verticalHeader()->hide();
    m_messages->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_messages->setShowGrid(false);
    m_messages->setWordWrap(true);
    m_messages->setSelectionMode(QAbstractItemView::NoSelection);
    m_messages->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_messages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_messages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messages->setFrameShape(QFrame::NoFrame);
    m_messages->setAutoFillBackground(true);
    QPalette white = m_messages->palette();
    white.setColor(QPalette::Base, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_messages->setPalette(white);
    m_messagesModel = new VQX3ConferenceChatMessagesModel(this);
    m_messages->setModel(m_messagesModel);
    // The chat's rows are plain texts: no conversation, so no animated emojis to follow.
    auto* rows = new VQX3QIBMessageRowDelegate(nullptr, nullptr, m_messages);
    rows->setTextWidthRule(&VQX3ConferenceChatMessagesModel::textWidthForTable);
    m_messages->setItemDelegate(rows);
    m_messages->viewport()->installEventFilter(this);
    layout->addWidget(m_messages, 1);

    m_bottomSeparator = new VQX3LineView(this);
    m_bottomSeparator->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    m_bottomSeparator->setFixedHeight(1);
    layout->addWidget(m_bottomSeparator);

    // The input bar: the input 11 from the left, 20 lower than the bar and centred in it,
    // and the clear button 10 from the right while there is text.
    m_bottomBar = new VQX3LineView(this);
    m_bottomBar->setObjectName(VQX3AutomationConferenceChatBottomBarIdentifier);
    m_bottomBar->installEventFilter(this);
    m_input = new VQX3InputChatTextView(
        VQX3LocalizedString("VQX3ConferenceChat.publicChat.inputTextViewPlaceholder", "Enter public message..."),
        m_bottomBar);
    m_input->setObjectName(VQX3AutomationConferenceRosterChatInputTextViewIdentifier);
    m_input->setAccessibleName(VQX3LocalizedString("VQX3ConferenceChat.input.accessibility", "Chat message"));
    m_input->setAcceptRichText(false);
    m_input->setFrameShape(QFrame::NoFrame);
    // One point of padding around the text, as a text container's line fragment has.
    m_input->document()->setDocumentMargin(1);
    m_input->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_input->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_input->viewport()->setAutoFillBackground(false);
    m_input->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    m_clearButton = new VQX3HoverButton(m_bottomBar);
    m_clearButton->setObjectName(VQX3AutomationConferenceChatClearButtonIdentifier);
    m_clearButton->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("qib-clear-n")));
    m_clearButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("qib-clear-h")));
    m_clearButton->setAccessibleName(VQX3LocalizedString("VQX3ConferenceChat.clearButton.accessibility", "Clear"));
    m_clearButton->setToolTip(m_clearButton->accessibleName());
    m_clearButton->setFocusPolicy(Qt::StrongFocus);
    m_clearButton->setFixedSize(ClearButtonMaximumHeight, ClearButtonMaximumHeight);
    m_clearButton->hide();
    m_inputTrailing = normalChatViewInputTextViewRightMargin();
    setInputBarHeight(InputBarHeight);
    layout->addWidget(m_bottomBar);

    // The participant menu: a bubble without arrow that floats and closes when it loses
    // the keyboard.
    m_participantsPopover = new VQX3Popover();
    m_participantsPopover->setObjectName(VQX3AutomationConferenceChatParticipantsMenuIdentifier);
    m_participantsPopover->setPopoverBackgroundColor(QColor(Qt::transparent));
    m_participantsPopover->setClosesWhenResignsKey(true);
    m_participantsPopover->setEdgeMask(7);
    m_participantsPopover->setPreferredArrowPosition(1.0);
    m_participantsPopover->setArrowHeight(0.0);
    m_participantsPopover->setArrowWidth(0.0);
    m_participantsPopover->setFloatingLevel(true);
    // The menu is the combo menu's clickable table, whose rows the panel gives and whose
    // clicks it answers.
    m_comboBoxMenu = new VQX3CustomComboBoxMenu();
    m_comboBoxMenu->setAccessibleName(
        VQX3LocalizedString("VQX3ConferenceChat.participantsButton.accessibility", "Start a private chat"));
    auto* shadow = new QGraphicsDropShadowEffect(m_comboBoxMenu);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 1);
    m_comboBoxMenu->setGraphicsEffect(shadow);
    m_menuTableDelegate = std::make_shared<MenuTableClicks>(this);
    m_comboBoxMenu->tableView()->setTableViewDelegate(m_menuTableDelegate);
    m_comboBoxMenu->tableView()->setFocusPolicy(Qt::NoFocus);
    m_participantsPopover->setSubViewController(m_comboBoxMenu);
}

VQX3ConferenceWindowChatView::~VQX3ConferenceWindowChatView() {
    m_participantsButton->disconnect(this);
    if (m_participantsPopover) {
        m_participantsPopover->close();
        m_participantsPopover->deleteLater();
    }
}

double VQX3ConferenceWindowChatView::minimumHeightForChat() const { return m_bottomBar->height() + 36; }

int VQX3ConferenceWindowChatView::messageCount() const { return m_messagesModel->rowCount(); }

int VQX3ConferenceWindowChatView::normalChatViewInputTextViewRightMargin() const {
    return int(m_input->document()->documentMargin()) + InputTextViewLeftMargin;
}

void VQX3ConferenceWindowChatView::layoutInputBar() {
    const QRect bar = m_bottomBar->rect();
    const int height = std::max(0, bar.height() - 20);
    const int width = std::max(0, bar.width() - InputTextViewLeftMargin - m_inputTrailing);
    m_input->setGeometry(InputTextViewLeftMargin, (bar.height() - height) / 2, width, height);
    QRect clear(QPoint(0, 0), m_clearButton->size());
    clear.moveCenter(
        QPoint(bar.width() - ClearButtonRightMargin - m_clearButton->width() / 2, m_input->geometry().center().y()));
    m_clearButton->setGeometry(clear);
}

void VQX3ConferenceWindowChatView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_messages) {
        m_messagesModel->setTableWidth(m_messages->viewport()->width());
    }
}

VQX3ConferenceChatTabBarButton*
VQX3ConferenceWindowChatView::chatTabBarButtonForParticipantId(const QString& participantId) const {
    for (auto* tab : m_tabs) {
        if (tab->participantId() == participantId) {
            return tab;
        }
    }
    return nullptr;
}

VQX3ConferenceChatTabBarButton*
VQX3ConferenceWindowChatView::setupTabBarButtonWithParticipant(const std::shared_ptr<KXParticipant>& participant) {
    if (!participant && !m_tabs.isEmpty()) {
        return m_tabs.first();
    }
    // One tab per partner, however the conversation was opened.
    if (auto* existing = participant ? chatTabBarButtonForParticipantId(participant->participantId()) : nullptr) {
        return existing;
    }
    auto* tab = new VQX3ConferenceChatTabBarButton(participant, m_tabBarButtonsView);
    m_tabs << tab;
    connect(tab, &QPushButton::clicked, this, [this, tab] { tabClicked(tab); });
    if (participant) {
        m_allActiveChats.insert(0, participant);
    }
    tab->show();
    setupConstraintsForTabBar();
    return tab;
}

void VQX3ConferenceWindowChatView::tabClicked(VQX3ConferenceChatTabBarButton* tab) {
    tab->setHasUnreadMessage(false);
    if (m_delegate) {
        m_delegate->setupPrivateChatWithParticipant(tab->itemParticipant());
    }
    enableChatTabButtonForParticipantId(tab->participantId());
}

void VQX3ConferenceWindowChatView::enableChatTabButtonForParticipantId(const QString& participantId) {
    for (auto* tab : m_tabs) {
        const bool selected = tab->participantId() == participantId;
        tab->setChecked(selected);
        if (selected) {
            tab->setHasUnreadMessage(false);
        }
    }
}

void VQX3ConferenceWindowChatView::disableTabBarButtons() {
    for (auto* tab : m_tabs) {
        tab->setChecked(false);
    }
}

void VQX3ConferenceWindowChatView::showClearButton() {
    m_clearButton->show();
    m_inputTrailing = InputRightMarginWithClearButton;
    layoutInputBar();
}

void VQX3ConferenceWindowChatView::hideClearButton() {
    m_clearButton->hide();
    m_inputTrailing = normalChatViewInputTextViewRightMargin();
    layoutInputBar();
}

void VQX3ConferenceWindowChatView::setInputBarHeight(int height) {
    m_bottomBar->setFixedHeight(std::clamp(height, InputBarHeight, InputBarMaximumHeight));
    layoutInputBar();
    setMinimumHeight(int(minimumHeightForChat()));
}

bool VQX3ConferenceWindowChatView::isTabFullyShown(const VQX3ConferenceChatTabBarButton* tab) const {
    // Its visible width is all of its width.
    return tab->isVisibleTo(m_tabBarButtonsView) && tab->width() > 0 && tab->geometry().left() >= 0 &&
           tab->geometry().right() < m_tabBarButtonsView->width();
}

VQX3Popover* VQX3ConferenceWindowChatView::participantsPopover() const { return m_participantsPopover; }

int VQX3ConferenceWindowChatView::numberOfRowsInTable() const {
    return int(m_activeChatParticipants.size() + m_chatParticipants.size() + 1);
}

qint64 VQX3ConferenceWindowChatView::sectionOfRow(int row) const {
    const int active = int(m_activeChatParticipants.size());
    if (row >= 0 && row < active) {
        return 1;
    }
    if (row == active) {
        return 2;
    }
    if (row > active && row < numberOfRowsInTable()) {
        return 3;
    }
    return std::numeric_limits<qint64>::max();
}

QString VQX3ConferenceWindowChatView::titleForRow(int row) const {
    const int active = int(m_activeChatParticipants.size());
    switch (sectionOfRow(row)) {
    case 1:
        return m_activeChatParticipants.at(row)->displayName();
    case 2:
        return m_chatParticipants.isEmpty()
                   ? VQX3LocalizedString("VQX3ConferenceChat.publicChat.informativeCell",
                                         "There is no one else to private chat with")
                   : VQX3LocalizedString("VQX3ConferenceChat.privateChat.startChatLabel", "Start private chat with");
    case 3:
        return m_chatParticipants.at(row - active - 1)->displayName();
    default:
        return QString();
    }
}

double VQX3ConferenceWindowChatView::longestTitleWidth() const {
    const QFontMetricsF metrics(VQX3ConferenceChatCellView::titleFont());
    double widest = 0;
    for (int row = 0; row < numberOfRowsInTable(); ++row) {
        widest = std::max(widest, metrics.horizontalAdvance(titleForRow(row)));
    }
    return widest + VQX3ConferenceChatCellView::titlePadding();
}

void VQX3ConferenceWindowChatView::showParticipantsMenu() {
    if (!m_delegate) {
        return;
    }
    QPointer<VQX3ConferenceWindowChatView> guard(this);
    m_delegate->retrieveParticipantsWithCompletionHandler(
        [guard](const std::optional<QList<std::shared_ptr<KXParticipant>>>& participants) {
            if (!guard) {
                return;
            }
            guard->setupConstraintsForTabBar();
            // Section 1: the private chats whose tab is out of sight, latest first (every
            // one of them, whether or not it was in sight before); section 3: everyone in
            // the meeting but those with a private chat.
            const auto fullyShown = [&](const std::shared_ptr<KXParticipant>& participant) {
                auto* tab =
                    participant ? guard->chatTabBarButtonForParticipantId(participant->participantId()) : nullptr;
                return tab && guard->isTabFullyShown(tab);
            };
            guard->m_activeChatParticipants.clear();
            for (const auto& participant : std::as_const(guard->m_allActiveChats)) {
                if (!fullyShown(participant)) {
                    guard->m_activeChatParticipants << participant;
                }
            }
            guard->m_chatParticipants.clear();
            for (const auto& participant : participants.value_or(QList<std::shared_ptr<KXParticipant>>{})) {
                if (participant && !fullyShown(participant) &&
                    !VQX3ConferenceWindowChatViewDelegate::participantObjectFromArray(guard->m_allActiveChats,
                                                                                      participant->participantId())) {
                    guard->m_chatParticipants << participant;
                }
            }
            guard->reloadParticipantMenu();
            const int width = std::max(int(std::ceil(guard->longestTitleWidth())), ParticipantMenuMinimumWidth);
            const int height = std::min(guard->numberOfRowsInTable(), ParticipantMenuMaximumRows) *
                                   VQX3ConferenceChatCellView::RowHeight +
                               10;
            QWidget* content = guard->m_participantsPopover->subViewController();
            content->setFixedSize(width, height);
            // From the middle of the panel, 10 to the left of it, along the tab bar.
            const QRect bounds = guard->rect();
            const QRectF anchor(bounds.x() + bounds.width() / 2.0 - 10, bounds.y(), bounds.width(),
                                guard->m_tabBarButtonsView->height());
            guard->m_participantsPopover->showRelativeToRect(anchor, guard->m_tabBarButtonsView);
        });
}

void VQX3ConferenceWindowChatView::reloadParticipantMenu() {
    m_menuCells.clear();
    VQX3ClickableTableView* table = m_comboBoxMenu->tableView();
    auto* model = static_cast<QStandardItemModel*>(table->model());
    model->setRowCount(0);
    model->setRowCount(numberOfRowsInTable());
    for (int row = 0; row < numberOfRowsInTable(); ++row) {
        table->setRowHeight(row, VQX3ConferenceChatCellView::RowHeight);
        table->setIndexWidget(model->index(row, 0), tableViewViewForRow(row));
    }
}

VQX3ConferenceChatCellView* VQX3ConferenceWindowChatView::tableViewViewForRow(int row) {
    auto* cell = new VQX3ConferenceChatCellView();
    cell->setObjectName(VQX3AutomationConferenceChatMenuCellIdentifier);
    cell->setTitle(titleForRow(row));
    switch (sectionOfRow(row)) {
    case 1:
        cell->configureForActiveChat(true,
                                     m_delegate && m_delegate->hasUnreadMessages(m_activeChatParticipants.at(row)));
        break;
    case 2:
        cell->configureForInformativeCell();
        cell->topSeparator()->setVisible(!m_activeChatParticipants.isEmpty());
        break;
    default:
        cell->configureForActiveChat(false, false);
        break;
    }
    // A screen reader's or the keyboard's press on a row is the table's click on it;
    // the pointer's presses go on to the table itself.
    connect(cell, &QAbstractButton::clicked, this,
            [this, row] { tableViewDidClickedRow(m_comboBoxMenu->tableView(), row); });
    m_menuCells << cell;
    return cell;
}

void VQX3ConferenceWindowChatView::tableViewDidClickedRow(VQX3ClickableTableView*, qint64 row) {
    if (row >= 0 && row < numberOfRowsInTable()) {
        participantMenuDidClickRow(int(row));
    }
}

void VQX3ConferenceWindowChatView::participantMenuDidClickRow(int row) {
    const qint64 section = sectionOfRow(row);
    const int active = int(m_activeChatParticipants.size());
    std::shared_ptr<KXParticipant> participant;
    if (section == 1) {
        participant = m_activeChatParticipants.at(row);
    } else if (section == 3) {
        participant = m_chatParticipants.at(row - active - 1);
    }
    m_participantsPopover->close();
    if (!participant || !m_delegate) {
        return;
    }
    if (section == 3) {
        setupTabBarButtonWithParticipant(participant);
    }
    m_delegate->setupPrivateChatWithParticipant(participant);
    reorderChatTabButtonsWithParticipant(participant);
    enableChatTabButtonForParticipantId(participant->participantId());
}

void VQX3ConferenceWindowChatView::reorderChatTabButtonsWithParticipant(
    const std::shared_ptr<KXParticipant>& participant) {
    if (m_tabs.size() <= 2 || !participant) {
        return;
    }
    m_allActiveChats.clear();
    if (auto* tab = chatTabBarButtonForParticipantId(participant->participantId())) {
        m_tabs.removeOne(tab);
        m_tabs.insert(1, tab);
        setupConstraintsForTabBar();
        tab->show();
    }
    for (auto* tab : m_tabs.mid(1)) {
        m_allActiveChats << tab->itemParticipant();
    }
}

void VQX3ConferenceWindowChatView::setupConstraintsForTabBar() {
    // Left to right from 5 points in, 9 apart, each 40 high from the bar's top: a private
    // tab 72 wide, the public one as wide as its title needs.
    int x = TabBarLeftMargin;
    for (auto* tab : std::as_const(m_tabs)) {
        const int width =
            tab->itemParticipant() ? VQX3ConferenceChatTabBarButton::PrivateTabWidth : tab->minimumRequiredWidth();
        tab->setGeometry(x, 0, width, VQX3ConferenceChatTabBarButton::TabHeight);
        x += width + TabBarSpacing;
    }
    // Never half a tab: one that does not fit whole is hidden.
    const int available = m_tabBarButtonsView->width();
    for (auto* tab : std::as_const(m_tabs)) {
        if (tab->width() > 0) {
            tab->setVisible(tab->geometry().right() < available);
        }
    }
}

bool VQX3ConferenceWindowChatView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tabBarButtonsView && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        setupConstraintsForTabBar();
    }
    if (m_bottomBar && watched == m_bottomBar && event->type() == QEvent::Resize) {
        layoutInputBar();
    }
    if (m_messages && watched == m_messages->viewport() && event->type() == QEvent::Resize) {
        const bool atEnd = isAtNewestEnd();
        m_messagesModel->setTableWidth(m_messages->viewport()->width());
        if (atEnd) {
            scrollToTheLastMessage();
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool VQX3ConferenceWindowChatView::isAtNewestEnd() const {
    const QScrollBar* bar = m_messages->verticalScrollBar();
    return bar->maximum() - bar->value() <= 0;
}

void VQX3ConferenceWindowChatView::scrollToTheLastMessage() {
    if (m_messagesModel->rowCount() > 0) {
        m_messages->scrollToBottom();
    }
}

void VQX3ConferenceWindowChatView::reloadMessages(const QList<std::shared_ptr<KXChatMessage>>& messages,
                                                  bool scrollToLast) {
    // At the newest end before, and shown: the newest stays in sight.
    const bool follow = scrollToLast && isAtNewestEnd() && m_messages->isVisible() && m_messages->height() > 0;
    const bool sameConversation = !messages.isEmpty() && !m_messagesModel->messages().isEmpty() &&
                                  messages.first() == m_messagesModel->messages().first();
    m_messagesModel->setTableWidth(m_messages->viewport()->width());
    m_messagesModel->setMessages(messages);
    if (follow || !sameConversation) {
        // A conversation shown anew opens at its newest end.
        m_messages->scrollToBottom();
    }
}
