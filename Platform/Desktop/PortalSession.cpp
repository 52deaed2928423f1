/*
 * Holds the session path and the started state from the CreateSession answer until either side
 * closes the session.
 */
#include "PortalSession.h"

#include "PortalRequest.h"

bool PortalSession::takeSession(const QVariantMap& results) {
    m_session = results.value(QStringLiteral("session_handle")).toString();
    if (m_session.isEmpty()) {
        return false;
    }
    Portal::watchSession(this, m_session, SLOT(onSessionClosed(QVariantMap)));
    return true;
}

void PortalSession::close() {
    Portal::closeSession(this, m_session, SLOT(onSessionClosed(QVariantMap)));
    m_session.clear();
    dropStartHandler();
    m_started = false;
}

void PortalSession::onSessionClosed(const QVariantMap&) {
    const bool started = m_started;
    // Cleared before failStart, whose close then sends no Close for a session already gone but
    // still drops the waiting requests.
    m_session.clear();
    m_started = false;
    if (started && closed) {
        closed();
    } else if (!started) {
        failStart(QStringLiteral("the desktop portal closed the session"));
    }
}
