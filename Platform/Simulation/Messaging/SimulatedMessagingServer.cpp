#include "SimulatedMessagingServer.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {
constexpr int kNotInConversation = 17; // refused: the sender is not a participant
constexpr int kNoSuchConversation = 200;

QStringList lowered(const QStringList& addresses) {
    QStringList result;
    for (const auto& address : addresses) {
        const auto lower = address.trimmed().toLower();
        if (!lower.isEmpty() && !result.contains(lower)) {
            result.append(lower);
        }
    }
    return result;
}

// Strictly increasing receive dates, so that ordering by date is total.
QDateTime nextDate() {
    static qint64 last = 0;
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    last = std::max(now, last + 1);
    return QDateTime::fromMSecsSinceEpoch(last, Qt::UTC);
}
// Adds the message as the conversation's newest, marking whether it continues the
// previous one.
void appendMessage(SimulatedConversation& conversation, SimulatedMessage message) {
    message.coalesced = false;
    if (!conversation.messages.isEmpty()) {
        const auto& previous = conversation.messages.last();
        message.coalesced = message.type == 0 && previous.type == 0 && !message.from.isEmpty() &&
                            message.from == previous.from && previous.received.isValid() &&
                            message.received.isValid() && previous.received <= message.received &&
                            previous.received.msecsTo(message.received) < 60 * 1000;
    }
    conversation.messages.append(message);
}

QJsonArray messagingTexts(const QStringList& texts) { return QJsonArray::fromStringList(texts); }

QStringList messagingTexts(const QJsonValue& value) {
    QStringList texts;
    for (const QJsonValue& text : value.toArray()) {
        texts.append(text.toString());
    }
    return texts;
}

QJsonValue messagingDate(const QDateTime& date) {
    return date.isValid() ? QJsonValue(double(date.toMSecsSinceEpoch())) : QJsonValue();
}

QDateTime messagingDate(const QJsonValue& value) {
    return value.isDouble() ? QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble()), Qt::UTC) : QDateTime();
}

QJsonObject messageObject(const SimulatedMessage& message) {
    QJsonArray attachments;
    for (const SimulatedAttachment& attachment : message.attachments) {
        attachments.append(QJsonObject{{QStringLiteral("name"), attachment.name},
                                       {QStringLiteral("mimeType"), attachment.mimeType},
                                       {QStringLiteral("isThumbnail"), attachment.isThumbnail},
                                       {QStringLiteral("url"), attachment.url}});
    }
    return {{QStringLiteral("messageId"), message.messageId},
            {QStringLiteral("from"), message.from},
            {QStringLiteral("type"), message.type},
            {QStringLiteral("body"), message.body},
            {QStringLiteral("received"), messagingDate(message.received)},
            {QStringLiteral("attachmentNames"), messagingTexts(message.attachmentNames)},
            {QStringLiteral("attachments"), attachments},
            {QStringLiteral("readBy"), messagingTexts(QStringList(message.readBy.begin(), message.readBy.end()))},
            {QStringLiteral("subject"), message.subject},
            {QStringLiteral("participants"), messagingTexts(message.participants)},
            {QStringLiteral("reasonType"), message.reasonType},
            {QStringLiteral("coalesced"), message.coalesced}};
}

SimulatedMessage messageFrom(const QJsonObject& object, const QString& conversationId) {
    SimulatedMessage message;
    message.messageId = object.value(QStringLiteral("messageId")).toString();
    message.conversationId = conversationId;
    message.from = object.value(QStringLiteral("from")).toString();
    message.type = object.value(QStringLiteral("type")).toInt();
    message.body = object.value(QStringLiteral("body")).toString();
    message.received = messagingDate(object.value(QStringLiteral("received")));
    message.attachmentNames = messagingTexts(object.value(QStringLiteral("attachmentNames")));
    for (const QJsonValue& value : object.value(QStringLiteral("attachments")).toArray()) {
        const QJsonObject attachment = value.toObject();
        message.attachments.append({attachment.value(QStringLiteral("name")).toString(),
                                    attachment.value(QStringLiteral("mimeType")).toString(),
                                    attachment.value(QStringLiteral("isThumbnail")).toBool(),
                                    attachment.value(QStringLiteral("url")).toString()});
    }
    for (const QString& reader : messagingTexts(object.value(QStringLiteral("readBy")))) {
        message.readBy.insert(reader);
    }
    message.subject = object.value(QStringLiteral("subject")).toString();
    message.participants = messagingTexts(object.value(QStringLiteral("participants")));
    message.reasonType = object.value(QStringLiteral("reasonType")).toInt();
    message.coalesced = object.value(QStringLiteral("coalesced")).toBool();
    return message;
}

