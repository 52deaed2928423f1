// The call engine's rules that need no far end, and the ones that follow it closely:
// the duration counter, the gates, the display-sleep inhibit, the video-mode
// refusal, line-appearance and voicemail numbers, and the video-interface hop.

#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Desktop/DisplaySleepInhibitor.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3TimeCounter.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QThread>

#include <thread>

namespace {

// Counts callbacks without looking at the counter, so ticks and elapsed time can be checked apart.
class CountingDelegate : public VQX3TimeCounterDelegate {
public:
    void vimeCounterDidChangeTime(VQX3TimeCounter*) override { ++ticks; }
    int ticks = 0;
};

} // namespace

// Runs without the call engine fixture, so it installs its own manual clock and takes it away
// again at the end.
TEST(TimeCounterTest, TitlesComeFromTheElapsedSecondsAcrossPauses) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    struct Case {
        double seconds;
        const char* title;
    };
    // The hour part appears from 3600 seconds on: 3599 is still "59:59", while 3725 is 1 hour, 2
    // minutes and 5 seconds, "1:02:05". Minutes are padded to two digits only behind an hour, as
    // 65 gives "1:05".
    for (const Case& c : {Case{7, "0:07"}, Case{65, "1:05"}, Case{750, "12:30"}, Case{3599, "59:59"},
                          Case{3725, "1:02:05"}, Case{36000 + 5 * 60 + 9, "10:05:09"}}) {
        // A new counter for each row, because the clock itself runs on from row to row and one
        // counter would add the times up.
        VQX3TimeCounter counter;
        counter.resume();
        clock->advance(c.seconds);
        EXPECT_EQ(counter.title(), c.title) << c.seconds;
    }

    VQX3TimeCounter counter;
    CountingDelegate delegate;
    counter.setDelegate(&delegate);
    clock->advance(5);
    EXPECT_EQ(delegate.ticks, 0) << "a paused counter never ticks";
    EXPECT_EQ(counter.title(), "0:00");
    counter.resume();
    const QDateTime started = counter.lastResumeDate();
    clock->advance(0.5);
    // Called half a second in so that a mistake would show. A timer started anew here would tick 9
    // times by the tenth second, and a second one beside the first would bring the count to 19,
    // not 10.
    counter.resume(); // keeps the first start and one timer
    EXPECT_EQ(counter.lastResumeDate(), started);
    clock->advance(9.5);
    EXPECT_EQ(delegate.ticks, 10);
    counter.pause();
    // A repeated pause must not add the same stretch again, which would make the total 20 instead
    // of 10.
    counter.pause();
    EXPECT_DOUBLE_EQ(counter.totalTimeInterval(), 10.0);
    clock->advance(100); // paused time does not count
    counter.resume();
    clock->advance(5);
    // 10 seconds from before the pause and 5 after it; the 100 in between are left out.
    EXPECT_EQ(counter.title(), "0:15");
    const int before = delegate.ticks;
    counter.reset();
    // reset() itself calls the delegate once, so whoever shows the title learns that it is back at
    // zero.
    EXPECT_EQ(delegate.ticks, before + 1);
    EXPECT_EQ(counter.title(), "0:00");
    EXPECT_DOUBLE_EQ(counter.totalTimeInterval(), 0.0);
    EXPECT_FALSE(counter.isRunning());
    // The current clock is global, so it is cleared before another test can pick up this one.
    Clock::setCurrent(nullptr);
}

using CallEngineRulesTest = CallEngineTest;

TEST_F(CallEngineRulesTest, TheAudioGatePostsOnlyWhenItsAnswerChanges) {
    configuration.insert(QStringLiteral("userSIPEnabled"), true);
    auto& gate = *manager->audioFeatureManager();
    int posts = 0;
    // first and second serve only as observer identities through their addresses; their values
    // play no part.
    int first = 0;
    int second = 0;
    gate.addObserver(
        &first, [&](const Notification&) { ++posts; }, VQX3NotificationAudioCallCanBeStarted);
    gate.addObserver(
        &second, [&](const Notification&) {}, VQX3NotificationAudioCallCanBeStarted);
    EXPECT_TRUE(gate.hasTimerForName(VQX3NotificationAudioCallCanBeStarted));
    // The gate starts from "no" and finds "yes" at the first poll, which is the one post. The
    // polls at seconds two and three find the same answer and stay silent.
    advance(3.0);
    EXPECT_EQ(posts, 1) << "the first second tells the observers that audio calls can be started, then nothing";

    configuration.insert(QStringLiteral("userSIPEnabled"), false);
    // Asking directly sees the new setting at once, while the observers hear of it at the next
    // poll.
    EXPECT_FALSE(gate.audioCallCanBeStarted());
    advance(1.0);
    EXPECT_EQ(posts, 2);
    advance(3.0);
    EXPECT_EQ(posts, 2);
    configuration.insert(QStringLiteral("userSIPEnabled"), true);
    advance(1.0);
    EXPECT_EQ(posts, 3);

    // Without a name the observer is removed from whatever it watches; the later call names a
    // single notification. The timer goes only with the last observer of its name.
    gate.removeObserver(&first);
    EXPECT_TRUE(gate.hasTimerForName(VQX3NotificationAudioCallCanBeStarted)) << "the second observer keeps it";
    gate.removeObserver(&second, VQX3NotificationAudioCallCanBeStarted);
    EXPECT_FALSE(gate.hasTimerForName(VQX3NotificationAudioCallCanBeStarted));
}

