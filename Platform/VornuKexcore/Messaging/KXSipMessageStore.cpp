#include "KXSipMessageStore.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
const QString sipStoreClassName = QStringLiteral("KXSipMessageStore");
constexpr int kNotInConversation = KXErrorNotAllowed; // refused: the user is not a participant
constexpr int kNoSuchConversation = KXErrorInvalidParameter;
// A text of the same sender within a minute continues the previous one.
constexpr qint64 kCoalesceMilliseconds = 60 * 1000;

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
    last = std::max(QDateTime::currentMSecsSinceEpoch(), last + 1);
    return QDateTime::fromMSecsSinceEpoch(last, Qt::UTC);
}

void appendMessage(KXStoredConversation& conversation, KXStoredMessage message) {
    message.coalesced = false;
    if (!conversation.messages.isEmpty()) {
        const auto& previous = conversation.messages.last();
        message.coalesced = message.type == 0 && previous.type == 0 && !message.from.isEmpty() &&
                            message.from == previous.from && previous.received.isValid() &&
                            previous.received <= message.received &&
                            previous.received.msecsTo(message.received) < kCoalesceMilliseconds;
    }
    conversation.messages.append(message);
}

// --- The file: one JSON document of the conversations and the next identifier ---

QJsonArray texts(const QStringList& list) { return QJsonArray::fromStringList(list); }
QStringList texts(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& text : value.toArray()) {
        list.append(text.toString());
    }
    return list;
}
QJsonValue dateValue(const QDateTime& date) {
    return date.isValid() ? QJsonValue(double(date.toMSecsSinceEpoch())) : QJsonValue();
}
QDateTime dateFrom(const QJsonValue& value) {
    return value.isDouble() ? QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble()), Qt::UTC) : QDateTime();
}

QJsonObject messageObject(const KXStoredMessage& message) {
    return {{QStringLiteral("messageId"), message.messageId},
            {QStringLiteral("from"), message.from},
            {QStringLiteral("type"), message.type},
            {QStringLiteral("body"), message.body},
            {QStringLiteral("received"), dateValue(message.received)},
            {QStringLiteral("attachmentNames"), texts(message.attachmentNames)},
            {QStringLiteral("readBy"), texts(QStringList(message.readBy.begin(), message.readBy.end()))},
            {QStringLiteral("subject"), message.subject},
            {QStringLiteral("participants"), texts(message.participants)},
            {QStringLiteral("reasonType"), message.reasonType},
            {QStringLiteral("coalesced"), message.coalesced}};
}

KXStoredMessage messageFrom(const QJsonObject& object, const QString& conversationId) {
    KXStoredMessage message;
    message.messageId = object.value(QStringLiteral("messageId")).toString();
    message.conversationId = conversationId;
    message.from = object.value(QStringLiteral("from")).toString();
    message.type = object.value(QStringLiteral("type")).toInt();
    message.body = object.value(QStringLiteral("body")).toString();
    message.received = dateFrom(object.value(QStringLiteral("received")));
    message.attachmentNames = texts(object.value(QStringLiteral("attachmentNames")));
    for (const QString& reader : texts(object.value(QStringLiteral("readBy")))) {
        message.readBy.insert(reader);
    }
    message.subject = object.value(QStringLiteral("subject")).toString();
    message.participants = texts(object.value(QStringLiteral("participants")));
    message.reasonType = object.value(QStringLiteral("reasonType")).toInt();
    message.coalesced = object.value(QStringLiteral("coalesced")).toBool();
    return message;
}

QJsonObject conversationObject(const KXStoredConversation& conversation) {
    QJsonArray messages;
    for (const auto& message : conversation.messages) {
        messages.append(messageObject(message));
    }
    QJsonObject lastAccess;
    for (auto it = conversation.lastAccess.begin(); it != conversation.lastAccess.end(); ++it) {
        lastAccess.insert(it.key(), dateValue(it.value()));
    }
    return {{QStringLiteral("conversationId"), conversation.conversationId},
            {QStringLiteral("providerType"), conversation.providerType},
            {QStringLiteral("subject"), conversation.subject},
            {QStringLiteral("participants"), texts(conversation.participants)},
            {QStringLiteral("allParticipants"), texts(conversation.allParticipants)},
            {QStringLiteral("messages"), messages},
            {QStringLiteral("lastAccess"), lastAccess},
            {QStringLiteral("closed"), conversation.closed}};
}

