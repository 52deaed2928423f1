/*
 * Drives an EWS session against the fixture's server and asks the certificate manager for a client
 * identity. A request built from a server info goes out with a completion made by record(); the
 * test then runs the event loop until the counter in the shared Outcome moves, and reads the error
 * copied there. In the second test the parts share one session and run in a fixed order: the delay
 * set at its start stays in force, and invalidation comes last because the session takes no
 * request after it.
 */
#include "fixtures/CalendarServer/EWSTestServer.h"

#include "Sources/Calendar/VQX3EWSError.h"
#include "Sources/Calendar/VQX3EWSFolderRequests.h"
#include "Sources/Calendar/VQX3EWSServerInfo.h"
#include "Platform/Desktop/SecretStore.h"
#include "Platform/Simulation/Calendar/SimulatedCalendarCertificates.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLClientIdentityManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLKeychainUtilities.h"
#include "support/SecretStoreTesting.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Completions are counted, not flagged, so that one which runs twice shows up as 2. An empty error
// means the last completion reported success.
struct Outcome {
    int completions = 0;
    std::optional<Error> error;
};

// The returned handler holds its own share of the Outcome, so a completion that comes late still
// writes to live memory. Several requests may share one Outcome; the error is then that of the
// last to complete.
VQX3EWSURLSession::Completion record(const std::shared_ptr<Outcome>& outcome) {
    return [outcome](const std::shared_ptr<VQX3EWSResponse>& response) {
        ++outcome->completions;
        outcome->error = response->error();
    };
}

} // namespace

TEST(EWSSessionTest, TheStrongestOfferedSchemeIsAnswered) {
    // The order in the header does not decide: NTLM is taken before Basic, and Digest before Basic
    // although Basic stands first. The chosen challenge comes back with its parameters. The comma
    // inside the quoted realm "a, b" does not end a challenge, while a newline separates two
    // challenges just as a comma does.
    const struct {
        QByteArray header;
        QByteArray chosen;
    } cases[] = {
        {"Negotiate, NTLM, Basic realm=\"calendar\"", "NTLM"},
        {"Negotiate\nBasic realm=\"a, b\", charset=\"UTF-8\"", "Basic realm=\"a, b\", charset=\"UTF-8\""},
        {"Basic realm=\"x\", Digest realm=\"y\", nonce=\"z\", qop=\"auth\"",
         "Digest realm=\"y\", nonce=\"z\", qop=\"auth\""},
        {"Negotiate abc==", ""},
        {"Bearer realm=\"x\", Negotiate", ""},
        {"", ""},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(VQX3EWSURLSession::credentialsChallengeFromAuthenticateHeader(example.header), example.chosen)
            << example.header.constData();
    }

    // A server that offers Negotiate before Basic is given the account over Basic.
    EWSClientFixture fixture;
    fixture.server.addCalendar({QStringLiteral("main"), QStringLiteral("FCK"), QStringLiteral("Calendar")}, true);
    fixture.server.setAuthenticationChallenges({"Negotiate", "Basic realm=\"calendar\""});
    auto serverInfo = VQX3EWSServerInfo::make(fixture.server.servicesURL());
    auto outcome = std::make_shared<Outcome>();
    fixture.session->sendRequest(std::make_shared<VQX3EWSGetMainCalendarRequest>(*serverInfo), record(outcome));
    ASSERT_TRUE(TestSupport::runUntil([&] { return outcome->completions == 1; }, 10000));
    EXPECT_FALSE(outcome->error) << outcome->error->description().toStdString();
    // Two schemes were offered, yet the account is asked for once only.
    EXPECT_EQ(fixture.clientCredentials->asked.load(), 1);
}

