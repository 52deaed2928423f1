/*
 * Drives the client delegate the way the sign-in library does and checks what comes back: each
 * request's answer, and the effects of library events on configuration, error center, contacts and
 * video. ClientDelegateTest works over a small object graph and plays the user by holding the
 * completion of the sign-in step that was opened. CredentialRoutingTest uses the full graph and
 * sends credential challenges through the delegate to the OAuth, cloud and proxy managers, with
 * browsers replaced by callbacks and alerts pressed by code. Both make their container the default
 * one first, because the objects built afterwards look their components up there. Answers are
 * counted as well as compared, since a request answered twice is as wrong as one left open.
 */
#include "Platform/Desktop/NetworkStateSource.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLErrorDomains.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXVideoInterface.h"
#include "Platform/VornuKexcore/User/KXClient.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3ConfigurationStateManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3ApplicationAssembly.h"
#include "Sources/App/VQX3ApplicationHooks.h"
#include "Sources/App/VQX3UserSession.h"
#include "Sources/App/VQX3ClientLibraryAssembly.h"
#include "Sources/App/VQX3ControllersAssembly.h"
#include "Sources/App/VQX3ManagerAssembly.h"
#include "Sources/App/VQX3UtilsAssembly.h"
#include "Sources/SignIn/VQX3LoginConfigurationUtils.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "Sources/SignIn/VQX3ProxyAuthenticationManager.h"
#include "Sources/SignIn/VQX3RazuRuModeLogoutManager.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/ConfigurationUI/VQX3CredentialAlertCustomView.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Launch/VQX3PublishedConfiguration.h"
#include "Sources/MainWindow/VQX3ClientDelegate.h"
#include "Sources/Core/VQX3DeviceData.h"
#include "Sources/Core/VQX3NetworkMonitor.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/SignIn/VQX3LoginConfigurationWindowController.h"
#include "Sources/SignIn/VQX3LoginViews.h"

#include "MainWindowForAlerts.h"
#include "support/SlapdServer.h"
#include "support/TestSupport.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Contacts/Model/VQX3ContactSearchManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// A client delegate over the utilities of the object graph (the configuration
// factory and its local preferences) and a window manager whose sign-in steps the
// test answers.
class ClientDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come first: the main window session, the user session and config() below all read
        // the default container.
        VQX3Container::containerWithAssemblies({std::make_shared<VQX3UtilsAssembly>()})->makeDefault();
        windows = std::make_shared<VQX3WindowManager>(TestSupport::defaultContainerMainWindowSession());
        // Records the step instead of showing it. A test then acts as the user by calling
        // stepCompletion with the code of its choice, at the moment of its choice.
        windows->setLoginStepPresenter(
            [this](int type, const QVariantMap&, const VQX3WindowManager::LoginStepCompletion& done) {
                stepType = type;
                stepCompletion = done;
            });
        // The second argument is the connection manager. It is left out here, so this delegate has
        // nobody to hand a signed-in user to, which the test of the invalid configuration relies
        // on.
        delegate = std::make_shared<VQX3ClientDelegate>(
            windows, nullptr, nullptr, std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()),
            VQX3ConfigurationStateManager::sharedInstance());
    }

    // Looked up at each use and not kept, so that after a reload the tests see whatever
    // configuration the factory now holds.
    std::shared_ptr<VQX3Config> config() const {
        return VQX3Container::defaultContainer()->component<VQX3ConfigFactory>()->currentConfig();
    }

    // Relies on the delegate answering before the call returns: the completion writes to a local
    // variable. An answer that never came would show as an empty map.
    QVariantMap requestPreferences() {
        QVariantMap answer;
        delegate->clientDidRequestUserPreferences(client,
                                                  [&](const QVariantMap& preferences) { answer = preferences; });
        return answer;
    }

    VQXLClient client{VQX3DeviceData::sharedInstance()};
    std::shared_ptr<VQX3WindowManager> windows;
    std::shared_ptr<VQX3ClientDelegate> delegate;
    // -1 means that no step was opened; tests that make several requests set it back before each
    // one.
    int stepType = -1;
    VQX3WindowManager::LoginStepCompletion stepCompletion;
};

} // namespace

TEST_F(ClientDelegateTest, UserPreferencesAreTheCurrentLocalPreferencesWithTheAnalyticsOptOut) {
    config()->devices().setMicrophone(QStringLiteral("Desk Microphone"));
    config()->application().setAutoAwayTime(42);
    // Saved, and not just set, because the second half of the test reloads the configuration and
    // expects to find these values again.
    ASSERT_TRUE(config()->save());
    // The opt-out is a user default and no part of the configuration, so the delegate has to merge
    // it into the answer; the checks below cover both sources.
    VQX3UserDefaultsUtil::setAnalyticsManualOptOut(true);

    QVariantMap answer = requestPreferences();
    EXPECT_EQ(answer.value(VQX3Config::MicrophoneKey).toString(), QStringLiteral("Desk Microphone"));
    EXPECT_EQ(answer.value(VQX3Config::AutoAwayTimeKey).toLongLong(), 42);
    EXPECT_EQ(answer.value(VQXLClientUserPreferencesAnalyticsOptOutKey), QVariant(true));
    // Every key of the local preferences is in the answer.
    for (const QString& key : config()->toDictionary().keys()) {
        EXPECT_TRUE(answer.contains(key)) << key.toStdString();
    }

    // The saved preferences come back after a reload; the opt-out follows the user default.
    VQX3Container::defaultContainer()->component<VQX3ConfigFactory>()->reloadCurrentConfig();
    // Changed after the reload, to show that the opt-out is read at each request and does not come
    // from the saved preferences.
    VQX3UserDefaultsUtil::setAnalyticsManualOptOut(false);
    answer = requestPreferences();
    EXPECT_EQ(answer.value(VQX3Config::MicrophoneKey).toString(), QStringLiteral("Desk Microphone"));
    EXPECT_EQ(answer.value(VQXLClientUserPreferencesAnalyticsOptOutKey), QVariant(false));
}

namespace {

// One row of the preference table: a provisioned value and the local value that it should lead to.
struct PreferenceCase {
    const char* item;
    qint64 provisioned;
    // Picks the local preference that the row is about, so that rows for different preferences can
    // share one loop.
    qint64 (*read)(const VQX3Config&);
    qint64 expected; // -1: the local value stays
};

// These readers bring the preferences to one signature for the table, which is why the display
// order is cast to the common number type.
qint64 defaultNumber(const VQX3Config& c) { return c.contacts().contactDefaultNumber(); }
qint64 sortOrder(const VQX3Config& c) { return c.contacts().contactSortOrder(); }
qint64 displayOrder(const VQX3Config& c) { return static_cast<qint64>(c.contacts().contactDisplayOrder()); }
qint64 closeAction(const VQX3Config& c) { return c.application().mainWindowCloseAction(); }

} // namespace

