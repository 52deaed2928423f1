#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// What the headset bridge needs to know of one of the application's calls.
struct VQX3EnhancedAudioDeviceCallSnapshot {
    qint64 callId = 0;
    bool isConference = false;
    bool callIsHeld = false;
    bool isAudioMuted = false;
    QString remoteDisplayName;
    QString remoteDisplayNumber;
    QString remoteAddress;
};

// The resolved contact of a call's remote party.
struct VQX3EnhancedAudioDeviceRemoteContact {
    struct Endpoint {
        QString typeName;
        QString address;
    };
    QString displayName;
    QString emailAddress;
    QList<Endpoint> callEndpoints;
};

// The call engine as the headset bridge uses it. The call engine sits above the
// device layer, so it installs this at launch (an adapter over its call session
// manager); the bridge asks for it anew at each use.
class VQX3EnhancedAudioDeviceCallEngine {
public:
    virtual ~VQX3EnhancedAudioDeviceCallEngine() = default;
    virtual std::optional<VQX3EnhancedAudioDeviceCallSnapshot> callSessionWithID(qint64 callId) const = 0;
    // The call id of the active call (established and not remote), if any.
    virtual std::optional<qint64> findActiveCall() const = 0;
    virtual void acceptAudioCallWithId(qint64 callId) = 0;
    virtual void ignoreOrEndCallWithId(qint64 callId) = 0;
    // The completion tells whether the call was ignored or ended.
    virtual void ignoreOrEndCallWithId(qint64 callId, std::function<void(bool)> completion) = 0;
    virtual void holdCallWithId(qint64 callId) = 0;
    virtual void unholdCallWithId(qint64 callId) = 0;
    virtual void setAudioMuted(qint64 callId, bool muted) = 0;
    // The resolved contact of the call's remote party, when there is one.
    virtual std::optional<VQX3EnhancedAudioDeviceRemoteContact> remoteContactForCallID(qint64) const {
        return std::nullopt;
    }
};
