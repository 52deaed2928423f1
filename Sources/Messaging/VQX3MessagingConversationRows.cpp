// The rows of the message table as the table last took them, and animated emojis.

#include "VQX3MessagingConversation.h"

#include "Sources/Support/VQX3NSDate.h"

#include <algorithm>

void VQX3MessagingConversation::refreshQIBMessages() {
    const size_t count = m_messages.size();
    const bool extends = m_singledBuiltCount > 0 && count > m_singledBuiltCount &&
                         m_messages.front().get() == m_singledFirst &&
                         m_messages[m_singledBuiltCount - 1].get() == m_singledLast;
    if (extends) {
        // Older messages were added after the ones the rows were built from: the rows
        // go on from there (a coalesced message that was last is no longer last).
        if (m_singledLastRowAtEnd && !m_singledMessages.empty()) {
            m_singledMessages.pop_back();
        }
        appendRows(m_singledMessages, m_singledBuiltCount, m_singledPending);
    } else {
        m_singledMessages.clear();
        m_singledPending.reset();
        appendRows(m_singledMessages, 0, m_singledPending);
    }
    m_singledBuiltCount = count;
    m_singledFirst = count ? m_messages.front().get() : nullptr;
    m_singledLast = count ? m_messages.back().get() : nullptr;
    m_singledLastRowAtEnd = count && m_messages.back()->isCoalesced() && !messageIsAnimoji(m_messages.back()->body());
}

std::shared_ptr<KXMessage>
VQX3MessagingConversation::messagePrecedingMessage(const std::shared_ptr<KXMessage>& message) const {
    if (!message) {
        return nullptr;
    }
    const auto found = std::find(m_singledMessages.begin(), m_singledMessages.end(), message);
    if (found == m_singledMessages.end() || std::next(found) == m_singledMessages.end()) {
        return nullptr;
    }
    return *std::next(found);
}

bool VQX3MessagingConversation::messageIsAnimoji(const QString& body) const {
    return !body.isNull() && m_emojisDict.contains(body);
}

QString VQX3MessagingConversation::formatedLatestEntryTimeStampString() const {
    return VQX3NSDate::qibFormattedDateStringForDate(latestEntryTimestamp());
}
