// Whatever the application installs at launch goes with one reset of the shared
// instances: a hook one test installs never answers in the next.

#include "Sources/App/VQX3ApplicationHooks.h"
#include "Sources/App/VQX3UserSession.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/CallUI/VQX3CallStackViewController.h"
#include "Sources/CallUI/VQX3DialBarViewController.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Settings/VQX3SettingsHosts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Puts each name on a line of its own for the failure messages; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        text += "\n  " + name;
    }
    return text;
}

// Matches any part of a name, so the test can give a table's class and type without knowing the
// full text under which the slot is listed.
bool named(const std::vector<std::string>& names, const std::string& part) {
    return std::any_of(names.cbegin(), names.cend(),
                       [&](const std::string& name) { return name.find(part) != std::string::npos; });
}

} // namespace

TEST(HookResetTest, OneResetEmptiesEverySlotTheFullInstallFilled) {
    // An empty container is enough, since the test looks at which slots are filled and not at the
    // components behind them.
    VQX3Container::containerWithAssemblies({})->makeDefault();
    VQX3ApplicationHooks::install(std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()));
    // The result is not used; the call is there so that the application's settings hooks are in
    // use before the slots are listed.
    VQX3SettingsHosts::application();

    // A copy taken before the reset, so the checks below all look at the same state.
    const auto filled = filledSharedInstances();
    // A lower bound, so that a further hook does not break the test, while an install that fills
    // only a few slots does. The loop below then names the tables that must be among them.
    EXPECT_GE(filled.size(), 50u) << joined(filled);
    // The tables of hooks of several layers, and the views the call controls register.
    for (const char* table : {"VQX3MainWindowHosts::CallControls",
                              "VQX3MainWindowHosts::OwnUser",
                              "VQX3SettingsHosts::Configuration",
                              "VQX3SettingsHosts::Calls",
                              "VQX3SettingsHosts::Devices",
                              "VQX3SettingsHosts::Contacts",
                              "VQX3SettingsHosts::Application",
                              "VQX3SettingsHosts::MainWindow",
                              "VQX3SettingsHosts::Portal",
                              "VQX3CallMenuManager::ConferenceWindows",
                              "VQX3ErrorCenterViewController::Services",
                              "VQX3CallWindowServices",
                              "VQX3ConfigurationUtils::Environment",
                              "VQX3HIDManager::Environment",
                              "VQX3StagingAreaMessaging::Hooks",
                              "VQX3CallSessionHosts::CallFeatures",
                              "VQX3CallSessionHosts::Contacts",
                              "VQX3CallSessionHosts::RoomSystems",
                              "VQX3CallWindowServices::MainWindows",
                              "VQX3CallWindowServices::ConferenceWindows",
                              "VQX3ConnectionHosts::CallFeatures",
                              "VQX3ConnectionHosts::CallLog",
                              "VQX3ConnectionHosts::Portal",
                              "VQX3ConnectionHosts::Messaging",
                              "VQX3ConnectionHosts::Presence",
                              "VQX3ConnectionHosts::Contacts",
                              "VQX3ConnectionHosts::Calendar",
                              "VQX3ConnectionHosts::Application",
                              "VQX3ConnectionHosts::HeadsetVendorApp",
                              "VQX3VoiceMailManager::Windows"}) {
        EXPECT_TRUE(named(filled, table)) << table << " among" << joined(filled);
    }
    // View factories are looked up by the class name of the view, so they are asked for one by one
    // here and not searched for in the list of slots.
    EXPECT_TRUE(VQX3MainWindowHosts::hasViewFactory(VQX3DialBarViewController::ClassName));
    EXPECT_TRUE(VQX3MainWindowHosts::hasViewFactory(VQX3CallStackViewController::ClassName));

    resetSharedInstances();

    // The slots are listed anew, as the earlier copy still holds the names from before the reset.
    // Whatever remains is printed by name.
    EXPECT_TRUE(filledSharedInstances().empty()) << joined(filledSharedInstances());
    EXPECT_FALSE(VQX3MainWindowHosts::hasViewFactory(VQX3DialBarViewController::ClassName));
    // With nothing installed, conferenceWindows() still returns an object, the neutral one, so
    // callers need no check for a missing hook. The cast gives null for an object of another type,
    // so a conference window hook that outlived the reset would fail here.
    EXPECT_TRUE(
        dynamic_cast<VQX3CallMenuManager::NeutralConferenceWindows*>(&VQX3CallMenuManager::conferenceWindows()));
}
