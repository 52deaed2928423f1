/*
 * Keeps the window hooks in one slot that callers share.
 */
#include "VQX3CollaborationWindows.h"

#include "Platform/Foundation/SharedInstances.h"

VQX3CollaborationWindows& VQX3CollaborationWindows::shared() {
    static SharedSlot<VQX3CollaborationWindows> windows;
    return *windows;
}