QJsonObject conversationObject(const SimulatedConversation& conversation) {
    QJsonArray messages;
    for (const SimulatedMessage& message : conversation.messages) {
        messages.append(messageObject(message));
    }
    QJsonObject lastAccess;
    for (auto it = conversation.lastAccess.begin(); it != conversation.lastAccess.end(); ++it) {
        lastAccess.insert(it.key(), messagingDate(it.value()));
    }
    return {{QStringLiteral("conversationId"), conversation.conversationId},
            {QStringLiteral("providerType"), conversation.providerType},
            {QStringLiteral("subject"), conversation.subject},
            {QStringLiteral("participants"), messagingTexts(conversation.participants)},
            {QStringLiteral("allParticipants"), messagingTexts(conversation.allParticipants)},
            {QStringLiteral("messages"), messages},
            {QStringLiteral("lastAccess"), lastAccess},
            {QStringLiteral("closed"), conversation.closed}};
}

SimulatedConversation conversationFrom(const QJsonObject& object) {
    SimulatedConversation conversation;
    conversation.conversationId = object.value(QStringLiteral("conversationId")).toString();
    conversation.providerType = object.value(QStringLiteral("providerType")).toInt();
    conversation.subject = object.value(QStringLiteral("subject")).toString();
    conversation.participants = messagingTexts(object.value(QStringLiteral("participants")));
    conversation.allParticipants = messagingTexts(object.value(QStringLiteral("allParticipants")));
    for (const QJsonValue& message : object.value(QStringLiteral("messages")).toArray()) {
        conversation.messages.append(messageFrom(message.toObject(), conversation.conversationId));
    }
    const QJsonObject lastAccess = object.value(QStringLiteral("lastAccess")).toObject();
    for (auto it = lastAccess.begin(); it != lastAccess.end(); ++it) {
        conversation.lastAccess.insert(it.key(), messagingDate(it.value()));
    }
    conversation.closed = object.value(QStringLiteral("closed")).toBool();
    return conversation;
}

// The answers of the demo's colleagues, by the local part of their address.
struct CannedReplies {
    const char* user;
    QList<const char*> replies;
};
const CannedReplies cannedReplies[] = {
    {"bob",
     {"Sounds good to me.", "Sure, let me check and get back to you.",
      "Thanks! I'm with a customer right now, I'll call you after.", "Great, I'll put it in the calendar."}},
    {"carol",
     {"Makes sense, I'll take a look this afternoon.", "Good point, I'll add it to the release notes.",
      "Thanks! Can we talk it over at the stand-up?", "On it."}},
    {"", {"Thanks, got it.", "OK, I'll get back to you.", "Sounds good."}},
};
} // namespace

QString SimulatedMessagingServer::cannedReply(const QString& user, const QString& body) {
    const QString name = user.section(QLatin1Char('@'), 0, 0).toLower();
    const CannedReplies* table = &cannedReplies[std::size(cannedReplies) - 1];
    for (const CannedReplies& replies : cannedReplies) {
        if (name == QLatin1String(replies.user)) {
            table = &replies;
            break;
        }
    }
    // The same text gets the same answer: tests know what comes.
    unsigned sum = 0;
    for (const QChar c : body.trimmed()) {
        sum += c.unicode();
    }
    return QString::fromUtf8(table->replies.at(int(sum % unsigned(table->replies.size()))));
}

void SimulatedMessagingServer::keepConversationsIn(const QString& path) {
    m_file = SimulatedStateFile(path);
    const auto document = m_file.read();
    if (!document) {
        saveConversations();
        return;
    }
    m_conversations.clear();
    m_order.clear();
    for (const QJsonValue& value : document->value(QStringLiteral("conversations")).toArray()) {
        SimulatedConversation conversation = conversationFrom(value.toObject());
        if (conversation.conversationId.isEmpty() || m_conversations.contains(conversation.conversationId)) {
            continue;
        }
        m_order.append(conversation.conversationId);
        m_conversations.insert(conversation.conversationId, conversation);
    }
    // New identifiers never repeat those of the kept conversations and messages.
    m_nextId = std::max(m_nextId, qint64(document->value(QStringLiteral("nextId")).toDouble(1)));
}

