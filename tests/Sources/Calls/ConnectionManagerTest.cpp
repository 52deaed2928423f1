/*
 * Drives a connection manager against the simulated call server and checks what the rest of the
 * application sees of it: error centre entries, posted notifications, crash reporter state, device
 * and shared control services, and whether a meeting may be joined. The sign-in tests follow one
 * path: create a user, configure the manager for it, connect, wait for the state to change, stop
 * the user, wait again, then clear the configuration. Connection changes arrive asynchronously, so
 * they are awaited with runUntil before anything that depends on them is checked. The error
 * centre, crash reporter and call server are shared instances that outlive a single test.
 */
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VerdakMeetingInfo.h"
#include "Sources/Core/VQX3CrashReporter.h"
#include "Sources/Core/VQX3CrashReporterConfiguration.h"
#include "Sources/Devices/VQX3HIDManager.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// A user of the simulated call server, <name>@lorimel.test with the password
// <name>-secret.
std::shared_ptr<KXUser> simulatedUser(const QString& name) {
    auto server = SimulatedCallServer::sharedInstance();
    KXUserConfiguration configuration;
    configuration.address = name + QStringLiteral("@lorimel.test");
    configuration.password = name + QStringLiteral("-secret");
    configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
    // The account is registered from the same address and password that the configuration carries,
    // so the sign-in credentials match what the server knows. A second call with the same name, as
    // in the shared control test, adds the same account again and returns a separate user object.
    server->addAccount(configuration.address, configuration.password);
    return KXUser::create(configuration, server);
}
} // namespace

TEST(ConnectionManagerTest, NetworkChangesAreShownInTheErrorCenterAndPosted) {
    auto manager = std::make_shared<VQX3ConnectionManager>(TestSupport::defaultContainerCallsSession());
    ASSERT_TRUE(manager->networkMonitor());
    QStringList posted;
    // The callback filters by prefix, so unrelated notifications cannot disturb the exact list
    // compared at the end. It writes to posted by reference; posted is declared before the token
    // and is therefore destroyed after it.
    auto token = NotificationCenter::defaultCenter().addObserver(QString(), [&](const Notification& notification) {
        if (notification.name.startsWith(QStringLiteral("VQX3Network"))) {
            posted << notification.name;
        }
    });
    auto& errorCenter = VQX3ErrorCenter::sharedInstance();
    // The monitor callbacks are called directly, so no real network change is needed and the order
    // is fixed: lost, address changed, back again.
    manager->networkDidBecomeUnavailable();
    EXPECT_TRUE(errorCenter.hasNotification(VQX3ConnectionManager::NetworkUnavailableErrorType));
    manager->networkDidChangeAddress();
    manager->networkDidBecomeAvailable();
    EXPECT_FALSE(errorCenter.hasNotification(VQX3ConnectionManager::NetworkUnavailableErrorType));
    // Comparing the whole list checks the order and also that each of the three calls posted
    // exactly one notification.
    EXPECT_EQ(posted, QStringList({VQX3NetworkDidBecomeUnavailableNotification, VQX3NetworkDidChangeAddressNotification,
                                   VQX3NetworkDidBecomeAvailableNotification}));
}

