/*
 * Hands out the user data held in a static slot, giving it the maker function.
 */
#include "VQX3UserData.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/VQXLibrary/VQXLUserData.h"

std::shared_ptr<VQXLUserData> VQX3UserData::sharedInstance() {
    static SharedSlot<std::shared_ptr<VQXLUserData>> slot;
    return slot.made([] { return std::make_shared<VQXLUserData>(); });
}
