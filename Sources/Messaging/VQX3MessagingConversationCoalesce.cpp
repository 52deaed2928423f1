// The messages a row of a coalesced run stands for.

#include "VQX3MessagingConversation.h"
#include "VQX3QIBMessagesDataProvider.h"

#include <algorithm>

namespace {

enum class Step { Take, Pass, Stop };

// Walks from the message towards the newest one (the list is newest first), asking the
// step of each newer message; nothing when the message is not in the list.
template <typename Messages, typename Decide>
std::vector<std::shared_ptr<KXMessage>> newerMessages(const Messages& messages, qsizetype position, Decide decide) {
    std::vector<std::shared_ptr<KXMessage>> result;
    if (position < 0) {
        return result;
    }
    for (auto index = position - 1; index >= 0; --index) {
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
    return newerMessages(m_messages, indexOfLoadedMessage(message), [&](const std::shared_ptr<KXMessage>& newer) {
        if (newer->type() != KXMessageType::Text || newer->hasAttachment()) {
            return Step::Pass;
        }
        if (messageIsAnimoji(newer->body()) || newer->status() != KXMessageStatus::Completed || !newer->isCoalesced()) {
            return Step::Stop;
        }
        return newer->isFromMe() != message->isFromMe() ? Step::Pass : Step::Take;
    });
}

qsizetype VQX3MessagingConversation::indexOfLoadedMessage(const std::shared_ptr<KXMessage>& message) const {
    if (!message) {
        return -1;
    }
    auto lookup = [&]() -> qsizetype {
        const auto it = m_messageIndex.constFind(message.get());
        if (it != m_messageIndex.constEnd() && *it < qsizetype(m_messages.size()) &&
            m_messages[size_t(*it)] == message) {
            return *it;
        }
        return -1;
    };
    if (const qsizetype found = lookup(); found >= 0) {
        return found;
    }
    // Older pages go to the end of the list: only what follows the indexed part is
    // indexed then. Any other change indexes the list anew.
    const qsizetype known = m_messageIndex.size();
    const bool prefixHolds = known > 0 && known <= qsizetype(m_messages.size()) &&
                             m_messageIndex.value(m_messages.front().get(), -1) == 0 &&
                             m_messageIndex.value(m_messages[size_t(known - 1)].get(), -1) == known - 1;
    if (!prefixHolds) {
        m_messageIndex.clear();
    }
    for (qsizetype i = m_messageIndex.size(); i < qsizetype(m_messages.size()); ++i) {
        m_messageIndex.insert(m_messages[size_t(i)].get(), i);
    }
    return lookup();
}

VQX3AttributedString VQX3MessagingConversation::attributedStringForMessageBody(const QString& text) {
    QTextCharFormat format;
    format.setFont(VQX3MessageTextMeasurer::messageFont());
    format.setProperty(VQX3AttributedString::LineBreakModeProperty, int(VQX3LineBreakMode::ByWordWrapping));
    return VQX3AttributedString(text.isNull() ? QLatin1String("") : text, format);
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
    return newerMessages(m_messages, indexOfLoadedMessage(message), [&](const std::shared_ptr<KXMessage>& newer) {
        if (!newer->isCoalesced() || newer->status() != KXMessageStatus::Completed) {
            return Step::Stop;
        }
        if (newer->isFromMe() != message->isFromMe()) {
            return Step::Pass;
        }
        return newer->isRead() ? Step::Pass : Step::Take;
    });
}
