#include "VQX3ConferenceWindowChatView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Conference/KXChat.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Sources/ConferenceUI/VQX3ConferenceChatTabBarButton.h"
#include "Sources/Messaging/VQX3InputChatTextView.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QPushButton>
#include <QVBoxLayout>

VQX3ConferenceWindowChatView::VQX3ConferenceWindowChatView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationConferenceWindowChatViewIdentifier);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* tabStrip = new QWidget(this);
    tabStrip->setObjectName(VQX3AutomationConferenceChatTabBarIdentifier);
    m_tabLayout = new QHBoxLayout(tabStrip);
    m_tabLayout->setContentsMargins(4, 2, 4, 2);
    m_tabLayout->setSpacing(2);
    auto* publicTab = new VQX3ConferenceChatTabBarButton(nullptr, tabStrip);
    m_tabs << publicTab;
    m_tabLayout->addWidget(publicTab);
    connect(publicTab, &QPushButton::clicked, this, [this, publicTab] { tabClicked(publicTab); });
    m_tabLayout->addStretch(1);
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
}

int VQX3ConferenceWindowChatView::minimumChatHeight() const { return 120; }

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
    auto* tab = new VQX3ConferenceChatTabBarButton(participant, this);
    m_tabLayout->insertWidget(m_tabs.size(), tab);
    m_tabs << tab;
    connect(tab, &QPushButton::clicked, this, [this, tab] { tabClicked(tab); });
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

void VQX3ConferenceWindowChatView::setInputBarHeight(int height) { m_bottomBar->setFixedHeight(height); }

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
            auto* menu = new QMenu(guard);
            menu->setObjectName(VQX3AutomationConferenceChatParticipantsMenuIdentifier);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->setMinimumWidth(240);
            for (const auto& participant : participants.value_or(QList<std::shared_ptr<KXParticipant>>{})) {
                QString title = participant->displayName();
                if (guard->m_delegate->hasUnreadMessages(participant)) {
                    title = QStringLiteral("\u2022 ") + title;
                }
                QAction* action = menu->addAction(title);
                QObject::connect(action, &QAction::triggered, guard, [guard, participant] {
                    if (!guard) {
                        return;
                    }
                    guard->setupTabBarButtonWithParticipant(participant);
                    guard->m_delegate->setupPrivateChatWithParticipant(participant);
                    guard->enableChatTabButtonForParticipantId(participant->participantId());
                });
            }
            if (menu->isEmpty()) {
                menu->addAction(VQX3LocalizedString("VQX3ConferenceChat.noParticipants", "Nobody else is here"))
                    ->setEnabled(false);
            }
            menu->popup(guard->m_participantsButton->mapToGlobal(QPoint(0, guard->m_participantsButton->height())));
        });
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
