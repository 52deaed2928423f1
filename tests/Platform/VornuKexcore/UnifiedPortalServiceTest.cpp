/*
 * Tests portal sign-in, meeting join requests and file downloads against a simulated portal. Each
 * request is asynchronous: helpers start it, run the event loop until the completion sets a flag,
 * and return the outcome as a plain value to compare. Credentials come from a small provider that
 * answers challenges at once and counts what follows, and a null provider stands for a guest.
 * Tests change the shared portal directly to create rooms, files and failures, so the shared
 * instances are reset after each one.
 */
#include "support/TestSupport.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Simulation/Portal/SimulatedPortalServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Portal/KXDownloadService.h"
#include "Platform/VornuKexcore/Portal/KXUnifiedPortalService.h"
#include "Platform/VornuKexcore/User/KXChallenge.h"
#include "Platform/VornuKexcore/User/KXCredential.h"
#include "Platform/VornuKexcore/User/KXCredentialProvider.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns a reference into the shared deployment, so a change made through it affects the same
// portal the services under test talk to.
SimulatedPortalServer& portal() { return SimulatedDeployment::shared().store<SimulatedPortalServer>(); }

// Answers every challenge with one credential (or none), counting what it heard.
class FixedCredentials : public KXCredentialProvider {
public:
    FixedCredentials(QString account, QString password)
        : m_account(std::move(account)), m_password(std::move(password)) {}
    void credentialProviderDidReceiveChallenge(const std::shared_ptr<KXChallenge>& challenge,
                                               CredentialHandler completion) override {
        hosts << challenge->host();
        // Answers inside the callback. An empty account yields a null credential, which declines
        // the challenge and is expected to show up as a cancellation.
        completion(m_account.isEmpty() ? nullptr : std::make_shared<KXCredential>(m_account, m_password));
    }
    void credentialProviderDidReceiveCredentialAccepted(const std::shared_ptr<KXChallenge>&) override { ++accepted; }
    void credentialProviderDidReceiveChallengeCancelled(const std::shared_ptr<KXChallenge>&) override { ++cancelled; }
    // One entry per challenge, so its length also tells how often the provider was asked.
    QStringList hosts;
    int accepted = 0;
    int cancelled = 0;

private:
    QString m_account;
    QString m_password;
};

// Pass null to ask as a guest; otherwise the provider is handed to the configuration and answers
// its challenges.
std::shared_ptr<KXUnifiedPortalConfiguration> demoConfiguration(std::shared_ptr<KXCredentialProvider> provider) {
    return std::make_shared<KXUnifiedPortalConfiguration>(
        QUrl(QStringLiteral("https://") + SimulatedPortalServer::DemoPortalHost), std::move(provider));
}

// The completion's arguments gathered in one value. The done flag is separate, because a
// successful guest answer may leave the token and conferencing empty.
struct Resources {
    bool done = false;
    std::shared_ptr<KXUnifiedPortalResources> resources;
    QString token;
    std::shared_ptr<KXUnifiedPortalConferencingConfiguration> conferencing;
    std::optional<Error> error;
};

Resources fetch(const std::shared_ptr<KXUnifiedPortalService>& service,
                const std::shared_ptr<KXUnifiedPortalConfiguration>& configuration) {
    // Shared with the completion by value, so an answer that arrives after the wait has given up
    // still writes to live memory.
    auto result = std::make_shared<Resources>();
    service->getResourcesWithConfiguration(configuration, QString(),
                                           [result](const auto& resources, const QString& token, const QDateTime&,
                                                    const auto& conferencing, const std::optional<Error>& error) {
                                               *result = {true, resources, token, conferencing, error};
                                           });
    // The completion must not run before the request returns; callers may rely on finishing their
    // own setup first.
    EXPECT_FALSE(result->done) << "answered inside the call";
    EXPECT_TRUE(TestSupport::runUntil([&] { return result->done; }));
    return *result;
}

class UnifiedPortalServiceTest : public ::testing::Test {
protected:
    // Tests leave changes behind, such as a portal switched to unavailable, and do not undo them
    // themselves. This runs before the service member is destroyed.
    void TearDown() override { resetSharedInstances(); }
    // gtest builds a new fixture object for each test, so no service is carried over from one test
    // to the next.
    std::shared_ptr<KXUnifiedPortalService> service = KXUnifiedPortalService::create();
};

