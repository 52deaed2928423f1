/*
 * Carries the details of one room, fixed at construction and without setters, so that holders of
 * the same KXVirtualRoomPtr see the same values.
 */
#pragma once

#include <QString>

#include <memory>

// One of the user's own virtual meeting rooms on the portal.
class KXVirtualRoom {
public:
    // Four strings stand in a row, so swapped arguments still compile; keep the order of id, name,
    // number and PIN.
    KXVirtualRoom(QString roomId, QString roomName, QString roomNumber, QString roomModeratorPIN, bool isDefault)
        : m_roomId(std::move(roomId)), m_roomName(std::move(roomName)), m_roomNumber(std::move(roomNumber)),
          m_roomModeratorPIN(std::move(roomModeratorPIN)), m_isDefault(isDefault) {}

    QString roomId() const { return m_roomId; }
    QString roomName() const { return m_roomName; }
    QString roomNumber() const { return m_roomNumber; }
    QString roomModeratorPIN() const { return m_roomModeratorPIN; }
    bool isDefault() const { return m_isDefault; }

private:
    QString m_roomId;
    QString m_roomName;
    QString m_roomNumber;
    QString m_roomModeratorPIN;
    bool m_isDefault = false;
};

using KXVirtualRoomPtr = std::shared_ptr<KXVirtualRoom>;
