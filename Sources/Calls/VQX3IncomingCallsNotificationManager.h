#pragma once

#include <QString>

class VQX3CallSession;

// How an incoming or created call presents itself to the user: 0 normal, 1 desk-phone
// shared control enabled but not connected, 2 the SDK asked for no alert (alert type
// 1), 3 a remote call on someone else's bridged line.
class VQX3IncomingCallsNotificationManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3IncomingCallsNotificationManager");

    static quint64 incomingCallAlertModeForCallSession(const VQX3CallSession& session);
};
