// Sign-in through every configuration method against the simulated deployment.

#include "ScriptedClientDelegate.h"
#include "support/SecretStoreTesting.h"
#include "support/SlapdServer.h"
#include "Platform/VornuKexcore/ContactWatcherSupport.h"
#include "support/TestSupport.h"

#include "Platform/Desktop/SecretStore.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLClientIdentityManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationProcessManager.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLDirectoryConfiguration.h"
#include "Platform/VQXLibrary/VQXLUserData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/User/KXClient.h"
#include "Platform/VornuKexcore/User/KXUser.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The address that the web address tests give as their answer; the account used for it decides
// which user's settings come back.
const QString DemoSettings = QStringLiteral("https://provisioning.demo.lorimel.test/lorimel/settings");
const QString Alice = QStringLiteral("alice@demo.lorimel.test");

// Gives each test a new delegate and client. The simulated provisioning and deployment are shared
// objects outside the fixture, so a test that changes them may have to undo the change. Tests that
// play a later program start replace the delegate first and then the client.
class SignInTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from seeing each other's
        // keyring entries.
        SecretStore::setApplicationScope(QStringLiteral("LorimelTest-%1").arg(QCoreApplication::applicationPid()));
        // Has to come before makeClient(), which attaches whatever this member holds at that
        // moment.
        delegate = std::make_shared<ScriptedClientDelegate>();
        client = makeClient();
    }
    void TearDown() override {
        // Secrets outlive the test's HOME in the shared keyring; take them away.
        for (const QString& service : VQXLCredentialServiceNames::all()) {
            // Covers the listed service names only; a test that stores a secret under another name
            // removes it itself.
            SecretStoreTesting::removeAll(service);
        }
    }
    // Attaches the current delegate, so a test that wants an empty record must replace the
    // delegate before calling this.
    std::shared_ptr<VQXLClient> makeClient() {
        auto made = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
        made->setDelegate(delegate);
        return made;
    }
    // The method is chosen before initialization begins, because the flow takes its first question
    // from it. The call returns before any callback has come; the test then has to run the event
    // loop.
    void start(int method) {
        client->configurationProcessManager()->setConfigurationMethod(method);
        client->startInitializationWithUserData(std::make_shared<VQXLUserData>());
    }
    // Runs the event loop until the current delegate has heard of a finished login. The flag is
    // not reset, so waiting for a second sign-in needs a new delegate.
    bool waitForSignIn() {
        return TestSupport::runUntil([&] { return delegate->signedIn; });
    }
    // Lists the failure count of every question asked for one service, in order. A result of {0,
    // 1} means one first question and one repeat after a refusal.
    QList<int> failureCounts(const QString& service) const {
        QList<int> counts;
        for (const auto& seen : delegate->challenges) {
            if (seen.service == service) {
                counts << seen.failureCount;
            }
        }
        return counts;
    }
    // A demo-domain user whose SIP password is not in the settings, so sign-in asks for it.
    void addUserWithoutProvisionedSipPassword(const QString& name, const QString& extension) {
        // The two services get different accounts and passwords: the email address for the
        // settings, the extension for SIP. An answer meant for one is therefore refused by the
        // other.
        SimulatedUser user;
        user.email = name + QStringLiteral("@demo.lorimel.test");
        user.credentials.insert(SimulatedProvisioning::AutoConfigService, {user.email, QStringLiteral("auto-pw")});
        user.credentials.insert(SimulatedProvisioning::SipService, {extension, QStringLiteral("sip-pw")});
        // Only the SIP user name is provisioned. The missing password is what makes the client
        // ask.
        user.settings = {{QStringLiteral("sipConfiguration.sipUsername"), extension}};
        SimulatedProvisioning::shared().addUser(user);
    }

    // Replaced during a test to start with an empty record; the lambdas passed to runUntil read
    // this member anew on each check.
    std::shared_ptr<ScriptedClientDelegate> delegate;
    // Declared after the delegate, so the fixture lets go of the client first.
    std::shared_ptr<VQXLClient> client;
};

// Follows the plain web address path from first question to signed-in state, then looks at what
// the client kept from the settings.
TEST_F(SignInTest, WebAddressSignsInAndReadsProvisionedSettingByKeyPath) {
    delegate->webAddresses = {{0, DemoSettings}};
    delegate->credentials = {{0, Alice, QStringLiteral("alice-demo")}};
    start(VQXLConfigurationProcessManager::MethodWebAddress);
    ASSERT_TRUE(waitForSignIn());
    EXPECT_EQ(client->state(), VQXLClientState::SignedIn);
    EXPECT_EQ(client->applicationMode(), VQXLClient::ApplicationModeFull);
    const auto data = client->configurationManager()->configurationData();
    EXPECT_EQ(data->valueForKeyPath(QStringLiteral("sipConfiguration.sipUsername")).toString(), QStringLiteral("1001"));
    // The item also remembers where its value came from, which tells a provisioned value from one
    // entered locally.
    EXPECT_EQ(data->itemForKeyPath(QStringLiteral("sipConfiguration.sipUsername"))->source(),
              VQXLXSDConfigItem::SourceServer);
    // Exactly one question with count 0: the first answer was accepted and nothing was asked
    // twice.
    EXPECT_EQ(failureCounts(VQXLCredentialServiceNames::AutoConfig), QList<int>{0});
    EXPECT_TRUE(delegate->saw(QStringLiteral("accepted:VornuAutoConfig")));
    // The script held a single credential answer, spent on the settings. The SIP account was
    // therefore filled in from the provisioned values.
    EXPECT_EQ(client->credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::Sip)->account(),
              QStringLiteral("1001"));
    // Order of the main events.
    const QStringList order{QStringLiteral("startConfiguration"), QStringLiteral("webAddress"),
                            QStringLiteral("finishConfiguration"), QStringLiteral("startLogin"),
                            QStringLiteral("finishLogin")};
    // indexOf() gives -1 for an event that is not in the list, so starting at -1 makes a missing
    // first event fail too: -1 is not greater than -1.
    int last = -1;
    for (const QString& event : order) {
        const int at = delegate->events.indexOf(event);
        EXPECT_GT(at, last) << event.toStdString();
        last = at;
    }
}