// Provisioned numbers are translated, not copied. The phone number priority and the two name
// orders count from one, the local values from zero: priority 6 becomes 5, sort order 2 becomes 1.
// For the close action 1 and 2 both become 0 and 3 becomes 1. A number outside the known range,
// such as priority 7 or display order 0, leaves the local value alone.
TEST_F(ClientDelegateTest, AFinishedConfigurationInitializesTheUserPreferences) {
    // No row expects 7 as a result, so a preference that was written as expected cannot be
    // confused with one that was left alone.
    constexpr qint64 Untouched = 7;
    const PreferenceCase cases[] = {
        {"phoneNumberPriority", 1, defaultNumber, 0},
        {"phoneNumberPriority", 6, defaultNumber, 5},
        {"phoneNumberPriority", 7, defaultNumber, -1},
        {"nameSortOrder", 2, sortOrder, 1},
        {"nameSortOrder", 1, sortOrder, 0},
        {"nameSortOrder", 3, sortOrder, -1},
        {"nameDisplayOrder", 2, displayOrder, 1},
        {"nameDisplayOrder", 0, displayOrder, -1},
        {"applicationCloseWindow", 1, closeAction, 0},
        {"applicationCloseWindow", 2, closeAction, 0},
        {"applicationCloseWindow", 3, closeAction, 1},
        {"applicationCloseWindow", 4, closeAction, -1},
    };
    for (const PreferenceCase& row : cases) {
        SCOPED_TRACE(std::string(row.item) + " " + std::to_string(row.provisioned));
        // All four preferences are set back for each row; otherwise a row could pass on the value
        // written by the one before.
        config()->contacts().setContactDefaultNumber(Untouched);
        config()->contacts().setContactSortOrder(Untouched);
        config()->contacts().setContactDisplayOrder(Untouched);
        config()->application().setMainWindowCloseAction(Untouched);
        auto data = std::make_shared<VQXLXSDConfigurationData>();
        // Asserted because a key path that the data refuses would leave the preference unset, and
        // the rows that expect no change would then pass for the wrong reason.
        ASSERT_TRUE(data->setValueForKeyPath(QStringLiteral("userPreferences.") + QString::fromLatin1(row.item),
                                             row.provisioned));
        // A valid value in each row. It proves that the initialization ran at all, even where the
        // row's own preference is expected to stay.
        ASSERT_TRUE(data->setValueForKeyPath(QStringLiteral("userPreferences.autoAwayTime"), 25));
        delegate->clientDidFinishConfiguration(client, data);
        // Turns the -1 of the table into the starting value: priority 7 expects 7, the untouched
        // value, while priority 6 expects 5.
        EXPECT_EQ(row.read(*config()), row.expected < 0 ? Untouched : row.expected);
        EXPECT_EQ(config()->application().autoAwayTime(), 25);
    }

    // A reconfiguration leaves the user's preferences as they are, and clears its flags.
    config()->application().setAutoAwayTime(3);
    // With the flag set, finishing takes the branch that keeps the user's preferences. The away
    // time was just set to 3, so it would show if the earlier 25 or a default came back.
    delegate->setReconfiguring(true);
    delegate->setConfigurationCancellable(true);
    delegate->clientDidFinishConfiguration(client, std::make_shared<VQXLXSDConfigurationData>());
    EXPECT_EQ(config()->application().autoAwayTime(), 3);
    EXPECT_FALSE(delegate->isReconfiguring());
    EXPECT_FALSE(delegate->isConfigurationCancellable());
    // Missing data is logged and touches nothing.
    TestSupport::LogCapture log;
    delegate->clientDidFinishConfiguration(client, nullptr);
    EXPECT_TRUE(log.contains("Configuration data object is nil!", KXULogLevel::Error));
    EXPECT_EQ(config()->application().autoAwayTime(), 3);
}

// A message is shown for a known code in the SDK's error domain only. Code 736 has a translated
// text; 734 is in the same domain without one, code 3 belongs to another domain, and the last row
// has no error. In none of these does the error's raw text reach the step.
TEST_F(ClientDelegateTest, TheClientIdentityStepShowsTheTranslatedTextOfTheSDKsErrorsOnly) {
    const QString key = QStringLiteral("VQX3LoginConfigurationClientCertificateErroryMessageKey");
    struct Case {
        // Optional because the delegate takes a pointer to the error, and null is a case of its
        // own.
        std::optional<Error> error;
        QString message; // empty: no message
    };
    const Case cases[] = {
        {Error(KXErrorDomain, 736, QStringLiteral("raw text")),
         QStringLiteral("Client identity certificate is expired")},
        {Error(KXErrorDomain, 734, QStringLiteral("raw text")), QString()},
        {Error(VQXLClientConfigurationErrorDomain, 3, QStringLiteral("raw text")), QString()},
        {std::nullopt, QString()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.error ? row.error->domain().toStdString() + " " + std::to_string(row.error->code()) : "none");
        QVariantMap shown;
        // Replaces the fixture's presenter for the round, since here the options handed to the
        // step matter and not its completion. It writes to this round's local map.
        windows->setLoginStepPresenter(
            [&](int, const QVariantMap& options, const VQX3WindowManager::LoginStepCompletion&) { shown = options; });
        delegate->clientDidRequestClientIdentity(client, {}, row.error ? &*row.error : nullptr,
                                                 [](int, const QVariantMap&) {});
        EXPECT_EQ(shown.value(key).toString(), row.message);
        // Reading a missing key also gives an empty string, so the check before cannot tell an
        // absent message from an empty one. Here the key itself has to be absent.
        EXPECT_EQ(shown.contains(key), !row.message.isEmpty());
    }
}

