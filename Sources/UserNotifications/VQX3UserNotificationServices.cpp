#include "VQX3UserNotificationServices.h"

#include "Platform/Foundation/SharedInstances.h"

VQX3UserNotificationServices& VQX3UserNotificationServices::current() {
    static SharedSlot<VQX3UserNotificationServices> services;
    return *services;
}
