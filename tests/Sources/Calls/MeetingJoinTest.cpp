/*
 * Exercises joining meetings and conference rooms through the call manager, with a fake portal and
 * a simulated bridge at the far end. A portal join parks its completion in the fake until the test
 * calls answer(), so each stage between request, refusal, retry and call can be looked at by
 * itself. The PIN and denial windows are replaced by handlers that answer from fixture fields or
 * hold the question for the test. Calls to rooms on the simulated server run on events instead, so
 * those tests wait with runUntil() for a state and use settle() before checking that nothing more
 * happened.
 */
#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Portal/KXUnifiedPortalTypes.h"
#include "fixtures/CallEngine/CallWindowAnswers.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3PreparativeCallSession.h"
#include "Sources/Calls/VQX3UnifiedPortalJoinService.h"
#include "Sources/Calls/VQX3VerdakMeetingInfo.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"

#include "support/TestSupport.h"

#include <algorithm>

namespace {

// The portal as the call engine sees it: join requests wait until the test answers them.
class FakePortal : public VQX3UnifiedPortalJoinService {
public:
    bool isConnected() const override { return true; }
    // Only a meeting whose portal URL is on this portal gets the user token below. The sign-in
    // test joins once from other.portal.test and once from here to show the difference.
    QUrl configuredPortalURL() const override { return QUrl(QStringLiteral("https://own.portal.test")); }
    QString resourcesPortalUserToken() const override { return QStringLiteral("user-token"); }
    // Numbers listed in ownRooms count as the user's own. The ad-hoc test leaves the list empty on
    // purpose, so that its PIN window cannot come from here.
    bool isOneTimePinRequiredForVirtualRoomWithRoomNumber(const QString& roomNumber) const override {
        return ownRooms.contains(roomNumber);
    }
    // Notes the PIN each request carries, empty on a first attempt, and parks the completion.
    // There is room for one request only: a second one before answer() would overwrite the first,
    // whose caller would then never hear back.
    void retrievePortalMeetingInfoForUserMeetingInfo(const std::shared_ptr<VQX3VerdakMeetingInfo>& info,
                                                     MeetingInfoCompletion completion) override {
        oneTimePins << info->oneTimePin();
        pending = std::move(completion);
    }
    void retrievePortalBrandingDataWithUrl(const QUrl& url, const QString& conferenceId,
                                           const std::shared_ptr<VQX3CallSession>&) override {
        // Host and conference are joined so that one comparison checks both, for example
        // "portal.test/5000".
        branding << url.host() + QLatin1Char('/') + conferenceId;
    }
    // Answers the waiting request, with an error for a code and with join data for nullopt. The
    // completion is taken out of pending before it runs, because it may ask the portal again at
    // once, for a PIN retry or a redial. Clearing pending afterwards would throw that new request
    // away. The assertion leaves only this function when nothing is waiting, and the calling test
    // goes on.
    void answer(std::optional<int> errorCode) {
        auto completion = std::exchange(pending, nullptr);
        ASSERT_TRUE(completion);
        if (errorCode) {
            completion(nullptr, KXMakeError(*errorCode));
        } else {
            completion(std::make_shared<KXUnifiedPortalMeetingInfo>(QStringLiteral("join-token"),
                                                                    QUrl(QStringLiteral("https://portal.test/vqxp")),
                                                                    QUrl(QStringLiteral("https://portal.test/gw"))),
                       std::nullopt);
        }
    }
    // Empty while no request waits, so a test can check it to see whether the engine asked again.
    MeetingInfoCompletion pending;
    // The user's own virtual rooms, which want a one-time PIN.
    QStringList ownRooms;
    // One entry per portal request in order, so the list also tells how many requests were made.
    QStringList oneTimePins;
    QStringList branding;
};

// Puts the fake portal and scripted window answers around the call engine of the base fixture. A
// test sets the answer fields before the step that opens a window, since the handlers read them at
// that moment.
class MeetingJoinTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        // The engine finds the portal through the connection manager of the container.
        useMeetingJoinContainer(portal);
        auto& windows = CallWindowAnswers::shared();
        // Unless held, the window answers within the call that opens it. An empty typedPin stands
        // for Cancel: "2468" gives done("2468", false), an empty string gives done("", true).
        windows.showOneTimePinWindow = [this](std::function<void(const QString&, bool)> done) {
            ++pinWindows;
            // The window is counted already, but done is kept, so the engine goes on waiting until
            // the test calls the stored function.
            if (holdPinWindows) {
                pinRequests.append(std::move(done));
                return;
            }
            done(typedPin, typedPin.isEmpty());
        };
        // Answers at once with the button set in denialButton. A redial does not recurse endlessly
        // through the portal, because each new request waits for the test.
        windows.showOneTimePinConferenceDenial = [this](std::function<void(qint64)> handler) {
            ++denials;
            handler(denialButton);
        };
    }
    // The handlers capture the fixture, or locals of a test that installed its own, and the object
    // holding them outlives both. They are cleared before the base is torn down so that none can
    // be called with dangling references.
    void TearDown() override {
        auto& windows = CallWindowAnswers::shared();
        windows.showOneTimePinWindow = nullptr;
        windows.showOneTimePinConferenceDenial = nullptr;
        CallEngineTest::TearDown();
    }
    // Builds an HTTP meeting with a name of its own. The number "+15550100" goes along only in
    // presentation-only mode; otherwise that argument is empty.
    std::shared_ptr<VQX3VerdakMeetingInfo> portalMeeting(bool presentationOnly = false) {
        auto info = VQX3VerdakMeetingInfo::initHTTPUAMeetingWithPortalURL(
            QUrl(QStringLiteral("https://portal.test/?ID=5000")), AnswersNumber, QStringLiteral("Alice"),
            QStringLiteral("1234"), presentationOnly, presentationOnly ? QStringLiteral("+15550100") : QString());
        info->setVideoType(VQX3VideoType::VideoEnabled);
        return info;
    }
    // The count separates "not answered yet" (calls 0) from "ended without error" (calls 1, error
    // empty), and it also shows a completion that runs twice.
    struct Result {
        int calls = 0;
        std::optional<Error> error;
    };
    // Starts a join and returns at once, for a portal join usually with calls still 0. The
    // completion shares ownership of the result, so a late answer still writes to a living object.
    std::shared_ptr<Result> join(const std::shared_ptr<VQX3VerdakMeetingInfo>& info) {
        auto result = std::make_shared<Result>();
        manager->joinMeetingWithInfo(info, [result](const std::optional<Error>& error) {
            ++result->calls;
            result->error = error;
        });
        return result;
    }

    // The test keeps its own pointer to the portal it hands to the container, so that it can
    // answer requests and read the records.
    std::shared_ptr<FakePortal> portal = std::make_shared<FakePortal>();
    QString typedPin;
    // Held PIN windows wait for the test to answer each.
    bool holdPinWindows = false;
    // In the order the windows were opened. Calling an entry with a PIN and false accepts it; an
    // empty PIN and true cancels.
    QList<std::function<void(const QString&, bool)>> pinRequests;
    // Button 0 redials and button 1 cancels, so a denial ends the join unless a test chooses
    // otherwise.
    qint64 denialButton = 1;
    int pinWindows = 0;
    int denials = 0;
};