KXStoredConversation conversationFrom(const QJsonObject& object) {
    KXStoredConversation conversation;
    conversation.conversationId = object.value(QStringLiteral("conversationId")).toString();
    conversation.providerType = object.value(QStringLiteral("providerType")).toInt();
    conversation.subject = object.value(QStringLiteral("subject")).toString();
    conversation.participants = texts(object.value(QStringLiteral("participants")));
    conversation.allParticipants = texts(object.value(QStringLiteral("allParticipants")));
    for (const QJsonValue& message : object.value(QStringLiteral("messages")).toArray()) {
        conversation.messages.append(messageFrom(message.toObject(), conversation.conversationId));
    }
    const QJsonObject lastAccess = object.value(QStringLiteral("lastAccess")).toObject();
    for (auto it = lastAccess.begin(); it != lastAccess.end(); ++it) {
        conversation.lastAccess.insert(it.key(), dateFrom(it.value()));
    }
    conversation.closed = object.value(QStringLiteral("closed")).toBool();
    return conversation;
}
} // namespace

KXSipMessageStore::KXSipMessageStore(QString selfAddress, bool messagingAllowed, QString path)
    : m_self(selfAddress.trimmed().toLower()), m_messagingAllowed(messagingAllowed), m_path(std::move(path)) {
    load();
}

void KXSipMessageStore::load() {
    if (m_path.isEmpty()) {
        return;
    }
    QFile file(m_path);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // Left as it is and not written: what it holds is not lost by a later change.
        VQX3Log::error("[%@] Cannot read %@: %@; it is left as it is and not written", sipStoreClassName, m_path,
                       file.errorString());
        m_path.clear();
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        const QString aside = m_path + QStringLiteral(".damaged-") +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddTHHmmss"));
        if (QFile::rename(m_path, aside)) {
            VQX3Log::error("[%@] %@ is damaged; moved aside to %@", sipStoreClassName, m_path, aside);
        } else {
            VQX3Log::error("[%@] %@ is damaged and cannot be moved aside; it is not written", sipStoreClassName,
                           m_path);
            m_path.clear();
        }
        return;
    }
    const QJsonObject object = document.object();
    for (const QJsonValue& value : object.value(QStringLiteral("conversations")).toArray()) {
        KXStoredConversation conversation = conversationFrom(value.toObject());
        if (conversation.conversationId.isEmpty() || m_conversations.contains(conversation.conversationId)) {
            continue;
        }
        m_order.append(conversation.conversationId);
        m_conversations.insert(conversation.conversationId, conversation);
    }
    // New identifiers never repeat those of the kept conversations and messages.
    m_nextId = std::max(m_nextId, qint64(object.value(QStringLiteral("nextId")).toDouble(1)));
}

void KXSipMessageStore::save() const {
    if (m_path.isEmpty()) {
        return;
    }
    QJsonArray conversations;
    for (const QString& id : m_order) {
        conversations.append(conversationObject(m_conversations.value(id)));
    }
    const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("conversations"), conversations},
                                                      {QStringLiteral("nextId"), double(m_nextId)}})
                                .toJson(QJsonDocument::Compact);
    const QString path = m_path;
    const auto write = [path, data] {
        QString failure;
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !AtomicFile::write(path, data, &failure)) {
            VQX3Log::error("[%@] Cannot write %@: %@", sipStoreClassName, path, failure);
            return false;
        }
        return true;
    };
    if (!write()) {
        // Made again once the disk takes writes again; the newest state replaces this one.
        AtomicFile::saveLater(path, write);
    }
}

void KXSipMessageStore::tell(const KXMessageStoreEvent& event) {
    // Copied: a listener may add or remove listeners.
    const auto listeners = m_listeners;
    for (const auto& listener : listeners) {
        listener(event);
    }
}

