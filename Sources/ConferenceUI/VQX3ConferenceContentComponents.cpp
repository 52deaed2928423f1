#include "VQX3ConferenceContentComponents.h"

#include "Platform/Foundation/SharedInstances.h"

VQX3ConferenceContentComponents& VQX3ConferenceContentComponents::shared() {
    static SharedSlot<VQX3ConferenceContentComponents> slot;
    return *slot;
}