TEST_F(CallEngineRulesTest, TheVideoGateFollowsProvisioningAndTheChosenLine) {
    auto& gate = *manager->videoFeatureManager();
    int posts = 0;
    int observer = 0;
    configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), true);
    gate.addObserver(
        &observer, [&](const Notification&) { ++posts; }, VQX3NotificationVideoCallCanBeStarted);
    // Here the answer is taken when the observer is added and is already "yes", so the polls that
    // follow have no change to post. The audio gate, which starts from "no", posts in the same
    // situation.
    EXPECT_TRUE(gate.cachedVideoCallCanBeStarted());
    advance(2.0);
    EXPECT_EQ(posts, 0);
    configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), false);
    advance(1.0);
    EXPECT_EQ(posts, 1);
    // With video switched off in the configuration, neither a preferred nor an alternative type is
    // offered, camera or not.
    EXPECT_EQ(manager->videoFeatureManager()->preferredVideoType(), VQX3VideoType::NoVideo);
    EXPECT_EQ(manager->videoFeatureManager()->alternativeVideoType(), VQX3VideoType::NoVideo);
    configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), true);
    // No camera in the test run: video calls start with video disabled.
    EXPECT_EQ(manager->videoFeatureManager()->preferredVideoType(), VQX3VideoType::VideoDisabled);
    gate.removeObserver(&observer);
    EXPECT_FALSE(gate.hasTimerForName(VQX3NotificationVideoCallCanBeStarted));
}

TEST_F(CallEngineRulesTest, EveryObservedGateIsPolledOnOneSharedSecond) {
    configuration.insert(QStringLiteral("userSIPEnabled"), true);
    configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), true);
    auto& audio = *manager->audioFeatureManager();
    auto& video = *manager->videoFeatureManager();
    // The fixture may have scheduled work of its own, so the timers are counted against this
    // starting value.
    const int pendingBefore = clock->pendingCount();
    QStringList posted;
    int observer = 0;
    const auto record = [&](const Notification& note) { posted.append(note.name); };
    audio.addObserver(&observer, record, VQX3NotificationAudioCallCanBeStarted);
    // The other two names join halfway through the first one's second, to show that a later
    // observer shares the running timer instead of starting its own.
    advance(0.5);
    audio.addObserver(&observer, record, VQX3NotificationAudioConferenceCallCanBeStarted);
    video.addObserver(&observer, record, VQX3NotificationVideoCallCanBeStarted);
    EXPECT_EQ(clock->pendingCount(), pendingBefore + 1) << "three observed names, one timer";

    // Each name is still re-evaluated every second, whenever it was first observed. The
    // audio gate's answer starts as "no": a closed gate posts nothing at its first second.
    configuration.insert(QStringLiteral("userSIPEnabled"), false);
    configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), false);
    // Moves from 0.5 to 1.5 seconds and so crosses the shared poll at 1.0. Video goes from "yes"
    // to "no" and is posted; audio was "no" and stays so.
    advance(1.0);
    EXPECT_EQ(posted, QStringList({VQX3NotificationVideoCallCanBeStarted}));
    posted.clear();
    configuration.insert(QStringLiteral("userSIPEnabled"), true);
    advance(1.0);
    // The list must match exactly, so the conference name, observed as well, must not have posted
    // by now.
    EXPECT_EQ(posted, QStringList({VQX3NotificationAudioCallCanBeStarted}));

    // Given without a name, this drops both audio names at once, leaving video as the only reason
    // for the timer.
    audio.removeObserver(&observer);
    EXPECT_EQ(clock->pendingCount(), pendingBefore + 1) << "the video gate keeps the second";
    video.removeObserver(&observer);
    EXPECT_EQ(clock->pendingCount(), pendingBefore) << "nothing observed, nothing scheduled";
}

