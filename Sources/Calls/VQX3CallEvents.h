#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Calls/KXCallDelegate.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class KXCall;
class KXVideoChannel;
class VQX3CallSession;
class VQX3CallEngineSettings;
class VQX3CallSessionManager;
class VQX3ConnectionManager;
class VQX3Devices;
class VQX3VideoFeatureManager;
class VQXLCredentialCache;

// The SDK's call callbacks of the call session manager: the bookkeeping of the session
// list, the tones, the display-sleep inhibit and the application's call notifications.
// The call session manager derives from it.
class VQX3CallEvents : public KXCallDelegate {
public:
    void callDidStart(const KXCallDelegate::Call& call) override;
    void callDidBeginRemoteAlerting(const KXCallDelegate::Call& call, bool earlyMedia) override;
    void callDidEstablish(const KXCallDelegate::Call& call) override;
    void callDidHold(const KXCallDelegate::Call& call) override;
    void callDidUnhold(const KXCallDelegate::Call& call) override;
    void callDidRemoteHold(const KXCallDelegate::Call& call) override;
    void callDidRemoteUnhold(const KXCallDelegate::Call& call) override;
    void callDidJoin(const KXCallDelegate::Call& call) override;
    void callWasIgnored(const KXCallDelegate::Call& call) override;
    void callDidDeny(const KXCallDelegate::Call& call) override;
    void callDidTransfer(const KXCallDelegate::Call& call) override;
    void callDidEnd(const KXCallDelegate::Call& call, KXCallEndReason reason) override;
    void callDidFailWithError(const KXCallDelegate::Call& call, const Error& error) override;
    void callDidMuteAudio(const KXCallDelegate::Call& call, bool muted) override;
    void callDidUpdateVideoChannels(const KXCallDelegate::Call& call,
                                    const QList<std::shared_ptr<KXVideoChannel>>& channels) override;
    void callDidRemoteRemoveVideoChannel(const KXCallDelegate::Call& call,
                                         const std::shared_ptr<KXVideoChannel>& channel) override;
    void callDidReceiveVideoAddRequest(const KXCallDelegate::Call& call) override;
    void callDidChangeRemoteAddress(const KXCallDelegate::Call& call, const QString& address,
                                    const QString& displayName) override;
    void callDidChangeConferenceStatus(const KXCallDelegate::Call& call, bool isConference) override;
    void callDidChangeCapabilities(const KXCallDelegate::Call& call) override;
    void callServiceDidBecomeAvailable(const KXCallDelegate::Call& call) override;
    void callServiceDidBecomeUnavailable(const KXCallDelegate::Call& call) override;
    // Heard and logged only.
    void callDidSilenceSpeaker(const KXCallDelegate::Call&, bool) override;
    void callDidAcceptVideoAddRequest(const KXCallDelegate::Call&, KXVideoMode) override;
    void callDidDenyVideoAddRequest(const KXCallDelegate::Call&) override;
    void callDidTimeoutVideoAddRequest(const KXCallDelegate::Call&) override;
    void callDidChangeConferenceAttributes(const KXCallDelegate::Call&) override;
    void callDidQueue(const KXCallDelegate::Call&) override;
    void callDidRedirect(const KXCallDelegate::Call&) override;
    void callParticipantMatchedContactsChanged(const KXCallDelegate::Call&) override;
    void callDidRemoteControlAnswer(const KXCallDelegate::Call&) override;

    // The session of an ended call leaves the list; its rings, tones and preparative
    // call go with it.
    void removeCallSessionWithCall(const std::shared_ptr<KXCall>& call);
    // Blocks the camera of a call with video when the user joins meetings with it blocked.
    void blockVideoIfBlockCameraWhenJoining(VQX3CallSession& session);

protected:
    VQX3CallEvents() = default;
    ~VQX3CallEvents() = default;

    // What the callbacks need of the manager beyond its public face: its pending rings
    // and automatic answers, the ring tones, the SIP credential prompts, and the
    // windows it keeps for a call.
    virtual void cancelPendingAlerts(qint64 callId) = 0;
    virtual void stopAllRings() = 0;
    virtual std::shared_ptr<VQXLCredentialCache> sipCredentialCache() const = 0;
    // The devices and the connection of the manager's session.
    virtual std::shared_ptr<VQX3Devices> devices() const = 0;
    virtual std::shared_ptr<VQX3ConnectionManager> connectionManager() const = 0;
    // The session's video gates; nullptr once the session has gone.
    virtual std::shared_ptr<VQX3VideoFeatureManager> videoFeatureManager() const = 0;
    // What the session's configuration and connection say now.
    virtual std::shared_ptr<const VQX3CallEngineSettings> callEngineSettings() const = 0;
    // The call's windows, taken from the manager (they go on a later turn).
    virtual std::vector<std::shared_ptr<void>> takeCallWindows(qint64 callId) = 0;

private:
    VQX3CallSessionManager& manager();

    void handleOutgoingFailure(const std::shared_ptr<KXCall>& call, const Error& error);
};
