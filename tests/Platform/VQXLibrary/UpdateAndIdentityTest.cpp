// Configuration update checks, identity import and the secret store.

#include "ScriptedClientDelegate.h"
#include "support/SecretStoreTesting.h"
#include "support/TestSupport.h"

#include "Platform/Desktop/SecretServiceModule.h"
#include "Platform/Desktop/SecretStore.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/VQXLibrary/VQXLClientIdentityManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationProcessManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationUpdateDelegate.h"
#include "Platform/VQXLibrary/VQXLConfigurationUpdateManager.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLErrorDomains.h"
#include "Platform/VQXLibrary/VQXLKeychainUtilities.h"
#include "Platform/VQXLibrary/VQXLUserData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString IdentityAlice = QStringLiteral("alice@demo.lorimel.test");

// Stands in for the application during an update check. It counts the requests for a new sign-in,
// answers them with a preset value and records each final status, so a test can examine the
// conversation after the check is over.
class ReloginDelegate : public VQXLConfigurationUpdateDelegate {
public:
    bool reloginAnswer = false;
    int reloginRequests = 0;
    QList<int> finished;
    void configurationUpdateManagerDidRequestClientRelogin(VQXLConfigurationUpdateManager&, const QVariantMap&,
                                                           BoolCompletion completion) override {
        ++reloginRequests;
        // The answer is given inside the request itself, so the update manager has it before this
        // callback returns.
        completion(reloginAnswer);
    }
    void configurationUpdateManagerDidFinishClientUpdate(VQXLConfigurationUpdateManager&, int status,
                                                         const QVariantMap&) override {
        // Statuses are appended rather than overwritten, so one delegate passed to several checks
        // shows how many of them finished and in which order.
        finished << status;
    }
};

// Gives each test a client that has already signed in as Alice against the simulated provisioning.
// The tests then change the provisioning side and watch what the next check makes of it.
class UpdateTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the scope keeps the secrets of test processes running at the same time
        // apart. It has to be set before the client starts, so that anything stored during sign-in
        // lands in this scope.
        SecretStore::setApplicationScope(QStringLiteral("LorimelTest-%1").arg(QCoreApplication::applicationPid()));
        delegate = std::make_shared<ScriptedClientDelegate>();
        client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
        client->setDelegate(delegate);
        delegate->webAddresses = {{0, QStringLiteral("https://provisioning.demo.lorimel.test/lorimel/settings")}};
        // The password must match what the simulated provisioning expects for Alice. A test that
        // changes it there makes the credentials given here stale.
        delegate->credentials = {{0, IdentityAlice, QStringLiteral("alice-demo")}};
        client->configurationProcessManager()->setConfigurationMethod(1);
        client->startInitializationWithUserData(std::make_shared<VQXLUserData>());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // client that never signed in. TearDown still runs.
        ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->signedIn; }));
    }
    // Goes through all the listed service names instead of tracking what was written, so entries
    // from a test that stopped halfway go too. The scope is still the one from SetUp, and the
    // client is still alive, as fixture members are destroyed only after TearDown.
    void TearDown() override {
        for (const QString& service : VQXLCredentialServiceNames::all()) {
            SecretStoreTesting::removeAll(service);
        }
    }
    // Turns the asynchronous update check into a blocking call that returns the status and the
    // output map. It uses EXPECT and not ASSERT because the fatal macros can only be used in
    // functions returning void.
    std::pair<int, QVariantMap> check(const std::shared_ptr<VQXLConfigurationUpdateDelegate>& updateDelegate) {
        std::optional<std::pair<int, QVariantMap>> result;
        client->configurationUpdateManager()->checkForUpdates(updateDelegate, {},
                                                              [&](int status, const QVariantMap& output) {
                                                                  result = {status, output};
                                                              });
        // Examined before any event is processed, so the check must still be under way when
        // checkForUpdates returns. An answer given inside the call would fail here.
        EXPECT_TRUE(client->configurationUpdateManager()->hasPendingOperations());
        EXPECT_TRUE(TestSupport::runUntil([&] { return result.has_value(); }));
        // If no answer came in time the status is -1, which matches none of the statuses the tests
        // compare with, so the caller's own expectation fails as well.
        return result.value_or(std::pair<int, QVariantMap>{-1, {}});
    }
    std::shared_ptr<ScriptedClientDelegate> delegate;
    std::shared_ptr<VQXLClient> client;
};

