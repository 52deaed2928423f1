/*
 * Runs the portal manager against a simulated server and checks sign-in, the choice between own
 * and guest access, join capabilities, error entries and client information. The fixture sets up a
 * default container with one client, stores Alice's credentials in it and records the
 * notifications the manager posts. A test puts its settings scope in place and then signs in,
 * which creates the manager and lets its first download finish. Several tests go on to change the
 * server or the password and download again. The container, the error center and other shared
 * instances are cleared in TearDown.
 */
#include "MeetingsTestSettings.h"
#include "fixtures/ComponentAssembly/DefaultContainerMeetingsSession.h"

#include "support/TestSupport.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Simulation/Portal/SimulatedPortalServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLVerdakDesktopServerURLConverter.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Meetings/VQX3PortalURLParser.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include <gtest/gtest.h>

namespace {

const QString Alice = QStringLiteral("alice@demo.lorimel.test");
const QString OwnPortal = QStringLiteral("https://meet.demo.lorimel.test");

// Looked up at each use instead of being stored, because TearDown resets shared instances and a
// kept reference could outlive its server.
SimulatedPortalServer& portal() { return SimulatedDeployment::shared().store<SimulatedPortalServer>(); }

class PortalTestAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("PortalTestAssembly"); }
    // The client has to be a singleton: setPassword reaches it through the container, and the
    // password takes effect only if the manager's session gets the same client.
    QList<VQX3Definition> definitions() const override {
        return {VQX3Definition::withClass<VQXLClient>(
            QStringLiteral("client"), VQX3Scope::LazySingleton,
            [](VQX3Resolution&) { return std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>()); })};
    }
};

// The defaults describe a user whose own portal is configured and enabled, so a case names just
// the condition that takes it away.
VQX3MeetingsSettings ownPortalSettings(VQXLApplicationMode applicationMode = VQXLApplicationMode::Full,
                                       bool enabled = true) {
    auto settings = MeetingsSettingsScope::defaults();
    settings.applicationMode = applicationMode;
    settings.conferencePortalUri = OwnPortal;
    settings.unifiedPortalEnabled = enabled;
    return settings;
}

class UnifiedPortalManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The container must be the default one before setPassword runs, since that looks the
        // client up there. The password in turn must be stored before signIn, whose first download
        // uses it.
        VQX3Container::containerWithAssemblies({std::make_shared<PortalTestAssembly>()})->makeDefault();
        setPassword(QStringLiteral("alice-demo"));
        // An empty name observes all notifications, so the prefix is tested by hand. It is 24
        // characters long, and cutting it off turns
        // VQX3UnifiedPortalManagerDidDownloadOwnResourcesNotification into
        // DidDownloadOwnResourcesNotification.
        m_token = NotificationCenter::defaultCenter().addObserver(QString(), [this](const Notification& n) {
            if (n.name.startsWith(QStringLiteral("VQX3UnifiedPortalManager"))) {
                posted << n.name.mid(24);
            }
        });
    }
    void TearDown() override {
        VQX3ErrorCenter::sharedInstance().clearNotifications();
        VQX3Container::resetDefaultContainer();
        resetSharedInstances();
    }
    // Changes the cached credentials and nothing else. A test that corrects the password after a
    // failed sign-in has to ask for a new download itself.
    void setPassword(const QString& password) {
        auto cache =
            VQX3Container::defaultContainer()->component<VQXLClient>()->credentialMediator()->credentialCacheForService(
                VQXLCredentialServiceNames::UnifiedPortal);
        cache->setAccount(Alice);
        cache->setPassword(password);
    }
    // Creating the manager is enough to start the download of the own resources, so the settings
    // scope must already exist. The events processed here let that download end, in success or
    // failure; with a wrong password the manager is still returned and carries the error.
    std::shared_ptr<VQX3UnifiedPortalManager> signIn() {
        auto manager = VQX3UnifiedPortalManager::create(
            KXUnifiedPortalService::create(), std::make_shared<TestSupport::DefaultContainerMeetingsSession>());
        TestSupport::processEvents(20);
        return manager;
    }
    static bool hasEntry(qint64 type) { return VQX3ErrorCenter::sharedInstance().hasNotification(type); }
    // Asks the error center for the entry number that belongs to the portal's credentials, so the
    // tests need not know it.
    static qint64 credentialEntry() {
        return VQX3ErrorCenter::sharedInstance().errorNotificationForCredentialService(
            VQXLCredentialServiceNames::UnifiedPortal);
    }

    // Names without their prefix, in the order they were posted.
    QStringList posted;
    // Declared after the list, so it is destroyed before the list its callback writes to.
    ObserverToken m_token;
};

