#include "CallEngineFixture.h"

#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"

#include "support/TestSupport.h"

class OtherPhoneTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        VQX3UserDefaultsUtil::setCurrentUserIdProvider([] { return QStringLiteral("alice"); });
    }
    void TearDown() override {
        VQX3UserDefaultsUtil::setCurrentUserIdProvider({});
        CallEngineTest::TearDown();
    }
};

TEST_F(OtherPhoneTest, ActivationAndDeactivationFollowTheServiceAndTheSavedMode) {
    auto otherPhone = VQX3OtherPhoneManager::create(user->otherPhoneService());
    QStringList posted;
    auto token = NotificationCenter::defaultCenter().addObserver(QString(), [&](const Notification& notification) {
        if (notification.name == VQX3OtherPhoneNumberDidChangeNotification ||
            notification.name == VQX3TelecommuterModeChangeNotification ||
            notification.name == VQX3OtherPhoneManagerShouldShowReminderNotification) {
            posted << notification.name;
        }
    });
    EXPECT_FALSE(otherPhone->isOtherPhoneActivated());
    std::optional<std::optional<Error>> activated;
    otherPhone->activateOtherPhoneModeWithNumber(QStringLiteral("+49301234567"),
                                                 [&](const std::optional<Error>& error) { activated = error; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return otherPhone->isOtherPhoneActivated() && activated; }));
    EXPECT_FALSE(*activated);
    settle();
    EXPECT_EQ(otherPhone->currentOtherPhoneNumber(), QStringLiteral("+49301234567"));
    EXPECT_EQ(preferences()->lastOtherPhoneDestination(), QStringLiteral("+49301234567"));
    EXPECT_EQ(preferences()->sharedControlMode(), VQX3SharedControlManager::OtherPhoneMode);
    EXPECT_EQ(posted, QStringList({VQX3OtherPhoneNumberDidChangeNotification, VQX3TelecommuterModeChangeNotification}));

    posted.clear();
    otherPhone->deactivateOtherPhoneMode();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !otherPhone->isOtherPhoneActivated(); }));
    settle();
    EXPECT_TRUE(preferences()->lastOtherPhoneDestination().isEmpty());
    EXPECT_EQ(preferences()->sharedControlMode(), VQX3SharedControlManager::ComputerMode)
        << "the calls are back on this computer";
    EXPECT_EQ(posted, QStringList({VQX3OtherPhoneNumberDidChangeNotification}));

    // A number the server refuses gives its error and changes nothing.
    std::optional<std::optional<Error>> refused;
    otherPhone->activateOtherPhoneModeWithNumber(QStringLiteral("not a number"),
                                                 [&](const std::optional<Error>& error) { refused = error; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return refused.has_value(); }));
    ASSERT_TRUE(*refused);
    EXPECT_EQ((*refused)->code(), 200);
    EXPECT_FALSE(otherPhone->isOtherPhoneActivated());
}
