#include "VQX3ConferenceWindowChatViewController.h"

#include "Sources/Toolkit/VQX3Tables.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Messaging/VQX3InputChatTextView.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3UserNotificationActivation.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Platform/VornuKexcore/Presence/KXPresence.h"

#include "Sources/Toolkit/VQX3DrawnViews.h"

#include <QListView>
#include <QPushButton>
#include <QTextBoundaryFinder>

// The meeting chat holds its delegate weakly; this one forwards to the controller for
// as long as the controller lives.
class VQX3ConferenceWindowChatViewController::ChatDelegate : public KXChatDelegate {
public:
    explicit ChatDelegate(VQX3ConferenceWindowChatViewController* owner) : m_owner(owner) {}
    void chatDidReportServiceAvailable(KXChat&) override {
        if (m_owner) {
            m_owner->chatDidReportServiceAvailable();
        }
    }
    void chatDidReportServiceUnavailable(KXChat&) override {
        if (m_owner) {
            m_owner->chatDidReportServiceUnavailable();
        }
    }
    void chatPublicMessagesDidChange(KXChat&, ChangeType type,
                                     const QList<std::shared_ptr<KXChatMessage>>& m) override {
        if (m_owner) {
            m_owner->publicMessagesDidChange(type, m);
        }
    }
    void chatPrivateMessagesDidChange(KXChat&, ChangeType type,
                                      const QList<std::shared_ptr<KXChatMessage>>& m) override {
        if (m_owner) {
            m_owner->privateMessagesDidChange(type, m);
        }
    }
    QPointer<VQX3ConferenceWindowChatViewController> m_owner;
};

VQX3ConferenceWindowChatViewController::VQX3ConferenceWindowChatViewController(
    const std::shared_ptr<VQX3CallSession>& callSession, VQX3AlertHandler& alerts)
    : m_callSession(callSession), m_callId(callSession ? callSession->callId() : 0), m_alerts(alerts) {
    m_chatView = new VQX3ConferenceWindowChatView();
    m_chatView->setUiDelegate(this);
    auto conference = callSession ? callSession->conference() : nullptr;
    m_chat = conference ? conference->inConferenceChat() : nullptr;
    m_chatDelegate = std::make_shared<ChatDelegate>(this);
    if (m_chat) {
        m_chat->setDelegate(m_chatDelegate);
        m_publicMessages = m_chat->publicMessages();
    }
    auto* input = m_chatView->inputTextView();
    input->setReturnHandler([this] { sendInput(); });
    connect(input, &QTextEdit::textChanged, this, [this] { textDidChange(); });
    connect(m_chatView->clearButton(), &QAbstractButton::clicked, this, [this] { clearChatTextView(); });
    auto& center = NotificationCenter::defaultCenter();
    m_tokens.push_back(center.addObserver(VQX3UserNotificationDidActivateContentNotification,
                                          [this](const Notification& n) { didActivateNotification(n, false); }));
    m_tokens.push_back(center.addObserver(VQX3UserNotificationDidActivateReplyButtonNotification,
                                          [this](const Notification& n) { didActivateNotification(n, true); }));
    setChatAvailable(!m_chat || m_chat->isServiceAvailable());
    m_chatView->enableChatTabButtonForParticipantId(QString());
    reload(true);
    startParticipantListTimer();
}

VQX3ConferenceWindowChatViewController::~VQX3ConferenceWindowChatViewController() {
    m_tokens.clear();
    m_chatDelegate->m_owner = nullptr;
    stopParticipantListTimer();
    if (m_chatView && !m_chatView->parentWidget()) {
        delete m_chatView.data();
    }
}

const QList<std::shared_ptr<KXChatMessage>>& VQX3ConferenceWindowChatViewController::currentConversation() const {
    if (m_privateParticipant) {
        auto found = m_conversations.constFind(m_privateParticipant->participantId());
        if (found != m_conversations.constEnd()) {
            return *found;
        }
    }
    return m_publicMessages;
}