TEST_F(UnifiedPortalManagerTest, SignInDownloadsTheOwnResourcesAndSelectsTheDefaultRoom) {
    MeetingsSettingsScope scope(ownPortalSettings());
    const auto manager = signIn();
    ASSERT_EQ(portal().count("resources"), 1);
    EXPECT_EQ(portal().requests().first().account, Alice) << "the own portal is asked as the named user";
    EXPECT_TRUE(manager->isConnected());
    EXPECT_EQ(manager->resourcesPortalUserToken(), SimulatedPortalServer::userToken(Alice));
    ASSERT_TRUE(manager->selectedVirtualRoom());
    EXPECT_EQ(manager->selectedVirtualRoom()->roomNumber(), "7100");
    EXPECT_TRUE(manager->isOneTimePinRequiredForVirtualRoomWithRoomNumber("7101"));
    EXPECT_FALSE(manager->isOneTimePinRequiredForVirtualRoomWithRoomNumber("7000"));
    // The whole list is compared, so order and repeats count too. The room and the resources are
    // announced before the connection status, which means a listener to the last one already finds
    // a room selected.
    EXPECT_EQ(posted, (QStringList{"DidChangeSelectedVirtualRoomNotification", "DidDownloadOwnResourcesNotification",
                                   "DidChangeConnectionStatusNotification"}));
    EXPECT_FALSE(hasEntry(VQX3UnifiedPortalManager::PortalUnavailableErrorType));

    // Another download that still lists the selected room keeps it without a word; one
    // that lost it selects the default room again.
    manager->setSelectedVirtualRoom(manager->portalConferencingConfiguration()->virtualRooms().last());
    // Cleared after the selection, because choosing a room by hand may itself post the
    // notification whose absence is checked next. The room chosen is 7101 and not the default
    // 7100, otherwise keeping it would look the same as selecting the default again.
    posted.clear();
    // An empty address stands for the own portal, as in the first row of the next test's table.
    manager->retrieveResourcesForURL(QUrl(), QString());
    TestSupport::processEvents(20);
    EXPECT_FALSE(posted.contains("DidChangeSelectedVirtualRoomNotification"));
    EXPECT_EQ(manager->selectedVirtualRoom()->roomNumber(), "7101");
    // Takes 7101, the selected room, away on the server, so the next download cannot keep the
    // selection and falls back to 7100.
    portal().portal(SimulatedPortalServer::DemoPortalHost)->rooms[Alice].removeLast();
    manager->retrieveResourcesForURL(QUrl(), QString());
    TestSupport::processEvents(20);
    EXPECT_TRUE(posted.contains("DidChangeSelectedVirtualRoomNotification"));
    EXPECT_EQ(manager->selectedVirtualRoom()->roomNumber(), "7100");
}

TEST_F(UnifiedPortalManagerTest, OwnOrGuestDependsOnTheConfiguredPortal) {
    struct Case {
        const char* label;
        VQX3MeetingsSettings settings;
        const char* url;
        bool guest;
        int ownDownloads;
    };
    auto unconfigured = ownPortalSettings();
    unconfigured.conferencePortalUri.clear();
    // A trailing slash does not turn the own portal into another one. A foreign address is a
    // guest's while the own download still takes place. With the portal disabled or not
    // configured, even the own address is a guest's and nothing is downloaded at sign-in; guest
    // mode skips the download too.
    const Case cases[] = {
        {"own portal, no address", ownPortalSettings(), "", false, 1},
        {"own portal by address", ownPortalSettings(), "https://meet.demo.lorimel.test/", false, 1},
        {"another portal", ownPortalSettings(), "https://portal.partner.test", true, 1},
        {"portal disabled", ownPortalSettings(VQXLApplicationMode::Full, false), "https://meet.demo.lorimel.test", true,
         0},
        {"no portal configured", unconfigured, "https://meet.demo.lorimel.test", true, 0},
        {"guest meeting-only mode", ownPortalSettings(VQXLApplicationMode::Guest), "https://portal.partner.test", true,
         0},
    };
    for (const Case& c : cases) {
        MeetingsSettingsScope scope(c.settings);
        // The server is shared by all rows, so its count has to start from zero before each
        // sign-in. The scope above comes first because the manager starts its download when it is
        // created.
        portal().clearRequests();
        const auto manager = signIn();
        EXPECT_EQ(portal().count("resources"), c.ownDownloads) << c.label;
        EXPECT_EQ(manager->shouldUseGuestURL(QUrl(QString::fromLatin1(c.url))), c.guest) << c.label;
    }
}

