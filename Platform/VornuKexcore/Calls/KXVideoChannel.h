#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

// One video stream of a call: its id, whether it is on, which way it flows as asked
// and as agreed with the far end, and why it is off.
class KXVideoChannel {
public:
    KXVideoChannel(qint32 channelId, bool presentation) : m_channelId(channelId), m_presentation(presentation) {}

    qint32 channelId() const { return m_channelId; }
    bool isPresentationChannel() const { return m_presentation; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    KXMediaDirection requestedDirection() const { return m_requested; }
    void setRequestedDirection(KXMediaDirection direction) { m_requested = direction; }
    KXMediaDirection negotiatedDirection() const { return m_negotiated; }
    void setNegotiatedDirection(KXMediaDirection direction) { m_negotiated = direction; }
    KXDisabledReason disabledReason() const { return m_disabledReason; }
    void setDisabledReason(KXDisabledReason reason) { m_disabledReason = reason; }
    KXOverloadVideoStatus overloadVideoStatus() const { return m_overload; }
    void setOverloadVideoStatus(KXOverloadVideoStatus status) { m_overload = status; }
    bool receivesVideo() const {
        return m_enabled &&
               (m_negotiated == KXMediaDirection::ReceiveOnly || m_negotiated == KXMediaDirection::SendReceive);
    }

private:
    qint32 m_channelId = -1;
    bool m_presentation = false;
    bool m_enabled = true;
    KXMediaDirection m_requested = KXMediaDirection::Undefined;
    KXMediaDirection m_negotiated = KXMediaDirection::Undefined;
    KXDisabledReason m_disabledReason = KXDisabledReason::None;
    KXOverloadVideoStatus m_overload = KXOverloadVideoStatus::Normal;
};
