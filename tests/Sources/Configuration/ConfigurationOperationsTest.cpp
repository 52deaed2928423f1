// Configuring from a web address, reset and wipe by client state; settings titles,
// tooltips and pop-up values.

#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "support/TestSupport.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemInt.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemString.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemVoipEnable.h"
#include "Platform/VQXLibrary/VQXLXSDSipControllerList.h"

#include <gtest/gtest.h>

namespace {

// A scripted application: records what the operations ask of it.
struct Scripted : VQX3ConfigurationUtils::Client, VQX3ConfigurationUtils::Calls, VQX3ConfigurationUtils::Environment {
    // Tests set this before the operation starts; logout below changes it on the way.
    VQXLClientState state = VQXLClientState::Initial;
    bool calls = false;
    bool sharedControl = false;
    bool otherPhone = false;
    // What the alert's button handler is given. With 0 the operation goes on, with 1 it is
    // cancelled.
    qint64 answer = 0;
    // One entry for each recorded request, in the order they came. Tests compare the whole list,
    // so an extra or misplaced step fails too.
    QStringList log;
    QVariantMap lastArguments;
    std::shared_ptr<VQX3SignInFlags> delegate = std::make_shared<VQX3SignInFlags>();
    // Holds the completion of a job that has not finished yet, so a test can choose when it
    // finishes, or finish it twice.
    VQX3ConfigurationUtils::Completion pendingOtherPhone;

    VQXLClientState clientState() override { return state; }
    std::shared_ptr<VQX3SignInFlags> clientDelegate() override { return delegate; }
    bool logoutAffectingCallsExist() override { return calls; }
    bool isSharedControlEnabled() override { return sharedControl; }
    void endAllCalls() override { log << "endAllCalls"; }
    void resetBufferURL() override { log << "resetBufferURL"; }
    // Writes down what the alert would say and answers it at once, so the handler has run before
    // this call returns.
    void showSignoutAlert(bool signout, bool reset, bool active, VQX3ConfigurationUtils::ButtonHandler h) override {
        log << QStringLiteral("alert signout=%1 reset=%2 calls=%3").arg(signout).arg(reset).arg(active);
        h(answer);
    }
    // Keeps the arguments as well as the method, as initializeAsZR does, so a test can check
    // either way of starting through the same field.
    void startInteractiveReconfiguration(int method, const QVariantMap& arguments) override {
        log << QStringLiteral("reconfigure %1").arg(method);
        lastArguments = arguments;
    }
    void initializeAsZR(const QVariantMap& arguments) override {
        log << "initializeAsZR";
        lastArguments = arguments;
    }
    // The state goes back to Initial before the completion runs, so whatever follows finds the
    // client signed out.
    void logout(VQX3ConfigurationUtils::Completion done) override {
        log << "logout";
        state = VQXLClientState::Initial;
        done();
    }
    // The completion may be empty here, so it is tested before the call.
    void restartInteractiveConfiguration(VQX3ConfigurationUtils::Completion done) override {
        log << "restart";
        if (done) {
            done();
        }
    }
    bool hasOtherPhoneManager() override { return otherPhone; }
    // Does not call the completion but stores it; the job stays open until the test finishes it.
    void deactivateOtherPhoneMode(VQX3ConfigurationUtils::Completion done) override {
        log << "deactivateOtherPhone";
        pendingOtherPhone = done;
    }
    // Finishes at once, in contrast to the other phone job, so the two end at different times.
    void wipeOutlookAddOnSettings(VQX3ConfigurationUtils::Completion done) override {
        log << "wipeOutlook";
        done();
    }

