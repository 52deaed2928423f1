#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <memory>

class KXAudioDevice;
class KXVideoCaptureDevice;

// The kinds of in-application notification. 19 and 20 only choose the texts of the
// meeting streaming and encryption system notifications and never stand on a record.
enum class VQX3UserNotificationType : qint64 {
    None = 0,
    Microphone = 1,
    Speaker = 2,
    RingingDevice = 3,
    Camera = 4,
    SendAllCalls = 5,
    CallForwarding = 6,
    CallForwardingBusyNoAnswer = 7,
    QV900 = 8,
    ExtendCall = 9,
    IncomingCall = 10,
    ConferenceCapability = 11,
    VoiceMail = 12,
    SharedControl = 13,
    SharedControlReminder = 14,
    ConnectionLost = 15,
    PickupAlerting = 16,
    EmptyPickupAlerting = 17,
    MultiplePickupAlerting = 18,
    MeetingStreaming = 19,
    MeetingEncryption = 20,
    PresenceACLRequest = 21,
    Telecommuter = 22,
};

// One in-application notification. Made empty and filled by its maker; every field
// may be read and written.
class VQX3UserNotification {
public:
    // A maker may fill a kind of its own made from this record; the manager removes by kind.
    virtual ~VQX3UserNotification() = default;
    QDateTime occurenceDate() const { return m_occurenceDate; }
    void setOccurenceDate(const QDateTime& date) { m_occurenceDate = date; }
    // Null: never expires by time.
    QDateTime expireDate() const { return m_expireDate; }
    void setExpireDate(const QDateTime& date) { m_expireDate = date; }
    VQX3UserNotificationType notificationType() const { return m_type; }
    void setNotificationType(VQX3UserNotificationType type) { m_type = type; }
    QVariantMap userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariantMap& info) { m_userInfo = info; }
    // The name of the row's icon.
    QString image() const { return m_image; }
    void setImage(const QString& name) { m_image = name; }
    QString message() const { return m_message; }
    void setMessage(const QString& message) { m_message = message; }
    // Rich text (a bold title line and the message).
    QString attributedMessage() const { return m_attributedMessage; }
    void setAttributedMessage(const QString& text) { m_attributedMessage = text; }
    // The audio device's name when there is one, else the camera's, else the stored name.
    QString deviceName() const;
    void setDeviceName(const QString& name) { m_deviceName = name; }
    std::shared_ptr<KXAudioDevice> audioDevice() const { return m_audioDevice; }
    void setAudioDevice(std::shared_ptr<KXAudioDevice> device) { m_audioDevice = std::move(device); }
    std::shared_ptr<KXVideoCaptureDevice> cameraDevice() const { return m_cameraDevice; }
    void setCameraDevice(std::shared_ptr<KXVideoCaptureDevice> device) { m_cameraDevice = std::move(device); }
    bool allowsDeviceChange() const { return m_allowsDeviceChange; }
    void setAllowsDeviceChange(bool allows) { m_allowsDeviceChange = allows; }
    bool isConnected() const { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }
    qint64 callId() const { return m_callId; }
    void setCallId(qint64 callId) { m_callId = callId; }

private:
    QDateTime m_occurenceDate;
    QDateTime m_expireDate;
    VQX3UserNotificationType m_type = VQX3UserNotificationType::None;
    QVariantMap m_userInfo;
    QString m_image;
    QString m_message;
    QString m_attributedMessage;
    QString m_deviceName;
    std::shared_ptr<KXAudioDevice> m_audioDevice;
    std::shared_ptr<KXVideoCaptureDevice> m_cameraDevice;
    bool m_allowsDeviceChange = false;
    bool m_connected = false;
    qint64 m_callId = 0;
};

using VQX3UserNotificationPtr = std::shared_ptr<VQX3UserNotification>;