void SimulatedMessagingServer::saveConversations() const {
    if (!m_file.isKept()) {
        return;
    }
    QJsonArray conversations;
    for (const QString& id : m_order) {
        conversations.append(conversationObject(m_conversations.value(id)));
    }
    m_file.write({{QStringLiteral("conversations"), conversations}, {QStringLiteral("nextId"), double(m_nextId)}});
}

bool SimulatedMessagingServer::hasHadConversations(const QString& user) const {
    const QString lower = user.toLower();
    return std::any_of(m_conversations.begin(), m_conversations.end(), [&](const SimulatedConversation& conversation) {
        return conversation.allParticipants.contains(lower);
    });
}

SimulatedMessagingServer::SimulatedMessagingServer() { setAutoReply(QStringLiteral("bob@demo.lorimel.test"), true); }

SimulatedMessagingServer::~SimulatedMessagingServer() = default;
SimulatedMessagingServer::SimulatedMessagingServer(SimulatedMessagingServer&&) noexcept = default;
SimulatedMessagingServer& SimulatedMessagingServer::operator=(SimulatedMessagingServer&&) noexcept = default;

SimulatedMessagingServer::PendingReplies::~PendingReplies() { cancelAll(); }

SimulatedMessagingServer::PendingReplies&
SimulatedMessagingServer::PendingReplies::operator=(PendingReplies&& other) noexcept {
    if (this != &other) {
        cancelAll();
        m_timers = std::move(other.m_timers);
        other.m_timers.clear();
    }
    return *this;
}

void SimulatedMessagingServer::PendingReplies::cancelAll() {
    for (const auto& timer : m_timers) {
        if (timer) {
            timer->cancel();
        }
    }
    m_timers.clear();
}

QString SimulatedMessagingServer::nextId(const QString& prefix) {
    return QStringLiteral("%1-%2").arg(prefix).arg(m_nextId++);
}

SimulatedConversation* SimulatedMessagingServer::find(const QString& conversationId) {
    auto it = m_conversations.find(conversationId);
    return it == m_conversations.end() ? nullptr : &*it;
}

int SimulatedMessagingServer::memberConversation(SimulatedMessagingOperation operation, const QString& conversationId,
                                                 const QString& user, SimulatedConversation*& conversation) {
    if (const int code = failure(operation)) {
        return code;
    }
    conversation = find(conversationId);
    if (!conversation) {
        return kNoSuchConversation;
    }
    return conversation->participants.contains(user) ? 0 : kNotInConversation;
}

SimulatedMessage SimulatedMessagingServer::newMessage(const QString& conversationId, const QString& from, int type) {
    SimulatedMessage message;
    message.messageId = nextId(QStringLiteral("msg"));
    message.conversationId = conversationId;
    message.from = from;
    message.type = type;
    message.received = nextDate();
    if (!from.isEmpty()) {
        message.readBy.insert(from);
    }
    return message;
}

int SimulatedMessagingServer::createConversation(const QString& creator, const QStringList& others,
                                                 const QString& subject, int providerType, QString* conversationId) {
    if (int code = failure(SimulatedMessagingOperation::Create)) {
        return code;
    }
    auto participants = lowered(QStringList{creator} + others);
    if (participants.size() < 2) {
        return kNoSuchConversation;
    }
    SimulatedConversation conversation;
    // A client may name the conversation it created as a draft.
    conversation.conversationId =
        conversationId && !conversationId->isEmpty() && !m_conversations.contains(*conversationId)
            ? *conversationId
            : nextId(QStringLiteral("conv"));
    conversation.providerType = providerType;
    conversation.subject = subject;
    conversation.participants = participants;
    conversation.allParticipants = participants;
    m_conversations.insert(conversation.conversationId, conversation);
    m_order.append(conversation.conversationId);
    if (conversationId) {
        *conversationId = conversation.conversationId;
    }
    saveConversations();
    tell(participants, {SimulatedMessagingEvent::ConversationAdded, conversation.conversationId, {}});
    return 0;
}