TEST_F(UnifiedPortalServiceTest, NamedUserGetsTokenAndOwnRoomsGuestOnlyTheCapability) {
    auto alice = std::make_shared<FixedCredentials>("alice@demo.lorimel.test", "alice-demo");
    const Resources named = fetch(service, demoConfiguration(alice));
    ASSERT_FALSE(named.error);
    EXPECT_EQ(named.token, SimulatedPortalServer::userToken("alice@demo.lorimel.test"));
    ASSERT_TRUE(named.conferencing);
    ASSERT_EQ(named.conferencing->virtualRooms().size(), 2);
    EXPECT_EQ(named.conferencing->virtualRooms().first()->roomNumber(), "7100");
    EXPECT_TRUE(named.conferencing->virtualRooms().first()->isDefault());
    // One challenge from the portal's own host, and one accepted credential: the named fetch asks
    // once and does not repeat the question.
    EXPECT_EQ(alice->accepted, 1);
    EXPECT_EQ(alice->hosts, QStringList{SimulatedPortalServer::DemoPortalHost});

    const Resources guest = fetch(service, demoConfiguration(nullptr));
    ASSERT_FALSE(guest.error);
    EXPECT_TRUE(guest.token.isEmpty());
    // A guest gets resources without conferencing settings, yet is still allowed to request to
    // join a meeting.
    EXPECT_FALSE(guest.conferencing);
    EXPECT_TRUE(KXCapability::isAllowed(guest.resources->requestToJoinMeetingCapability()));
    EXPECT_EQ(portal().requests().last().account, QString());
}

TEST_F(UnifiedPortalServiceTest, FailuresReachTheCompletion) {
    // A wrong password, no credential at all, an injected failure, an unknown portal, the
    // service gone: each one an error and no resources.
    EXPECT_EQ(fetch(service, demoConfiguration(std::make_shared<FixedCredentials>("alice@demo.lorimel.test", "x")))
                  .error->code(),
              KXErrorAuthenticationFailure);
    auto none = std::make_shared<FixedCredentials>(QString(), QString());
    // Declining the challenge gives the same error code as a wrong password; the cancelled count
    // tells the two cases apart.
    EXPECT_EQ(fetch(service, demoConfiguration(none)).error->code(), KXErrorAuthenticationFailure);
    EXPECT_EQ(none->cancelled, 1);
    // Hits a single request: the fetch right after it times out, and the one after that succeeds
    // again.
    portal().failNext("resources", KXErrorTimeout);
    EXPECT_EQ(fetch(service, demoConfiguration(nullptr)).error->code(), KXErrorTimeout);
    EXPECT_FALSE(fetch(service, demoConfiguration(nullptr)).error);
    EXPECT_EQ(fetch(service, std::make_shared<KXUnifiedPortalConfiguration>(QUrl("https://elsewhere.test"), nullptr))
                  .error->code(),
              KXErrorConnectionFailure);
    // Kept for the end, because the portal stays unavailable for the rest of the test.
    portal().setAvailable(false);
    EXPECT_FALSE(service->serviceAvailable());
    EXPECT_EQ(fetch(service, demoConfiguration(nullptr)).error->code(), KXErrorInvalidState);
}