void VQX3ConferenceWindowChatViewController::reload(bool scrollToTheLastMessage) {
    m_chatView->reloadMessages(currentConversation(), scrollToTheLastMessage);
}

// --- Counters -------------------------------------------------------------------------

quint64 VQX3ConferenceWindowChatViewController::unreadMessageCounter() const {
    quint64 total = m_publicUnread;
    for (quint64 count : m_unreadMessages) {
        total += count;
    }
    return total;
}

void VQX3ConferenceWindowChatViewController::setPublicChatUnreadMessageCounter(quint64 count) {
    m_publicUnread = count;
    if (m_delegate) {
        m_delegate->counterDidUpdate();
    }
}

quint64 VQX3ConferenceWindowChatViewController::unreadMessagesCountForParticipantId(const QString& id) const {
    return m_unreadMessages.value(id, 0);
}

void VQX3ConferenceWindowChatViewController::increaseUnreadMessagesCountForParticipantId(const QString& id) {
    m_unreadMessages.insert(id, m_unreadMessages.value(id, 0) + 1);
    if (m_delegate) {
        m_delegate->counterDidUpdate();
    }
}

void VQX3ConferenceWindowChatViewController::clearUnreadMessagesCountForParticipantId(const QString& id) {
    m_unreadMessages.insert(id, 0);
    if (m_delegate) {
        m_delegate->counterDidUpdate();
    }
}

bool VQX3ConferenceWindowChatViewController::hasUnreadMessages(const std::shared_ptr<KXParticipant>& participant) {
    return participant && unreadMessagesCountForParticipantId(participant->participantId()) != 0;
}

void VQX3ConferenceWindowChatViewController::markCurrentChatAsRead() {
    if (m_privateParticipant) {
        clearUnreadMessagesCountForParticipantId(m_privateParticipant->participantId());
    } else {
        setPublicChatUnreadMessageCounter(0);
    }
    const QString id = m_privateParticipant ? m_privateParticipant->participantId() : QString();
    if (auto* tab = m_chatView->chatTabBarButtonForParticipantId(id)) {
        tab->setHasUnreadMessage(false);
    }
}

// --- Conversations ----------------------------------------------------------------------

void VQX3ConferenceWindowChatViewController::setupPrivateChatWithParticipant(
    const std::shared_ptr<KXParticipant>& participant) {
    if (participant) {
        const QString id = participant->participantId();
        if (!m_conversations.contains(id)) {
            m_conversations.insert(id, {});
        }
        m_privateParticipant = participant;
        clearUnreadMessagesCountForParticipantId(id);
        if (m_chatAvailable) {
            auto* tab = m_chatView->chatTabBarButtonForParticipantId(id);
            setPrivateChatAvailable(!tab || tab->participantAvailable(), participant);
        }
    } else {
        m_privateParticipant = nullptr;
        setPublicChatUnreadMessageCounter(0);
        if (m_chatAvailable) {
            m_chatView->bottomBarView()->setBackgroundColor(QColor(Qt::transparent));
            m_chatView->bottomBarView()->update();
            m_chatView->inputTextView()->setReadOnly(false);
            setPlaceholderStringForChatWithParticipant(nullptr);
        }
    }
    reload(true);
    m_chatView->disableTabBarButtons();
}

void VQX3ConferenceWindowChatViewController::showChatWithParticipant(
    const std::shared_ptr<KXParticipant>& participant) {
    if (QWidget* window = m_chatView->window(); window && window->isMinimized()) {
        window->showNormal();
    }
    if (participant) {
        m_chatView->setupTabBarButtonWithParticipant(participant);
    }
    setupPrivateChatWithParticipant(participant);
    m_chatView->enableChatTabButtonForParticipantId(participant ? participant->participantId() : QString());
    if (!isTableViewVisible() && m_delegate) {
        m_delegate->showChatContainer();
    }
}

