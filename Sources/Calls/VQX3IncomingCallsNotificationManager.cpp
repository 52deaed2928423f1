#include "VQX3IncomingCallsNotificationManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSession.h"

VQX3CallAlertMode
VQX3IncomingCallsNotificationManager::incomingCallAlertModeForCallSession(const VQX3CallSession& session) {
    VQX3Log::debug("[%@] incomingCallAlertModeForCallSessionNo, is %lu", ClassName, qint64(session.callAlertType()));
    if (!session.callEngineSettings().isConnectedToDeskPhone() &&
        session.callEngineSettings().isSharedControlEnabled()) {
        return VQX3CallAlertMode::SharedControlNotConnected;
    }
    if (session.identity().isBLACall() && session.callIsRemote()) {
        return VQX3CallAlertMode::RemoteBridgedLine;
    }
    if (session.callAlertType() == KXCallAlertType::NoRing) {
        return VQX3CallAlertMode::NoRing;
    }
    return VQX3CallAlertMode::Normal;
}