TEST_F(MeetingJoinTest, ThroughThePortalAPlaceholderShowsUntilTheCallIsMadeWithThePortalsJoinData) {
    const auto result = join(portalMeeting(true));
    ASSERT_EQ(manager->preparativeCallSessions().size(), 1) << "the call list shows the join at once";
    EXPECT_EQ(manager->preparativeCallSessions().first()->remoteAddress(), AnswersNumber);
    // The placeholder is kept in a list of its own. Code that walks the sorted sessions sees no
    // call before the portal has answered.
    EXPECT_TRUE(manager->sortedCallSessions().isEmpty());
    portal->answer(std::nullopt);
    EXPECT_EQ(result->calls, 1);
    EXPECT_FALSE(result->error);
    // The caller has been told already, but the session and its call are checked only after the
    // pending events have run.
    settle();
    const auto sessions = manager->sortedCallSessions();
    ASSERT_EQ(sessions.size(), 1);
    const auto session = sessions.first();
    EXPECT_EQ(session->call()->callType(), KXCallType::HTTP);
    EXPECT_TRUE(session->meeting().presentationOnlyMode());
    EXPECT_TRUE(session->call()->isPresentationOnlyMode());
    ASSERT_TRUE(session->meeting().verdakMeetingInfo());
    EXPECT_EQ(session->meeting().verdakMeetingInfo()->ID(), AnswersNumber);
    EXPECT_EQ(session->progress().callOrigination(), 2);
    EXPECT_EQ(portal->branding, QStringList{QStringLiteral("portal.test/5000")});
    EXPECT_TRUE(manager->preparativeCallSessions().isEmpty()) << "the real call replaced the placeholder";
}

