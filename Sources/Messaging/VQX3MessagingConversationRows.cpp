// The rows of the message table as the table last took them, and animated emojis.

#include "VQX3MessagingConversation.h"

#include "Sources/Toolkit/VQX3NSDate.h"

#include <algorithm>

void VQX3MessagingConversation::refreshQIBMessages() { m_singledMessages = messages(); }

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
