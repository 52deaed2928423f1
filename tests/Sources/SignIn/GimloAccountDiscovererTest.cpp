#include "Platform/Foundation/Notifications.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/SignIn/VQX3GimloAccountDiscoverer.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// The discoverer over a client library that is not started, with the client delegate's
// sign-out and new sign-in recorded.
class GimloAccountDiscovererTest : public ::testing::Test {
protected:
    void SetUp() override {
        client = std::make_shared<VQXLClient>(nullptr);
        VQX3Container::containerWithAssemblies(
            {std::make_shared<TestSupport::ComponentAssembly<VQXLClient>>(QStringLiteral("client"), client)})
            ->makeDefault();
        VQX3GimloAccountDiscoverer::installClientDelegate(std::make_shared<Delegate>(*this));
    }
    void TearDown() override {
        VQX3GimloAccountDiscoverer::installClientDelegate(nullptr);
        VQX3Container::resetDefaultContainer();
    }

    // The client delegate's sign-outs, held for the test to finish, and its sign-ins.
    struct Delegate : VQX3GimloAccountDiscoverer::ClientDelegate {
        explicit Delegate(GimloAccountDiscovererTest& test) : t(test) {}
        void logoutWithCompletionHandler(std::function<void()> completion) override {
            t.logouts.push_back(std::move(completion));
        }
        void relogin() override { ++t.relogins; }
        GimloAccountDiscovererTest& t;
    };

    struct Answer {
        bool done = false;
        std::optional<Error> error;
    };
    static std::shared_ptr<Answer> discover(VQX3GimloAccountDiscoverer& discoverer) {
        auto answer = std::make_shared<Answer>();
        discoverer.discoverAccountWithCompletionHandler([answer](std::optional<Error> error) {
            answer->done = true;
            answer->error = error;
        });
        return answer;
    }

    std::shared_ptr<VQXLClient> client;
    std::vector<std::function<void()>> logouts;
    int relogins = 0;
};

TEST_F(GimloAccountDiscovererTest, AFoundPortalIsKeptAnErrorPassesOnUnchangedAndACancelledOneNeverAnswers) {
    auto found = std::make_shared<VQX3GimloAccountDiscoverer>(QStringLiteral("alice@demo.lorimel.test"), client);
    auto none = std::make_shared<VQX3GimloAccountDiscoverer>(QStringLiteral("nobody@demo.lorimel.test"), client);
    auto cancelled = std::make_shared<VQX3GimloAccountDiscoverer>(QStringLiteral("alice@demo.lorimel.test"), client);
    const auto cancelledAnswer = discover(*cancelled);
    cancelled->cancelDiscovery();
    const auto foundAnswer = discover(*found);
    const auto noneAnswer = discover(*none);
    ASSERT_TRUE(TestSupport::runUntil([&] { return foundAnswer->done && noneAnswer->done; }));

    EXPECT_FALSE(foundAnswer->error);
    EXPECT_EQ(found->portalURL(), QUrl(QStringLiteral("https://meet.demo.lorimel.test")));
    ASSERT_TRUE(noneAnswer->error);
    EXPECT_EQ(noneAnswer->error->code(), 2) << "no account: the caller tells the user no service exists";
    EXPECT_TRUE(none->portalURL().isEmpty());
    // The cancelled discovery was answered before the other two: it reported nothing.
    EXPECT_FALSE(cancelledAnswer->done);
    EXPECT_TRUE(cancelled->portalURL().isEmpty());

    // A discoverer that goes before the library answers reports nothing either.
    auto gone = std::make_unique<VQX3GimloAccountDiscoverer>(QStringLiteral("alice@demo.lorimel.test"), client);
    const auto goneAnswer = discover(*gone);
    gone.reset();
    const auto after = discover(*found);
    ASSERT_TRUE(TestSupport::runUntil([&] { return after->done; }));
    EXPECT_FALSE(goneAnswer->done);
}

TEST_F(GimloAccountDiscovererTest, ConfigureSignsOutFirstAndGoesOnOnlyWhileTheDiscovererLives) {
    auto discoverer = std::make_shared<VQX3GimloAccountDiscoverer>(QStringLiteral("alice@demo.lorimel.test"), client);
    discoverer->configure();
    ASSERT_EQ(logouts.size(), 1u) << "the sign-out goes through the client delegate";
    discoverer.reset();
    logouts.front()(); // finishing the sign-out after the discoverer went does nothing
    EXPECT_NE(client->state(), VQXLClientState::Configuring);

    auto found = std::make_shared<VQX3GimloAccountDiscoverer>(QStringLiteral("alice@demo.lorimel.test"), client);
    const auto answer = discover(*found);
    ASSERT_TRUE(TestSupport::runUntil([&] { return answer->done; }));
    found->configure();
    ASSERT_EQ(logouts.size(), 2u);
    EXPECT_NE(client->state(), VQXLClientState::Configuring) << "nothing starts before the sign-out has finished";
    logouts.back()();
    EXPECT_EQ(client->state(), VQXLClientState::Configuring) << "the cloud configuration of the portal found";
}

TEST_F(GimloAccountDiscovererTest, RemovingTheCacheAlwaysClearsItButSignsInAgainOnlyWhenItWasInUse) {
    int posts = 0;
    const ObserverToken observer = NotificationCenter::defaultCenter().addObserver(
        VQX3ReloginAfterSaveSettingsNotification, [&](const Notification&) { ++posts; });
    auto manager = client->configurationManager();
    for (const bool inUse : {false, true}) {
        relogins = 0;
        posts = 0;
        manager->setGimloCloudInUse(inUse);
        manager->configurationData()->setValueForKeyPath(QStringLiteral("conferenceConfiguration.conferencePortalUri"),
                                                         QStringLiteral("https://meet.demo.lorimel.test"));
        VQX3GimloAccountDiscoverer(QStringLiteral("alice@demo.lorimel.test"), client).removeGimloCache();
        EXPECT_FALSE(manager->isGimloCloudInUse());
        EXPECT_EQ(relogins, inUse ? 1 : 0) << inUse;
        EXPECT_EQ(posts, inUse ? 1 : 0) << inUse;
        if (inUse) {
            EXPECT_TRUE(manager->configurationData()
                            ->valueForKeyPath(QStringLiteral("conferenceConfiguration.conferencePortalUri"))
                            .toString()
                            .isEmpty());
        }
    }
}