int SimulatedMessagingServer::postMessage(const QString& conversationId, const QString& from, const QString& body,
                                          const QStringList& attachmentNames, QString* messageId) {
    const auto sender = from.toLower();
    SimulatedConversation* conversation = nullptr;
    if (const int code = memberConversation(SimulatedMessagingOperation::Send, conversationId, sender, conversation)) {
        return code;
    }
    if (conversation->closed) {
        return kNotInConversation;
    }
    SimulatedMessage message = newMessage(conversationId, sender, 0);
    message.body = body;
    message.attachmentNames = attachmentNames;
    message.attachments = m_pendingAttachments;
    if (conversation->messages.isEmpty()) {
        // The conversation opens to the others with this message: their last access is
        // its arrival.
        for (const auto& participant : conversation->participants) {
            if (participant != sender && !conversation->lastAccess.contains(participant)) {
                conversation->lastAccess.insert(participant, message.received);
            }
        }
    }
    appendMessage(*conversation, message);
    if (messageId) {
        *messageId = message.messageId;
    }
    const auto participants = conversation->participants;
    saveConversations();
    tell(participants, {SimulatedMessagingEvent::MessageAdded, conversationId, message.messageId});

    // Demo users answer others after the delay, as a colleague would.
    for (const auto& participant : participants) {
        if (participant == sender || !m_autoReply.contains(participant)) {
            continue;
        }
        const QString reply = cannedReply(participant, body);
        m_replies.append(dispatchAfter(m_replyDelay, [this, conversationId, participant, reply] {
            postMessage(conversationId, participant, reply, {}, nullptr);
        }));
    }
    return 0;
}

int SimulatedMessagingServer::postMessageWithAttachments(const QString& conversationId, const QString& from,
                                                         const QString& body,
                                                         const QList<SimulatedAttachment>& attachments,
                                                         QString* messageId) {
    QStringList names;
    for (const auto& attachment : attachments) {
        if (!attachment.isThumbnail) {
            names.append(attachment.name);
        }
    }
    m_pendingAttachments = attachments;
    const int code = postMessage(conversationId, from, body, names, messageId);
    m_pendingAttachments.clear();
    return code;
}

int SimulatedMessagingServer::leaveConversation(const QString& conversationId, const QString& user) {
    if (int code = failure(SimulatedMessagingOperation::Leave)) {
        return code;
    }
    auto* conversation = find(conversationId);
    const auto lower = user.toLower();
    if (!conversation || !conversation->participants.contains(lower)) {
        return kNoSuchConversation;
    }
    conversation->participants.removeAll(lower);
    m_composing[conversationId].removeAll(lower);
    SimulatedMessage message = newMessage(conversationId, lower, 2);
    message.participants = {lower};
    appendMessage(*conversation, message);
    saveConversations();
    tell({lower}, {SimulatedMessagingEvent::ConversationRemoved, conversationId, {}});
    tell(conversation->participants, {SimulatedMessagingEvent::ConversationChanged, conversationId, {}});
    tell(conversation->participants, {SimulatedMessagingEvent::MessageAdded, conversationId, message.messageId});
    return 0;
}

int SimulatedMessagingServer::markRead(const QString& user, const QStringList& messageIds) {
    if (int code = failure(SimulatedMessagingOperation::MarkRead)) {
        return code;
    }
    const auto lower = user.toLower();
    QSet<QString> changed;
    for (auto& conversation : m_conversations) {
        for (auto& message : conversation.messages) {
            if (messageIds.contains(message.messageId) && !message.readBy.contains(lower)) {
                message.readBy.insert(lower);
                changed.insert(conversation.conversationId);
            }
        }
    }
    if (!changed.isEmpty()) {
        saveConversations();
    }
    for (const auto& id : changed) {
        tell({lower}, {SimulatedMessagingEvent::ConversationChanged, id, {}});
    }
    return 0;
}

int SimulatedMessagingServer::markAllRead(const QString& conversationId, const QString& user) {
    if (int code = failure(SimulatedMessagingOperation::MarkRead)) {
        return code;
    }
    auto* conversation = find(conversationId);
    if (!conversation) {
        return kNoSuchConversation;
    }
    const auto lower = user.toLower();
    for (auto& message : conversation->messages) {
        message.readBy.insert(lower);
    }
    conversation->lastAccess.insert(lower, nextDate());
    saveConversations();
    tell({lower}, {SimulatedMessagingEvent::ConversationChanged, conversationId, {}});
    return 0;
}

