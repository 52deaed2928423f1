// The messages a row of a coalesced run stands for.

#include "VQX3MessagingConversation.h"

#include <algorithm>

namespace {
constexpr int kStatusCompleted = 4;
}

std::vector<std::shared_ptr<KXMessage>>
VQX3MessagingConversation::listOfMessagesForCoalesceMessage(const std::shared_ptr<KXMessage>& message) const {
    std::vector<std::shared_ptr<KXMessage>> result;
    if (!message) {
        return result;
    }
    const auto found = std::find(m_messages.begin(), m_messages.end(), message);
    if (found == m_messages.end()) {
        return result;
    }
    // Walk towards the newest message: the list is newest first.
    for (auto index = std::distance(m_messages.begin(), found) - 1; index >= 0; --index) {
        const auto& newer = m_messages[size_t(index)];
        if (newer->type() != 0 || newer->hasAttachment()) {
            continue;
        }
        if (messageIsAnimoji(newer->body()) || newer->status() != kStatusCompleted || !newer->isCoalesced()) {
            break;
        }
        if (newer->isFromMe() != message->isFromMe()) {
            continue;
        }
        result.push_back(newer);
    }
    return result;
}

QString VQX3MessagingConversation::bodyForCoalesceMessage(const std::shared_ptr<KXMessage>& message) const {
    QString body;
    for (const auto& newer : listOfMessagesForCoalesceMessage(message)) {
        body += QStringLiteral("\r\r") + newer->body();
    }
    return body;
}

std::vector<std::shared_ptr<KXMessage>>
VQX3MessagingConversation::unreadCoalescedMessagesSinceMessage(const std::shared_ptr<KXMessage>& message) const {
    std::vector<std::shared_ptr<KXMessage>> result;
    if (!message) {
        return result;
    }
    const auto found = std::find(m_messages.begin(), m_messages.end(), message);
    if (found == m_messages.end()) {
        return result;
    }
    for (auto index = std::distance(m_messages.begin(), found) - 1; index >= 0; --index) {
        const auto& newer = m_messages[size_t(index)];
        if (!newer->isCoalesced() || newer->status() != kStatusCompleted) {
            break;
        }
        if (newer->isFromMe() != message->isFromMe()) {
            continue;
        }
        if (!newer->isRead()) {
            result.push_back(newer);
        }
    }
    return result;
}