// Runs three checks on one client, and their order matters: the first needs provisioning without a
// pending change, and the password change comes last because it makes the check fail.
TEST_F(UpdateTest, StatusesUpToDateUpdatedAndFailed) {
    auto updateDelegate = std::make_shared<ReloginDelegate>();
    EXPECT_EQ(check(updateDelegate).first, VQXLConfigurationUpdateManager::StatusUpToDate);

    SimulatedProvisioning::shared().setPendingUpdate(
        IdentityAlice, QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber"), QStringLiteral("+15550100"));
    const auto updated = check(updateDelegate);
    EXPECT_EQ(updated.first, VQXLConfigurationUpdateManager::StatusUpdated);
    // A voicemail number can be applied while signed in, so the delegate must not be asked for a
    // new sign-in either. The SIP change in the next test is the opposite case.
    EXPECT_FALSE(updated.second.value(VQXLConfigurationUpdateOutputArgumentReloginRequiredKey).toBool());
    EXPECT_EQ(updateDelegate->reloginRequests, 0);
    const auto item = client->configurationManager()->configurationData()->itemForKeyPath(
        QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber"));
    EXPECT_EQ(item->value().toString(), QStringLiteral("+15550100"));
    // Besides carrying the new value, the item must be marked as changed by the update.
    EXPECT_TRUE(item->updated());

    // Only the provisioning side learns the new password. The client still has the one from SetUp,
    // so the next check is refused.
    SimulatedProvisioning::shared().setPassword(IdentityAlice, SimulatedProvisioning::AutoConfigService,
                                                QStringLiteral("new"));
    const auto failed = check(updateDelegate);
    EXPECT_EQ(failed.first, VQXLConfigurationUpdateManager::StatusFailed);
    // The output carries the error itself, which the application reads by domain and code.
    const QVariant error = failed.second.value(VQXLConfigurationUpdateOutputArgumentErrorKey);
    // Fatal on purpose: QVariant::value returns a default-constructed Error when the type differs,
    // and the domain and code comparisons below would then report a misleading failure.
    ASSERT_EQ(error.typeId(), qMetaTypeId<Error>());
    EXPECT_EQ(error.value<Error>().domain(), VQXLConfigurationUpdateErrorDomain);
    EXPECT_EQ(error.value<Error>().code(), VQXLConfigurationUpdateErrorCredentialsRefused);
    // One entry for each of the three checks: 0 for up to date, 1 for updated, 3 for failed. A
    // missing or repeated finish call would change the list.
    EXPECT_EQ(updateDelegate->finished, (QList<int>{0, 1, 3}));
}

// Follows an update that cannot be applied to a running session: the delegate agrees to a new
// sign-in, and the client must then log out and sign in again without further help from the test.
TEST_F(UpdateTest, SipChangeAsksForANewSignIn) {
    auto updateDelegate = std::make_shared<ReloginDelegate>();
    updateDelegate->reloginAnswer = true;
    SimulatedProvisioning::shared().setPendingUpdate(IdentityAlice, QStringLiteral("sipConfiguration.enableMirrowel"),
                                                     true);
    const auto result = check(updateDelegate);
    EXPECT_EQ(result.first, VQXLConfigurationUpdateManager::StatusUpdated);
    EXPECT_TRUE(result.second.value(VQXLConfigurationUpdateOutputArgumentReloginRequiredKey).toBool());
    EXPECT_EQ(updateDelegate->reloginRequests, 1);
    // The flag is still true from SetUp. Without this reset the wait below could be met by the old
    // sign-in as soon as the logout finished.
    delegate->signedIn = false;
    EXPECT_TRUE(TestSupport::runUntil([&] { return delegate->finishedLogout && delegate->signedIn; }))
        << delegate->events.join(QLatin1Char(' ')).toStdString();
}

TEST_F(UpdateTest, TimerNeedsASignedInClientAndStops) {
    // The outer optional tells whether the completion ran, the inner one whether it brought an
    // error. Assigning an empty error still fills the outer one, so success reads as an outer
    // value with nothing inside.
    std::optional<std::optional<Error>> result;
    client->configurationUpdateManager()->startTimer(10.0, std::make_shared<ReloginDelegate>(),
                                                     [&](std::optional<Error> error) { result = error; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());
    EXPECT_TRUE(client->configurationUpdateManager()->isTimerRunning());
    client->logout();
    // No events are processed after logout, so the timer has to stop within that call and not at
    // some later turn of the event loop.
    EXPECT_FALSE(client->configurationUpdateManager()->isTimerRunning());
}

// Runs the openssl command line tool, which must be on the search path, and waits up to 20
// seconds. A tool that cannot be started, takes too long or exits with a code other than 0 gives
// false. Relative file names in the arguments resolve inside the folder.
bool runOpenssl(const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(20000) && process.exitCode() == 0;
}

// Takes one freshly made identity through its whole life: refused with bad passwords, imported,
// loaded again, refused as a duplicate certificate, selected and finally wiped. Each stage relies
// on what the one before left in the manager.
TEST(IdentityTest, Pkcs12ImportNeedsItsPasswordAndCertificatesAreNotDuplicated) {
    SecretStore::setApplicationScope(QStringLiteral("LorimelTest-%1").arg(QCoreApplication::applicationPid()));
    QTemporaryDir folder;
    // With -nodes the key is written unencrypted, so openssl does not stop to ask for a
    // passphrase. The ten days of validity are the upper limit for the expiry report checked near
    // the end.
    ASSERT_TRUE(runOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem", "-out", "cert.pem",
                            "-days", "10", "-subj", "/CN=Client One"},
                           folder.path()));
    ASSERT_TRUE(runOpenssl({"pkcs12", "-export", "-inkey", "key.pem", "-in", "cert.pem", "-out", "id.p12", "-passout",
                            "pass:p12-pass", "-keypbe", "AES-256-CBC", "-certpbe", "AES-256-CBC", "-macalg", "sha256"},
                           folder.path()));
    VQXLClientIdentityManager manager;
    struct Watcher : VQXLClientIdentityManagerDelegate {
        // -1 means nothing reported yet, so the wait further down can take any value from 0
        // upwards as the report.
        int expiresInDays = -1;
        void clientIdentityManagerClientIdentityWillExpireInDays(VQXLClientIdentityManager&, int days) override {
            expiresInDays = days;
        }
    };
    auto watcher = std::make_shared<Watcher>();
    manager.addDelegate(watcher);
    const QString p12 = folder.filePath(QStringLiteral("id.p12"));

    // The answer comes later, never inside the call.
    const auto import = [&](const QString& password) {
        // These locals are captured by reference, which works because the helper waits for the
        // answer before it returns.
        bool answered = false;
        std::pair<QList<QVariantMap>, std::optional<Error>> result;
        manager.importIdentitiesFromPKCS12File(
            p12, VQXLPasswordString(password),
            [&](const QList<QVariantMap>& identities, const std::optional<Error>& error) {
                result = {identities, error};
                answered = true;
            });
        EXPECT_FALSE(answered);
        // Waits five seconds longer than the secret store's own timeout, so a store that gives up
        // can still deliver its error instead of being cut off here.
        EXPECT_TRUE(TestSupport::runUntil([&] { return answered; }, SecretStore::TimeoutMs + 5000));
        return result;
    };
    // A null password and a wrong one must end in the same error, with no identity returned.
    for (const QString& wrong : {QString(), QStringLiteral("nope")}) {
        const auto [identities, error] = import(wrong);
        EXPECT_TRUE(identities.isEmpty());
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->domain(), VQXLOSStatusErrorDomain);
        EXPECT_EQ(error->code(), -25264);
    }
    const auto [imported, error] = import(QStringLiteral("p12-pass"));
    // Fatal because first() is called on the list below, which is not allowed on an empty QList.
    // The import error is printed if there is one.
    ASSERT_EQ(imported.size(), 1) << (error ? error->description().toStdString() : std::string());
    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(imported.first().value(VQXLKeychainUtilitiesIdentityCertificateCMKey).toString(),
              QStringLiteral("Client One"));
    const QString id = imported.first().value(VQXLKeychainUtilitiesIdentityKey).toString();
    // The identity's key is also the account name of its secret, and the secret is the private key
    // as PEM text. The same id serves at the end to show that wiping removed it.
    const auto key = SecretStoreTesting::lookup(VQXLClientIdentityManager::SecretService, id);
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(key->contains(QStringLiteral("PRIVATE KEY")));

    const auto loaded = manager.loadIdentities();
    ASSERT_TRUE(loaded.has_value());
    ASSERT_EQ(loaded->size(), 1);
    EXPECT_EQ(VQXLKeychainUtilities::compareIdentity(loaded->first(), imported.first()), 0);

    std::optional<Error> duplicate;
    // cert.pem holds the certificate that id.p12 already brought in, so this second route must
    // return nothing and fill in the error.
    EXPECT_TRUE(manager.importIdentityFromCERFile(folder.filePath(QStringLiteral("cert.pem")), &duplicate).isEmpty());
    ASSERT_TRUE(duplicate.has_value());
    EXPECT_EQ(duplicate->code(), -25299);

    ASSERT_TRUE(manager.setIdentity(imported.first(), true));
    // Selecting the identity is what sets off the expiry report, and the report arrives through
    // the event loop.
    EXPECT_TRUE(TestSupport::runUntil([&] { return watcher->expiresInDays >= 0; }));
    EXPECT_LE(watcher->expiresInDays, 10);
    manager.wipe();
    // The condition is never true, so this simply lets events run for 300 ms, giving the removal
    // of the secret time to finish. The result is ignored because it is bound to be false.
    TestSupport::runUntil([] { return false; }, 300);
    EXPECT_FALSE(SecretStoreTesting::lookup(VQXLClientIdentityManager::SecretService, id).has_value());
}