// Checks two results of one sign-in: the user object built from the settings, and a logout date
// that is kept outside the client object.
TEST_F(SignInTest, SignedInUserIsMadeFromTheProvisionedSipAccountAndLogoutDateOutlivesTheClient) {
    // Done before signing in, so that the deployment knows the SIP accounts when the user is made.
    SimulatedDeployment::shared().registerSipAccounts();
    delegate->webAddresses = {{0, DemoSettings}};
    delegate->credentials = {{0, Alice, QStringLiteral("alice-demo")}};
    start(VQXLConfigurationProcessManager::MethodWebAddress);
    ASSERT_TRUE(waitForSignIn());
    ASSERT_NE(delegate->signedInUser, nullptr);
    EXPECT_EQ(delegate->signedInUser->address(), QStringLiteral("1001@demo.lorimel.test"));
    EXPECT_EQ(delegate->signedInUser->displayName(), QStringLiteral("Alice Archer"));
    EXPECT_EQ(delegate->signedInUser->configuration().registrarAddress, QStringLiteral("sip.demo.lorimel.test"));
    // The controller list's port and transport come along.
    EXPECT_EQ(delegate->signedInUser->configuration().registrarPort, 5061);
    EXPECT_EQ(delegate->signedInUser->configuration().transport, KXSipTransport::TLS);
    EXPECT_NE(client->mediaServices(), nullptr);

    // An invalid date stands for "never logged out", so this has to be read before the logout
    // below.
    EXPECT_FALSE(client->lastLogoutDate().isValid());
    client->logout();
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->finishedLogout; }));
    const QDateTime loggedOut = client->lastLogoutDate();
    ASSERT_TRUE(loggedOut.isValid());
    // The assignment drops the fixture's old client. The new one can know the date only from
    // storage.
    client = makeClient();
    EXPECT_EQ(client->lastLogoutDate(), loggedOut);
}

// Signs in once for each transport number and checks the transport that the user's configuration
// ends up with.
TEST_F(SignInTest, TheProvisionedTransportNumberChoosesUdpTcpOrTls) {
    SimulatedDeployment::shared().registerSipAccounts();
    // Numbers 1, 2 and 4 each have a transport of their own. Number 3 has none and comes out as
    // TLS, which shows the fallback.
    const struct {
        int number;
        KXSipTransport transport;
    } cases[] = {
        {1, KXSipTransport::UDP}, {2, KXSipTransport::TCP}, {4, KXSipTransport::TLS}, {3, KXSipTransport::TLS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // Replaces the shared user's controller list, so the next sign-in receives this one. Port
        // 5070 differs from the 5061 of the ordinary demo settings, which proves that the entry
        // was really read.
        SimulatedProvisioning::shared().user(Alice)->settings.insert(
            QStringLiteral("sipConfiguration.sipControllerList"),
            QVariantList{QVariantMap{{QStringLiteral("hostname"), QStringLiteral("sip.demo.lorimel.test")},
                                     {QStringLiteral("port"), 5070},
                                     {QStringLiteral("transportType"), c.number}}});
        // The signed-in flag of the previous round is still set on the old delegate, and waiting
        // on it would end at once.
        delegate = std::make_shared<ScriptedClientDelegate>();
        delegate->webAddresses = {{0, DemoSettings}};
        delegate->credentials = {{0, Alice, QStringLiteral("alice-demo")}};
        client = makeClient();
        start(VQXLConfigurationProcessManager::MethodWebAddress);
        ASSERT_TRUE(waitForSignIn());
        ASSERT_NE(delegate->signedInUser, nullptr);
        EXPECT_EQ(delegate->signedInUser->configuration().registrarPort, 5070);
        EXPECT_EQ(delegate->signedInUser->configuration().transport, c.transport);
        // Clears the stored configuration, so the next round takes its transport from the newly
        // provisioned list.
        client->wipeConfigurationWithCompletionHandler({});
    }
}

// Follows the encryption and NAT settings from provisioning to the signed-in user. Each case adds
// its settings, signs in, compares and takes them away again.
TEST_F(SignInTest, TheProvisionedMediaEncryptionAndNatTraversalReachTheSignedInUser) {
    SimulatedDeployment::shared().registerSipAccounts();
    const QString section = QStringLiteral("sipConfiguration.");
    // Settings are keyed without their section name, which is put in front when they are inserted.
    // The other members are the values expected in the user's configuration.
    const struct {
        const char* what;
        QVariantMap settings;
        KXMediaEncryption encryption;
        bool mandatory;
        bool ice;
        QString stun;
        QString turn;
    } cases[] = {
        {"nothing provisioned: SRTP offered, plain media accepted", {}, KXMediaEncryption::SRTP, false, false, {}, {}},
        {"DTLS-SRTP required, ICE with both servers",
         {{"mediaEncryption", 2},
          {"mediaEncryptionMandatory", true},
          {"iceEnabled", true},
          {"stunServer", " stun.example.com:3478 "},
          {"turnServer", "turn.example.com"},
          {"turnUsername", "relay"},
          {"turnPassword", "relay-secret"}},
         KXMediaEncryption::DTLS,
         true,
         true,
         QStringLiteral("stun.example.com:3478"),
         QStringLiteral("turn.example.com")},
        // Nothing to insist on without encryption.
        {"no encryption",
         {{"mediaEncryption", 0}, {"mediaEncryptionMandatory", true}},
         KXMediaEncryption::None,
         false,
         false,
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A reference into the shared provisioning: what is inserted here is what the server hands
        // out at the next sign-in.
        auto& provisioned = SimulatedProvisioning::shared().user(Alice)->settings;
        for (auto it = c.settings.begin(); it != c.settings.end(); ++it) {
            // For example "iceEnabled" is stored as "sipConfiguration.iceEnabled".
            provisioned.insert(section + it.key(), it.value());
        }
        delegate = std::make_shared<ScriptedClientDelegate>();
        delegate->webAddresses = {{0, DemoSettings}};
        delegate->credentials = {{0, Alice, QStringLiteral("alice-demo")}};
        client = makeClient();
        start(VQXLConfigurationProcessManager::MethodWebAddress);
        ASSERT_TRUE(waitForSignIn());
        ASSERT_NE(delegate->signedInUser, nullptr);
        const KXUserConfiguration& configuration = delegate->signedInUser->configuration();
        EXPECT_EQ(configuration.mediaEncryption, c.encryption);
        // In the last case the settings say mandatory but the encryption is None, so false is
        // expected here.
        EXPECT_EQ(configuration.mediaEncryptionMandatory, c.mandatory);
        EXPECT_EQ(configuration.iceEnabled, c.ice);
        // The second case provisions this address with a blank at each end and expects it without
        // them.
        EXPECT_EQ(configuration.stunServer, c.stun);
        EXPECT_EQ(configuration.turnServer, c.turn);
        // The relay's account and password are provisioned only in the case that names a TURN
        // server.
        if (!c.turn.isEmpty()) {
            EXPECT_EQ(configuration.turnUserName, QStringLiteral("relay"));
            EXPECT_EQ(configuration.turnPassword, QStringLiteral("relay-secret"));
        }
        client->wipeConfigurationWithCompletionHandler({});
        for (auto it = c.settings.begin(); it != c.settings.end(); ++it) {
            // The provisioned user outlives the round. Without this the last case would inherit
            // ICE and both servers from the one before it.
            provisioned.remove(section + it.key());
        }
    }
}

// Each run of the demo has its calendar server on a port of its own: a later run that
// signs in with the stored configuration reaches this run's server, while an address
// elsewhere is left as it was stored.
TEST_F(SignInTest, ALaterDemoRunTakesItsOwnCalendarServerIntoTheStoredConfiguration) {
    // The item under test. It is changed in two places below: in the domain's settings, which
    // stand for the running server, and in the client's stored configuration.
    const QString key = QStringLiteral("ewsConfiguration.ewsServerAddress");
    SimulatedDomain* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain);
    ASSERT_TRUE(domain);
    // Kept to restore the shared domain at the end. An invalid value means that the key was not
    // set at all.
    const QVariant before = domain->settings.value(key);
    const QString earlier = QStringLiteral("https://localhost:41001/EWS/Exchange.asmx");
    const QString later = QStringLiteral("https://localhost:42002/EWS/Exchange.asmx");
    // Set before the demo run is registered, so the first sign-in stores the address of the
    // earlier run.
    domain->settings.insert(key, earlier);
    SimulatedDeployment::shared().registerDemoRun();
    // No answers are scripted, since a demo run signs its user in without questions.
    start(VQXLConfigurationProcessManager::MethodEmailAddress);
    ASSERT_TRUE(waitForSignIn());
    EXPECT_EQ(client->configurationManager()->configurationData()->valueForKeyPath(key).toString(), earlier);

    // The localhost address with port 41001 has to become the one with port 42002. The address on
    // another host has to come back exactly as stored.
    struct Case {
        QString stored;
        QString expected;
    } cases[] = {{earlier, later},
                 {QStringLiteral("https://mail.example.test/EWS/Exchange.asmx"),
                  QStringLiteral("https://mail.example.test/EWS/Exchange.asmx")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // Puts the case's address into the configuration and saves it, as if an earlier run had
        // left it there.
        client->configurationManager()->configurationData()->setValueForKeyPath(key, c.stored);
        ASSERT_TRUE(client->configurationManager()->save());
        client->shutdown(); // quit signed in: the next run signs in by itself
        // Waits for the old client to finish before a new one starts from the same stored
        // configuration.
        ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->saw(QStringLiteral("finishShutdown")); }));
        domain->settings.insert(key, later); // the next run's server
        delegate = std::make_shared<ScriptedClientDelegate>();
        client = makeClient();
        // No configuration method is set here: the client has to sign in from what was saved.
        client->startInitializationWithUserData(std::make_shared<VQXLUserData>());
        ASSERT_TRUE(waitForSignIn());
        EXPECT_EQ(client->configurationManager()->configurationData()->valueForKeyPath(key).toString(), c.expected);
    }
    // The demo run and the domain belong to the whole process, so both are put back for the tests
    // that follow.
    SimulatedDeployment::shared().endDemoRun();
    // The casts to void give both branches one type, since insert() and remove() return different
    // things. A key that was absent before is removed, not stored with an invalid value.
    before.isValid() ? void(domain->settings.insert(key, before)) : void(domain->settings.remove(key));
}

