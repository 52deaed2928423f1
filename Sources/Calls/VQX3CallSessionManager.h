#pragma once

#include <QList>
#include <QString>

#include <memory>

class KXCall;

// The calls of the signed-in user, as the SDK's call service holds them (oldest
// first): whether a sign-out or quit would affect any, and ending them all.
class VQX3CallSessionManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallSessionManager");

    QList<std::shared_ptr<KXCall>> calls() const;

    // True when signing out would affect calls: any live call of this computer.
    bool logoutAffectingCallsExist() const;
    // Ends the calls, newest first: an incoming alerting call is denied, an
    // established or remotely alerting call is ended.
    void endAllCalls();
};
