#pragma once

#include <QHash>
#include <QtGlobal>

#include <optional>

// The small 32-bit numbers under which the headset runtime knows the application's
// calls. The application's call ids are 64-bit; the runtime's are 32-bit, so the
// bridge hands each call offered to the headset a token of its own and maps the
// runtime's events back through this table. A token is never handed out twice in
// one session, so a late event for an ended call names no call.
class VQX3EnhancedAudioDeviceCallTokens {
public:
    // The call's token, made on first use.
    qint32 tokenForCallID(qint64 callId);
    std::optional<qint32> existingTokenForCallID(qint64 callId) const;
    std::optional<qint64> callIDForToken(qint32 token) const;
    // The call is gone from the headset: its token names nothing any more.
    void releaseCallID(qint64 callId);
    int count() const { return static_cast<int>(m_tokens.size()); }

private:
    QHash<qint64, qint32> m_tokens;
    QHash<qint32, qint64> m_callIds;
    qint32 m_next = 1;
};