// The delegate's script stays empty, so any address or credential question would leave the sign-in
// waiting.
TEST_F(SignInTest, DemoRunSignsTheDemoUserInWithoutAskingAnything) {
    SimulatedDeployment::shared().registerDemoRun();
    start(VQXLConfigurationProcessManager::MethodEmailAddress);
    // The result is held back until the demo run has ended. A failing ASSERT returns from the test
    // at once and would leave the run registered for later tests.
    const bool signedIn = waitForSignIn();
    SimulatedDeployment::shared().endDemoRun();
    ASSERT_TRUE(signedIn);
    EXPECT_FALSE(delegate->saw(QStringLiteral("webAddress")));
    EXPECT_FALSE(delegate->saw(QStringLiteral("emailAddress")));
    // No credential question came either: the demo run brings its own account and password.
    EXPECT_TRUE(delegate->challenges.isEmpty());
    ASSERT_NE(delegate->signedInUser, nullptr);
    EXPECT_EQ(delegate->signedInUser->address(), QStringLiteral("1001@demo.lorimel.test"));
}

// Keeps the rule that a call into the client returns before the delegate hears about it, so
// callers need not expect callbacks in the middle of their own call.
TEST_F(SignInTest, CallbacksComeLaterThanTheCallThatCausedThem) {
    delegate->webAddresses = {{0, DemoSettings}};
    start(VQXLConfigurationProcessManager::MethodWebAddress);
    // The event loop has not run since start(), so even the first event must still be missing
    // here.
    EXPECT_TRUE(delegate->events.isEmpty());
    EXPECT_TRUE(TestSupport::runUntil([&] { return delegate->saw(QStringLiteral("webAddress")); }));
}

// Starts from an email address instead of a settings address; the client finds the settings
// through the address's domain.
TEST_F(SignInTest, EmailAddressDiscoversTheDomainsSettings) {
    delegate->emailAddresses = {{0, QStringLiteral("bob@demo.lorimel.test")}};
    delegate->credentials = {{0, QStringLiteral("bob@demo.lorimel.test"), QStringLiteral("bob-demo")}};
    start(VQXLConfigurationProcessManager::MethodEmailAddress);
    ASSERT_TRUE(waitForSignIn());
    // Extension 1002 belongs to the account that answered, which shows that its own settings were
    // fetched.
    EXPECT_EQ(client->configurationManager()->configurationData()->valueForKeyPath(
                  QStringLiteral("sipConfiguration.sipUsername")),
              QStringLiteral("1002"));
    // With nothing to choose between, the profile question is left out.
    EXPECT_FALSE(delegate->saw(QStringLiteral("profile")));
}

