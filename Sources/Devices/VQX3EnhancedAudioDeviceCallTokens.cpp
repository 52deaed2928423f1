/*
 * Keeps two maps that mirror each other, call id to token and token to call id. tokenForCallID
 * fills both and releaseCallID empties both, so either side can be looked up. The const lookups
 * answer nullopt and never make a token.
 */
#include "VQX3EnhancedAudioDeviceCallTokens.h"

#include <limits>

qint32 VQX3EnhancedAudioDeviceCallTokens::tokenForCallID(qint64 callId) {
    if (auto it = m_tokens.constFind(callId); it != m_tokens.constEnd()) {
        return it.value();
    }
    // After two thousand million calls in one session the numbers wrap, skipping those in use.
    qint32 token = 0;
    do {
        token = m_next;
        // Going from 2147483647 back to 1 avoids signed overflow and never yields 0.
        m_next = m_next == std::numeric_limits<qint32>::max() ? 1 : m_next + 1;
    } while (m_callIds.contains(token));
    m_tokens.insert(callId, token);
    m_callIds.insert(token, callId);
    return token;
}

std::optional<qint32> VQX3EnhancedAudioDeviceCallTokens::existingTokenForCallID(qint64 callId) const {
    if (auto it = m_tokens.constFind(callId); it != m_tokens.constEnd()) {
        return it.value();
    }
    return std::nullopt;
}

std::optional<qint64> VQX3EnhancedAudioDeviceCallTokens::callIDForToken(qint32 token) const {
    if (auto it = m_callIds.constFind(token); it != m_callIds.constEnd()) {
        return it.value();
    }
    return std::nullopt;
}

void VQX3EnhancedAudioDeviceCallTokens::releaseCallID(qint64 callId) {
    if (auto it = m_tokens.find(callId); it != m_tokens.end()) {
        // Needs the token from it, so it precedes the erase.
        m_callIds.remove(it.value());
        m_tokens.erase(it);
    }
}