TEST(IdentityTest, DelegatesHearOfTheManagerOnlyWhileItLives) {
    struct Watcher : VQXLClientIdentityManagerDelegate {
        QList<int> days;
        // Kept only to compare addresses, so it does no harm that the manager is destroyed before
        // the watcher.
        VQXLClientIdentityManager* manager = nullptr;
        void clientIdentityManagerClientIdentityWillExpireInDays(VQXLClientIdentityManager& from, int left) override {
            manager = &from;
            days.append(left);
        }
    };
    auto watcher = std::make_shared<Watcher>();
    auto manager = std::make_unique<VQXLClientIdentityManager>();
    manager->addDelegate(watcher);
    manager->reportExpiryInDays(-3);
    EXPECT_TRUE(watcher->days.isEmpty()) << "told later, never inside the call";
    ASSERT_TRUE(TestSupport::runUntil([&] { return !watcher->days.isEmpty(); }));
    // The report of -3 days arrives as 0: an identity that has already expired is announced as
    // having no days left, not a negative number.
    EXPECT_EQ(watcher->days, QList<int>{0});
    EXPECT_EQ(watcher->manager, manager.get());

    // A report still queued when the manager goes is dropped.
    manager->reportExpiryInDays(5);
    // The report of 5 days is still queued here. Processing events afterwards would deliver it if
    // it had survived, and the list would then read 0, 5 instead of 0.
    manager.reset();
    TestSupport::processEvents();
    EXPECT_EQ(watcher->days, QList<int>{0});
}