// Sets up a domain with two profiles and checks that the delegate's choice decides which settings
// apply.
TEST_F(SignInTest, DiscoveryProfileChosenByTheDelegateGivesItsSettings) {
    SimulatedDomain domain;
    domain.name = QStringLiteral("branches.test");
    // Both profiles set the same key, to 100 and to 200, so the final value tells which one was
    // used.
    domain.profiles = {{QStringLiteral("Headquarters"),
                        {{QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber"), QStringLiteral("100")}}},
                       {QStringLiteral("Branch"),
                        {{QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber"), QStringLiteral("200")}}}};
    SimulatedProvisioning::shared().addDomain(domain);
    SimulatedUser user;
    user.email = QStringLiteral("dana@branches.test");
    // Only settings credentials are registered. With no SIP user name provisioned, the single
    // scripted answer is enough to sign in.
    user.credentials.insert(SimulatedProvisioning::AutoConfigService, {user.email, QStringLiteral("pw")});
    SimulatedProvisioning::shared().addUser(user);
    delegate->emailAddresses = {{0, user.email}};
    delegate->profileToChoose = QStringLiteral("Branch");
    delegate->credentials = {{0, user.email, QStringLiteral("pw")}};
    start(VQXLConfigurationProcessManager::MethodEmailAddress);
    ASSERT_TRUE(waitForSignIn());
    // Both names appear because the wanted profile is the second; the delegate stops looking once
    // it has found it.
    EXPECT_EQ(delegate->profileNames, (QStringList{QStringLiteral("Headquarters"), QStringLiteral("Branch")}));
    EXPECT_EQ(client->configurationManager()->configurationData()->valueForKeyPath(
                  QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber")),
              QStringLiteral("200"));
    // The chosen name is kept with the configuration and can be read after the sign-in.
    EXPECT_EQ(client->configurationManager()->lastProfileName(), QStringLiteral("Branch"));
}

// Supplies the configuration by hand, so no settings are fetched and the one credential question
// is for SIP.
TEST_F(SignInTest, ManualConfigurationAsksForSipCredentials) {
    auto manual = std::make_shared<VQXLXSDConfigurationData>();
    manual->setValueForKeyPath(QStringLiteral("sipConfiguration.sipDomain"), SimulatedProvisioning::DemoDomain);
    // The domain and user name are given without a password, which is the part the client then has
    // to ask for.
    manual->setValueForKeyPath(QStringLiteral("sipConfiguration.sipUsername"), QStringLiteral("1003"));
    delegate->manualConfiguration = manual;
    delegate->credentials = {{0, QStringLiteral("1003"), QStringLiteral("carol-demo")}};
    start(VQXLConfigurationProcessManager::MethodManual);
    ASSERT_TRUE(waitForSignIn());
    EXPECT_EQ(failureCounts(VQXLCredentialServiceNames::Sip), QList<int>{0});
    EXPECT_TRUE(delegate->saw(QStringLiteral("accepted:VornuSipService")));
}

// The directory items of the configuration, with the directory service's credentials,
// make the signed-in user's contact service search that LDAP server; without them the
// deployment's own directory answers.
TEST_F(SignInTest, TheConfiguredLdapDirectoryIsTheSignedInUsersDirectory) {
    ASSERT_TRUE(TestSupport::SlapdServer::isInstalled()) << "slapd is missing: run scripts/bootstrap";
    TestSupport::SlapdServer slapd;
    // The server is loaded with the simulated directory's people, so the search below has a known
    // result. The brackets keep the failure text readable when it cannot start.
    ASSERT_TRUE(slapd.start(SimulatedDeployment::shared().store<SimulatedDirectory>().people()))
        << slapd.error().toStdString();
    auto manual = std::make_shared<VQXLXSDConfigurationData>();
    manual->setValueForKeyPath(QStringLiteral("sipConfiguration.sipDomain"), SimulatedProvisioning::DemoDomain);
    manual->setValueForKeyPath(QStringLiteral("sipConfiguration.sipUsername"), QStringLiteral("1003"));
    manual->setValueForKeyPath(QStringLiteral("ldapConfiguration.dirEnabled"), true);
    manual->setValueForKeyPath(QStringLiteral("ldapConfiguration.dirServerAddress"),
                               slapd.address().mid(QStringLiteral("ldap://").size()));
    manual->setValueForKeyPath(QStringLiteral("ldapConfiguration.dirSearchRoot"), slapd.searchBase());
    // This slapd offers no TLS: plain LDAP on purpose.
    manual->setValueForKeyPath(QStringLiteral("ldapConfiguration.dirUseTls"), false);
    // Differs from the 2 that applies when no scope is configured, so a value that got lost on the
    // way would be noticed.
    manual->setValueForKeyPath(QStringLiteral("ldapConfiguration.ldapScope"), 1);
    manual->setValueForKeyPath(QStringLiteral("ldapConfiguration.dirUsername"), TestSupport::SlapdServer::readerDn());
    manual->setValueForKeyPath(QStringLiteral("ldapConfiguration.dirPassword"),
                               TestSupport::SlapdServer::readerPassword());
    delegate->manualConfiguration = manual;
    delegate->credentials = {{0, QStringLiteral("1003"), QStringLiteral("carol-demo")}};
    start(VQXLConfigurationProcessManager::MethodManual);
    ASSERT_TRUE(waitForSignIn());
    ASSERT_TRUE(delegate->signedInUser);
    // The directory account went from the configuration into the credential cache. The script has
    // no answer for a directory question, so none may be needed.
    EXPECT_EQ(client->credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::Ldap)->account(),
              TestSupport::SlapdServer::readerDn());
    // The contact service belongs to the signed-in user, so its directory settings exist only
    // after the sign-in.
    const auto service = delegate->signedInUser->contactService();
    const auto directory = service->directoryConfiguration();
    EXPECT_TRUE(directory.usesLdap());
    // The full address again, with the scheme that was cut off above.
    EXPECT_EQ(directory.serverAddress, slapd.address());
    EXPECT_FALSE(directory.requiresTls);
    EXPECT_EQ(directory.searchBase, slapd.searchBase());
    EXPECT_EQ(directory.searchScope, 1);
    EXPECT_EQ(directory.bindDn, TestSupport::SlapdServer::readerDn());
    EXPECT_EQ(directory.password, TestSupport::SlapdServer::readerPassword());

    // The people under the search base are found there.
    ASSERT_TRUE(TestSupport::runUntil([&] { return service->serviceAvailable(); }));
    // The watcher collects the results and any error of one search. It is created first because
    // the search takes it as an argument.
    auto watcher = std::make_shared<KXContactDataRetrievalWatcher>();
    service->searchContacts(QStringLiteral("Carol"), KXContactSearchScope::Name, KXContactSearchLocation::Network, 51,
                            5, watcher);
    std::optional<Error> error;
    // Fills in the error if the search failed, so a failure can be told from a search that found
    // nobody.
    ASSERT_TRUE(waitForContactWatcher(watcher, &error));
    // The message reads the optional's content. That holds because gtest evaluates the streamed
    // text only when the assertion fails, which is when an error is present.
    ASSERT_FALSE(error) << error->description().toStdString();
    // Must be an ASSERT: the next line takes the first entry, which an empty result does not have.
    ASSERT_EQ(watcher->snapshot().size(), 1);
    EXPECT_EQ(watcher->snapshot().first()->displayName(), QStringLiteral("Carol Castillo"));
}

// Tests the conversion from configuration items to directory settings directly, without fixture,
// client or server. The same data object is filled step by step, so each check builds on the items
// set before it.
TEST(DirectoryConfigurationTest, OnlyAnEnabledDirectoryWithAServerIsAsked) {
    // The weak pointer is empty: the cache serves here only as a holder for account and password.
    const auto cache = std::make_shared<VQXLCredentialCache>(VQXLCredentialServiceNames::Ldap,
                                                             std::weak_ptr<VQXLCredentialMediator>());
    VQXLXSDConfigurationData data;
    EXPECT_FALSE(VQXLDirectoryConfiguration::fromConfiguration(data, *cache).usesLdap());
    data.setValueForKeyPath(QStringLiteral("ldapConfiguration.dirServerAddress"), QStringLiteral("dir.example.com"));
    // An address alone is not enough; the directory must also be enabled.
    EXPECT_FALSE(VQXLDirectoryConfiguration::fromConfiguration(data, *cache).usesLdap());
    data.setValueForKeyPath(QStringLiteral("ldapConfiguration.dirEnabled"), true);
    // Differs from the account in the cache, so the result shows which of the two is taken. The
    // cached one is expected.
    data.setValueForKeyPath(QStringLiteral("ldapConfiguration.dirUsername"), QStringLiteral("cn=configured"));
    cache->setAccount(QStringLiteral("cn=cached"));
    cache->setPassword(QStringLiteral("cached-secret"));
    const auto made = VQXLDirectoryConfiguration::fromConfiguration(data, *cache);
    EXPECT_TRUE(made.usesLdap());
    EXPECT_EQ(made.serverAddress, QStringLiteral("ldap://dir.example.com"));
    // No scope was configured, so this is the value used in its absence.
    EXPECT_EQ(made.searchScope, 2);
    EXPECT_EQ(made.bindDn, QStringLiteral("cn=cached"));
    EXPECT_EQ(made.password, QStringLiteral("cached-secret"));
    // TLS unless plain LDAP is asked for on purpose.
    EXPECT_TRUE(made.requiresTls);
    data.setValueForKeyPath(QStringLiteral("ldapConfiguration.dirUseTls"), false);
    EXPECT_FALSE(VQXLDirectoryConfiguration::fromConfiguration(data, *cache).requiresTls);
    const struct {
        QString configured;
        QString address;
    } addresses[] = {
        {QStringLiteral(" dir.example.com:389 "), QStringLiteral("ldap://dir.example.com:389")},
        {QStringLiteral("ldaps://dir.example.com"), QStringLiteral("ldaps://dir.example.com")},
        {QStringLiteral("   "), QString()},
    };
    for (const auto& c : addresses) {
        // Qt treats a null and an empty string as equal, so the last case accepts either.
        EXPECT_EQ(VQXLDirectoryConfiguration::serverAddress(c.configured), c.address) << c.configured.toStdString();
    }
}

// Walks through refusals at both services. Each service counts its own failures, and the count
// goes up with every refused answer.
TEST_F(SignInTest, WrongPasswordIsAskedAgainWithAGrowingFailureCount) {
    addUserWithoutProvisionedSipPassword(QStringLiteral("erin"), QStringLiteral("1005"));
    const QString erin = QStringLiteral("erin@demo.lorimel.test");
    delegate->webAddresses = {{0, DemoSettings}};
    // The first two answers go to the settings service, wrong and then right. The other three go
    // to SIP: two wrong ones, then the right one.
    delegate->credentials = {{0, erin, QStringLiteral("wrong")},
                             {0, erin, QStringLiteral("auto-pw")},
                             {0, QStringLiteral("1005"), QStringLiteral("wrong")},
                             {0, QStringLiteral("1005"), QStringLiteral("also wrong")},
                             {0, QStringLiteral("1005"), QStringLiteral("sip-pw")}};
    start(VQXLConfigurationProcessManager::MethodWebAddress);
    ASSERT_TRUE(waitForSignIn());
    // One refusal: asked with 0, then with 1.
    EXPECT_EQ(failureCounts(VQXLCredentialServiceNames::AutoConfig), (QList<int>{0, 1}));
    // Counting starts again at 0 for SIP although the settings service had a failure before; two
    // refusals take it to 2.
    EXPECT_EQ(failureCounts(VQXLCredentialServiceNames::Sip), (QList<int>{0, 1, 2}));
    // The last question followed a refusal, so it is marked as a repeat.
    EXPECT_TRUE(delegate->challenges.last().retrying);
    // Earlier refusals leave no trace in the final state once an answer has been accepted.
    EXPECT_EQ(client->credentialMediator()->credentialChallengeStates().value(VQXLCredentialServiceNames::Sip),
              VQXLCredentialMediator::StateAccepted);
}

// Answers the SIP question without credentials in two ways: skipping still completes the sign-in,
// cancelling ends it and returns the client to its initial state.
TEST_F(SignInTest, SkipSignsInWithoutSipAndCancelStopsLogin) {
    struct Case {
        int action;
        bool signedIn;
    };
    for (const Case& c : {Case{1, true}, Case{3, false}}) {
        // Called by hand to give each round a new delegate and client; gtest has called it only
        // once, before the test body.
        SetUp();
        addUserWithoutProvisionedSipPassword(QStringLiteral("fred"), QStringLiteral("1006"));
        delegate->webAddresses = {{0, DemoSettings}};
        // The first answer fetches the settings. The second carries the action under test and
        // answers the SIP question, which comes because no SIP password is provisioned.
        delegate->credentials = {{0, QStringLiteral("fred@demo.lorimel.test"), QStringLiteral("auto-pw")},
                                 {c.action, QString(), QString()}};
        start(VQXLConfigurationProcessManager::MethodWebAddress);
        // Either outcome ends the wait. After a cancel the signed-in flag stays false, so waiting
        // for it alone would not end.
        ASSERT_TRUE(
            TestSupport::runUntil([&] { return delegate->signedIn || delegate->saw(QStringLiteral("stopLogin")); }));
        EXPECT_EQ(delegate->signedIn, c.signedIn) << c.action;
        EXPECT_EQ(client->state(), c.signedIn ? VQXLClientState::SignedIn : VQXLClientState::Initial);
        // Takes the round's secrets out of the keyring, so the second round cannot find a stored
        // credential. gtest calls it once more after the test.
        TearDown();
    }
}

// Goes through the web address step twice: a refused address is reported and leaves the client
// waiting, and a cancel then ends the configuration.
TEST_F(SignInTest, CancelAtTheFirstStepCancelsAndBadAddressKeepsTheStepOpen) {
    // The first entry is an address the client refuses because of its form. The second answers the
    // repeated question with code 3, which cancels.
    delegate->webAddresses = {{0, QStringLiteral("ftp://nowhere")}, {3, QString()}};
    start(VQXLConfigurationProcessManager::MethodWebAddress);
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->saw(QStringLiteral("processError")); }));
    // A refused address is no cancel: the client still waits for a configuration.
    EXPECT_EQ(client->state(), VQXLClientState::AwaitingConfiguration);
    // The step is asked again only by the flow's restart; answer it through a new request.
    client->startInteractiveReconfigurationWithConfigurationMethod(VQXLConfigurationProcessManager::MethodWebAddress);
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->saw(QStringLiteral("cancelConfiguration")); }));
    EXPECT_EQ(client->state(), VQXLClientState::Initial);
    // Neither the refused address nor the cancelled step may leave anything that a later start
    // would use.
    EXPECT_FALSE(client->configurationManager()->hasStoredConfiguration());
}

// Starts the client through arguments instead of a chosen method. They shape the options of the
// web address question but do not replace it.
TEST_F(SignInTest, ZeroRoundArgumentsPrefillAndForceTheWebAddress) {
    // Still needed: the address is only filled in beforehand, and the delegate has to confirm it.
    delegate->webAddresses = {{0, DemoSettings}};
    delegate->credentials = {{0, Alice, QStringLiteral("alice-demo")}};
    // The back option goes in under one key and reaches the delegate under another,
    // VQXLConfigurationBackAllowed, which is the one checked below.
    client->initializeAsZRWithArguments({{VQXLConfigurationWebAddressKey, DemoSettings},
                                         {VQXLConfigurationForceNext, true},
                                         {VQXLConfigurationAllowBackFromFirstStepKey, true}});
    ASSERT_TRUE(waitForSignIn());
    EXPECT_TRUE(delegate->lastWebAddressOptions.value(VQXLConfigurationForceNext).toBool());
    EXPECT_TRUE(delegate->lastWebAddressOptions.value(VQXLConfigurationBackAllowed).toBool());
}

// Signs in, quits, and starts again from storage. The password has to come back from the keyring,
// and no file under the test's home may contain it.
TEST_F(SignInTest, StoredConfigurationSignsInAgainWithoutQuestionsAndNoPasswordInAnyFile) {
    delegate->webAddresses = {{0, DemoSettings}};
    delegate->credentials = {{0, Alice, QStringLiteral("alice-demo")}};
    start(VQXLConfigurationProcessManager::MethodWebAddress);
    ASSERT_TRUE(waitForSignIn());
    // The secrets reach the Secret Service through its asynchronous calls.
    ASSERT_TRUE(TestSupport::runUntil([] {
        // Waits until the SIP password is in the keyring, since the second start depends on it.
        return SecretStoreTesting::lookup(VQXLCredentialServiceNames::Sip, QStringLiteral("1001")).has_value();
    }));

    // Quitting while signed in.
    client->shutdown();
    // The shutdown is finished only when the delegate hears of it; the checks below describe the
    // state after that.
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->saw(QStringLiteral("finishShutdown")); }));
    EXPECT_EQ(client->state(), VQXLClientState::Initial);
    // Quitting is not signing out. This difference is what lets the next start sign in by itself.
    EXPECT_FALSE(VQXLClient::isSignedOut());

    UserDefaults::resetStandardUserDefaults(); // the next process reads the file
    // The new delegate has no answers, so a question would stop the sign-in and fail the wait
    // below.
    delegate = std::make_shared<ScriptedClientDelegate>();
    client = makeClient();
    client->startInitializationWithUserData(std::make_shared<VQXLUserData>());
    ASSERT_TRUE(waitForSignIn());
    EXPECT_TRUE(delegate->challenges.isEmpty());
    EXPECT_FALSE(delegate->saw(QStringLiteral("webAddress")));
    // The password is part of the configuration in memory again, although the search below finds
    // it in no file.
    EXPECT_EQ(client->configurationManager()->configurationData()->valueForKeyPath(
                  QStringLiteral("sipConfiguration.sipPassword")),
              QStringLiteral("alice-demo"));

    // Hidden files are included because settings and data are commonly kept under names that begin
    // with a dot.
    QDirIterator files(TestSupport::homeDirectory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Looks for the bytes anywhere in the file, whatever its format, and names the file that
        // has them.
        EXPECT_FALSE(file.readAll().contains("alice-demo")) << file.fileName().toStdString();
    }
}