TEST_F(ClientDelegateTest, TheSDKClientsVideoInterfaceReportsToTheCallSessionManagerWhileTheClientLives) {
    // The call session manager is not among the utilities the fixture installs, so the full graph
    // replaces them. The delegate is then built again, because its user session has to belong to
    // the new container.
    VQX3Container::containerWithAssemblies(VQX3AppDelegate::applicationAssemblies())->makeDefault();
    delegate = std::make_shared<VQX3ClientDelegate>(
        windows, nullptr, nullptr, std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()),
        VQX3ConfigurationStateManager::sharedInstance());
    const auto sessions = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
    ASSERT_TRUE(sessions);
    const auto sdkClient = std::make_shared<KXClient>();
    const auto videoInterface = sdkClient->mediaServices()->videoInterface();
    ASSERT_TRUE(videoInterface);
    // Cleared first, so that the delegate found afterwards can only have been set by the creation
    // event.
    videoInterface->setDelegate(std::weak_ptr<KXVideoInterfaceDelegate>());
    delegate->clientDidCreateKXClient(client, sdkClient);
    EXPECT_EQ(videoInterface->delegate(), std::static_pointer_cast<KXVideoInterfaceDelegate>(sessions));
    // The interface must let go of the manager at shutdown, before the SDK client goes away.
    delegate->clientWillShutdownKXClient(client, sdkClient);
    EXPECT_FALSE(videoInterface->delegate());
}

TEST_F(ClientDelegateTest, TheApplicationModeStepIsPublishedAsTemporaryMeetMeOnlyUntilAnswered) {
    const QString path = VQX3PublishedConfiguration().persistentFilePath();
    bool answer = false;
    int answers = 0;
    delegate->clientDidRequestApplicationMode(client, [&](bool meetingOnly) {
        answer = meetingOnly;
        ++answers;
    });
    // At this point the question is open and the library has not been answered; the file checked
    // below exists just for this time.
    ASSERT_EQ(stepType, VQX3ClientDelegate::StepApplicationMode);
    // Loaded by a separate object, so the checks see what was written to the file and not what the
    // delegate has in memory.
    VQX3PublishedConfiguration published;
    ASSERT_TRUE(published.loadFromFile());
    EXPECT_TRUE(published.isTemporary());
    EXPECT_FALSE(published.SIPReady());

    // Code 1 reaches the library as true, meeting only. The count shows that it is told once.
    stepCompletion(1, {});
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(answer);
    EXPECT_FALSE(QFile::exists(path)) << "the temporary configuration is removed before the library hears";
}

namespace {

// One request of the client library: makes it of the delegate with a completion that
// counts its answers.
struct RequestCase {
    // Names the row in failure messages, together with the code the step is answered with.
    const char* name;
    int step; // the sign-in step it opens, -1 for an answer without one
    // The completion keeps a reference to answers, so the counter has to live until the last
    // possible answer has arrived.
    std::function<void(VQX3ClientDelegate&, VQXLClient&, int& answers)> request;
};

// A challenge for the SIP service over the client's own credential cache, with a blank server
// challenge and no options: no earlier failure and no permission to skip.
std::shared_ptr<VQXLChallenge> sipChallenge(VQXLClient& client) {
    return std::make_shared<VQXLChallenge>(
        client.credentialMediator()->credentialCacheForService(QStringLiteral("VornuSipService")),
        VQXLAuthenticationChallenge(), QVariantMap());
}

// The table is built once and shared; its functions capture nothing and get delegate, client and
// counter at each call. The completions have different signatures and drop their arguments,
// because this table is about how often the library is answered and not with what.
const QList<RequestCase>& requestCases() {
    using D = VQX3ClientDelegate;
    static const QList<RequestCase> cases = {
        {"profile", D::StepProfile,
         [](D& d, VQXLClient& c, int& n) {
             d.clientDidRequestProfile(c, {}, QString(), [&n](int, std::shared_ptr<VQXLAutoDiscoveryProfile>) { ++n; });
         }},
        {"credential", D::StepCredentials,
         [](D& d, VQXLClient& c, int& n) {
             // The client is put into the configuring state first, the one in which this row
             // expects a credential request to open a sign-in step.
             c.setState(VQXLClientState::Configuring);
             d.clientDidRequestCredential(c, sipChallenge(c), [&n](int, const QString&, const QString&) { ++n; });
         }},
        {"web address", D::StepWebAddress,
         [](D& d, VQXLClient& c, int& n) {
             d.clientDidRequestWebAddress(c, QString(), {}, [&n](int, const QString&) { ++n; });
         }},
        {"e-mail address", D::StepEmailAddress,
         [](D& d, VQXLClient& c, int& n) {
             d.clientDidRequestEmailAddress(c, QString(), {}, [&n](int, const QString&) { ++n; });
         }},
        {"client identity", D::StepClientIdentity,
         [](D& d, VQXLClient& c, int& n) {
             d.clientDidRequestClientIdentity(c, {}, nullptr, [&n](int, const QVariantMap&) { ++n; });
         }},
        {"application mode", D::StepApplicationMode,
         [](D& d, VQXLClient& c, int& n) { d.clientDidRequestApplicationMode(c, [&n](bool) { ++n; }); }},
        {"success confirmation", D::StepOnlineMeetingsSuccess,
         [](D& d, VQXLClient& c, int& n) { d.clientDidRequestSuccessConfirmation(c, [&n](int) { ++n; }); }},
        {"user preferences", -1,
         [](D& d, VQXLClient& c, int& n) { d.clientDidRequestUserPreferences(c, [&n](const QVariantMap&) { ++n; }); }},
        {"relogin", -1, [](D& d, VQXLClient& c, int& n) { d.clientDidRequestRelogin(c, [&n](bool) { ++n; }); }},
        {"permission to save", -1,
         [](D& d, VQXLClient& c, int& n) {
             d.clientDidRequestPermissionToSaveConfiguration(c, {}, [&n](bool) { ++n; });
         }},
    };
    return cases;
}

} // namespace

// Requests with a step must stay open until the step is answered, then be answered once whatever
// the code. Those without a step must be answered on their own, so the code makes no difference to
// them.
TEST_F(ClientDelegateTest, EveryRequestIsAnsweredExactlyOnce) {
    for (const int code : {0, 2, 3}) {
        for (const RequestCase& row : requestCases()) {
            SCOPED_TRACE(std::string(row.name) + ", step answer " + std::to_string(code));
            // Forgets the step of the row before; otherwise a request that opened none could be
            // checked against, and answered through, an old one.
            stepType = -1;
            stepCompletion = nullptr;
            int answers = 0;
            row.request(*delegate, client, answers);
            EXPECT_EQ(stepType, row.step);
            if (row.step >= 0) {
                EXPECT_EQ(answers, 0) << "the library waits for the step";
                // Asserted because the next line calls it, and calling an empty function object
                // throws.
                ASSERT_TRUE(stepCompletion);
                stepCompletion(code, {});
            }
            // Serves both kinds of row: an answer that is queued gets its turn, and a second one
            // would be counted too. It also has to run before the counter goes out of scope.
            TestSupport::processEvents();
            EXPECT_EQ(answers, 1);
        }
    }
}