int SimulatedMessagingServer::changeSubject(const QString& conversationId, const QString& user,
                                            const QString& subject) {
    const auto lower = user.toLower();
    SimulatedConversation* conversation = nullptr;
    if (const int code =
            memberConversation(SimulatedMessagingOperation::ChangeSubject, conversationId, lower, conversation)) {
        return code;
    }
    conversation->subject = subject;
    SimulatedMessage message = newMessage(conversationId, lower, 4);
    message.subject = subject;
    appendMessage(*conversation, message);
    saveConversations();
    const auto participants = conversation->participants;
    tell(participants, {SimulatedMessagingEvent::ConversationChanged, conversationId, {}});
    tell(participants, {SimulatedMessagingEvent::MessageAdded, conversationId, message.messageId});
    return 0;
}

int SimulatedMessagingServer::changeConversationType(const QString& conversationId, int providerType) {
    SimulatedConversation* conversation = find(conversationId);
    if (!conversation) {
        return kNoSuchConversation;
    }
    if (conversation->providerType == providerType) {
        return 0;
    }
    conversation->providerType = providerType;
    saveConversations();
    const auto participants = conversation->participants;
    tell(participants, {SimulatedMessagingEvent::ConversationChanged, conversationId, {}});
    return 0;
}

int SimulatedMessagingServer::addParticipants(const QString& conversationId, const QString& user,
                                              const QStringList& addresses, QStringList* added) {
    const auto lower = user.toLower();
    SimulatedConversation* conversation = nullptr;
    if (const int code =
            memberConversation(SimulatedMessagingOperation::AddParticipants, conversationId, lower, conversation)) {
        return code;
    }
    const auto wanted = lowered(addresses);
    for (const auto& address : wanted) {
        if (int code = m_refusedParticipants.value(address)) {
            return code;
        }
    }
    QStringList fresh;
    for (const auto& address : wanted) {
        if (!conversation->participants.contains(address)) {
            fresh.append(address);
        }
    }
    if (added) {
        *added = fresh;
    }
    if (fresh.isEmpty()) {
        return 0;
    }
    const auto before = conversation->participants;
    conversation->participants += fresh;
    for (const auto& address : fresh) {
        if (!conversation->allParticipants.contains(address)) {
            conversation->allParticipants.append(address);
        }
    }
    SimulatedMessage message = newMessage(conversationId, lower, 1);
    message.participants = fresh;
    appendMessage(*conversation, message);
    saveConversations();
    tell(before, {SimulatedMessagingEvent::ConversationChanged, conversationId, {}});
    tell(before, {SimulatedMessagingEvent::MessageAdded, conversationId, message.messageId});
    tell(fresh, {SimulatedMessagingEvent::ConversationAdded, conversationId, {}});
    return 0;
}

int SimulatedMessagingServer::closeConversation(const QString& conversationId, int reasonType) {
    auto* conversation = find(conversationId);
    if (!conversation) {
        return kNoSuchConversation;
    }
    conversation->closed = true;
    SimulatedMessage message = newMessage(conversationId, QString(), 5);
    message.reasonType = reasonType;
    appendMessage(*conversation, message);
    saveConversations();
    const auto participants = conversation->participants;
    tell(participants, {SimulatedMessagingEvent::ConversationChanged, conversationId, {}});
    tell(participants, {SimulatedMessagingEvent::MessageAdded, conversationId, message.messageId});
    return 0;
}

int SimulatedMessagingServer::updateLastAccess(const QString& conversationId, const QString& user) {
    if (int code = failure(SimulatedMessagingOperation::UpdateLastAccess)) {
        return code;
    }
    auto* conversation = find(conversationId);
    const auto lower = user.toLower();
    if (!conversation || !conversation->participants.contains(lower)) {
        return kNoSuchConversation;
    }
    conversation->lastAccess.insert(lower, nextDate());
    saveConversations();
    tell({lower}, {SimulatedMessagingEvent::ConversationChanged, conversationId, {}});
    return 0;
}

void SimulatedMessagingServer::setComposing(const QString& conversationId, const QString& user, bool composing) {
    auto* conversation = find(conversationId);
    const auto lower = user.toLower();
    if (!conversation || !conversation->participants.contains(lower)) {
        return;
    }
    auto& typing = m_composing[conversationId];
    if (composing == typing.contains(lower)) {
        return;
    }
    if (composing) {
        typing.append(lower);
    } else {
        typing.removeAll(lower);
    }
    QStringList others = conversation->participants;
    others.removeAll(lower);
    tell(others, {SimulatedMessagingEvent::ComposingChanged, conversationId, {}});
}

