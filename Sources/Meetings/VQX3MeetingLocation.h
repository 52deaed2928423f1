#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// A room of the video-meeting portal as a meeting text names it: the portal link, the
// room number and its PIN (both stored trimmed of white space).
class VQX3VerdakLocation {
public:
    QString virtualRoom() const { return m_virtualRoom; }
    void setVirtualRoom(const QString& room) { m_virtualRoom = room.isNull() ? QString() : room.trimmed(); }
    QString virtualRoomPin() const { return m_virtualRoomPin; }
    void setVirtualRoomPin(const QString& pin) { m_virtualRoomPin = pin.isNull() ? QString() : pin.trimmed(); }
    QUrl URL() const { return m_URL; }
    void setURL(const QUrl& url) { m_URL = url; }
    // The room followed by "***" and the PIN when there is a PIN.
    QString virtualRoomWithPin() const;

private:
    QString m_virtualRoom;
    QString m_virtualRoomPin;
    QUrl m_URL;
};

// What one meeting text holds for joining: the dial-in numbers in the order found (each
// once), one access code as written (pause commas, "#", "*" and a pass code included),
// the conferencing-server and cloud meeting addresses, and the portal room.
class VQX3MeetingLocation {
public:
    VQX3MeetingLocation() : m_verdakMeetingLocation(std::make_shared<VQX3VerdakLocation>()) {}

    const QStringList& bridgeNumbers() const { return m_bridgeNumbers; }
    // Keeps the first place of a number already present.
    void addBridgeNumber(const QString& number);
    QString accessCode() const { return m_accessCode; }
    void setAccessCode(const QString& code) { m_accessCode = code; }
    QUrl qofURL() const { return m_qofURL; }
    void setQofURL(const QUrl& url) { m_qofURL = url; }
    QUrl cloudMeetingURL() const { return m_cloudMeetingURL; }
    void setCloudMeetingURL(const QUrl& url) { m_cloudMeetingURL = url; }
    const std::shared_ptr<VQX3VerdakLocation>& verdakMeetingLocation() const { return m_verdakMeetingLocation; }

private:
    QStringList m_bridgeNumbers;
    QString m_accessCode;
    QUrl m_qofURL;
    QUrl m_cloudMeetingURL;
    std::shared_ptr<VQX3VerdakLocation> m_verdakMeetingLocation;
};