    // The test holds the object; the installed answers only point at it.
    template <class Side>
    std::shared_ptr<Side> side() {
        // The aliasing constructor with an empty owner gives a pointer that counts no references
        // and never deletes, which a Scripted on the stack needs. It must not be used after that
        // object is gone. The cast picks the right base, as the three interfaces sit at different
        // addresses inside the object.
        return std::shared_ptr<Side>(std::shared_ptr<Side>(), static_cast<Side*>(this));
    }
    // One object answers for all three sides, which puts their requests into a single log in true
    // order. Each install takes the place of the one before.
    void install() {
        VQX3ConfigurationUtils::installClient(side<VQX3ConfigurationUtils::Client>());
        VQX3ConfigurationUtils::installCalls(side<VQX3ConfigurationUtils::Calls>());
        VQX3ConfigurationUtils::installEnvironment(side<VQX3ConfigurationUtils::Environment>());
    }
};

} // namespace

// Each case gives a client state and three switches, with the exact steps expected from them. The
// address must arrive unchanged in the arguments, whichever way the configuration starts.
TEST(ConfigurationOperationsTest, ConfigureWithWebAddressByClientState) {
    const QString address = QStringLiteral("https://p.example.org/s");
    using enum VQXLClientState;
    struct Case {
        const char* name;
        VQXLClientState state;
        bool calls;
        bool sharedControl;
        bool reset;
        QStringList expected;
    };
    // The rows differ in few switches, so each shows the effect of one. Shared control makes the
    // alert report calls=0 and drops endAllCalls; a reset adds restart, and wipeOutlook too when
    // signed in; a client awaiting configuration gets no alert at all.
    const Case cases[] = {
        {"signed in, call, no reset",
         SignedIn,
         true,
         false,
         false,
         {"resetBufferURL", "alert signout=1 reset=0 calls=1", "endAllCalls", "logout", "reconfigure 1"}},
        {"signed in, call, shared control",
         SignedIn,
         true,
         true,
         false,
         {"resetBufferURL", "alert signout=1 reset=0 calls=0", "logout", "reconfigure 1"}},
        {"not signed in, reset",
         Initial,
         false,
         false,
         true,
         {"resetBufferURL", "alert signout=0 reset=1 calls=0", "restart", "reconfigure 1"}},
        {"not signed in, no reset", Initial, false, false, false, {"resetBufferURL", "reconfigure 1"}},
        {"awaiting configuration, reset",
         AwaitingConfiguration,
         false,
         false,
         true,
         {"resetBufferURL", "initializeAsZR"}},
        {"signed in, call, reset",
         SignedIn,
         true,
         false,
         true,
         {"resetBufferURL", "alert signout=1 reset=1 calls=1", "endAllCalls", "wipeOutlook", "logout", "restart",
          "reconfigure 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case, so no log entry or flag carries over from the one before.
        Scripted app;
        app.state = c.state;
        app.calls = c.calls;
        app.sharedControl = c.sharedControl;
        app.install();
        VQX3ConfigurationUtils::configureWithWebAddress(address, c.reset);
        // The decision waits for the next turn of the main queue.
        EXPECT_EQ(app.log, QStringList{"resetBufferURL"});
        // Waits until enough entries are there, and stops the case if they never come.
        ASSERT_TRUE(TestSupport::runUntil([&] { return app.log.size() >= c.expected.size(); }));
        // Gives any surplus step a chance to be logged before the lists are compared.
        TestSupport::processEvents();
        EXPECT_EQ(app.log, c.expected);
        EXPECT_EQ(app.lastArguments.value(VQXLConfigurationWebAddressKey).toString(), address);
        EXPECT_TRUE(app.lastArguments.value(VQXLConfigurationForceNext).toBool());
        // The key goes along only when the client was awaiting configuration, which is the case
        // that starts through initializeAsZR.
        EXPECT_EQ(app.lastArguments.contains(VQXLConfigurationAllowBackFromFirstStepKey),
                  c.state == AwaitingConfiguration);
        // Asks for the reconfiguring flag in every state but AwaitingConfiguration, for which it
        // checks nothing.
        EXPECT_TRUE(app.delegate->isReconfiguring() || c.state == AwaitingConfiguration);
        // Only the first two cases expect this: they were signed in and had no reset, so there is
        // still an account to go back to.
        EXPECT_EQ(app.delegate->loginAfterCancelledConfiguration(), c.state == SignedIn && !c.reset);
    }
}

// The same start as the signed-in reset above, but with the cancelling answer: the log ends at the
// alert.
TEST(ConfigurationOperationsTest, CancellingTheAlertChangesNothing) {
    Scripted app;
    app.state = VQXLClientState::SignedIn;
    app.calls = true;
    app.answer = 1;
    app.install();
    VQX3ConfigurationUtils::configureWithWebAddress(QStringLiteral("p.example.org"), true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return app.log.size() >= 2; }));
    // Any step taken in spite of the cancel would be logged during this turn.
    TestSupport::processEvents();
    EXPECT_EQ(app.log, (QStringList{"resetBufferURL", "alert signout=1 reset=1 calls=1"}));
    EXPECT_FALSE(app.delegate->isReconfiguring());
}

