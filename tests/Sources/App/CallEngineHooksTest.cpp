// What the application hands the call engine at launch: the settings window behind
// the voicemail alert and the other-phones rows of the preferences.

#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3ApplicationHooks.h"
#include "Sources/App/VQX3UserSession.h"

#include "MainWindowForAlerts.h"

#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// Follows one button press through the installed hooks: the voicemail call without a configured
// mailbox raises the alert, button 0 is pressed, and the window manager both counts the request
// and holds the window's controller.
TEST(CallEngineHooksTest, TheVoicemailAlertOpensTheSettingsWindowAndPreferencesHoldTheOtherPhones) {
    auto container = VQX3Container::containerWithAssemblies(VQX3AppDelegate::applicationAssemblies());
    // Has to come before the session is made, because the session is built from whatever container
    // is the default at that moment.
    container->makeDefault();
    const auto session = std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer());
    VQX3ApplicationHooks::install(session);
    const auto windows = container->component<VQX3WindowManager>();
    ASSERT_TRUE(windows);
    auto mainWindow = showMainWindowForAlerts();

    // "Settings" takes the Preferences item's way: the window manager's own call, with
    // its log line, opens the settings window.
    TestSupport::LogCapture log;
    auto voicemail = VQX3VoiceMailManager::create(nullptr, TestSupport::defaultContainerCallsSession());
    voicemail->callVoiceMailServer();
    auto& alerts = VQX3AlertHandler::sharedInstance();
    // The alert need not be open when the voicemail call returns, and first() requires a non-empty
    // list.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !alerts.openAlerts().isEmpty(); }));
    EXPECT_EQ(alerts.openAlerts().first()->message(), QStringLiteral("Voicemail not configured"));
    alerts.openAlerts().first()->pressButton(0);
    EXPECT_EQ(windows->configurationWindowRequests(), 1);
    EXPECT_TRUE(
        log.contains(QStringLiteral("[VQX3WindowManager] Called method: showConfigurationWindow"), KXULogLevel::Info));
    EXPECT_TRUE(windows->configurationWindowController());
    alerts.closeAllAlerts();

    VQX3Config preferences;
    // The cast brings the session's provider to the type the preferences return, so the two
    // pointers compare by identity: it must be the session's own provider, not a similar one.
    EXPECT_EQ(preferences.subitemsProvider(VQX3OtherPhonesProvider::ConfigKey),
              std::static_pointer_cast<VQX3ConfigSubitemsProvider>(session->otherPhonesProvider()));
    // Closed by hand, as this test has no fixture whose TearDown would do it.
    windows->closeConfigurationWindow();
}