void VQX3ConferenceWindowChatViewController::retrieveParticipantsWithCompletionHandler(
    std::function<void(const std::optional<QList<std::shared_ptr<KXParticipant>>>&)> handler) {
    if (!m_chat || !handler) {
        if (handler) {
            handler(std::nullopt);
        }
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    m_chat->getChatParticipantsWithCompletionHandler(
        [alive, handler](const std::optional<QList<std::shared_ptr<KXParticipant>>>& participants) {
            if (alive.expired()) {
                return;
            }
            if (!participants) {
                VQX3Log::info("[%@] Empty participants array", ClassName);
                handler(std::nullopt);
                return;
            }
            QList<std::shared_ptr<KXParticipant>> others;
            for (const auto& participant : *participants) {
                if (participant && !participant->isLocalUser()) {
                    others << participant;
                }
            }
            handler(others);
        });
}

// --- Receiving ----------------------------------------------------------------------------

void VQX3ConferenceWindowChatViewController::publicMessagesDidChange(
    KXDataSetChangeType changeType, const QList<std::shared_ptr<KXChatMessage>>& messages) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("chat:publicMessagesDidChange:"));
    if (changeType != KXDataSetChangeType::Added) {
        return;
    }
    m_publicMessages.append(messages);
    reload(true);
    auto* tab = m_chatView->chatTabBarButtonForParticipantId(QString());
    if (!tab->isChecked() || !isTableViewVisible()) {
        for (const auto& message : messages) {
            if (message->sender() && !message->sender()->isLocalUser()) {
                setPublicChatUnreadMessageCounter(m_publicUnread + 1);
                tab->setHasUnreadMessage(true);
            }
        }
    }
    setupNotificationWithMessages(messages, true);
}

void VQX3ConferenceWindowChatViewController::privateMessagesDidChange(
    KXDataSetChangeType changeType, const QList<std::shared_ptr<KXChatMessage>>& messages) {
    if (changeType != KXDataSetChangeType::Added) {
        return;
    }
    for (const auto& message : messages) {
        const bool mine = message->sender() && message->sender()->isLocalUser();
        const auto partner = mine ? message->recipient() : message->sender();
        if (!partner) {
            continue;
        }
        const QString id = partner->participantId();
        if (!m_conversations.contains(id)) {
            m_conversations.insert(id, {});
        }
        m_chatView->setupTabBarButtonWithParticipant(partner);
        m_conversations[id].append(message);
        if (!mine) {
            auto* tab = m_chatView->chatTabBarButtonForParticipantId(id);
            if (!tab->isChecked() || !isTableViewVisible()) {
                tab->setHasUnreadMessage(true);
                increaseUnreadMessagesCountForParticipantId(id);
            }
        }
    }
    reload(false);
    setupNotificationWithMessages(messages, false);
}

// --- System notifications ---------------------------------------------------------------

bool VQX3ConferenceWindowChatViewController::isTableViewVisible() const {
    return m_chatView->isVisible() && m_chatView->messagesTable()->isVisible() &&
           m_chatView->messagesTable()->height() > 0;
}

bool VQX3ConferenceWindowChatViewController::shouldShowNotification() const {
    QWidget* window = m_chatView->window();
    if (window && window->isVisible() && window->isActiveWindow() && isTableViewVisible()) {
        return false;
    }
    if (window && window->isFullScreen()) {
        return false;
    }
    // Nothing while the user does not want to be disturbed.
    const auto presence = VQX3MainWindowHosts::ownUser().presenceManager();
    const auto own = presence ? presence->currentPresence() : nullptr;
    return !(own && own->overallState() == KXPresenceState::DoNotDisturb);
}

