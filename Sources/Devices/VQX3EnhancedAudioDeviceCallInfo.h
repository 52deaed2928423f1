#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class VQX3PlantronicsCall;

// Names one call between the application, the headset session and the runtime.
class VQX3EnhancedAudioDeviceCallInfo {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EnhancedAudioDeviceCallInfo");

    VQX3EnhancedAudioDeviceCallInfo() = default;
    explicit VQX3EnhancedAudioDeviceCallInfo(qint64 callId) : m_identifier(callId) {}
    VQX3EnhancedAudioDeviceCallInfo(qint64 callId, qint64 conferenceId, bool isConference)
        : m_identifier(callId), m_conferenceID(conferenceId), m_isConference(isConference) {}

    qint64 identifier() const { return m_identifier; }
    qint64 conferenceID() const { return m_conferenceID; }
    bool isConference() const { return m_isConference; }

    // A new runtime record owned by the caller: the call and conference ids as their
    // low 32 bits, then the conference flag.
    std::unique_ptr<VQX3PlantronicsCall> plantronicsCall() const;
    QString description() const;

    bool operator==(const VQX3EnhancedAudioDeviceCallInfo& other) const = default;

private:
    qint64 m_identifier = 0;
    qint64 m_conferenceID = 0;
    bool m_isConference = false;
};
