#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/VornuKexcore/Services/KXSharedControlService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Core/VQX3ConnectionState.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include "support/TestSupport.h"

class SharedControlTest : public CallEngineTest {
protected:
    inline static const QString Desk = QStringLiteral("sip:desk4711@lorimel.test");

    void SetUp() override {
        CallEngineTest::SetUp();
        ScreenStateSource::setCurrent(sleepSource);
        sharedControl = VQX3SharedControlManager::create(user->sharedControlService(), configFactory(),
                                                         VQX3ErrorCenter::sharedInstance());
    }
    void TearDown() override {
        sharedControl.reset();
        ScreenStateSource::setCurrent(nullptr);
        CallEngineTest::TearDown();
    }

    std::shared_ptr<ScreenStateSource> sleepSource = std::make_shared<ScreenStateSource>();
    std::shared_ptr<VQX3SharedControlManager> sharedControl;
};

TEST_F(SharedControlTest, TheChosenDeskPhoneIsControlledAndReconnectedAfterSleepWithoutLosingTheChoice) {
    preferences()->calls().setSharedControlMode(VQX3SharedControlManager::DeskPhoneMode);
    server->addDeskPhone(Alice, QStringLiteral("Desk 4711"), Desk);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharedControl->isConnectedToEndpoint(); }))
        << "a saved desk-phone choice connects when the phone is offered";
    EXPECT_EQ(server->sharedControl(Alice), Desk);

    sleepSource->deliver(ScreenStateEvent::ScreensSlept);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sharedControl->isConnectedToEndpoint(); }));
    EXPECT_TRUE(server->sharedControl(Alice).isEmpty());
    EXPECT_EQ(preferences()->calls().sharedControlMode(), VQX3SharedControlManager::DeskPhoneMode)
        << "a passing sleep keeps the saved choice";
    EXPECT_TRUE(sharedControl->disconnectedOnSystemSleep());

    sleepSource->deliver(ScreenStateEvent::ScreensWoke);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharedControl->isConnectedToEndpoint(); }));
    EXPECT_EQ(server->sharedControl(Alice), Desk);
    EXPECT_FALSE(sharedControl->disconnectedOnSystemSleep());

    sharedControl->enableSharedControl(false);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sharedControl->isConnectedToEndpoint(); }));
    EXPECT_EQ(preferences()->calls().sharedControlMode(), VQX3SharedControlManager::ComputerMode);
    sleepSource->deliver(ScreenStateEvent::ScreensSlept);
    sleepSource->deliver(ScreenStateEvent::ScreensWoke);
    settle();
    EXPECT_FALSE(sharedControl->isConnectedToEndpoint()) << "computer mode stays computer mode";
}

TEST_F(SharedControlTest, AWakeWithoutTheDeskPhoneWaitsFiveSecondsForIt) {
    preferences()->calls().setSharedControlMode(VQX3SharedControlManager::DeskPhoneMode);
    server->addDeskPhone(Alice, QStringLiteral("Desk 4711"), Desk);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharedControl->isConnectedToEndpoint(); }));
    sleepSource->deliver(ScreenStateEvent::ScreensSlept);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sharedControl->isConnectedToEndpoint(); }));
    server->setDeskPhoneAvailable(Alice, Desk, false);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sharedControl->isActiveControllableEndpointAvailable(); }));

    sleepSource->deliver(ScreenStateEvent::ScreensWoke);
    auto& center = VQX3ErrorCenter::sharedInstance();
    advance(4.9);
    EXPECT_FALSE(center.hasNotification(VQX3SharedControlManager::NoEndpointErrorType));
    advance(0.2);
    EXPECT_TRUE(center.hasNotification(VQX3SharedControlManager::NoEndpointErrorType))
        << "the desk phone did not come back within the five seconds the log promises";
    server->setDeskPhoneAvailable(Alice, Desk, true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharedControl->isConnectedToEndpoint(); }))
        << "the next list of endpoints still connects";
    sharedControl->enableSharedControl(false);
    settle();
}

TEST_F(SharedControlTest, WithoutADeskPhoneTheChoiceReportsTheMissingEndpoint) {
    QList<QString> posted;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3SharedControlManagerDidFailToConnectToEndpointNotification,
        [&](const Notification& notification) { posted << notification.name; });
    sharedControl->enableSharedControl(true);
    EXPECT_EQ(preferences()->calls().sharedControlMode(), VQX3SharedControlManager::DeskPhoneMode);
    EXPECT_EQ(posted.size(), 1);
    EXPECT_TRUE(VQX3ErrorCenter::sharedInstance().hasNotification(VQX3SharedControlManager::NoEndpointErrorType));

    // A desk phone that turns up connects and clears the entry.
    server->addDeskPhone(Alice, QStringLiteral("Desk 4711"), Desk);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharedControl->isConnectedToEndpoint(); }));
    EXPECT_FALSE(VQX3ErrorCenter::sharedInstance().hasNotification(VQX3SharedControlManager::NoEndpointErrorType));
    sharedControl->enableSharedControl(false);
    settle();
}

TEST_F(SharedControlTest, AfterRegistrationTheDeskPhoneIsAwaitedForFiveSeconds) {
    preferences()->calls().setSharedControlMode(VQX3SharedControlManager::DeskPhoneMode);
    auto& center = VQX3ErrorCenter::sharedInstance();
    const int connected = int(VQX3ConnectionState::Connected);
    NotificationCenter::defaultCenter().post(VQX3ConnectionStateChangeNotification, connected);
    advance(4.9);
    EXPECT_FALSE(center.hasNotification(VQX3SharedControlManager::NoEndpointErrorType));
    advance(0.2);
    EXPECT_TRUE(center.hasNotification(VQX3SharedControlManager::NoEndpointErrorType)) << "no desk phone came";

    // Computer mode chosen while waiting: the timer only logs.
    sharedControl->enableSharedControl(false);
    EXPECT_FALSE(center.hasNotification(VQX3SharedControlManager::NoEndpointErrorType));
    preferences()->calls().setSharedControlMode(VQX3SharedControlManager::DeskPhoneMode);
    NotificationCenter::defaultCenter().post(VQX3ConnectionStateChangeNotification, connected);
    preferences()->calls().setSharedControlMode(VQX3SharedControlManager::ComputerMode);
    advance(5.1);
    EXPECT_FALSE(center.hasNotification(VQX3SharedControlManager::NoEndpointErrorType));
}
