// The messages a row of a coalesced run stands for.

#include "VQX3MessagingConversation.h"

#include <algorithm>

namespace {
constexpr int kStatusCompleted = 4;

enum class Step { Take, Pass, Stop };

// Walks from the message towards the newest one (the list is newest first), asking the
// step of each newer message; nothing when the message is not in the list.
template <typename Messages, typename Decide>
std::vector<std::shared_ptr<KXMessage>> newerMessages(const Messages& messages,
                                                      const std::shared_ptr<KXMessage>& message, Decide decide) {
    std::vector<std::shared_ptr<KXMessage>> result;
    if (!message) {
        return result;
    }
    const auto found = std::find(messages.begin(), messages.end(), message);
    if (found == messages.end()) {
        return result;
    }
    for (auto index = std::distance(messages.begin(), found) - 1; index >= 0; --index) {
        const auto& newer = messages[size_t(index)];
        const Step step = decide(newer);
        if (step == Step::Stop) {
            break;
        }
        if (step == Step::Take) {
            result.push_back(newer);
        }
    }
    return result;
}
} // namespace

std::vector<std::shared_ptr<KXMessage>>
VQX3MessagingConversation::listOfMessagesForCoalesceMessage(const std::shared_ptr<KXMessage>& message) const {
    return newerMessages(m_messages, message, [&](const std::shared_ptr<KXMessage>& newer) {
        if (newer->type() != 0 || newer->hasAttachment()) {
            return Step::Pass;
        }
        if (messageIsAnimoji(newer->body()) || newer->status() != kStatusCompleted || !newer->isCoalesced()) {
            return Step::Stop;
        }
        return newer->isFromMe() != message->isFromMe() ? Step::Pass : Step::Take;
    });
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
    return newerMessages(m_messages, message, [&](const std::shared_ptr<KXMessage>& newer) {
        if (!newer->isCoalesced() || newer->status() != kStatusCompleted) {
            return Step::Stop;
        }
        if (newer->isFromMe() != message->isFromMe()) {
            return Step::Pass;
        }
        return newer->isRead() ? Step::Pass : Step::Take;
    });
}
