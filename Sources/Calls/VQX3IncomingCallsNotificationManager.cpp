#include "VQX3IncomingCallsNotificationManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSession.h"

quint64 VQX3IncomingCallsNotificationManager::incomingCallAlertModeForCallSession(const VQX3CallSession& session) {
    VQX3Log::debug("[%@] incomingCallAlertModeForCallSessionNo, is %lu", ClassName, qint64(session.callAlertType()));
    if (!VQX3CallEngineSettings::isConnectedToDeskPhone() && VQX3CallEngineSettings::isSharedControlEnabled()) {
        return 1;
    }
    if (session.isBLACall() && session.callIsRemote()) {
        return 3;
    }
    if (session.callAlertType() == KXCallAlertType::NoRing) {
        return 2;
    }
    return 0;
}