QString VQX3ConferenceWindowChatViewController::notificationTextForMessages(
    const QList<std::shared_ptr<KXChatMessage>>& messages, bool publicChat) {
    if (messages.size() > 1) {
        return cocoaFormat(QStringLiteral("%@ %lu %@"),
                           VQX3LocalizedString("VQX3ConferenceChat.notificationLabel.prefix", "You have"),
                           quint64(messages.size()),
                           VQX3LocalizedString("VQX3ConferenceChat.notificationLabel.sufix", "new messages"));
    }
    if (messages.isEmpty()) {
        return QString();
    }
    const auto& first = messages.first();
    const QString label = publicChat ? VQX3LocalizedString("VQX3ConferenceChat.notificationLabel", "Public Chat")
                                     : (first->sender() ? first->sender()->displayName() : QString());
    const QString text = first->message();
    if (text.size() < 35) {
        return cocoaFormat(QStringLiteral("%@: %@"), label, text);
    }
    // Cut between characters, never inside one.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(34);
    if (!finder.isAtBoundary()) {
        finder.toPreviousBoundary();
    }
    return cocoaFormat(QStringLiteral("%@: %@..."), label, text.left(finder.position()));
}

void VQX3ConferenceWindowChatViewController::setupNotificationWithMessages(
    const QList<std::shared_ptr<KXChatMessage>>& messages, bool publicChat) {
    // Own messages are never notified, whether they come alone or in a batch, and
    // nothing is notified while the chat is in front of the user.
    QList<std::shared_ptr<KXChatMessage>> others;
    for (const auto& message : messages) {
        if (message && !(message->sender() && message->sender()->isLocalUser())) {
            others << message;
        }
    }
    if (others.isEmpty() || !shouldShowNotification()) {
        return;
    }
    auto notification = std::make_shared<UserNotification>();
    notification->responsePlaceholder = VQX3LocalizedString("VQX3Common.Reply", "Reply");
    notification->hasReplyButton = true;
    notification->hasActionButton = true;
    notification->soundName = QStringLiteral("incoming_im.wav");
    notification->userInfo.insert(VQX3ConferenceChatNotificationResponseKey,
                                  publicChat || !others.first()->sender()
                                      ? VQX3ConferenceChatNotificationResponsePublicChat
                                      : others.first()->sender()->participantId());
    notification->userInfo.insert(VQX3UserNotificationTypeKey, UserNotificationType);
    notification->userInfo.insert(VQX3UserNotificationCallIdKey, m_callId);
    notification->informativeText = notificationTextForMessages(others, publicChat);
    notification->title = VQX3NSString::validateSelectorOfObject(
        "remoteDisplayName", "VQX3CallSession", m_callSession.lock().get(),
        [](const VQX3CallSession& call) { return call.identity().remoteDisplayName(); });
    if (auto center = UserNotificationCenter::defaultUserNotificationCenter()) {
        center->deliverNotification(notification);
    }
}

void VQX3ConferenceWindowChatViewController::didActivateNotification(const Notification& n, bool reply) {
    const auto notification = n.object.value<UserNotificationPtr>();
    if (!notification || notification->userInfo.value(VQX3UserNotificationTypeKey).toInt() != UserNotificationType ||
        notification->userInfo.value(VQX3UserNotificationCallIdKey).toLongLong() != m_callId) {
        return;
    }
    const QString key = notification->userInfo.value(VQX3ConferenceChatNotificationResponseKey).toString();
    const QString text = notification->response;
    if (key == VQX3ConferenceChatNotificationResponsePublicChat) {
        showChatWithParticipant(nullptr);
        if (reply && !text.trimmed().isEmpty()) {
            sendMessage(truncatedInput(text));
        }
        return;
    }
    QPointer<VQX3ConferenceWindowChatViewController> guard(this);
    retrieveParticipantsWithCompletionHandler(
        [guard, key, text, reply](const std::optional<QList<std::shared_ptr<KXParticipant>>>& participants) {
            if (!guard || !participants) {
                return;
            }
            for (const auto& participant : *participants) {
                if (participant->participantId() != key) {
                    continue;
                }
                if (reply && !text.trimmed().isEmpty()) {
                    guard->sendPrivateMessageWithString(truncatedInput(text), participant);
                }
                guard->showChatWithParticipant(participant);
            }
        });
}

// --- Sending -------------------------------------------------------------------------------