// Follows a relay password through its whole life: provisioned, moved to the keyring, restored at
// the next start, and removed when another account takes over.
TEST_F(SignInTest, ARelaysPasswordIsKeptInTheKeyringUnderItsAccountAndInNoFile) {
    // Hal's settings name a TURN relay with an account and a password of its own.
    SimulatedUser hal;
    hal.email = QStringLiteral("hal@demo.lorimel.test");
    hal.credentials.insert(SimulatedProvisioning::AutoConfigService, {hal.email, QStringLiteral("auto-pw")});
    hal.credentials.insert(SimulatedProvisioning::SipService, {QStringLiteral("1008"), QStringLiteral("sip-pw")});
    // The relay's user name differs from the SIP user name, so the test can tell under which of
    // the two the secret is filed.
    hal.settings = {{QStringLiteral("sipConfiguration.sipUsername"), QStringLiteral("1008")},
                    {QStringLiteral("sipConfiguration.turnServer"), QStringLiteral("relay.demo.lorimel.test")},
                    {QStringLiteral("sipConfiguration.turnUsername"), QStringLiteral("hal-relay")},
                    {QStringLiteral("sipConfiguration.turnPassword"), QStringLiteral("relay-pw")}};
    SimulatedProvisioning::shared().addUser(hal);
    // The SIP service's name with the item's name added, which keeps this password apart from the
    // SIP password of the same account.
    const QString relaySecret = QStringLiteral("VornuSipService.turnPassword");
    // This service name needs a removal of its own. Doing it in a destructor also covers a failed
    // ASSERT, which leaves the test early.
    struct Cleanup {
        QString service;
        ~Cleanup() { SecretStoreTesting::removeAll(service); }
    } cleanup{relaySecret};
    delegate->webAddresses = {{0, DemoSettings}};
    // One answer for the settings and one for SIP. The relay password comes with the settings and
    // is not asked for.
    delegate->credentials = {{0, hal.email, QStringLiteral("auto-pw")},
                             {0, QStringLiteral("1008"), QStringLiteral("sip-pw")}};
    start(VQXLConfigurationProcessManager::MethodWebAddress);
    ASSERT_TRUE(waitForSignIn());
    // Filed under the SIP account 1008, not under the relay's own user name.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return SecretStoreTesting::lookup(relaySecret, QStringLiteral("1008")) == QStringLiteral("relay-pw"); }));

    // The next start finds it in the keyring, not in the stored settings.
    client->shutdown();
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->saw(QStringLiteral("finishShutdown")); }));
    // Drops the defaults held in memory, so the new client sees only what was written to disk.
    UserDefaults::resetStandardUserDefaults();
    QDirIterator files(TestSupport::homeDirectory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Searched before the second start, so the files are those the first client left behind.
        EXPECT_FALSE(file.readAll().contains("relay-pw")) << file.fileName().toStdString();
    }
    delegate = std::make_shared<ScriptedClientDelegate>();
    client = makeClient();
    client->startInitializationWithUserData(std::make_shared<VQXLUserData>());
    ASSERT_TRUE(waitForSignIn());
    // The files did not contain it, so it was read from the keyring.
    EXPECT_EQ(client->configurationManager()->configurationData()->valueForKeyPath(
                  QStringLiteral("sipConfiguration.turnPassword")),
              QStringLiteral("relay-pw"));

    // Another account's settings without a relay password get none of Hal's.
    client->logout();
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->finishedLogout; }));
    delegate = std::make_shared<ScriptedClientDelegate>();
    // The same client goes on with a new delegate. Whatever it still holds in memory from the
    // first account is part of the test.
    client->setDelegate(delegate);
    delegate->webAddresses = {{0, DemoSettings}};
    delegate->credentials = {{0, Alice, QStringLiteral("alice-demo")}};
    // Asks for the configuration anew; an ordinary start would use the stored one of the previous
    // account.
    client->startInteractiveReconfigurationWithConfigurationMethod(VQXLConfigurationProcessManager::MethodWebAddress);
    ASSERT_TRUE(waitForSignIn());
    // These settings carry no relay password, so an old one must not fill the gap.
    EXPECT_TRUE(client->configurationManager()
                    ->configurationData()
                    ->valueForKeyPath(QStringLiteral("sipConfiguration.turnPassword"))
                    .toString()
                    .isEmpty());
    // The keyring entry goes through asynchronous calls, so its disappearance is waited for.
    EXPECT_TRUE(TestSupport::runUntil(
        [&] { return !SecretStoreTesting::lookup(relaySecret, QStringLiteral("1008")).has_value(); }));
}