// The wipe starts two jobs and may sign out only when both are done. The second half checks how a
// reset behaves in a state with nothing to do and without a delegate.
TEST(ConfigurationOperationsTest, WipeWaitsForBothJobsAndResetFollowsState) {
    Scripted app;
    app.state = VQXLClientState::SignedIn;
    app.otherPhone = true;
    // Set to true first, so that the check below can see the wipe switch it off.
    app.delegate->setAutoRelogin(true);
    app.install();
    int completions = 0;
    VQX3ConfigurationUtils::wipeOutAndLogoutOnCompletion([&] { ++completions; });
    TestSupport::processEvents();
    EXPECT_FALSE(app.delegate->autoRelogin());
    // The Outlook job has already finished and the other phone has not, so logout must be missing
    // here.
    EXPECT_EQ(app.log, (QStringList{"endAllCalls", "deactivateOtherPhone", "wipeOutlook"}));
    // Guards the direct calls that follow; calling an empty function would throw.
    ASSERT_TRUE(app.pendingOtherPhone);
    app.pendingOtherPhone();
    app.pendingOtherPhone(); // a second answer from the same job does not sign out twice
    // The sign-out may take further turns of the queue, so the completion is awaited and then
    // given one more chance to run a second time.
    ASSERT_TRUE(TestSupport::runUntil([&] { return completions > 0; }));
    TestSupport::processEvents();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(app.log.count("logout"), 1);
    EXPECT_EQ(app.log.last(), QStringLiteral("restart"));

    // Any other state: the completion runs at once. Without a client delegate nothing runs.
    app.log.clear();
    app.state = VQXLClientState::Configuring;
    VQX3ConfigurationUtils::resetConfigurationOnCompletion([&] { ++completions; });
    // Checked with no turn of the event queue in between, so the completion must have run inside
    // the call itself. It makes 2 with the one from the wipe.
    EXPECT_EQ(completions, 2);
    app.state = VQXLClientState::Initial;
    app.delegate.reset();
    VQX3ConfigurationUtils::resetConfigurationOnCompletion([&] { ++completions; });
    EXPECT_EQ(completions, 2);
    // The log was cleared before both resets, so this covers them both: neither asked anything of
    // the application.
    EXPECT_TRUE(app.log.isEmpty());
}