TEST(EWSSessionTest, EveryRequestEndsOnceOrIsCancelledWithoutAWord) {
    EWSClientFixture fixture;
    fixture.server.addCalendar({QStringLiteral("main"), QStringLiteral("FCK"), QStringLiteral("Calendar")});
    // The delay keeps requests in flight long enough for the steps below: the duplicate has to
    // meet a running request, and the cancel has to come before the answer.
    fixture.server.setDelay(QStringLiteral("GetFolder"), 300);
    auto serverInfo = VQX3EWSServerInfo::make(fixture.server.servicesURL());
    auto request = std::make_shared<VQX3EWSGetMainCalendarRequest>(*serverInfo);

    // The same request while it runs: refused at once; the first run goes on.
    auto first = std::make_shared<Outcome>();
    auto second = std::make_shared<Outcome>();
    fixture.session->sendRequest(request, record(first));
    fixture.session->sendRequest(request, record(second));
    // Read without running the event loop, so the refusal must be delivered inside sendRequest()
    // itself.
    EXPECT_EQ(second->completions, 1);
    EXPECT_TRUE(VQX3EWSError::hasCode(second->error, VQX3EWSErrorCode::RequestAlreadyInProgress));
    ASSERT_TRUE(TestSupport::runUntil([&] { return first->completions == 1; }, 10000));
    EXPECT_FALSE(first->error);

    // Cancelled requests never complete.
    auto cancelled = std::make_shared<Outcome>();
    fixture.session->sendRequest(std::make_shared<VQX3EWSGetMainCalendarRequest>(*serverInfo), record(cancelled));
    // Both requests record into the same Outcome, so one counter covers them.
    fixture.session->sendRequest(std::make_shared<VQX3EWSGetMainCalendarRequest>(*serverInfo), record(cancelled));
    fixture.session->cancelAllRequests();
    // A condition that never holds turns runUntil() into a plain wait. 700 outlasts the server's
    // delay of 300, so an answer had time to arrive and a count of 0 means that it was dropped.
    TestSupport::runUntil([] { return false; }, 700);
    EXPECT_EQ(cancelled->completions, 0);

    // A credential that does not come in time leaves its request waiting; when it comes
    // the request is sent again and ends once. A late answer without one ends it too.
    fixture.session->setCredentialTimeout(0.3);
    // From here the handler is kept in pending instead of being answered, which lets the test
    // choose the moment of the answer.
    fixture.clientCredentials->answers = false;
    fixture.session->addCredentialDomain(QStringLiteral("127.0.0.1"));
    auto fresh =
        VQX3EWSServerInfo::make(fixture.server.URL(QStringLiteral("/EWS/Exchange.asmx"), QStringLiteral("127.0.0.1")));
    // The first pass hands over null and expects an error; the second hands over a credential and
    // expects none.
    for (const bool withCredential : {false, true}) {
        auto waiting = std::make_shared<Outcome>();
        // Reset for each pass, so that waiting for 1 means the request of this pass has asked.
        fixture.clientCredentials->asked = 0;
        fixture.session->sendRequest(std::make_shared<VQX3EWSGetMainCalendarRequest>(*fresh), record(waiting));
        ASSERT_TRUE(TestSupport::runUntil([&] { return fixture.clientCredentials->asked.load() == 1; }, 10000));
        // Twice the credential time-out of 0.3 seconds, so the time-out has passed before the
        // count is read.
        TestSupport::runUntil([] { return false; }, 600);
        EXPECT_EQ(waiting->completions, 0) << "the time-out ends nothing";
        {
            // The handler is called and cleared under one lock, so the next pass cannot find the
            // old one and call it again.
            std::lock_guard lock(fixture.clientCredentials->mutex);
            ASSERT_TRUE(fixture.clientCredentials->pending);
            fixture.clientCredentials->pending(
                withCredential
                    ? std::make_shared<KXCredential>(QStringLiteral("alice@calendar.test"), QStringLiteral("secret"))
                    : nullptr);
            fixture.clientCredentials->pending = nullptr;
        }
        ASSERT_TRUE(TestSupport::runUntil([&] { return waiting->completions == 1; }, 10000)) << withCredential;
        // Leaves time for an unwanted second completion before the count is checked again.
        TestSupport::runUntil([] { return false; }, 200);
        EXPECT_EQ(waiting->completions, 1);
        EXPECT_EQ(bool(waiting->error), !withCredential);
    }

    // After invalidation nothing is sent; a second invalidation says so at once.
    std::optional<Error> invalidated = Error();
    bool invalidatedOnce = false;
    // The variable invalidated starts out holding an error, so finding it empty at the end proves
    // that the handler ran and reported none.
    fixture.session->invalidateWithCompletionHandler([&](const std::optional<Error>& error) {
        invalidated = error;
        invalidatedOnce = true;
    });
    auto late = std::make_shared<Outcome>();
    // This refusal, too, is read without running the event loop, and so is the one for the second
    // invalidation.
    fixture.session->sendRequest(std::make_shared<VQX3EWSGetMainCalendarRequest>(*serverInfo), record(late));
    EXPECT_TRUE(VQX3EWSError::hasCode(late->error, VQX3EWSErrorCode::InvalidSession));
    std::optional<Error> again;
    fixture.session->invalidateWithCompletionHandler([&](const std::optional<Error>& error) { again = error; });
    EXPECT_TRUE(VQX3EWSError::hasCode(again, VQX3EWSErrorCode::InvalidSession));
    // The first handler writes to locals of this test by reference, so it has to run before the
    // test returns.
    ASSERT_TRUE(TestSupport::runUntil([&] { return invalidatedOnce; }));
    EXPECT_FALSE(invalidated);
}

TEST(EWSSessionTest, TheClientCertificateIsTheClientLibrarysIdentityWithItsStoredKey) {
    auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    auto manager = std::make_shared<VQX3EWSCertificateManager>(client);
    auto ask = [&] {
        // The outer optional tells whether the handler has run, the inner one whether it brought
        // an identity. Without the two levels "no identity" would look like "no answer yet". After
        // a time-out the caller gets no identity, and the expectation above has already failed.
        std::optional<std::optional<VQX3EWSClientIdentity>> answer;
        manager->requestClientIdentityWithOperationQueue(
            nullptr, [&](const std::optional<VQX3EWSClientIdentity>& identity) { answer = identity; });
        EXPECT_TRUE(TestSupport::runUntil([&] { return answer.has_value(); }, 20000));
        return answer.value_or(std::nullopt);
    };
    EXPECT_FALSE(ask()) << "no identity chosen";

    const SimulatedCalendarCertificates made = SimulatedCalendarCertificates::make();
    const QByteArray der = made.certificate.toDer();
    // This hash of the certificate ties the two halves together: it is the identity's key in the
    // client library and the name under which the private key is stored below.
    const QString id = VQXLKeychainUtilities::certificateSHA1(der);
    ASSERT_TRUE(client->identityManager()->setIdentity(
        {{VQXLKeychainUtilitiesIdentityKey, id}, {VQXLKeychainUtilitiesIdentityCertificateKey, der}}, false));
    EXPECT_FALSE(ask()) << "a certificate without its key is no identity";

    ASSERT_TRUE(SecretStoreTesting::store(VQXLClientIdentityManager::SecretService, id,
                                          QString::fromLatin1(made.privateKey.toPem())));
    const auto identity = ask();
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->certificate, made.certificate);
    EXPECT_EQ(identity->privateKey.toPem(), made.privateKey.toPem());
    SecretStoreTesting::remove(VQXLClientIdentityManager::SecretService, id);
}