// Plays three program starts after each kind of sign-out: one that must stay signed out, one
// request by the user that signs in again, and one that signs in by itself.
TEST_F(SignInTest, ASignOutHoldsAtTheNextStartUntilTheUserSignsInAgain) {
    // Both ways of signing out: the one with a completion (user popup, settings) and the plain one.
    for (const bool withCompletion : {true, false}) {
        SCOPED_TRACE(withCompletion ? "logoutWithCompletionHandler" : "logout");
        delegate->webAddresses = {{0, DemoSettings}};
        delegate->credentials = {{0, Alice, QStringLiteral("alice-demo")}};
        start(VQXLConfigurationProcessManager::MethodWebAddress);
        ASSERT_TRUE(waitForSignIn());
        if (withCompletion) {
            // The handler does nothing, as the test waits for the delegate's callback in both
            // variants.
            client->logoutWithCompletionHandler([](VQXLClient&) {});
        } else {
            client->logout();
        }
        ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->finishedLogout; }));

        // The next start: nothing signs in, and the delegate hears that the user is signed out.
        UserDefaults::resetStandardUserDefaults();
        delegate = std::make_shared<ScriptedClientDelegate>();
        client = makeClient();
        client->startInitializationWithUserData(std::make_shared<VQXLUserData>());
        // This flag belongs to the new delegate, which has seen no logout call: the start itself
        // reports the signed-out state.
        ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->finishedLogout; }));
        // Gives events that are still queued a chance to arrive, so that a login starting late
        // would be seen by the checks below.
        TestSupport::processEvents();
        EXPECT_FALSE(delegate->saw(QStringLiteral("startLogin")));
        EXPECT_FALSE(delegate->saw(QStringLiteral("startConfiguration")));
        EXPECT_FALSE(delegate->signedIn);
        EXPECT_EQ(client->state(), VQXLClientState::Initial);

        // A start that the user asks for signs in with the stored configuration, without questions.
        client->startInitializationWithUserData(std::make_shared<VQXLUserData>());
        // The second start on the same client counts as the user's wish. The script is empty, so
        // the sign-in has to manage with stored values.
        ASSERT_TRUE(waitForSignIn());
        EXPECT_TRUE(delegate->challenges.isEmpty());
        // The successful sign-in has lifted the mark that held back the start before.
        EXPECT_FALSE(VQXLClient::isSignedOut());

        // Signed in again, the start after that signs in by itself.
        client->shutdown();
        ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->saw(QStringLiteral("finishShutdown")); }));
        UserDefaults::resetStandardUserDefaults();
        delegate = std::make_shared<ScriptedClientDelegate>();
        client = makeClient();
        client->startInitializationWithUserData(std::make_shared<VQXLUserData>());
        // Nothing was asked for this time: with the mark gone, a single start is enough.
        ASSERT_TRUE(waitForSignIn());

        bool wiped = false;
        // Brings the second round back to the state of a new install. The handler writes to a
        // local variable, so the loop waits for it before going on.
        client->wipeConfigurationWithCompletionHandler([&] { wiped = true; });
        ASSERT_TRUE(TestSupport::runUntil([&] { return wiped; }));
        delegate = std::make_shared<ScriptedClientDelegate>();
        client = makeClient();
    }
}

