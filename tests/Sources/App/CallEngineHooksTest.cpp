// What the application hands the call engine at launch: the settings window behind
// the voicemail alert and the other-phones rows of the preferences.

#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "Sources/App/VQX3ApplicationHooks.h"
#include "Sources/App/VQX3UserSession.h"

#include "MainWindowForAlerts.h"

#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(CallEngineHooksTest, TheVoicemailAlertOpensTheSettingsWindowAndPreferencesHoldTheOtherPhones) {
    auto container = VQX3Container::containerWithAssemblies({});
    container->makeDefault();
    QStringList opened;
    struct Services final : VQX3ErrorCenterViewController::NeutralServices {
        explicit Services(QStringList& opened) : opened(opened) {}
        void showConfigurationWindow(const QString& category) override { opened << category; }
        QStringList& opened;
    };
    VQX3ErrorCenterViewController::install(std::make_shared<Services>(opened));
    const auto session = std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer());
    VQX3ApplicationHooks::install(session);
    auto mainWindow = showMainWindowForAlerts();

    auto voicemail = VQX3VoiceMailManager::create(nullptr, TestSupport::defaultContainerCallsSession());
    voicemail->callVoiceMailServer();
    auto& alerts = VQX3AlertHandler::sharedInstance();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !alerts.openAlerts().isEmpty(); }));
    EXPECT_EQ(alerts.openAlerts().first()->message(), QStringLiteral("Voicemail not configured"));
    alerts.openAlerts().first()->pressButton(0);
    EXPECT_EQ(opened, QStringList({QString()}));
    alerts.closeAllAlerts();

    VQX3Config preferences;
    EXPECT_EQ(preferences.subitemsProvider(VQX3OtherPhonesProvider::ConfigKey),
              std::static_pointer_cast<VQX3ConfigSubitemsProvider>(session->otherPhonesProvider()));
    VQX3ErrorCenterViewController::install(nullptr);
}