// Covers the lookup tables first, then reading and writing pop-up values on different kinds of
// settings, and last the search by title.
TEST(ConfigurationOperationsTest, TitlesTooltipsAndPopUpValues) {
    // Both sizes are exact, so adding or removing an entry means changing the number here.
    EXPECT_EQ(VQX3ConfigurationUtils::titlesDictionary().size(), 163);
    EXPECT_EQ(VQX3ConfigurationUtils::tooltipsDictionary().size(), 5);
    EXPECT_EQ(VQX3ConfigurationUtils::titleForKey(QStringLiteral("audioVideoCategoryTitleKey")),
              QStringLiteral("Audio/Video"));
    // The key is misspelt on purpose: an unknown key comes back as its own title.
    EXPECT_EQ(VQX3ConfigurationUtils::titleForKey(QStringLiteral("audioVideoCategoryTitelKey")),
              QStringLiteral("audioVideoCategoryTitelKey"));
    EXPECT_EQ(VQX3ConfigurationUtils::titleForKey(QStringLiteral("contactDefaultNumberMobileHomeWorkTitleKey")),
              QStringLiteral("Mobile, Home ,Work"));
    EXPECT_TRUE(VQX3ConfigurationUtils::titleForKey(QStringLiteral("emergencyDisclaimerLabelTitleKey"))
                    .startsWith(QStringLiteral("Emergency Calling\n\nTHIRD PARTY")));
    {
        TestSupport::LogCapture log;
        // A null key gives an empty string and a log entry, unlike an unknown key, which is
        // returned as it is.
        EXPECT_EQ(VQX3ConfigurationUtils::titleForKey(QString()), QStringLiteral(""));
        EXPECT_TRUE(log.contains(QStringLiteral("Key is nill. Returning empty string.."), KXULogLevel::Info));
    }
    EXPECT_EQ(VQX3ConfigurationUtils::tooltipForKey(QStringLiteral("supportCategoryTitleKey")),
              QStringLiteral("App info and problem reporting"));
    // A key without a tooltip gives a null string and not the key, so the two lookups differ in
    // what they do on a miss.
    EXPECT_TRUE(VQX3ConfigurationUtils::tooltipForKey(QStringLiteral("generalCategoryTitleKey")).isNull());

    auto servers = std::make_shared<VQXLXSDSipControllerList>();
    // A server list has a number only through its first server, so an empty list has none.
    EXPECT_FALSE(VQX3ConfigurationUtils::numberFromConfigValue(servers));
    VQXLXSDSipController server;
    server.hostname = QStringLiteral("sip.example.org");
    servers->setValues({server});
    // Only the host name was set, so 4 is what a server reads as before a transport has been
    // chosen.
    EXPECT_EQ(VQX3ConfigurationUtils::numberFromConfigValue(servers), std::optional<qint64>(4));
    // Writes the number into the first server's transport type. The item's updated flag must stay
    // off, as checked below.
    VQX3ConfigurationUtils::setConfigItem(servers, 2);
    EXPECT_EQ(servers->values().first().transportType, 2);
    EXPECT_FALSE(servers->updated());
    // A text setting has no number to show, which is told apart from a value of 0 by an empty
    // result.
    EXPECT_FALSE(VQX3ConfigurationUtils::numberFromConfigValue(std::make_shared<VQXLXSDConfigItemString>()));
    auto voip = std::make_shared<VQXLXSDConfigItemVoipEnable>();
    VQX3ConfigurationUtils::setConfigItem(voip, 2);
    EXPECT_EQ(VQX3ConfigurationUtils::numberFromConfigValue(voip), std::optional<qint64>(2));
    // A bool setting reads as a number too, with true as 1.
    EXPECT_EQ(VQX3ConfigurationUtils::numberFromConfigValue(std::make_shared<VQXLXSDConfigItemBool>(true)),
              std::optional<qint64>(1));

    auto first = std::make_shared<VQX3XSDConfigurationItem>();
    first->setTitleKey(QStringLiteral("k"));
    auto second = std::make_shared<VQX3XSDConfigurationItem>();
    second->setTitleKey(QStringLiteral("k"));
    // Both items carry the same title, and the earlier one in the list wins. An unknown title
    // gives null.
    EXPECT_EQ(VQX3ConfigurationUtils::configItemWithTitle(QStringLiteral("k"), {first, second}), first);
    EXPECT_FALSE(VQX3ConfigurationUtils::configItemWithTitle(QStringLiteral("x"), {first, second}));
}