// Switches one client from one user to another. Credentials left over from the first must not be
// used for the second, neither from memory nor from the keyring.
TEST_F(SignInTest, ConfiguringAgainAfterASignOutAsksForTheCredentialsAndSignsInAnotherUser) {
    delegate->webAddresses = {{0, DemoSettings}};
    delegate->credentials = {{0, Alice, QStringLiteral("alice-demo")}};
    start(VQXLConfigurationProcessManager::MethodWebAddress);
    ASSERT_TRUE(waitForSignIn());
    // Makes sure the first user's calendar password is really stored; otherwise its absence at the
    // end would prove nothing.
    ASSERT_TRUE(TestSupport::runUntil(
        [] { return SecretStoreTesting::lookup(VQXLCredentialServiceNames::Ews, Alice).has_value(); }));
    client->logout();
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->finishedLogout; }));

    // Gus's settings name his extension but carry no SIP password.
    addUserWithoutProvisionedSipPassword(QStringLiteral("gus"), QStringLiteral("1007"));
    const QString gus = QStringLiteral("gus@demo.lorimel.test");
    delegate = std::make_shared<ScriptedClientDelegate>();
    // Keeps the client and changes only the delegate, so the credential caches of the first user
    // are still in place when the second configures.
    client->setDelegate(delegate);
    delegate->webAddresses = {{0, DemoSettings}};
    // Both questions are expected and each is answered correctly the first time, so any extra
    // question would leave the flow waiting.
    delegate->credentials = {{0, gus, QStringLiteral("auto-pw")},
                             {0, QStringLiteral("1007"), QStringLiteral("sip-pw")}};
    client->startInteractiveReconfigurationWithConfigurationMethod(VQXLConfigurationProcessManager::MethodWebAddress);
    ASSERT_TRUE(waitForSignIn());
    // Alice's stored settings credentials were offered, not sent: the question is a first one.
    ASSERT_FALSE(delegate->challenges.isEmpty());
    // The settings question comes first, as the user's other items are known only after it.
    EXPECT_EQ(delegate->challenges.first().service, VQXLCredentialServiceNames::AutoConfig);
    EXPECT_EQ(delegate->challenges.first().failureCount, 0);
    EXPECT_FALSE(delegate->challenges.first().retrying);
    // Alice's SIP password did not go out with Gus's extension: his is asked for as a first question.
    EXPECT_EQ(failureCounts(VQXLCredentialServiceNames::Sip), QList<int>{0});
    const auto sip = client->credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::Sip);
    // Account and password are checked together: a new extension with the old password would be a
    // mixture of two users.
    EXPECT_EQ(sip->account(), QStringLiteral("1007"));
    EXPECT_EQ(sip->password(), QStringLiteral("sip-pw"));
    EXPECT_EQ(
        client->credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::AutoConfig)->account(),
        gus);
    // Gus's settings name no calendar account: Alice's calendar password is gone, from memory and the keyring.
    EXPECT_TRUE(
        client->credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::Ews)->password().isEmpty());
    // The cache is checked at once, but the removal from the keyring is asynchronous and has to be
    // waited for.
    EXPECT_TRUE(TestSupport::runUntil(
        [] { return !SecretStoreTesting::lookup(VQXLCredentialServiceNames::Ews, Alice).has_value(); }));
}