// The settings window, not the sign-in step, holds the library's completion here. Closing it
// without entering anything is the user's cancellation: code 3 and no data.
TEST_F(ClientDelegateTest, TheManualConfigurationIsEnteredInTheSettingsWindowWhichAnswersTheLibrary) {
    int code = -1;
    std::shared_ptr<VQXLXSDConfigurationData> answer;
    int answers = 0;
    // Used by both delegates of this test, so the count goes on: one after the window was closed,
    // two after the delegate without windows.
    auto record = [&](int c, std::shared_ptr<VQXLXSDConfigurationData> data) {
        code = c;
        answer = std::move(data);
        ++answers;
    };
    delegate->clientDidRequestManualConfiguration(client, record);
    // The sign-in step only says what goes on: it gets no completion.
    EXPECT_EQ(stepType, VQX3ClientDelegate::StepManualConfiguration);
    // The presenter was handed an empty completion. Had it been given a usable one, the step and
    // the settings window could both answer the library.
    EXPECT_FALSE(stepCompletion);
    EXPECT_EQ(answers, 0);
    // The settings window of the full client is open, and its closing answers once.
    auto* settings = windows->configurationWindowController();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    settings->close();
    TestSupport::processEvents();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(answer);
    // Takes the windows down here, so that the rest of the test starts without the settings
    // window.
    windows->shutdown();

    // Without windows the request is cancelled at once.
    auto windowless = std::make_shared<VQX3ClientDelegate>(
        nullptr, nullptr, nullptr, std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()),
        VQX3ConfigurationStateManager::sharedInstance());
    windowless->clientDidRequestManualConfiguration(client, record);
    // Checked without running the event loop: this cancellation is made inside the request itself.
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(code, 3);
}

TEST_F(ClientDelegateTest, AnInvalidConfigurationIsPublishedAndItsErrorShownOnce) {
    TestSupport::LogCapture log;
    delegate->clientDidStopLogin(client, Error(VQXLClientConfigurationErrorDomain, 5, QStringLiteral("Bad data")));
    // The state manager is told about the failure as well as the user, so other parts can see that
    // the configuration is invalid.
    EXPECT_EQ(VQX3ConfigurationStateManager::sharedInstance()->state(), VQX3ConfigurationState::Invalid);
    EXPECT_TRUE(log.contains("Sign-out window error: Bad data"));
    EXPECT_FALSE(delegate->lastLogoutError()) << "shown and cleared";

    // A user that the connection manager refuses signs out with the configuration error 3.
    delegate->clientDidFinishLogin(client, nullptr);
    // Asserted before it is dereferenced. Unlike the error above, which was shown and cleared,
    // this one is still kept when the call returns.
    ASSERT_TRUE(delegate->lastLogoutError());
    EXPECT_EQ(delegate->lastLogoutError()->domain(), VQXLClientConfigurationErrorDomain);
    EXPECT_EQ(delegate->lastLogoutError()->code(), 3);
}

TEST_F(ClientDelegateTest, TheFirstInitializationStoresTheBundleVersionSoNoUpgradeCheckRuns) {
    // The test needs a profile without a stored version; with one left over, the first
    // initialization would not be a first one.
    ASSERT_TRUE(VQX3UserDefaultsUtil::previousBundleVersion().isEmpty());
    delegate->clientDidFinishInitialization(client);
    EXPECT_EQ(VQX3UserDefaultsUtil::previousBundleVersion(), VQX3ClientDelegate::currentBundleVersion());
    // Stored and running version are now equal, so there is no upgrade to act on.
    EXPECT_FALSE(delegate->runAutoconfigOnUpgrade(client.configurationUpdateManager()));

    // A version that differs from the running one stands for an earlier installation, and the same
    // question is now answered with yes.
    VQX3UserDefaultsUtil::setPreviousBundleVersion(QStringLiteral("0.0.1"));
    EXPECT_TRUE(delegate->runAutoconfigOnUpgrade(client.configurationUpdateManager()));
}

namespace {

// The credential managers of the full object graph behind a client delegate, with
// the main window that the proxy prompt is shown over.
class CredentialRoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The credential managers live in the full graph, so the utilities alone would not do
        // here.
        VQX3Container::containerWithAssemblies(VQX3AppDelegate::applicationAssemblies())->makeDefault();
        // The container's own client, not a separate one: the state that a test sets on it is the
        // state the managers see when they route a request.
        client = VQX3Container::defaultContainer()->component<VQXLClient>();
        // Built without a window manager, so no sign-in step can take a request; what the tests
        // see comes from the credential managers.
        delegate = std::make_shared<VQX3ClientDelegate>(
            nullptr, nullptr, nullptr, std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()),
            VQX3ConfigurationStateManager::sharedInstance());
        // Counts the credential notifications. The token is kept in a member so that the
        // subscription lasts as long as the fixture.
        posted = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
            VQXLClientDidRequestCredentialNotification, [this](const Notification&) { ++notifications; }));
        mainWindow = showMainWindowForAlerts();
    }

    // Alerts are closed before the window they are shown over is destroyed, and the events this
    // queues are run last.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        mainWindow.reset();
        TestSupport::processEvents();
    }

    // Builds a challenge as the library would, with the service choosing the manager that gets it.
    // The defaults describe a first request; a failure count above zero marks credentials that
    // were refused before, and the host tells one proxy from another.
    std::shared_ptr<VQXLChallenge> challenge(const QString& service, const QVariantMap& options = {},
                                             const QUrl& location = {}, int failures = 0,
                                             const QString& host = QStringLiteral("proxy.demo.lorimel.test")) {
        VQXLAuthenticationChallenge serverChallenge;
        serverChallenge.setLocation(location);
        // Token support follows from the location: a challenge without an address for the browser
        // is also one that cannot take a token.
        serverChallenge.setAuthTokenSupported(!location.isEmpty());
        serverChallenge.setFailureCount(failures);
        serverChallenge.setHost(host);
        return std::make_shared<VQXLChallenge>(client->credentialMediator()->credentialCacheForService(service),
                                               serverChallenge, options);
    }

    // What the library was told. An action of -1 with a count of 0 means not answered yet.
    struct Answer {
        int action = -1;
        QString user;
        QString password;
        int count = 0;
    };

    // The returned completion refers to the given answer, which has to outlive the request. The
    // right side is built before it is assigned, so the old count is read first: a second answer
    // leaves a count of 2 along with the newer values.
    VQXLClientDelegate::CredentialCompletion recorder(Answer& answer) {
        return [&answer](int action, const QString& user, const QString& password) {
            answer = {action, user, password, answer.count + 1};
        };
    }

    std::shared_ptr<VQXLClient> client;
    std::shared_ptr<VQX3ClientDelegate> delegate;
    std::unique_ptr<ObserverToken> posted;
    // Credential notifications seen so far; it goes on counting across requests unless a test sets
    // it back.
    int notifications = 0;
    std::unique_ptr<VQX3BaseWindow> mainWindow;
};