KXStoredConversation* KXSipMessageStore::find(const QString& conversationId) {
    auto it = m_conversations.find(conversationId);
    return it == m_conversations.end() ? nullptr : &*it;
}

QString KXSipMessageStore::nextId(const QString& prefix) { return QStringLiteral("%1-%2").arg(prefix).arg(m_nextId++); }

KXStoredMessage KXSipMessageStore::newMessage(const QString& conversationId, const QString& from, int type) {
    KXStoredMessage message;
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

void KXSipMessageStore::receivedText(const QString& fromAddress, const QString& fromDisplayName, const QString& text) {
    QString from = fromAddress.trimmed().toLower();
    if (from.isEmpty() || from == m_self || text.isEmpty() || !m_messagingAllowed) {
        return;
    }
    // The conversation with the sender, who may have been written to without the domain
    // (the agent completes it).
    const QString user = from.section(QLatin1Char('@'), 0, 0);
    QString conversationId;
    for (const QString& id : std::as_const(m_order)) {
        const auto& held = m_conversations[id];
        if (held.providerType == 0 && !held.closed && held.participants.size() == 2 &&
            held.participants.contains(m_self) &&
            (held.participants.contains(from) || held.participants.contains(user))) {
            conversationId = id;
            from = held.participants.contains(from) ? from : user;
            break;
        }
    }
    if (!fromDisplayName.trimmed().isEmpty() && m_details.value(from).displayName.isEmpty()) {
        m_details[from].displayName = fromDisplayName.trimmed();
    }
    if (conversationId.isEmpty() && createConversation(from, {m_self}, QString(), 0, &conversationId) != 0) {
        return;
    }
    postMessage(conversationId, from, text, {}, nullptr);
}

int KXSipMessageStore::createConversation(const QString& creator, const QStringList& others, const QString& subject,
                                          int providerType, QString* conversationId) {
    if (!isProviderAvailable(providerType)) {
        return KXErrorNotSupported;
    }
    const auto participants = lowered(QStringList{creator} + others);
    if (participants.size() < 2 || !participants.contains(m_self)) {
        return kNoSuchConversation;
    }
    KXStoredConversation conversation;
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
    save();
    tell({KXMessageStoreEvent::ConversationAdded, conversation.conversationId, {}});
    return 0;
}

int KXSipMessageStore::postMessage(const QString& conversationId, const QString& from, const QString& body,
                                   const QStringList& attachmentNames, QString* messageId) {
    const QString sender = from.trimmed().toLower();
    auto* conversation = find(conversationId);
    if (!conversation) {
        return kNoSuchConversation;
    }
    if (!conversation->participants.contains(sender) || conversation->closed) {
        return kNotInConversation;
    }
    KXStoredMessage message = newMessage(conversationId, sender, 0);
    message.body = body;
    message.attachmentNames = attachmentNames;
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
    save();
    tell({KXMessageStoreEvent::MessageAdded, conversationId, message.messageId});
    return 0;
}

int KXSipMessageStore::leaveConversation(const QString& conversationId, const QString& user) {
    auto* conversation = find(conversationId);
    const QString lower = user.toLower();
    if (!conversation || !conversation->participants.contains(lower)) {
        return kNoSuchConversation;
    }
    conversation->participants.removeAll(lower);
    KXStoredMessage message = newMessage(conversationId, lower, 2);
    message.participants = {lower};
    appendMessage(*conversation, message);
    save();
    tell({KXMessageStoreEvent::ConversationRemoved, conversationId, {}});
    return 0;
}

int KXSipMessageStore::markRead(const QString& user, const QStringList& messageIds) {
    const QString lower = user.toLower();
    QStringList changed;
    for (auto& conversation : m_conversations) {
        for (auto& message : conversation.messages) {
            if (messageIds.contains(message.messageId) && !message.readBy.contains(lower)) {
                message.readBy.insert(lower);
                if (!changed.contains(conversation.conversationId)) {
                    changed.append(conversation.conversationId);
                }
            }
        }
    }
    if (!changed.isEmpty()) {
        save();
    }
    for (const QString& id : std::as_const(changed)) {
        tell({KXMessageStoreEvent::ConversationChanged, id, {}});
    }
    return 0;
}

int KXSipMessageStore::markAllRead(const QString& conversationId, const QString& user) {
    auto* conversation = find(conversationId);
    if (!conversation) {
        return kNoSuchConversation;
    }
    const QString lower = user.toLower();
    for (auto& message : conversation->messages) {
        message.readBy.insert(lower);
    }
    conversation->lastAccess.insert(lower, nextDate());
    save();
    tell({KXMessageStoreEvent::ConversationChanged, conversationId, {}});
    return 0;
}

int KXSipMessageStore::changeSubject(const QString& conversationId, const QString& user, const QString& subject) {
    // The far end never hears a subject: it names the conversation here only.
    auto* conversation = find(conversationId);
    const QString lower = user.toLower();
    if (!conversation) {
        return kNoSuchConversation;
    }
    if (!conversation->participants.contains(lower)) {
        return kNotInConversation;
    }
    conversation->subject = subject;
    KXStoredMessage message = newMessage(conversationId, lower, 4);
    message.subject = subject;
    appendMessage(*conversation, message);
    save();
    tell({KXMessageStoreEvent::ConversationChanged, conversationId, {}});
    tell({KXMessageStoreEvent::MessageAdded, conversationId, message.messageId});
    return 0;
}

int KXSipMessageStore::addParticipants(const QString& conversationId, const QString&, const QStringList&,
                                       QStringList* added) {
    // Text over SIP goes to one person: a started conversation takes nobody more.
    if (added) {
        added->clear();
    }
    return find(conversationId) ? int(KXErrorNotSupported) : kNoSuchConversation;
}

int KXSipMessageStore::updateLastAccess(const QString& conversationId, const QString& user) {
    auto* conversation = find(conversationId);
    const QString lower = user.toLower();
    if (!conversation || !conversation->participants.contains(lower)) {
        return kNoSuchConversation;
    }
    conversation->lastAccess.insert(lower, nextDate());
    save();
    tell({KXMessageStoreEvent::ConversationChanged, conversationId, {}});
    return 0;
}

QList<KXStoredConversation> KXSipMessageStore::conversationsOf(const QString& user) const {
    const QString lower = user.toLower();
    QList<KXStoredConversation> result;
    for (const QString& id : m_order) {
        const auto& conversation = m_conversations[id];
        if (conversation.participants.contains(lower) && isProviderAvailable(conversation.providerType)) {
            result.append(conversation);
        }
    }
    return result;
}

std::optional<KXStoredConversation> KXSipMessageStore::conversation(const QString& conversationId) const {
    const auto it = m_conversations.constFind(conversationId);
    return it == m_conversations.constEnd() ? std::nullopt : std::optional(*it);
}

std::optional<KXStoredMessage> KXSipMessageStore::message(const QString& conversationId,
                                                          const QString& messageId) const {
    const auto it = m_conversations.constFind(conversationId);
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

int KXSipMessageStore::unreadCount(const QString& conversationId, const QString& user) const {
    const auto it = m_conversations.constFind(conversationId);
    if (it == m_conversations.constEnd()) {
        return 0;
    }
    const QString lower = user.toLower();
    return int(std::count_if(it->messages.begin(), it->messages.end(),
                             [&](const KXStoredMessage& message) { return !message.readBy.contains(lower); }));
}

int KXSipMessageStore::search(const QString& user, const QString& text, int perConversation,
                              QList<KXStoredSearchHit>* hits) const {
    for (const auto& conversation : conversationsOf(user)) {
        KXStoredSearchHit hit{conversation.conversationId, {}};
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

int KXSipMessageStore::addListener(const QString&, Listener listener) {
    const int token = m_nextToken++;
    m_listeners.insert(token, std::move(listener));
    return token;
}

int KXSipMessageStore::validateAddresses(int providerType, const QStringList& addresses, QStringList* valid) const {
    if (!isProviderAvailable(providerType)) {
        return 0;
    }
    for (const auto& address : addresses) {
        if (!address.trimmed().isEmpty() && valid) {
            valid->append(address);
        }
    }
    return 0;
}