QList<SimulatedConversation> SimulatedMessagingServer::conversationsOf(const QString& user) const {
    const auto lower = user.toLower();
    QList<SimulatedConversation> result;
    for (const auto& id : m_order) {
        const auto& conversation = m_conversations[id];
        if (conversation.participants.contains(lower) && isProviderAvailable(conversation.providerType)) {
            result.append(conversation);
        }
    }
    return result;
}

std::optional<SimulatedConversation> SimulatedMessagingServer::conversation(const QString& conversationId) const {
    auto it = m_conversations.constFind(conversationId);
    if (it == m_conversations.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

std::optional<SimulatedMessage> SimulatedMessagingServer::message(const QString& conversationId,
                                                                  const QString& messageId) const {
    auto it = m_conversations.constFind(conversationId);
    if (it == m_conversations.constEnd()) {
        return std::nullopt;
    }
    for (const auto& message : it->messages) {
        if (message.messageId == messageId) {
            return message;
        }
    }
    return std::nullopt;
}

int SimulatedMessagingServer::unreadCount(const QString& conversationId, const QString& user) const {
    auto it = m_conversations.constFind(conversationId);
    if (it == m_conversations.constEnd()) {
        return 0;
    }
    const auto lower = user.toLower();
    return int(std::count_if(it->messages.begin(), it->messages.end(),
                             [&](const SimulatedMessage& message) { return !message.readBy.contains(lower); }));
}

int SimulatedMessagingServer::search(const QString& user, const QString& text, int perConversation,
                                     QList<SimulatedSearchHit>* hits) const {
    if (int code = failure(SimulatedMessagingOperation::Search)) {
        return code;
    }
    for (const auto& conversation : conversationsOf(user)) {
        SimulatedSearchHit hit{conversation.conversationId, {}};
        for (auto it = conversation.messages.crbegin(); it != conversation.messages.crend(); ++it) {
            if (perConversation > 0 && hit.messageIds.size() >= perConversation) {
                break;
            }
            if (it->body.contains(text, Qt::CaseInsensitive)) {
                hit.messageIds.append(it->messageId);
            }
        }
        if (!hit.messageIds.isEmpty() && hits) {
            hits->append(hit);
        }
    }
    return 0;
}

int SimulatedMessagingServer::addListener(const QString& user, Listener listener) {
    // Unique across servers: a client may outlive the server it listened to.
    static int nextToken = 1;
    const int token = nextToken++;
    m_listeners.insert(token, {user.toLower(), std::move(listener)});
    return token;
}

void SimulatedMessagingServer::removeListener(int token) { m_listeners.remove(token); }

int SimulatedMessagingServer::setRefreshMode(const QString& user, unsigned mode) {
    if (const int code = failure(SimulatedMessagingOperation::SetRefreshMode)) {
        return code;
    }
    m_refreshModes.insert(user.toLower(), mode);
    return 0;
}

std::optional<unsigned> SimulatedMessagingServer::refreshMode(const QString& user) const {
    const auto found = m_refreshModes.constFind(user.toLower());
    return found == m_refreshModes.constEnd() ? std::nullopt : std::optional<unsigned>(*found);
}

void SimulatedMessagingServer::setAddressRefused(int providerType, const QString& address, bool refused) {
    if (refused) {
        m_refusedAddresses[providerType].insert(address.trimmed().toLower());
    } else {
        m_refusedAddresses[providerType].remove(address.trimmed().toLower());
    }
}

int SimulatedMessagingServer::validateAddresses(int providerType, const QStringList& addresses,
                                                QStringList* valid) const {
    if (const int code = failure(SimulatedMessagingOperation::ValidateAddresses)) {
        return code;
    }
    const QSet<QString> refused = m_refusedAddresses.value(providerType);
    for (const auto& address : addresses) {
        if (!address.trimmed().isEmpty() && !refused.contains(address.trimmed().toLower()) && valid) {
            valid->append(address);
        }
    }
    return 0;
}

void SimulatedMessagingServer::setFailure(SimulatedMessagingOperation operation, int errorCode) {
    if (errorCode == 0) {
        m_failures.remove(int(operation));
    } else {
        m_failures.insert(int(operation), errorCode);
    }
}

QString SimulatedMessagingServer::addEarlierConversation(const QStringList& participants, const QString& subject,
                                                         int providerType, const QList<EarlierMessage>& messages) {
    const QStringList members = lowered(participants);
    const bool fromMembers = std::all_of(messages.begin(), messages.end(), [&](const EarlierMessage& message) {
        return members.contains(message.from.trimmed().toLower());
    });
    if (members.size() < 2 || !fromMembers) {
        return {};
    }
    SimulatedConversation conversation;
    conversation.conversationId = nextId(QStringLiteral("conv"));
    conversation.providerType = providerType;
    conversation.subject = subject;
    conversation.participants = members;
    conversation.allParticipants = members;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const EarlierMessage& earlier : messages) {
        SimulatedMessage message;
        message.messageId = nextId(QStringLiteral("msg"));
        message.conversationId = conversation.conversationId;
        message.from = earlier.from.trimmed().toLower();
        message.body = earlier.body;
        message.received = now.addSecs(-earlier.secondsAgo);
        message.readBy.insert(message.from);
        for (const QString& reader : lowered(earlier.readBy)) {
            message.readBy.insert(reader);
        }
        appendMessage(conversation, message);
    }
    m_conversations.insert(conversation.conversationId, conversation);
    m_order.append(conversation.conversationId);
    saveConversations();
    return conversation.conversationId;
}

void SimulatedMessagingServer::seedMessages(const QString& conversationId, const QString& from, int count,
                                            const QString& prefix) {
    auto* conversation = find(conversationId);
    if (!conversation) {
        return;
    }
    // A minute apart, so that the history holds separate messages rather than one run.
    const auto start = QDateTime::currentDateTimeUtc().addSecs(-61 * qint64(count) - 60);
    for (int i = 0; i < count; ++i) {
        SimulatedMessage message;
        message.messageId = nextId(QStringLiteral("msg"));
        message.conversationId = conversationId;
        message.from = from.toLower();
        message.body = QStringLiteral("%1 %2").arg(prefix).arg(i);
        message.received = start.addSecs(61 * qint64(i));
        message.readBy.insert(message.from);
        appendMessage(*conversation, message);
    }
    saveConversations();
}

void SimulatedMessagingServer::setRoutableDomains(int providerType, const std::optional<QStringList>& domains) {
    if (domains) {
        m_routableDomains.insert(providerType, *domains);
    } else {
        m_routableDomains.remove(providerType);
    }
    SimulatedMessagingEvent event;
    event.kind = SimulatedMessagingEvent::RoutableDomainsChanged;
    event.providerType = providerType;
    tellEveryone(event);
}

void SimulatedMessagingServer::failProviderConnection(int providerType, int errorCode) {
    SimulatedMessagingEvent event;
    event.kind = SimulatedMessagingEvent::ProviderFailed;
    event.providerType = providerType;
    event.errorCode = errorCode;
    tellEveryone(event);
}

void SimulatedMessagingServer::failService(int errorCode) {
    SimulatedMessagingEvent event;
    event.kind = SimulatedMessagingEvent::ServiceFailed;
    event.errorCode = errorCode;
    tellEveryone(event);
}

void SimulatedMessagingServer::rematchParticipantContacts() {
    SimulatedMessagingEvent event;
    event.kind = SimulatedMessagingEvent::ParticipantMatchedContactsChanged;
    tellEveryone(event);
}

void SimulatedMessagingServer::setProviderAvailable(int providerType, bool available) {
    if (available == isProviderAvailable(providerType)) {
        return;
    }
    if (available) {
        m_unavailable.remove(providerType);
    } else {
        m_unavailable.insert(providerType);
    }
    SimulatedMessagingEvent event;
    event.kind = SimulatedMessagingEvent::ProviderAvailabilityChanged;
    event.providerType = providerType;
    tellEveryone(event);
}

void SimulatedMessagingServer::tellEveryone(const SimulatedMessagingEvent& event) {
    QStringList users;
    for (const auto& [user, listener] : std::as_const(m_listeners)) {
        users.append(user);
    }
    tell(users, event);
}

void SimulatedMessagingServer::tell(const QStringList& users, const SimulatedMessagingEvent& event) {
    // Copied: a listener may add or remove listeners.
    const auto listeners = m_listeners;
    for (const auto& [user, listener] : listeners) {
        if (users.contains(user)) {
            listener(event);
        }
    }
}