TEST(SecretStoreTest, SecretsRoundTripThroughTheSecretService) {
    SecretStore::setApplicationScope(QStringLiteral("LorimelTest-%1").arg(QCoreApplication::applicationPid()));
    const QString service = QStringLiteral("LorimelRoundTrip");
    // The umlauts make the round trip sensitive to encoding: a conversion that is not the same
    // both ways would return different text.
    ASSERT_TRUE(SecretStoreTesting::store(service, QStringLiteral("me"), QStringLiteral("pässwörd")));
    EXPECT_EQ(SecretStoreTesting::lookup(service, QStringLiteral("me")), QStringLiteral("pässwörd"));
    EXPECT_FALSE(SecretStoreTesting::lookup(service, QStringLiteral("someone else")).has_value());
    // The first half uses the blocking test helpers, this half the callback interface of the store
    // itself. Both must see the same secret.
    std::optional<QString> async;
    bool done = false;
    SecretStore::lookup(service, QStringLiteral("me"), [&](std::optional<QString> secret, const QString&) {
        async = secret;
        done = true;
    });
    EXPECT_FALSE(done);
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    EXPECT_EQ(async, QStringLiteral("pässwörd"));
    EXPECT_TRUE(SecretStoreTesting::remove(service, QStringLiteral("me")));
    EXPECT_FALSE(SecretStoreTesting::lookup(service, QStringLiteral("me")).has_value());
}

