#pragma once

#include <QString>

// Who is ringing in the pickup group, and how the alert sounds.
struct KXCallPickupAlertArgs {
    // The server's name of the ringing call: the same in every report about one call.
    QString alertingCallId;
    QString callingName;
    QString callingNumber;
    QString calledName;
    QString calledNumber;
    bool pickupRingerOn = false;
    bool enhancedPickupAlertOn = false;
    int ringPattern = 1;
    int ringType = 5;
};