TEST_F(UnifiedPortalServiceTest, JoinRequestsAskForOneTimePinsAndKnowTheirRooms) {
    // Room 7400 is added with the one-time PIN 2468, next to the existing room 7100 that needs
    // none.
    portal().portal(SimulatedPortalServer::DemoPortalHost)->meetings.insert("7400", {"7400", "2468", true});
    // Returns no value for success and the error code for a failure. The locals are captured by
    // reference, which works because the lambda waits for the completion before it returns.
    const auto join = [&](const QString& room, const QString& oneTimePin) {
        std::optional<int> code;
        bool done = false;
        service->requestToJoinMeetingWithConfiguration(
            demoConfiguration(nullptr), room, "Guest", false, QString(), oneTimePin,
            [&](const std::shared_ptr<KXUnifiedPortalMeetingInfo>& info, const std::optional<Error>& error) {
                done = true;
                code = error ? std::optional<int>(int(error->code())) : std::nullopt;
                // Exactly one of the two must be set: meeting info on success or an error on
                // failure.
                EXPECT_EQ(bool(info), !error);
                if (info) {
                    EXPECT_FALSE(info->portalToken().isEmpty());
                    EXPECT_EQ(info->vqxpURL().host(), SimulatedPortalServer::DemoPortalHost);
                }
            });
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }));
        return code;
    };
    EXPECT_EQ(join("7100", QString()), std::nullopt);
    EXPECT_EQ(join("9999", QString()), KXErrorVirtualRoomNotFound);
    // A missing PIN and a wrong one give different codes, so a client can tell a first prompt from
    // a repeated one.
    EXPECT_EQ(join("7400", QString()), KXErrorOneTimePinRequired);
    EXPECT_EQ(join("7400", "1111"), KXErrorForbiddenOneTimePinRequired);
    EXPECT_EQ(join("7400", "2468"), std::nullopt);
    EXPECT_EQ(portal().requests().last().userName, "Guest");
}

TEST_F(UnifiedPortalServiceTest, DownloadsAnswerChallengesOnlyForProtectedFilesAndOnlyOverHttps) {
    auto* demo = portal().portal(SimulatedPortalServer::DemoPortalHost);
    demo->files.insert("/open.zip", "open");
    demo->files.insert("/closed.zip", "closed");
    // Marks one of the two files as protected, so the open one must download without any provider.
    demo->protectedFiles.append("/closed.zip");
    // The folder and the files downloaded into it are deleted when this goes out of scope.
    QTemporaryDir folder;
    // Hides the fixture's portal service for the rest of this test.
    auto service = KXDownloadService::create();
    // Gives back the saved file's path together with the error; a successful download has no
    // error.
    const auto download = [&](const QString& address, std::shared_ptr<KXCredentialProvider> provider) {
        QString path;
        std::optional<Error> error;
        bool done = false;
        service->downloadFileFromUrlWithConfiguration(std::make_shared<KXDownloadServiceConfiguration>(provider),
                                                      QUrl(address), folder.path(),
                                                      [&](const QString& file, const std::optional<Error>& failure) {
                                                          done = true;
                                                          path = file;
                                                          error = failure;
                                                      });
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }));
        return std::make_pair(path, error);
    };
    const QString base = "https://" + SimulatedPortalServer::DemoPortalHost;
    const auto open = download(base + "/open.zip", nullptr);
    ASSERT_FALSE(open.second);
    QFile file(open.first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reading the content back proves that the reported path holds the portal's file, not just
    // that a path was returned.
    EXPECT_EQ(file.readAll(), "open");
    EXPECT_EQ(download(base + "/closed.zip", nullptr).second->code(), KXDownloadService::UnauthorizedCode);
    auto alice = std::make_shared<FixedCredentials>("alice@demo.lorimel.test", "alice-demo");
    EXPECT_FALSE(download(base + "/closed.zip", alice).second);
    // Checked before the next download reuses the same provider, so the count belongs to the
    // protected file alone.
    EXPECT_EQ(alice->accepted, 1);
    EXPECT_EQ(download(base + "/missing.zip", alice).second->code(), KXDownloadService::NotFoundCode);
    // The same file that downloaded over https above, so the scheme is what makes this one fail.
    EXPECT_EQ(download("http://" + SimulatedPortalServer::DemoPortalHost + "/open.zip", nullptr).second->code(),
              KXDownloadService::NotSecureCode);

    // A cancelled download never completes.
    bool called = false;
    // Cancelled in the same statement that starts it, before the test runs the event loop again.
    service
        ->downloadFileFromUrlWithConfiguration(nullptr, QUrl(base + "/open.zip"), folder.path(),
                                               [&](const QString&, const std::optional<Error>&) { called = true; })
        ->cancel();
    // Gives a wrongly surviving completion the chance to run; without this, the check below would
    // prove little.
    TestSupport::processEvents(10);
    EXPECT_FALSE(called);
}

} // namespace
