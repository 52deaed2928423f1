#pragma once

#include "Sources/Calls/VQX3CallAlertMode.h"

#include <QString>

class VQX3CallSession;

// How an incoming or created call presents itself to the user.
class VQX3IncomingCallsNotificationManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3IncomingCallsNotificationManager");

    static VQX3CallAlertMode incomingCallAlertModeForCallSession(const VQX3CallSession& session);
};