TEST(ConnectionManagerTest, ASignedInUserBringsSharedControlAndMarksTheCrashReporterWhileRegistered) {
    auto reporter = VQX3CrashReporter::initializeWithConfig(VQX3CrashReporterConfiguration::initWithDefaults());
    // Starting from 2 makes the later check for 0 meaningful: the count must have been reset on
    // the way to the connected state, not merely have started at zero.
    reporter->config()->setCrashCount(2);
    auto user = simulatedUser(QStringLiteral("bob"));

    auto manager = std::make_shared<VQX3ConnectionManager>(TestSupport::defaultContainerCallsSession());
    EXPECT_FALSE(manager->sharedControlManager()) << "nothing before sign-in";
    ASSERT_TRUE(manager->configureConnectionForUser(user, QStringLiteral("bob"), nullptr));
    const auto sharedControl = manager->sharedControlManager();
    ASSERT_TRUE(sharedControl);
    // Both helper objects are remembered here so that the second sign-in below can be compared
    // with them by pointer.
    const auto hid = manager->hidManager();
    ASSERT_TRUE(hid);
    EXPECT_EQ(hid->service(), user->hidService());
    // Having a shared control manager does not mean that shared control is on; configuring the
    // user leaves it disabled.
    EXPECT_FALSE(manager->sharedControlManager()->isSharedControlEnabled());
    manager->connectToServer(false, {});
    // connectToServer only begins the registration. The crash reporter checks that follow hold
    // once the manager reports Connected, so a failed wait has to end the test here.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->connectionState() == VQX3ConnectionState::Connected; }));
    EXPECT_TRUE(reporter->config()->isUserLogged());
    EXPECT_EQ(reporter->config()->crashCount(), 0);

    // A sign-out stops the SDK user (the client library does so) before the wiring is undone.
    user->stop();
    // The configuration is cleared only after the manager has seen the disconnect, so the state
    // change still reaches a manager that is wired to this user.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->connectionState() == VQX3ConnectionState::Disconnected; }));
    manager->clearConfiguration();
    EXPECT_EQ(manager->sharedControlManager(), sharedControl) << "kept, and re-targeted at the next sign-in";
    EXPECT_FALSE(manager->isSharedControlEnabled()) << "nobody signed in";
    EXPECT_FALSE(reporter->config()->isUserLogged());
    // A temporary session manager is enough for this question; no call was placed in this test, so
    // none can be affected by a logout.
    EXPECT_FALSE(VQX3CallSessionManager(TestSupport::defaultContainerCallsSession(), VQX3AudioHelper::sharedInstance())
                     .logoutAffectingCallsExist());

    // The next user's HID service goes to the same HID manager.
    auto next = simulatedUser(QStringLiteral("bob"));
    // The same name is used, but next is a new object with its own services. This is what lets the
    // checks below tell a re-targeted manager from one still bound to the old user.
    ASSERT_TRUE(manager->configureConnectionForUser(next, QStringLiteral("bob"), nullptr));
    EXPECT_EQ(manager->hidManager(), hid);
    EXPECT_EQ(hid->service(), next->hidService());
    EXPECT_EQ(manager->sharedControlManager(), sharedControl);
    // An unchanged manager pointer alone would also pass if the manager had kept the first user's
    // service, so the service itself is compared too.
    EXPECT_EQ(sharedControl->sharedControlService(), next->sharedControlService());
}

// A portal meeting joined through the portal's own user agent needs the calls on this
// computer: the connection's other-phone mode refuses it while it is on; a SIP join is
// never refused.
TEST(ConnectionManagerTest, OtherPhoneModeRefusesOnlyPortalUserAgentMeetingsWhileItIsOn) {
    auto user = simulatedUser(QStringLiteral("dana"));
    auto manager = std::make_shared<VQX3ConnectionManager>(TestSupport::defaultContainerCallsSession());
    ASSERT_TRUE(manager->configureConnectionForUser(user, QStringLiteral("dana"), nullptr));
    manager->connectToServer(false, {});
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->connectionState() == VQX3ConnectionState::Connected; }));
    // Both meetings name the same conference, 8200, so the way of joining is what separates the
    // two results below.
    const auto portal = VQX3VerdakMeetingInfo::initHTTPUAMeetingWithPortalURL(
        QUrl(QStringLiteral("https://portal.test")), QStringLiteral("8200"), QString(), QString(), false, QString());
    const auto sip = VQX3VerdakMeetingInfo::initSIPUAMeetingWithremoteAddress(QStringLiteral("8200@sip.lorimel.test"),
                                                                              QStringLiteral("8200"), QString());
    EXPECT_TRUE(portal->canJoin(manager)) << "the calls are on this computer";

    const auto otherPhone = manager->otherPhoneManager();
    ASSERT_TRUE(otherPhone);
    // The outer optional tells whether the callback has run, the inner one whether it brought an
    // error. With a single optional, "not called yet" and "succeeded" would look the same.
    std::optional<std::optional<Error>> activated;
    otherPhone->activateOtherPhoneModeWithNumber(QStringLiteral("+49301234567"),
                                                 [&](const std::optional<Error>& error) { activated = error; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return activated.has_value(); }));
    // The description is read only when the assertion fails, which is exactly when the inner
    // optional holds an error.
    ASSERT_FALSE(*activated) << (*activated)->description().toStdString();
    // The callback's success and the activated state are awaited separately, so the test does not
    // depend on which of them comes first.
    ASSERT_TRUE(TestSupport::runUntil([&] { return otherPhone->isOtherPhoneActivated(); }));
    EXPECT_FALSE(portal->canJoin(manager));
    EXPECT_TRUE(sip->canJoin(manager));
    EXPECT_TRUE(portal->canJoin(nullptr)) << "without a connection nothing stands in the way";

    otherPhone->deactivateOtherPhoneMode();
    // Leaving the mode is awaited as well; the portal meeting is expected to be joinable again
    // only once the manager no longer reports it as active.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !otherPhone->isOtherPhoneActivated(); }));
    EXPECT_TRUE(portal->canJoin(manager));
    user->stop();
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->connectionState() == VQX3ConnectionState::Disconnected; }));
    manager->clearConfiguration();
}
