// The rows of the message table as the table last took them, and animated emojis.

#include "VQX3MessagingConversation.h"

#include "Sources/Support/VQX3NSDate.h"

#include <algorithm>

void VQX3MessagingConversation::setEmojisDict(const QVariantMap& emojis) {
    m_emojisDict = emojis;
    m_singledBuiltCount = 0;
    m_singledStale = true;
    messagesDidChange();
}

void VQX3MessagingConversation::messagesDidChange() {
    m_singledStale = true;
    const std::vector<std::shared_ptr<KXMessage>> before = m_singledMessages;
    const KXMessage* newestBefore = m_rowsNewest;
    refreshQIBMessages();
    m_rowsNewest = m_messages.empty() ? nullptr : m_messages.front().get();
    const auto& after = m_singledMessages;
    // The rows kept at both ends; what lies between was removed and inserted.
    const size_t shorter = std::min(before.size(), after.size());
    size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) {
        ++prefix;
    }
    size_t suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    const int removed = int(before.size() - prefix - suffix);
    const int inserted = int(after.size() - prefix - suffix);
    auto delegate = view();
    if (!delegate) {
        return;
    }
    auto self = shared_from_this();
    if (removed > 0) {
        delegate->didRemoveMessageRows(self, int(prefix), removed);
    }
    if (inserted > 0) {
        delegate->didInsertMessageRows(self, int(prefix), inserted);
    }
    // A newer message that joined (or left) the newest run changes the run's row.
    if (prefix > 0 && newestBefore != m_rowsNewest) {
        delegate->didChangeMessageRows(self, 0, 1);
    }
}

void VQX3MessagingConversation::refreshQIBMessages() {
    if (!m_singledStale) {
        return;
    }
    m_singledStale = false;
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