TEST_F(MeetingJoinTest, PortalRefusalsEndThePlaceholderAndReachTheCaller) {
    const auto refused = join(portalMeeting());
    portal->answer(KXErrorVirtualRoomNotFound);
    ASSERT_EQ(refused->calls, 1);
    EXPECT_EQ(refused->error->code(), KXErrorVirtualRoomNotFound);
    EXPECT_TRUE(manager->preparativeCallSessions().isEmpty());

    // Ended by the user while the portal answers: nothing is made and nothing is reported.
    const auto ended = join(portalMeeting());
    // Ending the placeholder does not take back the portal request. The success that arrives
    // afterwards finds the join gone and must not place a call.
    manager->endPreparativeCallWithId(manager->preparativeCallSessions().first()->callId());
    portal->answer(std::nullopt);
    settle();
    // The completion still runs once, so the caller is not left waiting; the empty error is what
    // sets this apart from the refusal above.
    EXPECT_EQ(ended->calls, 1);
    EXPECT_FALSE(ended->error);
    EXPECT_TRUE(manager->sortedCallSessions().isEmpty());
}

TEST_F(MeetingJoinTest, AOneTimePinIsAskedForAndTheJoinRetriedWithIt) {
    typedPin = QStringLiteral("2468");
    const auto result = join(portalMeeting());
    // All of this happens inside answer(): the refusal opens the window, the window returns
    // "2468", and the retry is parked as the new pending request before the call returns.
    portal->answer(KXErrorOneTimePinRequired);
    EXPECT_EQ(pinWindows, 1);
    // The refusal stays internal while a retry is under way; the caller hears only the final
    // outcome.
    EXPECT_EQ(result->calls, 0);
    portal->answer(std::nullopt);
    // Two requests were made: the first without a PIN, the second with the typed one.
    EXPECT_EQ(portal->oneTimePins, (QStringList{QString(), QStringLiteral("2468")}));
    EXPECT_EQ(result->calls, 1);
    EXPECT_FALSE(result->error);
    settle();
    EXPECT_EQ(manager->sortedCallSessions().size(), 1);

    // Cancelled at the PIN window: no call, no error.
    typedPin.clear();
    const auto cancelled = join(portalMeeting());
    // The window now answers with an empty PIN and the cancelled flag, which completes the join
    // instead of asking the portal a second time.
    portal->answer(KXErrorOneTimePinRequired);
    EXPECT_EQ(cancelled->calls, 1);
    EXPECT_FALSE(cancelled->error);
}

TEST_F(MeetingJoinTest, AForbiddenMeetingOffersARedialThatTriesAgain) {
    // Makes the denial window answer REDIAL, which is read when the first refusal arrives.
    denialButton = 0;
    const auto result = join(portalMeeting());
    portal->answer(KXErrorForbiddenOneTimePinRequired);
    EXPECT_EQ(denials, 1);
    ASSERT_TRUE(portal->pending) << "REDIAL asks the portal again";
    // This has to change before the next answer, because the window is answered inside answer().
    // With 0 still set, the second refusal would start a third request instead of ending the join.
    denialButton = 1;
    portal->answer(KXErrorForbiddenOneTimePinRequired);
    EXPECT_EQ(denials, 2);
    EXPECT_EQ(result->calls, 1);
    EXPECT_FALSE(result->error) << "Cancel ends the join quietly";
}