QString VQX3ConferenceWindowChatViewController::truncatedInput(const QString& text) {
    if (text.size() <= MaximumMessageLength) {
        return text;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(MaximumMessageLength);
    if (!finder.isAtBoundary()) {
        finder.toPreviousBoundary();
    }
    return text.left(finder.position());
}

void VQX3ConferenceWindowChatViewController::textDidChange() {
    auto* input = m_chatView->inputTextView();
    const QString text = input->toPlainText();
    if (text.isEmpty()) {
        m_chatView->hideClearButton();
    } else {
        m_chatView->showClearButton();
    }
    if (text.size() > MaximumMessageLength) {
        const QSignalBlocker blocker(input);
        input->setPlainText(truncatedInput(text));
        input->moveCursor(QTextCursor::End);
    }
    const int lines = int(input->document()->size().height() / std::max(1, input->fontMetrics().lineSpacing()));
    m_chatView->setInputBarHeight(lines > 3   ? VQX3ConferenceWindowChatView::InputBarMaximumHeight
                                  : lines > 1 ? std::min(VQX3ConferenceWindowChatView::InputBarMaximumHeight,
                                                         lines * input->fontMetrics().lineSpacing() + 22)
                                              : VQX3ConferenceWindowChatView::InputBarHeight);
}

void VQX3ConferenceWindowChatViewController::sendInput() {
    auto* input = m_chatView->inputTextView();
    if (input->isReadOnly()) {
        return;
    }
    const QString text = input->toPlainText();
    if (text.trimmed().isEmpty()) {
        return;
    }
    if (m_privateParticipant) {
        sendPrivateMessageWithString(text, m_privateParticipant);
    } else {
        sendMessage(text);
    }
}

void VQX3ConferenceWindowChatViewController::sendMessage(const QString& text) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("sendMessage:"));
    if (!m_chat) {
        return;
    }
    // The input is emptied once the message has gone; a refused one keeps it.
    QPointer<VQX3ConferenceWindowChatViewController> guard(this);
    m_chat->sendPublicMessage(text, [guard, text](const std::optional<Error>& error) {
        if (!guard) {
            return;
        }
        if (error) {
            VQX3Log::error("[%@] send public message error %@", ClassName, error->localizedDescription());
            guard->m_alerts.handleError(*error);
            return;
        }
        VQX3Log::info("[%@] public message sent successfully", ClassName);
        if (guard->m_chatView->inputTextView()->toPlainText() == text) {
            guard->clearChatTextView();
        }
    });
}

void VQX3ConferenceWindowChatViewController::sendPrivateMessageWithString(
    const QString& text, const std::shared_ptr<KXParticipant>& participant) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("sendPrivateMessageWithString:participant:"));
    if (!m_chat || !participant) {
        return;
    }
    QPointer<VQX3ConferenceWindowChatViewController> guard(this);
    m_chat->sendPrivateMessage(text, participant, [guard, text](const std::optional<Error>& error) {
        if (!guard) {
            return;
        }
        if (error) {
            VQX3Log::error("[%@] send private message error %@", ClassName, error->localizedDescription());
            guard->m_alerts.handleError(*error);
            return;
        }
        VQX3Log::info("[%@] private message sent successfully", ClassName);
        if (guard->m_chatView->inputTextView()->toPlainText() == text) {
            guard->clearChatTextView();
        }
    });
}

void VQX3ConferenceWindowChatViewController::clearChatTextView() {
    m_chatView->inputTextView()->clear();
    m_chatView->hideClearButton();
    m_chatView->setInputBarHeight(VQX3ConferenceWindowChatView::InputBarHeight);
}

// --- Availability ----------------------------------------------------------------------------

void VQX3ConferenceWindowChatViewController::setChatAvailable(bool available) {
    m_chatAvailable = available;
    clearChatTextView();
    VQX3LineView* bar = m_chatView->bottomBarView();
    if (available) {
        bar->setBackgroundColor(QColor(Qt::transparent));
        setPlaceholderStringForChatWithParticipant(m_privateParticipant);
    } else {
        bar->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
        m_chatView->inputTextView()->setPlaceholderText(
            VQX3LocalizedString("VQX3ConferenceChat.unavailabilityMessage", "Chat is currently unavailable..."));
    }
    m_chatView->inputTextView()->setReadOnly(!available);
    bar->update();
}