// A problem unrelated to any credential service; the meeting-only sign-out has to leave it in
// place.
constexpr qint64 ErrorSettingsFileType = 2;

// The circumstances of one OAuth request and the routing expected from them.
struct OAuthCase {
    const char* name;
    bool skipAllowed;
    // Set on the manager before the request: true means that the user has to ask for the browser,
    // as after an earlier browser sign-in.
    bool userActionOnly;
    VQXLClientState clientState;
    bool hasLocation;
    bool hasBrowser;
    int expectedAction; // -1: the library is not answered
    bool opensBrowser;
};

} // namespace

// The browser opens unless skipping is allowed and the user must ask first. In that case the
// request is skipped with 1 while configuring, and left open without an answer when signed in. If
// the browser cannot open, a skippable request gets 1 and one that is not skippable gets 3. The
// rows go through these combinations.
TEST_F(CredentialRoutingTest, OAuthRequestsOpenTheBrowserUnlessTheUserMustAskFirst) {
    constexpr auto Configuring = VQXLClientState::Configuring;
    constexpr auto SignedIn = VQXLClientState::SignedIn;
    const OAuthCase cases[] = {
        {"skippable after a browser sign-in, configuring", true, true, Configuring, true, true, 1, false},
        {"skippable after a browser sign-in, signed in", true, true, SignedIn, true, true, -1, false},
        {"not skippable, configuring", false, true, Configuring, true, true, 0, true},
        {"skippable, no browser sign-in yet, signed in", true, false, SignedIn, true, true, 0, true},
        {"no location, not skippable", false, false, Configuring, false, true, 3, false},
        {"no browser window, skippable", true, false, Configuring, true, false, 1, false},
    };
    auto oAuth = delegate->oAuthManager();
    ASSERT_TRUE(oAuth);
    for (const OAuthCase& routing : cases) {
        SCOPED_TRACE(routing.name);
        // Parked requests and the notification count are checked for each row, so both start
        // empty.
        VQX3ErrorCenter::sharedInstance().clearNotifications();
        notifications = 0;
        // A browser sign-in of an earlier case stores a location that later requests would use.
        VQX3AccountDefaults::setOAuthLocationURI(QString());
        oAuth->setCanShowBrowserByUserActionOnly(routing.userActionOnly);
        int browsers = 0;
        bool cancelWhenClosed = false;
        bool alertWhenCancelled = false;
        // Removes the presenter of the row before, which refers to that row's locals. Rows without
        // a browser then really have none.
        oAuth->setBrowserPresenter(nullptr);
        if (routing.hasBrowser) {
            oAuth->setBrowserPresenter([&](const std::shared_ptr<VQXLChallenge>&, bool cancel, bool alert,
                                           const VQX3OAuthManager::CompletionHandler& done) {
                ++browsers;
                cancelWhenClosed = cancel;
                alertWhenCancelled = alert;
                // The answer is given inside the presenter, so the whole sign-in is over when the
                // delegate's call returns and the checks need no waiting.
                done(0, QStringLiteral("alice"), QStringLiteral("token"));
            });
        }
        client->setState(routing.clientState);
        QVariantMap options;
        if (routing.skipAllowed) {
            // The option is added only when skipping is allowed; for the other rows it is missing
            // altogether, which has to count as not allowed.
            options.insert(VQXLChallengeOptionIsSkipAllowedKey, true);
        }
        Answer answer;
        delegate->clientDidRequestCredential(
            *client,
            challenge(QStringLiteral("VornuOAuthService"), options,
                      routing.hasLocation ? QUrl(QStringLiteral("https://sso.demo.lorimel.test/authorize")) : QUrl()),
            recorder(answer));
        // Translates -1 into no answer: the count is then 0 and the action keeps its initial -1,
        // which the next check compares directly.
        EXPECT_EQ(answer.count, routing.expectedAction < 0 ? 0 : 1);
        EXPECT_EQ(answer.action, routing.expectedAction);
        EXPECT_EQ(browsers, routing.opensBrowser ? 1 : 0);
        if (routing.opensBrowser) {
            // What closing the browser means depends on the state. While configuring it cancels
            // the sign-in; once signed in it does not, and a cancellation is followed by an alert
            // instead.
            EXPECT_EQ(cancelWhenClosed, routing.clientState == VQXLClientState::Configuring);
            EXPECT_EQ(alertWhenCancelled, routing.clientState != VQXLClientState::Configuring);
            EXPECT_EQ(answer.user, QStringLiteral("alice"));
            EXPECT_TRUE(oAuth->canShowBrowserByUserActionOnly()) << "a browser sign-in makes skipping silent";
        } else {
            // Without a browser sign-in the manager's flag stays as the row set it, true or false.
            EXPECT_EQ(oAuth->canShowBrowserByUserActionOnly(), routing.userActionOnly);
        }
        // A token from the browser ends the parked request; any other outcome leaves it parked.
        EXPECT_EQ(VQX3ErrorCenter::sharedInstance().notifications().size(), routing.opensBrowser ? 0 : 1);
        // Each request is announced once, whether it was answered, skipped or left open.
        EXPECT_EQ(notifications, 1);
    }
    // A finished sign-out shows OAuth challenges again without asking.
    delegate->clientDidFinishLogout(*client);
    EXPECT_FALSE(oAuth->canShowBrowserByUserActionOnly());
}