TEST_F(CallEngineRulesTest, ARefusedVideoModeChangeCompletesWithAnError) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    // Holding the call brings it into the state in which the change of video mode is refused.
    manager->holdCallWithId(session->callId());
    settle();
    ASSERT_EQ(session->callState(), KXCallState::Held);
    std::optional<Error> answer;
    bool completed = false;
    // The lambda writes to locals of this test, so it must have run before the test ends; the
    // settle() below sees to that.
    session->media().setVideoMode(KXVideoMode::SendReceive, [&](const std::optional<Error>& error) {
        completed = true;
        answer = error;
    });
    EXPECT_FALSE(completed) << "the completion comes later, as the SDK's would";
    settle();
    ASSERT_TRUE(completed);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->domain(), KXErrorDomain);
    EXPECT_EQ(answer->code(), KXErrorCapabilityDenied);
    // The refusal came from the session: the call beneath it still has the mode it had before.
    EXPECT_EQ(session->call()->videoMode(), KXVideoMode::None) << "nothing was asked of the SDK";

    // A video call whose mode change is refused still starts.
    auto video = manager->startVideoCallWithNumber(AnswersNumber, std::nullopt, nullptr, VQX3VideoType::VideoEnabled);
    ASSERT_TRUE(video);
    // The simulated camera is attached with the audio devices of the first call.
    EXPECT_EQ(video->videoType(), manager->videoFeatureManager()->isCameraAvailable() ? VQX3VideoType::VideoEnabled
                                                                                      : VQX3VideoType::VideoDisabled);
    settle();
    EXPECT_TRUE(waitUntilStarted(video));
}

// The first table classifies a line by comparing user parts in full. The number checks after it
// ask the same of phone numbers, and the last part tries it on calls really placed.
TEST_F(CallEngineRulesTest, LineOwnersAndVoicemailCompareWholeNumbers) {
    struct Case {
        QString owner;
        QString sipUser;
        bool mda; // the user's own line from another device
        bool bla; // someone else's bridged line
    };
    const Case cases[] = {
        {"sip:12@lorimel.test", "12", true, false},
        {"sip:123@lorimel.test", "12", false, true},      // a substring is another user
        {"SIP:Alice@lorimel.test", "alice", true, false}, // scheme and user part without case
        {"sip:alice@lorimel.test;line=2", "alice", true, false},
        {"sip:alice2@lorimel.test", "alice", false, true},
        {"", "alice", false, false},                // no owner: neither
        {"sip:bob@lorimel.test", "", false, false}, // no user name: nothing is classified
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.owner + " / " + c.sipUser).toStdString());
        const QString owner = VQX3CallIdentity::ownerUserPart(c.owner);
        const QString user = VQX3CallIdentity::ownerUserPart(c.sipUser);
        // Without an owner or a user name there is nothing to compare. Two empty parts would
        // otherwise count as equal and make the line the user's own.
        const bool known = !c.owner.isEmpty() && !user.isEmpty();
        EXPECT_EQ(known && owner == user, c.mda);
        EXPECT_EQ(known && owner != user, c.bla);
    }
    // Punctuation, the plus sign, the scheme and the host all drop out, so both spellings come
    // down to the same number.
    EXPECT_EQ(VQX3CallSessionManager::normalizedOwnerNumber("+1 (555) 123-4567"),
              VQX3CallSessionManager::normalizedOwnerNumber("sip:15551234567@lorimel.test"));
    // "123" occurs inside "+4930123456", so a comparison by substring would wrongly match the two.
    EXPECT_NE(VQX3CallSessionManager::normalizedOwnerNumber("123"),
              VQX3CallSessionManager::normalizedOwnerNumber("+4930123456"));

    // Voicemail substitution on a Mirrowel system: only the voicemail number itself.
    configuration.insert(QStringLiteral("sipConfiguration.enableMirrowel"), true);
    configuration.insert(QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber"), QStringLiteral("+4930123456"));
    auto shortCode = manager->startCallWithNumber(QStringLiteral("123"), std::nullopt, nullptr);
    ASSERT_TRUE(shortCode);
    // The short code is dialed as typed, although its digits are part of the voicemail number.
    EXPECT_EQ(manager->remoteNumberForCallId(shortCode->callId()), "123");
    auto written = manager->startCallWithNumber(QStringLiteral("+49 30 123456"), std::nullopt, nullptr);
    ASSERT_TRUE(written);
    // The spaces do not prevent the match, and the call carries the number as the configuration
    // spells it.
    EXPECT_EQ(manager->remoteNumberForCallId(written->callId()), "+4930123456");
    manager->endAllCalls();
}

