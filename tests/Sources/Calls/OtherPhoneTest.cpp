#include "CallEngineFixture.h"

#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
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

TEST_F(OtherPhoneTest, EditsSavedWithoutAUserAreKeptUntilTheyCanBeStored) {
    auto& phones = VQX3OtherPhonesProvider::workingList();
    phones = {{QStringLiteral("Home"), QStringLiteral("+49301234567")},
              {QStringLiteral("Other"), QStringLiteral("  ")},
              {QStringLiteral("Mobile"), QString()},
              {QStringLiteral("Bike shed"), QStringLiteral("555")}};
    const QList<VQX3OtherPhone> kept = {{QStringLiteral("Home"), QStringLiteral("+49301234567")},
                                        {QStringLiteral("Bike shed"), QStringLiteral("555")}};
    VQX3UserDefaultsUtil::setCurrentUserIdProvider([] { return QString(); });
    TestSupport::LogCapture log;
    EXPECT_FALSE(VQX3OtherPhonesProvider::saveCurrentPhones());
    EXPECT_TRUE(log.contains(QStringLiteral("nobody is signed in"), KXULogLevel::Error));
    EXPECT_EQ(VQX3OtherPhonesProvider::workingList(), kept) << "the edits are not lost";

    VQX3UserDefaultsUtil::setCurrentUserIdProvider([] { return QStringLiteral("alice"); });
    EXPECT_TRUE(VQX3OtherPhonesProvider::saveCurrentPhones());
    VQX3OtherPhonesProvider::workingList().clear();
    VQX3OtherPhonesProvider::loadSharedInstances();
    EXPECT_EQ(VQX3OtherPhonesProvider::workingList(), kept);
}