// Two things are needed together: action 0 and a token that is not empty. The last row has a token
// but was skipped, the second was given without one, and neither counts.
TEST_F(CredentialRoutingTest, OnlyATokenFromTheBrowserMakesTheAccountAnOAuthOne) {
    struct BrowserAnswer {
        const char* name;
        int action;
        const char* token;
        bool usingOAuth;
    };
    const BrowserAnswer cases[] = {
        {"token given", 0, "token", true},
        {"given without a token", 0, "", false},
        {"closed", 3, "", false},
        {"skipped", 1, "token", false},
    };
    auto oAuth = delegate->oAuthManager();
    ASSERT_TRUE(oAuth);
    const QUrl location(QStringLiteral("https://sso.demo.lorimel.test/authorize?client_id=lorimel"));
    for (const BrowserAnswer& browser : cases) {
        SCOPED_TRACE(browser.name);
        // The stored location is what marks the account as an OAuth one, so it is emptied before
        // each answer; otherwise the first row would decide the others.
        VQX3AccountDefaults::setOAuthLocationURI(QString());
        oAuth->setBrowserPresenter(
            [&](const std::shared_ptr<VQXLChallenge>&, bool, bool, const VQX3OAuthManager::CompletionHandler& done) {
                done(browser.action, QString(), QString::fromLatin1(browser.token));
            });
        Answer answer;
        // Goes to the manager itself, past the delegate's routing, so that the browser opens in
        // each row and only its answer varies.
        oAuth->requestAuthenticationForChallenge(challenge(QStringLiteral("VornuOAuthService"), {}, location), true,
                                                 recorder(answer));
        EXPECT_EQ(answer.count, 1);
        EXPECT_EQ(answer.action, browser.action);
        EXPECT_EQ(oAuth->isUsingOAuth(), browser.usingOAuth);
        EXPECT_EQ(delegate->oAuthAccountExists(), browser.usingOAuth) << "the library hears the same";
        // The location is stored fully encoded and with its query, and only after a sign-in that
        // counted; otherwise it stays empty.
        EXPECT_EQ(VQX3AccountDefaults::oAuthLocationURI(),
                  browser.usingOAuth ? location.toString(QUrl::FullyEncoded) : QString());
    }
    // The location is kept in the account defaults and not in the fixture, so it is cleared by
    // hand for whatever runs next.
    VQX3AccountDefaults::setOAuthLocationURI(QString());
}

TEST_F(CredentialRoutingTest, CloudRequestsWhileConfiguringGoToTheCloudBrowserUnlessTheyFailedBefore) {
    auto cloud = delegate->cloudManager();
    ASSERT_TRUE(cloud);
    int browsers = 0;
    bool cancelWhenClosed = false;
    // Stands for the cloud browser and signs in at once. It also notes whether closing the window
    // would have cancelled the sign-in.
    cloud->setBrowserPresenter(
        [&](const std::shared_ptr<VQXLChallenge>&, bool cancel, const VQX3CloudManager::CompletionHandler& done) {
            ++browsers;
            cancelWhenClosed = cancel;
            done(0, QStringLiteral("alice"), QStringLiteral("cloud-token"));
        });
    int statusChanges = 0;
    // Held in a local so that the subscription, and with it the count, lasts to the end of the
    // test.
    auto status = NotificationCenter::defaultCenter().addObserver(VQX3CloudManagerDidChangeConnectionStatusNotification,
                                                                  [&](const Notification&) { ++statusChanges; });
    client->setState(VQXLClientState::Configuring);

    Answer failed;
    // A failure count of 1: the browser is not opened again by itself after a refusal. The library
    // gets no answer and the request waits in the error center.
    delegate->clientDidRequestCredential(*client, challenge(QStringLiteral("VornuPrukService"), {}, {}, 1),
                                         recorder(failed));
    EXPECT_EQ(browsers, 0);
    EXPECT_EQ(failed.count, 0);
    EXPECT_FALSE(VQX3AccountDefaults::prukAccountExists());
    EXPECT_EQ(VQX3ErrorCenter::sharedInstance().notifications().size(), 1) << "an already failed request waits";

    Answer answer;
    // The same service without an earlier failure, so the browser opens and its token is passed on
    // as the password.
    delegate->clientDidRequestCredential(*client, challenge(QStringLiteral("VornuPrukService")), recorder(answer));
    EXPECT_EQ(browsers, 1);
    EXPECT_TRUE(cancelWhenClosed);
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(answer.action, 0);
    EXPECT_EQ(answer.password, QStringLiteral("cloud-token"));
    EXPECT_TRUE(VQX3AccountDefaults::prukAccountExists());
    // Posted for each change of the parked cloud request (added, updated, removed by the
    // sign-in) and once more for the browser's answer.
    EXPECT_EQ(statusChanges, 4);
    // One for each of the two requests, the parked one included.
    EXPECT_EQ(notifications, 2);
}

// Offline, the cloud manager must not open a browser that could not load anything. It alerts the
// user and answers the library at once: 1 if the request may be skipped, 3 if not.
TEST_F(CredentialRoutingTest, WithoutANetworkCloudRequestsAreAnsweredOnceAndNoBrowserOpens) {
    auto cloud = delegate->cloudManager();
    auto connection = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>();
    ASSERT_TRUE(cloud && connection && connection->networkMonitor());
    int browsers = 0;
    cloud->setBrowserPresenter(
        [&](const std::shared_ptr<VQXLChallenge>&, bool, const VQX3CloudManager::CompletionHandler& done) {
            ++browsers;
            done(0, QString(), QStringLiteral("cloud-token"));
        });
    // Acts on the whole process and not on this fixture, which is why the test switches it back at
    // its end.
    NetworkStateSource::setForcedOffline(true);
    // Makes sure that the monitor in use has noticed the forced state; otherwise the requests
    // would be tested online.
    ASSERT_EQ(connection->networkMonitor()->networkStatus(), VQX3NetworkStatus::NotReachable);
    client->setState(VQXLClientState::Configuring);
    const struct {
        const char* name;
        bool skipAllowed;
        int expectedAction;
    } cases[] = {{"skippable", true, 1}, {"not skippable", false, 3}};
    // Kept outside the loop, so that the first request's completion still has a valid target
    // during the second round and a late repeat would show in its count.
    Answer answers[std::size(cases)];
    for (size_t index = 0; index < std::size(cases); ++index) {
        const auto& request = cases[index];
        SCOPED_TRACE(request.name);
        // Closes the alert of the round before, so that exactly one open alert can be expected
        // below.
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        Answer& answer = answers[index];
        // Here the skip option is present in both rounds, as true and then as false: its value has
        // to be read, not just its presence.
        delegate->clientDidRequestCredential(
            *client,
            challenge(QStringLiteral("VornuPrukService"), {{VQXLChallengeOptionIsSkipAllowedKey, request.skipAllowed}}),
            recorder(answer));
        TestSupport::processEvents();
        EXPECT_EQ(answer.count, 1);
        EXPECT_EQ(answer.action, request.expectedAction);
        EXPECT_TRUE(answer.password.isEmpty());
        const auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.first()->title(), QStringLiteral("Network Currently Unavailable"));
    }
    EXPECT_EQ(answers[0].count, 1) << "an earlier request is not answered again";
    EXPECT_EQ(browsers, 0);
    NetworkStateSource::setForcedOffline(false);
}