// Signs in, signs out and wipes, then checks that configuration, secrets and the signed-out mark
// are all gone.
TEST_F(SignInTest, WipeForgetsConfigurationAndSecrets) {
    delegate->webAddresses = {{0, DemoSettings}};
    delegate->credentials = {{0, Alice, QStringLiteral("alice-demo")}};
    start(VQXLConfigurationProcessManager::MethodWebAddress);
    ASSERT_TRUE(waitForSignIn());
    // The secrets reach the Secret Service through its asynchronous calls.
    ASSERT_TRUE(TestSupport::runUntil([] {
        // Without this wait the secret might not be stored yet, and the last check would pass
        // without testing the removal.
        return SecretStoreTesting::lookup(VQXLCredentialServiceNames::Sip, QStringLiteral("1001")).has_value();
    }));
    client->logout();
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->finishedLogout; }));
    // The sign-out mark is set here, so the check after the wipe shows that the wipe clears it.
    EXPECT_TRUE(VQXLClient::isSignedOut());
    bool wiped = false;
    client->wipeConfigurationWithCompletionHandler([&] { wiped = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return wiped; }));
    EXPECT_EQ(client->state(), VQXLClientState::Initial);
    EXPECT_FALSE(VQXLClient::isSignedOut()) << "a new install's state";
    EXPECT_FALSE(client->configurationManager()->hasStoredConfiguration());
    // Looked up once, without waiting: by the time the completion has run, the secret must already
    // be gone.
    EXPECT_FALSE(SecretStoreTesting::lookup(VQXLCredentialServiceNames::Sip, QStringLiteral("1001")).has_value());
}

// Enters through the cloud configuration call, which brings its own email address and portal, so
// neither address question is scripted.
TEST_F(SignInTest, OnlineMeetingsCloudConfigurationSignsInMeetingOnly) {
    const QUrl portal(QStringLiteral("https://meet.demo.lorimel.test"));
    // The first password is refused and the second accepted, which gives the failure counts 0 and
    // 1 at the portal.
    delegate->credentials = {{0, Alice, QStringLiteral("nope")}, {0, Alice, QStringLiteral("alice-demo")}};
    client->startCloudGimloConfigurationWithEmailAddress(Alice, portal);
    ASSERT_TRUE(waitForSignIn());
    EXPECT_EQ(failureCounts(VQXLCredentialServiceNames::UnifiedPortal), (QList<int>{0, 1}));
    // This path asks for a confirmation before it goes on; the delegate answers it with 0.
    EXPECT_TRUE(delegate->saw(QStringLiteral("successConfirmation")));
    EXPECT_EQ(client->applicationMode(), VQXLClient::ApplicationModeNamedMeetingOnly);
    EXPECT_TRUE(client->configurationManager()->isGimloCloudInUse());
}

// Lets the deployment offer the choice of mode and checks that the answer is applied. It also
// checks that a locked item arrives locked.
TEST_F(SignInTest, ApplicationModeIsAskedWhenTheDeploymentOffersIt) {
    SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)->asksApplicationMode = true;
    // Locked before the sign-in, because the mark reaches the client together with the settings.
    SimulatedProvisioning::shared().lockItem(Alice, QStringLiteral("videoConfiguration.enableVideo"));
    delegate->webAddresses = {{0, DemoSettings}};
    delegate->credentials = {{0, Alice, QStringLiteral("alice-demo")}};
    // The delegate's answer to the mode question; true selects meeting-only use.
    delegate->meetingOnly = true;
    start(VQXLConfigurationProcessManager::MethodWebAddress);
    ASSERT_TRUE(waitForSignIn());
    EXPECT_TRUE(delegate->saw(QStringLiteral("applicationMode")));
    EXPECT_EQ(client->applicationMode(), VQXLClient::ApplicationModeNamedMeetingOnly);
    EXPECT_TRUE(client->configurationManager()
                    ->configurationData()
                    ->itemForKeyPath(QStringLiteral("videoConfiguration.enableVideo"))
                    ->locked());
}

} // namespace

// Checks the life of the SDK client, reported before the login is complete and shut down before
// the logout is, and the warning about a certificate that is about to expire.
TEST_F(SignInTest, SdkClientIsReportedAtLoginAndLogoutAndCertificateExpiryIsWarned) {
    // Adds the two SDK callbacks to the scripted delegate and logs them in the same list, so their
    // order can be compared with the login and logout events.
    struct SdkDelegate : ScriptedClientDelegate {
        void clientDidCreateKXClient(VQXLClient&, std::shared_ptr<KXClient> sdk) override {
            events << QStringLiteral("createSdk");
            created = sdk;
        }
        void clientWillShutdownKXClient(VQXLClient&, std::shared_ptr<KXClient> sdk) override {
            events << QStringLiteral("shutdownSdk");
            // The object reported at shutdown has to be the very one reported at creation.
            EXPECT_EQ(sdk, created);
        }
        std::shared_ptr<KXClient> created;
    };
    struct ExpiryWatcher : VQXLClientIdentityManagerDelegate {
        void clientIdentityManagerClientIdentityWillExpireInDays(VQXLClientIdentityManager&, int value) override {
            days = value;
        }
        // Stays at -1 until a warning arrives, so no warning cannot be mistaken for a number of
        // days.
        int days = -1;
    };
    // The same object is held under two types: this pointer gives access to the created client,
    // while the fixture's member serves the waiting helpers.
    auto sdkDelegate = std::make_shared<SdkDelegate>();
    delegate = sdkDelegate;
    client->setDelegate(delegate);
    // Set before the sign-in, during which the client is made.
    client->setSDKClientFactory([] { return std::make_shared<KXClient>(); });
    auto watcher = std::make_shared<ExpiryWatcher>();
    // Added before the sign-in so that the warning is not missed; the local pointer keeps the
    // watcher alive until the test ends.
    client->identityManager()->addDelegate(watcher);
    SimulatedProvisioning::shared().setCertificateExpiry(Alice, 5);

    delegate->webAddresses = {{0, DemoSettings}};
    delegate->credentials = {{0, Alice, QStringLiteral("alice-demo")}};
    start(VQXLConfigurationProcessManager::MethodWebAddress);
    ASSERT_TRUE(waitForSignIn());
    // The warning has a callback of its own, separate from the login, so it is waited for and not
    // read at once.
    ASSERT_TRUE(TestSupport::runUntil([&] { return watcher->days == 5; }));
    EXPECT_LT(delegate->events.indexOf(QStringLiteral("createSdk")),
              delegate->events.indexOf(QStringLiteral("finishLogin")));
    // The client exposes the same object that it reported to the delegate.
    EXPECT_EQ(client->sdkClient(), sdkDelegate->created);

    client->logout();
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->finishedLogout; }));
    // The SDK client is taken down while the logout is still under way, so a delegate can let go
    // of it before it hears that the logout is finished.
    EXPECT_LT(delegate->events.indexOf(QStringLiteral("shutdownSdk")),
              delegate->events.indexOf(QStringLiteral("finishLogout")));
    // After the logout the client holds no SDK client; callers have to expect null until the next
    // login.
    EXPECT_EQ(client->sdkClient(), nullptr);
}