TEST_F(CallEngineRulesTest, SessionsAreListedNewestFirstAndNumberedConferencesReuseFreeNumbers) {
    QList<qint64> ids;
    for (int i = 0; i < 3; ++i) {
        // The far end does not answer, so the three calls stay in the list until the test ends
        // them.
        auto session = manager->startCallWithNumber(NeverAnswersNumber, std::nullopt, nullptr);
        ASSERT_TRUE(session);
        ids << session->callId();
    }
    // Larger ids belong to newer calls, so sorting downwards gives the order the manager should
    // list.
    std::sort(ids.begin(), ids.end(), std::greater<>());
    auto listed = [this] {
        QList<qint64> list;
        for (const auto& session : manager->sortedCallSessions()) {
            list << session->callId();
        }
        return list;
    };
    EXPECT_EQ(listed(), ids);
    settle();
    manager->endCallWithId(ids[0]);
    settle();
    // ids[0] was the newest; the other two keep their order once it is gone.
    EXPECT_EQ(listed(), ids.mid(1));

    // Asking also hands the number out: three questions without a conference give 1, 2 and 3, and
    // the session that becomes a conference below therefore gets 4.
    EXPECT_EQ(manager->firstAvailableConferenceNumber(), 1u);
    EXPECT_EQ(manager->firstAvailableConferenceNumber(), 2u);
    EXPECT_EQ(manager->firstAvailableConferenceNumber(), 3u);
    // Reports the status straight to the manager, so no real conference has to be set up.
    manager->callDidChangeConferenceStatus(manager->sortedCallSessions().first()->call(), true);
    EXPECT_EQ(manager->sortedCallSessions().first()->transfers().conferenceNumber(), 4u);
    manager->endAllCalls();
    settle();
}

TEST_F(CallEngineRulesTest, TheDisplayStaysAwakeWhileAnyCallIsEstablished) {
    if (!QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "no session bus (run the tests through scripts/test)";
    }
    // The fake service gets a named connection of its own, so the inhibitor's requests cross the
    // bus as they would to another program.
    QDBusConnection services = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-screen-saver");
    FakeScreenSaver screenSaver;
    ASSERT_TRUE(services.registerService(DisplaySleepInhibitor::ServiceName));
    // Only slots marked Q_SCRIPTABLE are exported, which is why Inhibit and UnInhibit carry that
    // mark.
    ASSERT_TRUE(services.registerObject(DisplaySleepInhibitor::ObjectPath, &screenSaver,
                                        QDBusConnection::ExportScriptableSlots));
    // Has to be in place before the first call is established, since that is when the display is
    // first kept awake.
    DisplaySleepInhibitor::setCurrent(std::make_shared<DisplaySleepInhibitor>(QDBusConnection::sessionBus()));

    auto first = placeAnsweredCall();
    ASSERT_TRUE(first);
    // The request travels over the bus, so the count is waited for; the manager's own flag can be
    // read directly.
    ASSERT_TRUE(TestSupport::runUntil([&] { return screenSaver.held == 1; }));
    EXPECT_TRUE(manager->systemSleepLocked());
    // Placing the second call holds the first; while the second rings no call is
    // established. Resumed, the first runs beside the second.
    auto second = placeAnsweredCall();
    ASSERT_TRUE(second);
    EXPECT_TRUE(first->callIsHeld());
    // Brings the first call back beside the second, so that holding it again takes away one of two
    // established calls, not the last one.
    manager->unholdCallWithId(first->callId());
    settle();
    manager->holdCallWithId(first->callId());
    settle();
    EXPECT_TRUE(manager->systemSleepLocked()) << "the other call is still established";
    manager->holdCallWithId(second->callId());
    settle();
    EXPECT_FALSE(manager->systemSleepLocked());
    ASSERT_TRUE(TestSupport::runUntil([&] { return screenSaver.held == 0; }));
    manager->unholdCallWithId(second->callId());
    settle();
    EXPECT_TRUE(manager->systemSleepLocked());
    manager->endAllCalls();
    settle();
    EXPECT_FALSE(manager->systemSleepLocked());
    // Six calls make three pairs. The first call inhibits and its hold during the second one's
    // ringing releases; the second inhibits and its hold releases; its return inhibits and the end
    // of all calls releases.
    ASSERT_TRUE(TestSupport::runUntil([&] { return screenSaver.held == 0 && screenSaver.calls.size() == 6; }));
    EXPECT_EQ(screenSaver.calls.first(), "Inhibit:LorimelTests:Vornu Lorimel Active Call");
    EXPECT_EQ(screenSaver.calls.filter("UnInhibit").size(), 3);

    // Given back before the screen saver answered: the cookie goes back on arrival.
    DisplaySleepInhibitor quick(QDBusConnection::sessionBus());
    ASSERT_TRUE(quick.take("LorimelTests", "test"));
    EXPECT_TRUE(quick.isHeld());
    EXPECT_TRUE(quick.release());
    EXPECT_FALSE(quick.isHeld());
    ASSERT_TRUE(TestSupport::runUntil([&] { return screenSaver.calls.size() == 6; }));
    EXPECT_EQ(screenSaver.held, 0);

    // The current inhibitor is global, so it is taken out before the fake service leaves the bus.
    DisplaySleepInhibitor::setCurrent(nullptr);
    services.unregisterObject(DisplaySleepInhibitor::ObjectPath);
    services.unregisterService(DisplaySleepInhibitor::ServiceName);
    QDBusConnection::disconnectFromBus("fake-screen-saver");
}