TEST_F(CredentialRoutingTest, ProxyRequestsArePromptedOnceAndClosedWhenTheLibraryIsDone) {
    auto& errorCenter = VQX3ErrorCenter::sharedInstance();
    Answer answer;
    // Kept for the end of the test, where the library reports the acceptance with this challenge.
    auto first = challenge(QStringLiteral("VornuProxyService"));
    delegate->clientDidRequestCredential(*client, first, recorder(answer));
    EXPECT_EQ(notifications, 0) << "a proxy request posts nothing";
    EXPECT_TRUE(errorCenter.notifications().isEmpty()) << "and parks nothing";
    auto proxy = delegate->proxyAuthenticationManager();
    ASSERT_TRUE(proxy);
    auto alert = proxy->proxyAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(alert->isShown());
    EXPECT_EQ(alert->windowToDisplayAlert(), mainWindow.get());
    // The cast relies on the proxy alert carrying the credential view; the fields are then filled
    // in as a user would.
    auto* fields = static_cast<VQX3CredentialAlertCustomView*>(alert->customView());
    fields->usernameTextField()->setText(QStringLiteral("alice"));
    fields->passwordTextField()->setText(QStringLiteral("proxy-secret"));
    // Button 0 submits the credentials and button 1 cancels. Submitting answers the request but
    // leaves the prompt open, so that a refusal can bring it back into use.
    alert->pressButton(0);
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(answer.action, 0);
    EXPECT_EQ(answer.user, QStringLiteral("alice"));
    EXPECT_EQ(answer.password, QStringLiteral("proxy-secret"));
    EXPECT_FALSE(alert->isClosed()) << "the prompt waits for the library's verdict";

    // A second refusal for the same host reuses the prompt, and its answer goes to the
    // request that asked: each request is answered once.
    Answer second;
    delegate->clientDidRequestCredential(*client, challenge(QStringLiteral("VornuProxyService"), {}, {}, 1),
                                         recorder(second));
    EXPECT_EQ(proxy->proxyAlert(), alert);
    // The repeated request took the open prompt over and is not queued behind it.
    EXPECT_FALSE(proxy->pendingChallenge());
    fields->passwordTextField()->setText(QStringLiteral("proxy-secret-2"));
    alert->pressButton(0);
    // Pressed twice on purpose. The first press uses up the request's completion, so the second
    // has nobody left to answer and the count stays at 1.
    alert->pressButton(0);
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(second.password, QStringLiteral("proxy-secret-2"));
    EXPECT_EQ(answer.count, 1);

    // Overlapping requests: a third for the host while the prompt waits on the user
    // supersedes the one before (cancelled); one for another proxy waits its turn.
    Answer third;
    Answer superseding;
    Answer otherHost;
    delegate->clientDidRequestCredential(*client, challenge(QStringLiteral("VornuProxyService"), {}, {}, 2),
                                         recorder(third));
    delegate->clientDidRequestCredential(*client, challenge(QStringLiteral("VornuProxyService"), {}, {}, 3),
                                         recorder(superseding));
    delegate->clientDidRequestCredential(
        *client, challenge(QStringLiteral("VornuProxyService"), {}, {}, 0, QStringLiteral("other-proxy.test")),
        recorder(otherHost));
    // The third request was dropped when the newer one for its host arrived. It is still answered,
    // with 3 for cancelled, so that the library is not left waiting.
    EXPECT_EQ(third.count, 1);
    EXPECT_EQ(third.action, 3);
    EXPECT_EQ(superseding.count, 0);
    // The request for the other proxy has been neither answered nor shown: one prompt is open at a
    // time.
    EXPECT_EQ(otherHost.count, 0);
    alert->pressButton(0);
    EXPECT_EQ(superseding.count, 1);
    EXPECT_EQ(superseding.action, 0);

    // Accepted: the prompt closes without another answer and nothing is posted; the
    // other proxy's prompt comes next, and cancelling it answers that request.
    delegate->clientDidAcceptCredential(*client, first);
    // The acceptance named the first challenge, although later ones for the same host had used the
    // prompt since. That is enough to close it.
    EXPECT_TRUE(alert->isClosed());
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(superseding.count, 1);
    EXPECT_EQ(notifications, 0);
    // Closing the first prompt is what brings up the waiting one, so the manager already has the
    // other proxy's alert when the acceptance returns.
    ASSERT_TRUE(proxy->proxyAlert());
    proxy->proxyAlert()->pressButton(1);
    EXPECT_EQ(otherHost.count, 1);
    EXPECT_EQ(otherHost.action, 3);
    EXPECT_FALSE(proxy->proxyAlert());

    // A new request opens a fresh prompt; cancelling it answers 3 without credentials.
    Answer cancelled;
    delegate->clientDidRequestCredential(*client, challenge(QStringLiteral("VornuProxyService")), recorder(cancelled));
    auto next = proxy->proxyAlert();
    ASSERT_TRUE(next);
    // A closed prompt is not reused: after the acceptance a request gets an alert of its own, even
    // for the same host.
    EXPECT_NE(next, alert);
    next->pressButton(1);
    EXPECT_EQ(cancelled.count, 1);
    EXPECT_EQ(cancelled.action, 3);
    EXPECT_TRUE(cancelled.user.isEmpty());
    EXPECT_FALSE(proxy->proxyAlert());
}

// The client says that it is signed in, but this delegate has not been through a sign-in and so
// has no logout manager. All four operations then return without effect, and the completion
// handlers are dropped, not called.
TEST_F(CredentialRoutingTest, BeforeTheFirstSignInTheLogoutOperationsDoNothing) {
    client->setState(VQXLClientState::SignedIn);
    int completions = 0;
    delegate->logout();
    delegate->relogin();
    delegate->logoutWithCompletionHandler([&] { ++completions; });
    delegate->logoutWithRelogin(true, [&] { ++completions; });
    // Gives a queued sign-out or completion the chance to show itself before its absence is
    // checked.
    TestSupport::processEvents();
    EXPECT_FALSE(delegate->logoutManager());
    EXPECT_FALSE(delegate->autoRelogin());
    EXPECT_EQ(client->state(), VQXLClientState::SignedIn);
    EXPECT_EQ(completions, 0);
}

