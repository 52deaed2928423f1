/*
 * Joins a room with its PIN and keeps bridge numbers in the order found, comparing them as exact
 * text.
 */
#include "VQX3MeetingLocation.h"

QString VQX3VerdakLocation::virtualRoomWithPin() const {
    if (m_virtualRoomPin.isEmpty()) {
        return m_virtualRoom;
    }
    return m_virtualRoom + QStringLiteral("***") + m_virtualRoomPin;
}

void VQX3MeetingLocation::addBridgeNumber(const QString& number) {
    if (!m_bridgeNumbers.contains(number)) {
        m_bridgeNumbers.append(number);
    }
}
