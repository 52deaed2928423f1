#include "fixtures/CallEngine/CallWindowAnswers.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <gtest/gtest.h>

// What the composition root installs in the call engine goes with one reset, so a
// hook one test installs never answers in the next.
TEST(CallEngineSharedHooks, OneResetClearsTheInstalledWindowServices) {
    auto& services = CallWindowAnswers::shared();
    services.isPasscodePopoverVisible = [] { return true; };
    services.showBecomeModeratorWindowForCallId = [](qint64) {};
    services.conferenceWindowIdentifierForCallId = [](qint64) { return QStringLiteral("conference"); };
    ASSERT_TRUE(VQX3CallWindowServices::mainWindows().isPasscodePopoverVisible());

    resetSharedInstances();

    EXPECT_FALSE(VQX3CallWindowServices::hasMainWindows());
    EXPECT_FALSE(VQX3CallWindowServices::mainWindows().isPasscodePopoverVisible());
    EXPECT_EQ(VQX3CallWindowServices::mainWindows().conferenceWindowIdentifierForCallId(1),
              VQX3ConferenceWindowIdentifier);
    EXPECT_TRUE(
        dynamic_cast<VQX3CallWindowServices::NeutralConferenceWindows*>(&VQX3CallWindowServices::conferenceWindows()));
}