TEST_F(CallEngineRulesTest, WithoutASessionBusTheInhibitAsksNothing) {
    // No connection was ever opened under this name, which gives a QDBusConnection that is not
    // connected.
    DisplaySleepInhibitor inhibitor{QDBusConnection(QStringLiteral("not-connected"))};
    EXPECT_FALSE(inhibitor.take("LorimelTests", "test"));
    EXPECT_FALSE(inhibitor.isHeld());
    // Nothing was taken, so there is nothing to give back, and release() says so by returning
    // false.
    EXPECT_FALSE(inhibitor.release());

    DisplaySleepInhibitor::setCurrent(
        std::make_shared<DisplaySleepInhibitor>(QDBusConnection(QStringLiteral("not-connected"))));
    // Capturing starts before the call is placed, so messages logged while it is being set up are
    // seen too.
    TestSupport::LogCapture log;
    ASSERT_TRUE(placeAnsweredCall());
    // The call is established all the same; only the lock is missing.
    EXPECT_FALSE(manager->systemSleepLocked());
    EXPECT_TRUE(log.textsAt(KXULogLevel::Error).filter("sleep").isEmpty()) << "nothing to ask, nothing failed";
    manager->endAllCalls();
    settle();
    DisplaySleepInhibitor::setCurrent(nullptr);
}

TEST_F(CallEngineRulesTest, VideoChannelReportsFromAMediaThreadArePostedOnTheMainThread) {
    QList<qint64> active;
    bool onMain = true;
    // The token is kept in a variable so that the observation lasts for the whole test.
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3VideoChannelDidBecomeActiveNotification, [&](const Notification& notification) {
            // Combined with the earlier value, so one delivery on another thread cannot be covered
            // up by a later one on the main thread.
            onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
            active << notification.object.toLongLong();
        });
    std::thread media([this] { manager->videoInterfaceOnVideoResumedForChannelId(nullptr, 7); });
    // Once the thread has ended, a report delivered directly on it would already be in the list.
    // Finding the list empty shows that the post is still waiting for the main thread's event
    // loop.
    media.join();
    EXPECT_TRUE(active.isEmpty());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !active.isEmpty(); }));
    // Channel id 7 comes back as the notification's object, and exactly once.
    EXPECT_EQ(active, QList<qint64>({7}));
    EXPECT_TRUE(onMain);
}

TEST_F(CallEngineRulesTest, DialingRulesOfFeatureButtonsFollowTheProvisionedSwitches) {
    struct Case {
        bool enhanced;
        bool autodials;
        int featureType;
        bool expected;
    };
    // With the enhanced switch off, neither type tried here gets the rules, whatever the other
    // switch says. With it on, type 5 gets them even without the autodial switch, while type 20
    // needs both; type 19 is tried only without the autodial switch and is refused.
    const Case cases[] = {
        {true, false, 20, false}, {true, true, 20, true},   {true, false, 19, false},
        {true, false, 5, true},   {false, true, 20, false}, {false, true, 5, false},
    };
    for (const Case& c : cases) {
        // Both switches are written for each row, so no row inherits a setting from the one
        // before. They are read when the question is asked, which is why no time has to pass.
        configuration.insert(QStringLiteral("dialingRulesConfiguration.enhDialStat"), c.enhanced);
        configuration.insert(QStringLiteral("dialingRulesConfiguration.applyDialingRulesToAutodials"), c.autodials);
        EXPECT_EQ(manager->applyDialingRulesForFeature(c.featureType), c.expected)
            << c.enhanced << c.autodials << c.featureType;
    }
}