TEST_F(CredentialRoutingTest, TheMeetingOnlySignOutForgetsThePortalAndCloudProblems) {
    auto& errorCenter = VQX3ErrorCenter::sharedInstance();
    // The error center derives the notification's key from the service name, so the same keys can
    // be used to add the problems here and to look for them after the sign-out.
    const auto portal = errorCenter.errorNotificationForCredentialService(QStringLiteral("VornuUnifiedPortalService"));
    const auto cloud = errorCenter.errorNotificationForCredentialService(QStringLiteral("VornuPrukService"));
    errorCenter.addNotification(portal, QStringLiteral("portal"));
    errorCenter.addNotification(cloud, QStringLiteral("cloud"));
    errorCenter.addNotification(VQX3RazuRuModeLogoutManager::OnlineMeetingsServiceFailureType, 1);
    // A problem that does not belong to the online meetings, added to show that the clean-up is
    // selective.
    errorCenter.addNotification(ErrorSettingsFileType, 1);
    // The contact list is the sign-in's: a user signs in, through the answers the program
    // installs.
    VQX3ApplicationHooks::install(std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()));
    KXUserConfiguration configuration;
    configuration.userName = QStringLiteral("1003");
    configuration.domain = QStringLiteral("demo.lorimel.test");
    configuration.password = QStringLiteral("carol-demo");
    const auto connection = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>();
    // Asserted because the contacts manager's details provider, used below, depends on a user
    // being signed in.
    ASSERT_TRUE(connection->configureConnectionForUser(
        KXUser::create(configuration, SimulatedDeployment::shared().callServer()), QStringLiteral("1003"), nullptr));
    const auto contacts = VQX3Container::defaultContainer()->component<VQX3ContactsManager>();
    ASSERT_TRUE(contacts && contacts->userDetailsProvider());
    // Details with a source of their own, so that the change to no source below is the work of the
    // clean-up.
    contacts->userDetailsProvider()->setUserDetails(
        std::make_shared<VQX3UserDetails>(VQX3UserDetailsSource::KXSDKSelfContact, QStringLiteral("Meg"),
                                          QStringLiteral("Guest"), QStringLiteral("Meg Guest"), QString(), QImage()));
    const auto session = std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer());
    auto manager = std::make_shared<VQX3RazuRuModeLogoutManager>(delegate, session);
    manager->clearApplicationData();
    EXPECT_EQ(contacts->userDetailsProvider()->userDetails()->source(), VQX3UserDetailsSource::None)
        << "the user details are forgotten";
    EXPECT_FALSE(errorCenter.hasNotification(portal));
    EXPECT_FALSE(errorCenter.hasNotification(cloud));
    EXPECT_FALSE(errorCenter.hasNotification(VQX3RazuRuModeLogoutManager::OnlineMeetingsServiceFailureType));
    EXPECT_TRUE(errorCenter.hasNotification(ErrorSettingsFileType)) << "other problems stay";

    // Without calls the meeting-only sign-out goes on at once and always signs in again.
    manager->logoutWithCompletionHandler({});
    // The completion handler passed in was empty, which the sign-out accepts. The flag was set
    // before the call returned, so nothing has to be awaited.
    EXPECT_TRUE(delegate->autoRelogin());
    // Takes back the connection that this test configured itself.
    connection->clearConfiguration();
}

// At sign-in the contact list is bound to the user's contact service, with the LDAP
// server of the configuration behind it: a bind that server refuses reaches the error
// center. At sign-out the list is the user's no more.
TEST_F(CredentialRoutingTest, TheContactListFollowsTheSignedInUsersDirectory) {
    // A missing server program fails the test and does not skip it, so the directory check cannot
    // drop out unnoticed.
    ASSERT_TRUE(TestSupport::SlapdServer::isInstalled()) << "slapd is missing: run scripts/bootstrap";
    TestSupport::SlapdServer slapd;
    // The server is filled with the people of the simulated directory, so it holds the same
    // entries as the demo deployment.
    ASSERT_TRUE(slapd.start(SimulatedDeployment::shared().store<SimulatedDirectory>().people()))
        << slapd.error().toStdString();
    // The connection manager hands the contact service over, through the answers the
    // program installs.
    VQX3ApplicationHooks::install(std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()));
    const auto container = VQX3Container::defaultContainer();
    // The fixture's delegate has no connection manager. This one gets the container's, because the
    // finished login has to pass the user on to it, and from there the contact service reaches the
    // contact list.
    delegate =
        std::make_shared<VQX3ClientDelegate>(nullptr, container->component<VQX3ConnectionManager>(), nullptr,
                                             std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()),
                                             VQX3ConfigurationStateManager::sharedInstance());
    KXUserConfiguration configuration;
    configuration.userName = QStringLiteral("1003");
    configuration.domain = QStringLiteral("demo.lorimel.test");
    configuration.password = QStringLiteral("carol-demo");
    configuration.directory.type = KXDirectoryType::LDAP;
    configuration.directory.serverAddress = slapd.address();
    configuration.directory.requiresTls = false; // this slapd offers no TLS
    configuration.directory.searchBase = slapd.searchBase();
    configuration.directory.bindDn = TestSupport::SlapdServer::readerDn();
    // Deliberately wrong: the server is up and reachable, so a failed search can be put down to
    // the refused bind and not to the connection.
    configuration.directory.password = QStringLiteral("not the reader's password");
    configuration.directory.timeoutSeconds = 5;
    const auto user = KXUser::create(configuration, SimulatedDeployment::shared().callServer());
    // The whole sign-in as the library reports it; no part of the contact binding is set up by
    // hand.
    delegate->clientDidFinishLogin(*client, user);
    const auto contacts = container->component<VQX3ContactsManager>();
    ASSERT_TRUE(contacts);
    // The very service object of the user, not merely some service.
    ASSERT_EQ(contacts->contactService(), user->contactService());
    // The search starts only once the service reports that it is available, so its failure below
    // is the directory's and not one of a service that was not ready.
    ASSERT_TRUE(TestSupport::runUntil([&] { return contacts->contactService()->serviceAvailable(); }));

    contacts->searchPhrase(QStringLiteral("carol"));
    // Waits for the search to start and then, separately, for its end. Waiting just for the end
    // could succeed at once, before the search had begun, and the error would be looked for too
    // early.
    ASSERT_TRUE(TestSupport::runUntil([&] { return contacts->isEnterpriseSearching(); }));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !contacts->isEnterpriseSearching(); }, 10000));
    // The refusal has to show in two places: on the contacts manager for the search itself, and in
    // the error center for the user.
    EXPECT_TRUE(contacts->enterpriseSearchError());
    EXPECT_TRUE(
        VQX3ErrorCenter::sharedInstance().hasNotification(VQX3ContactsManager::EnterpriseContactsProviderFailedEntry));

    delegate->clientDidFinishLogout(*client);
    // The sign-out drops the service and the contacts that came from it, so the next user does not
    // start with this one's list.
    EXPECT_FALSE(contacts->contactService());
    EXPECT_TRUE(contacts->contacts().isEmpty());
}