TEST_F(MeetingJoinTest, ASipMeetingIsCalledAtItsAddressAndKeepsItsInfo) {
    auto info = VQX3VerdakMeetingInfo::initSIPUAMeetingWithremoteAddress(AnswersNumber, QStringLiteral("7000"),
                                                                         QStringLiteral("1234"));
    info->setPortalURL(QUrl(QStringLiteral("https://portal.test")));
    const auto result = join(info);
    // No settle() is needed: without a portal round trip the completion has run by the time join()
    // returns.
    EXPECT_EQ(result->calls, 1);
    EXPECT_FALSE(result->error);
    const auto sessions = manager->sortedCallSessions();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions.first()->call()->callType(), KXCallType::SIP);
    // This compares pointers, so the session must hold the very object that was passed in and not
    // an equal copy.
    EXPECT_EQ(sessions.first()->meeting().verdakMeetingInfo(), info);
    // The portal URL still serves to fetch the branding, although the join itself does not go
    // through the portal.
    EXPECT_EQ(portal->branding, QStringList{QStringLiteral("portal.test/7000")});
    EXPECT_TRUE(portal->oneTimePins.isEmpty()) << "no portal request for a SIP join";

    const auto nothing = join(nullptr);
    ASSERT_TRUE(nothing->error) << "no meeting info is a failure, never a call without an address";
}

TEST_F(MeetingJoinTest, AnOwnRoomStartsWithTheOneTimePinItsOwnerChoseAndEachPinReachesItsOwnCall) {
    auto first = server->addConference(QStringLiteral("7100"), QStringLiteral("Alice's Meeting Room"));
    auto second = server->addConference(QStringLiteral("7101"), QStringLiteral("Alice's Team Room"));
    for (const auto& room : {first, second}) {
        room->setOneTimePinOwner(Alice);
    }
    // Both sides have to agree that the rooms are Alice's: the bridge through the owner set on
    // each room, the portal through these numbers.
    portal->ownRooms = QStringList{QStringLiteral("7100"), QStringLiteral("7101")};
    holdPinWindows = true;

    // Both rooms refuse a call without a PIN (321); each failed call asks for one. The
    // second call is placed once the first has asked, so that the requests' order is known
    // while both are open.
    ASSERT_TRUE(manager->startCallWithNumber(QStringLiteral("7100"), std::nullopt, nullptr));
    ASSERT_TRUE(TestSupport::runUntil([&] { return pinRequests.size() == 1; }));
    ASSERT_TRUE(manager->startCallWithNumber(QStringLiteral("7101"), std::nullopt, nullptr));
    ASSERT_TRUE(TestSupport::runUntil([&] { return pinRequests.size() == 2; }));
    settle();
    EXPECT_TRUE(manager->sortedCallSessions().isEmpty()) << "the refused calls ended";

    // Answered out of order: each PIN still goes to the room whose call asked for it.
    pinRequests[1](QStringLiteral("2222"), false);
    pinRequests[0](QStringLiteral("1111"), false);
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return first->participants().size() == 1 && second->participants().size() == 1; }));
    EXPECT_EQ(first->oneTimePin(), QStringLiteral("1111"));
    EXPECT_EQ(second->oneTimePin(), QStringLiteral("2222"));
    EXPECT_TRUE(first->participants().first().moderator) << "the owner moderates";
    // The rooms list their participant a moment before each call hears it is established;
    // a call that was up when the other one was placed is held by then.
    const auto connected = [](const auto& session) {
        return session->callState() == KXCallState::Established || session->callState() == KXCallState::Held;
    };
    ASSERT_TRUE(TestSupport::runUntil([&] {
        const auto sessions = manager->sortedCallSessions();
        // The size is tested first because all_of is true for an empty list. The sessions are
        // fetched anew on each poll, so a change in the list is seen.
        return sessions.size() == 2 && std::all_of(sessions.begin(), sessions.end(), connected);
    }));
    for (const auto& session : manager->sortedCallSessions()) {
        ASSERT_TRUE(session->meeting().verdakMeetingInfo());
        EXPECT_TRUE(connected(session)) << int(session->callState());
    }
    manager->endAllCalls();
    settle();
    EXPECT_TRUE(first->oneTimePin().isEmpty()) << "the next meeting needs a PIN of its own";

    // A PIN the room refuses asks again; a cancelled window calls nothing.
    first->setOneTimePinFailure(321);
    // Drops the two answered requests so that the sizes below count from one again.
    pinRequests.clear();
    ASSERT_TRUE(manager->startCallWithNumber(QStringLiteral("7100"), std::nullopt, nullptr));
    ASSERT_TRUE(TestSupport::runUntil([&] { return pinRequests.size() == 1; }));
    // The room refuses 3333 with the 321 set above, so the same call leads to a second request.
    pinRequests[0](QStringLiteral("3333"), false);
    ASSERT_TRUE(TestSupport::runUntil([&] { return pinRequests.size() == 2; }));
    EXPECT_TRUE(first->oneTimePin().isEmpty());
    // The refusal is lifted before the window is cancelled. If a call were still placed it could
    // now get in, so an empty room shows that none was made.
    first->setOneTimePinFailure(0);
    pinRequests[1](QString(), true);
    settle();
    EXPECT_TRUE(manager->sortedCallSessions().isEmpty());
    EXPECT_TRUE(first->participants().isEmpty());
}

