#include "VQX3ConferenceWindowChatView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Conference/KXChat.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Sources/ConferenceUI/VQX3ConferenceChatCellView.h"
#include "Sources/ConferenceUI/VQX3ConferenceChatTabBarButton.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Messaging/VQX3InputChatTextView.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

VQX3ConferenceWindowChatView::VQX3ConferenceWindowChatView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationConferenceWindowChatViewIdentifier);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* tabStrip = m_tabStrip = new QWidget(this);
    tabStrip->setObjectName(VQX3AutomationConferenceChatTabBarIdentifier);
    m_tabLayout = new QHBoxLayout(tabStrip);
    m_tabLayout->setContentsMargins(4, 2, 4, 2);
    m_tabLayout->setSpacing(2);
    // The tabs sit side by side from the left; one that does not fit whole is hidden
    // and its chat is found in the participant menu.
    m_tabBarButtonsView = new QWidget(tabStrip);
    m_tabBarButtonsView->installEventFilter(this);
    m_tabLayout->addWidget(m_tabBarButtonsView, 1);
    auto* publicTab = new VQX3ConferenceChatTabBarButton(nullptr, m_tabBarButtonsView);
    m_tabs << publicTab;
    m_tabBarButtonsView->setMinimumHeight(publicTab->sizeHint().height());
    connect(publicTab, &QPushButton::clicked, this, [this, publicTab] { tabClicked(publicTab); });
    m_participantsButton = new QPushButton(QStringLiteral("+"), tabStrip);
    m_participantsButton->setObjectName(VQX3AutomationConferenceChatParticipantsButtonIdentifier);
    m_participantsButton->setAccessibleName(
        VQX3LocalizedString("VQX3ConferenceChat.participantsButton.accessibility", "Start a private chat"));
    m_participantsButton->setToolTip(m_participantsButton->accessibleName());
    m_participantsButton->setFixedWidth(28);
    m_tabLayout->addWidget(m_participantsButton);
    connect(m_participantsButton, &QPushButton::clicked, this, [this] { showParticipantsMenu(); });
    layout->addWidget(tabStrip);

    m_messages = new QListWidget(this);
    m_messages->setObjectName(VQX3AutomationConferenceChatMessagesTableIdentifier);
    m_messages->setAccessibleName(VQX3LocalizedString("VQX3ConferenceChat.messages.accessibility", "Chat messages"));
    m_messages->setWordWrap(true);
    m_messages->setSelectionMode(QAbstractItemView::NoSelection);
    m_messages->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    layout->addWidget(m_messages, 1);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(VQX3AutomationConferenceChatBottomBarIdentifier);
    m_bottomBar->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(4, 4, 4, 4);
    m_input = new VQX3InputChatTextView(m_bottomBar);
    m_input->setObjectName(VQX3AutomationConferenceRosterChatInputTextViewIdentifier);
    m_input->setAccessibleName(VQX3LocalizedString("VQX3ConferenceChat.input.accessibility", "Chat message"));
    m_input->setAcceptRichText(false);
    bar->addWidget(m_input, 1);
    m_clearButton = new QPushButton(QStringLiteral("\u00d7"), m_bottomBar);
    m_clearButton->setObjectName(VQX3AutomationConferenceChatClearButtonIdentifier);
    m_clearButton->setAccessibleName(VQX3LocalizedString("VQX3ConferenceChat.clearButton.accessibility", "Clear"));
    m_clearButton->setFixedWidth(24);
    m_clearButton->hide();
    bar->addWidget(m_clearButton);
    setInputBarHeight(InputBarHeight);
    layout->addWidget(m_bottomBar);

    // The participant menu: a bubble without arrow that closes when it loses the focus.
    m_participantsPopover = new VQX3Popover();
    m_participantsPopover->setObjectName(VQX3AutomationConferenceChatParticipantsMenuIdentifier);
    m_participantsPopover->setClosesWhenResignsKey(true);
    m_participantsPopover->setEdgeMask(7);
    m_participantsPopover->setPreferredArrowPosition(1.0);
    m_participantsPopover->setArrowHeight(0.0);
    m_participantsPopover->setArrowWidth(0.0);
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    m_comboBoxMenu = new QWidget();
    m_comboBoxMenu->setAccessibleName(
        VQX3LocalizedString("VQX3ConferenceChat.participantsButton.accessibility", "Start a private chat"));
    m_menuRows = new QVBoxLayout(m_comboBoxMenu);
    m_menuRows->setContentsMargins(0, 5, 0, 5);
    m_menuRows->setSpacing(0);
    m_menuRows->addStretch(1);
    scroll->setWidget(m_comboBoxMenu);
    m_participantsPopover->setSubViewController(scroll);
}