void VQX3ConferenceWindowChatViewController::setPrivateChatAvailable(
    bool available, const std::shared_ptr<KXParticipant>& participant) {
    VQX3LineView* bar = m_chatView->bottomBarView();
    if (available) {
        bar->setBackgroundColor(QColor(Qt::transparent));
        setPlaceholderStringForChatWithParticipant(participant);
    } else if (participant) {
        bar->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
        m_chatView->inputTextView()->setPlaceholderText(
            cocoaFormat(QStringLiteral("%@ %@"), participant->displayName(),
                        VQX3LocalizedString("VQX3ConferenceChat.privateChat.inputTextViewNoParticipantPlaceholder",
                                            "has left the conference...")));
        clearChatTextView();
    }
    bar->update();
    m_chatView->inputTextView()->setReadOnly(!available);
}

void VQX3ConferenceWindowChatViewController::setPlaceholderStringForChatWithParticipant(
    const std::shared_ptr<KXParticipant>& participant) {
    if (!m_chatAvailable) {
        return;
    }
    const QString text =
        participant
            ? cocoaFormat(QStringLiteral("%@ %@"),
                          VQX3LocalizedString("VQX3ConferenceChat.privateChat.inputTextViewPlaceholder",
                                              "Enter private message to"),
                          participant->displayName())
            : VQX3LocalizedString("VQX3ConferenceChat.publicChat.inputTextViewPlaceholder", "Enter public message...");
    m_chatView->inputTextView()->setPlaceholderText(text);
    m_chatView->inputTextView()->setAccessibleDescription(text);
}

void VQX3ConferenceWindowChatViewController::chatDidReportServiceAvailable() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("chatDidReportServiceAvailable:"));
    setChatAvailable(true);
    startParticipantListTimer();
}

void VQX3ConferenceWindowChatViewController::chatDidReportServiceUnavailable() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("chatDidReportServiceUnavailable:"));
    stopParticipantListTimer();
    setChatAvailable(false);
}

// --- Participant poll ------------------------------------------------------------------------

void VQX3ConferenceWindowChatViewController::startParticipantListTimer() {
    if (m_obtainParticipantListTimer && m_obtainParticipantListTimer->isValid()) {
        return;
    }
    QPointer<VQX3ConferenceWindowChatViewController> guard(this);
    m_obtainParticipantListTimer = VQX3Timer::scheduledTimerWithTimeInterval(ParticipantPollInterval, true, [guard] {
        if (guard) {
            guard->pollParticipants();
        }
    });
    m_obtainParticipantListTimer->fire();
}

void VQX3ConferenceWindowChatViewController::stopParticipantListTimer() {
    if (m_obtainParticipantListTimer) {
        m_obtainParticipantListTimer->stopTimer();
    }
}

void VQX3ConferenceWindowChatViewController::pollParticipants() {
    QPointer<VQX3ConferenceWindowChatViewController> guard(this);
    retrieveParticipantsWithCompletionHandler(
        [guard](const std::optional<QList<std::shared_ptr<KXParticipant>>>& participants) {
            if (!guard) {
                return;
            }
            const auto list = participants.value_or(QList<std::shared_ptr<KXParticipant>>{});
            for (auto* tab : guard->m_chatView->chatTabsButtonsArray()) {
                const auto participant = tab->itemParticipant();
                if (!participant) {
                    continue;
                }
                const bool available = std::any_of(list.begin(), list.end(), [&](const auto& p) {
                    return p->participantId() == participant->participantId();
                });
                tab->setParticipantAvailable(available);
                if (guard->m_privateParticipant &&
                    guard->m_privateParticipant->participantId() == participant->participantId() &&
                    guard->m_chatAvailable) {
                    guard->setPrivateChatAvailable(available, participant);
                }
            }
        });
}