TEST_F(MeetingJoinTest, SomeoneElsesRoomThatHasNotStartedOffersARedialThatGetsInOnceItHas) {
    auto room = server->addConference(QStringLiteral("7300"), QStringLiteral("Carol's Meeting Room"));
    // The room belongs to someone else and its number is not in ownRooms, so the refusal leads to
    // the denial window and not to a PIN window.
    room->setOneTimePinOwner(QStringLiteral("carol@lorimel.test"));
    QList<std::function<void(qint64)>> questions;
    // Replaces the fixture's immediate answer with one that keeps the question, so that the test
    // can look at the state between refusal and reply. It refers to the local list, and TearDown
    // removes it.
    CallWindowAnswers::shared().showOneTimePinConferenceDenial = [&](std::function<void(qint64)> handler) {
        questions.append(std::move(handler));
    };
    ASSERT_TRUE(manager->startCallWithNumber(QStringLiteral("7300"), std::nullopt, nullptr));
    ASSERT_TRUE(TestSupport::runUntil([&] { return questions.size() == 1; }));
    EXPECT_EQ(pinWindows, 0) << "not the user's room: no PIN to choose";
    settle();
    EXPECT_TRUE(manager->sortedCallSessions().isEmpty()) << "the refused call ended";

    // REDIAL while the room still waits: told again; Cancel then ends it.
    questions[0](0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return questions.size() == 2; }));
    questions[1](1);
    settle();
    EXPECT_TRUE(manager->sortedCallSessions().isEmpty());
    // Still two after Cancel: no further call was tried.
    EXPECT_EQ(questions.size(), 2);

    // Once Carol has started it with her PIN, the call gets in as far as the passcode prompt.
    room->setOneTimePin(QStringLiteral("9999"));
    // The PIN the owner chose becomes the passcode that other callers are asked for.
    EXPECT_EQ(room->passcode(), QStringLiteral("9999"));
    auto session = manager->startCallWithNumber(QStringLiteral("7300"), std::nullopt, nullptr);
    ASSERT_TRUE(session);
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Established; }));
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(room->participants().isEmpty()) << "waiting for the PIN";
}

