#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Calls/VQX3CallWindowServices.h"

#include <gtest/gtest.h>

// What the composition root installs in the call engine goes with one reset, so a
// hook one test installs never answers in the next.
TEST(CallEngineSharedHooks, OneResetClearsTheInstalledWindowServices) {
    auto& services = VQX3CallWindowServices::shared();
    services.isPasscodePopoverVisible = [] { return true; };
    services.showBecomeModeratorWindowForCallId = [](qint64) {};
    services.conferenceWindowIdentifierForCallId = [](qint64) { return QStringLiteral("conference"); };

    resetSharedInstances();

    EXPECT_FALSE(VQX3CallWindowServices::shared().isPasscodePopoverVisible);
    EXPECT_FALSE(VQX3CallWindowServices::shared().showBecomeModeratorWindowForCallId);
    EXPECT_FALSE(VQX3CallWindowServices::shared().conferenceWindowIdentifierForCallId);
}
