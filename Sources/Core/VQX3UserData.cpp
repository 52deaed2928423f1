#include "VQX3UserData.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/VQXLibrary/VQXLUserData.h"

namespace {

std::shared_ptr<VQXLUserData>& userSlot() {
    static std::shared_ptr<VQXLUserData> slot;
    return slot;
}

} // namespace

std::shared_ptr<VQXLUserData> VQX3UserData::sharedInstance() {
    auto& slot = userSlot();
    if (!slot) {
        slot = std::make_shared<VQXLUserData>();
        registerSharedInstanceReset([] { userSlot().reset(); });
    }
    return slot;
}
