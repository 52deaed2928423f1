#pragma once

#include <QString>

// Who is ringing in the pickup group, and how the alert sounds.
struct KXCallPickupAlertArgs {
    QString callingName;
    QString callingNumber;
    QString calledName;
    QString calledNumber;
    bool pickupRingerOn = false;
    bool enhancedPickupAlertOn = false;
    int ringPattern = 1;
    int ringType = 5;
};