TEST_F(UnifiedPortalManagerTest, TheJoinCapabilityIsAskedOncePerHostAndErrorsAreNotCached) {
    MeetingsSettingsScope scope(ownPortalSettings());
    const auto manager = signIn();
    // The partner gives the guest rules something to fail on: it refuses requests to join, unlike
    // the own portal, and it names an old server address that must not be learned from it.
    SimulatedPortal partner;
    partner.host = "portal.partner.test";
    partner.requestToJoinAllowed = false;
    partner.extraProperties.insert("verdakDesktopServerURL", "https://old.partner.test");
    portal().addPortal(partner);
    portal().clearRequests();
    // Makes one check and waits for its answer, since the callback writes to local variables. If
    // no answer comes, the expectation fails and the result reads as not allowed.
    const auto check = [&](const QString& url) {
        std::optional<bool> allowed;
        std::optional<Error> error;
        manager->requestValidateURL(QUrl(url), "7000", [&](bool a, const std::optional<Error>& e) {
            allowed = a;
            error = e;
        });
        EXPECT_TRUE(TestSupport::runUntil([&] { return allowed.has_value(); }));
        return std::make_pair(allowed.value_or(false), error);
    };
    portal().failNext("resources", KXErrorTimeout);
    EXPECT_EQ(check("https://portal.partner.test/?ID=7000").second->code(), KXErrorTimeout);
    EXPECT_FALSE(check("https://portal.partner.test/?ID=7000").first);
    // Another room on the same host. The answer is kept by host and not by room, so this check
    // must not add a request.
    EXPECT_FALSE(check("https://portal.partner.test/?ID=7001").first);
    EXPECT_EQ(portal().count("resources"), 1) << "the failed answer was asked again, the good one kept";
    EXPECT_TRUE(check(OwnPortal).first);
    // A guest portal cannot name an old address that later joins would go to.
    EXPECT_TRUE(
        VQXLVerdakDesktopServerURLConverter::portalURLForVerdakDesktopServerULR("https://old.partner.test").isEmpty());
    // A guest download leaves the own resources and the error center as they were.
    EXPECT_TRUE(manager->isConnected());
    EXPECT_EQ(manager->selectedVirtualRoom()->roomNumber(), "7100");
    EXPECT_FALSE(hasEntry(VQX3UnifiedPortalManager::PortalUnavailableErrorType));
}

TEST_F(UnifiedPortalManagerTest, PortalProblemsStandInTheErrorCenterUntilTheyAreOver) {
    MeetingsSettingsScope scope(ownPortalSettings());
    setPassword(QStringLiteral("wrong"));
    const auto manager = signIn();
    ASSERT_TRUE(manager->lastError());
    EXPECT_EQ(manager->lastError()->code(), KXErrorAuthenticationFailure);
    EXPECT_FALSE(manager->isConnected());
    // Refused credentials stand under the entry of their credential service; the later failures
    // below use the entry for an unavailable portal.
    EXPECT_TRUE(hasEntry(credentialEntry()));

    // New credentials and a new download clear the entry.
    setPassword(QStringLiteral("alice-demo"));
    manager->retrieveResourcesForURL(QUrl(), QString());
    TestSupport::processEvents(20);
    EXPECT_FALSE(manager->lastError());
    EXPECT_FALSE(hasEntry(credentialEntry()));

    // The service going away is entry 105; its return (resources kept) removes it.
    portal().setAvailable(false);
    TestSupport::processEvents(10);
    EXPECT_TRUE(hasEntry(VQX3UnifiedPortalManager::PortalUnavailableErrorType));
    EXPECT_TRUE(manager->isConnected()) << "the stored token stays";
    portal().setAvailable(true);
    TestSupport::processEvents(10);
    // No download is asked for here: the service coming back has to remove the entry by itself.
    EXPECT_FALSE(hasEntry(VQX3UnifiedPortalManager::PortalUnavailableErrorType));

    // Any other failure of the own download is entry 105 as well.
    portal().failNext("resources", KXErrorTimeout);
    manager->retrieveResourcesForURL(QUrl(), QString());
    TestSupport::processEvents(20);
    EXPECT_TRUE(hasEntry(VQX3UnifiedPortalManager::PortalUnavailableErrorType));
}

TEST_F(UnifiedPortalManagerTest, ClientInformationGoesOnlyToKnownPortals) {
    MeetingsSettingsScope scope(ownPortalSettings());
    const auto manager = signIn();
    SimulatedPortal stranger;
    stranger.host = "stranger.example";
    // The server does know this host, so a message sent to it would be counted. That it is missing
    // below is the manager's decision and not an unreachable address.
    portal().addPortal(stranger);
    VQX3PortalURLData link;
    link.sessionID = "session-1";
    link.portalURL = QUrl("https://stranger.example");
    manager->sendClientInfo(link);
    link.portalURL = QUrl(OwnPortal);
    link.sessionID = "session-2";
    manager->sendClientInfo(link);
    TestSupport::processEvents(20);
    // Two calls were made and one request arrived. The differing session names show that it was
    // the second, to the own portal.
    ASSERT_EQ(portal().count("clientInfo"), 1);
    EXPECT_EQ(portal().requests().last().sessionId, "session-2");
    EXPECT_EQ(portal().requests().last().host, SimulatedPortalServer::DemoPortalHost);
}

} // namespace
