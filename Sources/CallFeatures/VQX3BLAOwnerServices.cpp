#include "VQX3BLAOwnerServices.h"

#include "Platform/Foundation/SharedInstances.h"

VQX3BLAOwnerServices& VQX3BLAOwnerServices::shared() {
    static SharedSlot<VQX3BLAOwnerServices> slot;
    return *slot;
}