// Each round starts a store without waiting for it and removes the same account at once. If the
// two requests could change places, the secret would be written after the removal and the lookup
// would find it. Five rounds with separate accounts give a wrong order more chances to show.
TEST(SecretStoreTest, ARemovalAskedForAfterAStoreIsNeverOvertakenByIt) {
    SecretStore::setApplicationScope(QStringLiteral("LorimelTest-%1").arg(QCoreApplication::applicationPid()));
    const QString service = QStringLiteral("LorimelOrder");
    int stored = 0;
    for (int i = 0; i < 5; ++i) {
        const QString account = QStringLiteral("user%1").arg(i);
        SecretStore::store(service, account, QStringLiteral("secret"), [&](bool, const QString&) { ++stored; });
        EXPECT_TRUE(SecretStoreTesting::remove(service, account));
        EXPECT_FALSE(SecretStoreTesting::lookup(service, account).has_value()) << account.toStdString();
    }
    // Being followed by a removal must not cost a store its answer, so all five callbacks are
    // awaited. This also keeps the counter they refer to alive until the last one has run.
    ASSERT_TRUE(TestSupport::runUntil([&] { return stored == 5; }));
    EXPECT_TRUE(SecretStoreTesting::removeAll(service));
}

// Makes the module impossible to find, sends one lookup and two stores, and expects each to fail
// with the same explanation while the notice and the log entry appear only once.
TEST(SecretStoreTest, WithoutTheModuleEveryRequestFailsSaysWhyOnceAndLosesNothing) {
    SecretStore::setApplicationScope(QStringLiteral("LorimelTest-%1").arg(QCoreApplication::applicationPid()));
    const QString service = QStringLiteral("LorimelMissingModule");
    // Written while the module can still be found, so there is a secret whose survival can be
    // checked at the end.
    ASSERT_TRUE(SecretStoreTesting::store(service, QStringLiteral("me"), QStringLiteral("kept")));

    const QString missing = QStringLiteral("/nonexistent/LorimelSecretService");
    SecretServiceModule::searchIn({missing});
    // Other tests in this process may already have used up the single notice, so it is made
    // available again before the observer counts.
    SecretStore::resetFailureNotice();
    TestSupport::LogCapture log;
    QStringList notices;
    const ObserverToken observer = NotificationCenter::defaultCenter().addObserver(
        SecretStore::DidFailToStoreNotification, [&](const Notification& notification) {
            notices << notification.userInfo.value(SecretStore::ErrorTextKey).toString();
        });
    // Starts with a value so that finding it empty later proves the callback cleared it. An
    // optional that began empty would pass even if nothing had been assigned.
    std::optional<QString> found = QStringLiteral("unset");
    QString lookupError;
    QList<QPair<bool, QString>> stores;
    bool lookedUp = false;
    SecretStore::lookup(service, QStringLiteral("me"), [&](std::optional<QString> secret, const QString& error) {
        found = secret;
        lookupError = error;
        lookedUp = true;
    });
    // Two stores are needed to show that the notice is not repeated: with a single one, a notice
    // per failure would look the same as a notice given once.
    for (int i = 0; i < 2; ++i) {
        SecretStore::store(service, QStringLiteral("me"), QStringLiteral("overwritten"),
                           [&](bool succeeded, const QString& error) {
                               stores.append({succeeded, error});
                           });
    }
    ASSERT_TRUE(TestSupport::runUntil([&] { return lookedUp && stores.size() == 2; }));
    EXPECT_FALSE(found.has_value());
    EXPECT_TRUE(lookupError.startsWith(QStringLiteral("The Secret Service cannot be reached: ")))
        << lookupError.toStdString();
    EXPECT_TRUE(lookupError.contains(missing)) << lookupError.toStdString();
    for (const auto& [succeeded, error] : stores) {
        EXPECT_FALSE(succeeded);
        // The stores must report the very text the lookup got, including the path that was
        // searched.
        EXPECT_EQ(error, lookupError);
    }
    // The person hears it once, the log says why once.
    EXPECT_EQ(notices, QStringList{lookupError});
    const QString cannotLoad = QStringLiteral("[SecretStore] Could not load the Secret Service module");
    int logged = 0;
    for (const QString& line : log.textsAt(KXULogLevel::Error)) {
        logged += line.contains(cannotLoad) ? 1 : 0;
    }
    EXPECT_EQ(logged, 1);

    // Once the module is found again, what was kept before is still there.
    SecretServiceModule::searchIn({});
    // Finding "kept" and not "overwritten" shows that neither failed store was held back and
    // carried out once the module returned.
    EXPECT_EQ(SecretStoreTesting::lookup(service, QStringLiteral("me")), QStringLiteral("kept"));
    EXPECT_TRUE(SecretStoreTesting::removeAll(service));
}

} // namespace
