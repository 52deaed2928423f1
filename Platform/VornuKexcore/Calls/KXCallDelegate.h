#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QList>
#include <QString>

#include <memory>

class KXCall;
class KXVideoChannel;

// Everything that happens to one call, on the main thread, after the request or the
// server event that caused it.
class KXCallDelegate {
public:
    using Call = std::shared_ptr<KXCall>;

    virtual ~KXCallDelegate() = default;
    virtual void callDidStart(const Call&) {}
    virtual void callDidBeginRemoteAlerting(const Call&, bool /*earlyMedia*/) {}
    virtual void callDidEstablish(const Call&) {}
    virtual void callDidHold(const Call&) {}
    virtual void callDidUnhold(const Call&) {}
    virtual void callDidRemoteHold(const Call&) {}
    virtual void callDidRemoteUnhold(const Call&) {}
    virtual void callDidJoin(const Call&) {}
    virtual void callWasIgnored(const Call&) {}
    virtual void callDidDeny(const Call&) {}
    virtual void callDidTransfer(const Call&) {}
    virtual void callDidEnd(const Call&, KXCallEndReason) {}
    virtual void callDidFailWithError(const Call&, const Error&) {}
    virtual void callDidMuteAudio(const Call&, bool /*muted*/) {}
    virtual void callDidUpdateVideoChannels(const Call&, const QList<std::shared_ptr<KXVideoChannel>>&) {}
    virtual void callDidRemoteRemoveVideoChannel(const Call&, const std::shared_ptr<KXVideoChannel>&) {}
    virtual void callDidReceiveVideoAddRequest(const Call&) {}
    virtual void callDidChangeRemoteAddress(const Call&, const QString& /*address*/, const QString& /*displayName*/) {}
    virtual void callDidChangeConferenceStatus(const Call&, bool /*isConference*/) {}
    virtual void callDidChangeCapabilities(const Call&) {}
    virtual void callServiceDidBecomeAvailable(const Call&) {}
    virtual void callServiceDidBecomeUnavailable(const Call&) {}
    virtual void callDidSilenceSpeaker(const Call&, bool) {}
    virtual void callDidAcceptVideoAddRequest(const Call&, KXVideoMode) {}
    virtual void callDidDenyVideoAddRequest(const Call&) {}
    virtual void callDidTimeoutVideoAddRequest(const Call&) {}
    virtual void callDidChangeConferenceAttributes(const Call&) {}
    virtual void callDidQueue(const Call&) {}
    virtual void callDidRedirect(const Call&) {}
    virtual void callParticipantMatchedContactsChanged(const Call&) {}
    virtual void callDidRemoteControlAnswer(const Call&) {}
};