VQX3ConferenceWindowChatView::~VQX3ConferenceWindowChatView() {
    if (m_participantsPopover) {
        m_participantsPopover->close();
        m_participantsPopover->deleteLater();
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
    if (!participant) {
        return m_tabs.first();
    }
    // One tab per partner, however the conversation was opened.
    if (auto* existing = chatTabBarButtonForParticipantId(participant->participantId())) {
        return existing;
    }
    auto* tab = new VQX3ConferenceChatTabBarButton(participant, m_tabBarButtonsView);
    m_tabs << tab;
    connect(tab, &QPushButton::clicked, this, [this, tab] { tabClicked(tab); });
    setupConstraintsForTabBar();
    return tab;
}

void VQX3ConferenceWindowChatView::tabClicked(VQX3ConferenceChatTabBarButton* tab) {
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

void VQX3ConferenceWindowChatView::showClearButton() { m_clearButton->show(); }

void VQX3ConferenceWindowChatView::hideClearButton() { m_clearButton->hide(); }

void VQX3ConferenceWindowChatView::setInputBarHeight(int height) {
    m_bottomBar->setFixedHeight(height);
    setMinimumHeight(int(minimumHeightForChat()));
}

bool VQX3ConferenceWindowChatView::isTabFullyShown(const VQX3ConferenceChatTabBarButton* tab) const {
    return tab->isVisibleTo(m_tabBarButtonsView) && tab->width() > 0 &&
           m_tabBarButtonsView->rect().contains(tab->geometry());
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
            // Section 1: private chats whose tab cannot be seen; section 3: everyone
            // in the meeting without a private tab.
            guard->m_activeChatParticipants.clear();
            guard->m_chatParticipants.clear();
            guard->m_tabLayout->activate();
            guard->setupConstraintsForTabBar();
            for (auto* tab : guard->m_tabs.mid(1)) {
                if (!guard->isTabFullyShown(tab)) {
                    guard->m_activeChatParticipants << tab->itemParticipant();
                }
            }
            for (const auto& participant : participants.value_or(QList<std::shared_ptr<KXParticipant>>{})) {
                if (participant && !guard->chatTabBarButtonForParticipantId(participant->participantId())) {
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
            const QRect bar = guard->m_tabStrip->rect();
            guard->m_participantsPopover->showRelativeToRect(
                QRectF(bar.x() + bar.width() / 2.0 - 10, bar.y(), bar.width(), bar.height()), guard->m_tabStrip);
        });
}

void VQX3ConferenceWindowChatView::reloadParticipantMenu() {
    qDeleteAll(m_menuCells);
    m_menuCells.clear();
    const int active = int(m_activeChatParticipants.size());
    for (int row = 0; row < numberOfRowsInTable(); ++row) {
        auto* cell = new VQX3ConferenceChatCellView(m_comboBoxMenu);
        cell->setObjectName(VQX3AutomationConferenceChatMenuCellIdentifier);
        cell->setTitle(titleForRow(row));
        switch (sectionOfRow(row)) {
        case 1:
            cell->configureForActiveChat(true,
                                         m_delegate && m_delegate->hasUnreadMessages(m_activeChatParticipants.at(row)));
            break;
        case 2:
            cell->configureForInformativeCell();
            cell->topSeparator()->setVisible(active > 0);
            break;
        default:
            cell->configureForActiveChat(false, false);
            break;
        }
        connect(cell, &QAbstractButton::clicked, this, [this, row] { participantMenuDidClickRow(row); });
        m_menuRows->insertWidget(row, cell);
        m_menuCells << cell;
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
    auto* tab = chatTabBarButtonForParticipantId(participant->participantId());
    if (!tab) {
        return;
    }
    m_tabs.removeOne(tab);
    m_tabs.insert(1, tab);
    tab->show();
    setupConstraintsForTabBar();
}

void VQX3ConferenceWindowChatView::setupConstraintsForTabBar() {
    int x = TabBarLeftMargin;
    const int available = m_tabBarButtonsView->width();
    for (auto* tab : m_tabs) {
        const int width =
            tab->itemParticipant() ? VQX3ConferenceChatTabBarButton::PrivateTabWidth : tab->sizeHint().width();
        const int height = tab->sizeHint().height();
        tab->setGeometry(x, (m_tabBarButtonsView->height() - height) / 2, width, height);
        // Never half a tab: one that does not fit whole is hidden.
        tab->setVisible(x + width <= available);
        x += width + TabBarSpacing;
    }
}

bool VQX3ConferenceWindowChatView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tabBarButtonsView && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        setupConstraintsForTabBar();
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3ConferenceWindowChatView::reloadMessages(const QList<std::shared_ptr<KXChatMessage>>& messages) {
    const bool atEnd = m_messages->count() == 0 ||
                       m_messages->verticalScrollBar()->value() == m_messages->verticalScrollBar()->maximum();
    m_messages->clear();
    for (const auto& message : messages) {
        const auto sender = message->sender();
        const bool outgoing = sender && sender->isLocalUser();
        const QString name = outgoing ? VQX3LocalizedString("VQX3ConferenceChat.me", "Me")
                                      : (sender ? sender->displayName() : QString());
        auto* item = new QListWidgetItem(
            QStringLiteral("%1  %2\n%3")
                .arg(name, QLocale().toString(message->time().time(), QLocale::ShortFormat), message->message()),
            m_messages);
        item->setTextAlignment(outgoing ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        item->setForeground(VQX3ColorExtension::colorForKeyPath(outgoing ? QStringLiteral("VQX3NavyBlue")
                                                                         : QStringLiteral("VQX3Black")));
    }
    if (atEnd) {
        m_messages->scrollToBottom();
    }
}