TEST_F(MeetingJoinTest, AConferenceOfTheOwnPortalIsSignedInToWithThePortalUserToken) {
    auto room = server->addConference(QStringLiteral("7400"), QStringLiteral("Planning"));
    room->setOffersPortalSignIn(true);
    // Joins the same room each time with only the portal URL changed, so any difference in signing
    // in comes from that URL. It waits for exactly one session, so earlier calls must have ended
    // before it is used again.
    const auto joinFrom = [&](const QString& portalURL) {
        auto info = VQX3VerdakMeetingInfo::initSIPUAMeetingWithremoteAddress(QStringLiteral("7400"),
                                                                             QStringLiteral("7400"), QString());
        info->setPortalURL(QUrl(portalURL));
        EXPECT_FALSE(join(info)->error);
        EXPECT_TRUE(TestSupport::runUntil([&] {
            const auto sessions = manager->sortedCallSessions();
            return sessions.size() == 1 && sessions.first()->isConference();
        }));
        // Gives a sign-in time to reach the bridge. Without this, the check that none was made
        // could pass merely because it came too early.
        settle();
    };

    // Another portal's meeting: no sign-in.
    joinFrom(QStringLiteral("https://other.portal.test"));
    EXPECT_TRUE(room->portalSignIns().isEmpty());
    manager->endAllCalls();
    settle();

    // The own portal's: signed in with the user's token.
    joinFrom(QStringLiteral("https://own.portal.test"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !room->portalSignIns().isEmpty(); }));
    EXPECT_EQ(room->portalSignIns().first(), QStringLiteral("user-token"));
    manager->endAllCalls();
    settle();

    // Refused by the bridge: the call goes on.
    room->setPortalSignInFailure(KXErrorCapabilityDenied);
    joinFrom(QStringLiteral("https://own.portal.test"));
    EXPECT_EQ(room->portalSignIns().size(), 1);
    ASSERT_EQ(manager->sortedCallSessions().size(), 1);
    EXPECT_EQ(manager->sortedCallSessions().first()->callState(), KXCallState::Established);
}

TEST_F(MeetingJoinTest, AMeetingWithoutANameOfItsOwnIsJoinedUnderTheUsersDisplayName) {
    // A user without a client, so the display name is the only name it can supply. It is empty
    // until the test sets it.
    struct User final : VQX3MeetingUser {
        std::shared_ptr<VQXLClient> client() override { return nullptr; }
        QString userDisplayName() override { return displayName; }
        QString displayName;
    } user;
    auto named = portalMeeting();
    auto unnamed = VQX3VerdakMeetingInfo::initHTTPUAMeetingWithPortalURL(
        QUrl(QStringLiteral("https://portal.test")), AnswersNumber, QString(), QString(), false, QString());
    EXPECT_TRUE(unnamed->userName(&user).isEmpty()) << "no display name and no portal account";
    user.displayName = QStringLiteral("Alice Adams");
    // The meeting's "Alice" wins over the user's "Alice Adams"; the display name only fills a gap.
    EXPECT_EQ(named->userName(&user), QStringLiteral("Alice")) << "a name of its own comes first";
    EXPECT_EQ(unnamed->userName(&user), QStringLiteral("Alice Adams"));
    EXPECT_TRUE(unnamed->userName(nullptr).isEmpty()) << "no user: only a name of its own";
}

TEST_F(MeetingJoinTest, AnAdHocConferenceRefusedWith321KeepsItsMarkAndAsksForAPinThe320OneDoesNot) {
    auto room = server->addConference(QStringLiteral("7500"), QStringLiteral("Ad-hoc"));
    // Alice as owner makes the bridge refuse with 321. Since 7500 is not in ownRooms, the mark set
    // below is what leads to the PIN window.
    room->setOneTimePinOwner(Alice);
    holdPinWindows = true;

    // 321: this client's ad-hoc conference, although no own room of the portal.
    manager->setHasStartedConference(true);
    ASSERT_TRUE(manager->startCallWithNumber(QStringLiteral("7500"), std::nullopt, nullptr));
    ASSERT_TRUE(TestSupport::runUntil([&] { return pinRequests.size() == 1; }));
    EXPECT_TRUE(manager->hasStartedConference());
    EXPECT_TRUE(manager->conferenceRequiredOTP()) << "its participants are added once it runs";
    // Cancelling must also clear the mark, or a later call could be taken for the conference that
    // never started.
    pinRequests[0](QString(), true);
    EXPECT_FALSE(manager->hasStartedConference()) << "cancelled";

    // 320 clears the mark first: not this client's conference, so no PIN to choose.
    room->setOneTimePinOwner(QStringLiteral("carol@lorimel.test"));
    manager->setHasStartedConference(true);
    ASSERT_TRUE(manager->startCallWithNumber(QStringLiteral("7500"), std::nullopt, nullptr));
    ASSERT_TRUE(TestSupport::runUntil([&] { return denials == 1; }));
    // The one request is the cancelled one from the first half. The 320 refusal went to the denial
    // window, which the fixture answers with Cancel.
    EXPECT_EQ(pinRequests.size(), 1);
    EXPECT_FALSE(manager->hasStartedConference());
}

} // namespace
