/*
 * Joins one portal link to room 7100 through the dialer and a simulated bridge, and checks which
 * of the link's data the resulting call carries. The fixture puts a portal stub into the container
 * that counts 7100 as the user's own room, and it stores PIN window requests instead of answering
 * them. The test therefore decides when the PIN arrives and can look at the connection manager
 * before and after the prompt. Between the first join and the prompt the manager has to hold the
 * link's data, and the prompt uses them up for the second join.
 */
#include "fixtures/ComponentAssembly/DefaultContainerMeetingsSession.h"
#include "fixtures/CallEngine/CallEngineFixture.h"

#include "MeetingsTestSettings.h"

#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Portal/KXUnifiedPortalTypes.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "fixtures/CallEngine/CallWindowAnswers.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3UnifiedPortalJoinService.h"
#include "Sources/Calls/VQX3VerdakMeetingInfo.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Meetings/VQX3PortalURLParser.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/Meetings/VQX3VerdakMeetingInfoFactory.h"

#include "support/TestSupport.h"

namespace {

// The user's portal as the call engine asks it: which rooms are the user's own.
class OwnRoomsPortal : public VQX3UnifiedPortalJoinService {
public:
    bool isConnected() const override { return true; }
    QUrl configuredPortalURL() const override { return QUrl(QStringLiteral("https://meet.example.test")); }
    QString resourcesPortalUserToken() const override { return QStringLiteral("user-token"); }
    // The number has to agree with conferenceVirtualRoom in SetUp and with the bridge room and
    // meeting ID in the test. All of them are 7100, which is what makes the link one to the user's
    // own room.
    bool isOneTimePinRequiredForVirtualRoomWithRoomNumber(const QString& roomNumber) const override {
        return roomNumber == QStringLiteral("7100");
    }
    // Fails at once, inside the call, so no meeting data can come from this lookup. The address
    // and ID checked on the final session must therefore stem from the link.
    void retrievePortalMeetingInfoForUserMeetingInfo(const std::shared_ptr<VQX3VerdakMeetingInfo>&,
                                                     MeetingInfoCompletion completion) override {
        completion(nullptr, KXMakeError(KXErrorFailed));
    }
    void retrievePortalBrandingDataWithUrl(const QUrl&, const QString&,
                                           const std::shared_ptr<VQX3CallSession>&) override {}
};

// A portal link joined through SIP to the user's own room, which answers that its owner
// must choose a one-time PIN first: the link's data make the second join.
class PortalLinkOneTimePinTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        useMeetingJoinContainer(std::make_shared<OwnRoomsPortal>());
        VQX3VerdakMeetingInfoFactory::setSipAvailableTest([] { return true; });
        // Keeping the callback leaves the PIN window open until the test calls it. The lambda
        // captures the fixture, so TearDown has to replace the shared answers before the fixture
        // is gone.
        CallWindowAnswers::shared().showOneTimePinWindow = [this](std::function<void(const QString&, bool)> done) {
            pinRequests.append(std::move(done));
        };
        auto settings = MeetingsSettingsScope::defaults();
        settings.conferenceVirtualRoom = QStringLiteral("7100");
        settingsScope.emplace(settings);
    }
    // Calls are ended and left to settle while the hooks and settings they were made with are
    // still in place. After that the shared hooks are emptied, as they would otherwise outlive the
    // test.
    void TearDown() override {
        manager->endAllCalls();
        settle();
        CallWindowAnswers::shared() = {};
        VQX3VerdakMeetingInfoFactory::setSipAvailableTest({});
        settingsScope.reset();
        CallEngineTest::TearDown();
    }

    // Optional, so that the scope can start in SetUp with adjusted settings and end in TearDown
    // ahead of the base class.
    std::optional<MeetingsSettingsScope> settingsScope;
    QList<std::function<void(const QString&, bool)>> pinRequests;
};

TEST_F(PortalLinkOneTimePinTest, TheLinksDataAreKeptForThePinPromptOfTheOwnRoom) {
    auto room = server->addConference(QStringLiteral("7100"), QStringLiteral("Alice's Meeting Room"));
    room->setOneTimePinOwner(Alice);
    // The link below carries the same 4321, so a wrong passcode cannot be what brings up the
    // prompt.
    room->setModeratorPasscode(QStringLiteral("4321"));
    VQX3PortalURLData link;
    link.action = VQX3PortalURLAction::Call;
    link.portalURL = QUrl(QStringLiteral("https://meet.example.test"));
    link.meetingID = QStringLiteral("7100");
    link.meetingPasscode = QStringLiteral("4321");
    link.userName = QStringLiteral("Alice at home");
    const auto session = std::make_shared<TestSupport::DefaultContainerMeetingsSession>();

    EXPECT_NE(VQX3VerdakDialer::defaultDialer()->joinMeetingWithPortalData(session, link), 0) << "joined through SIP";
    ASSERT_TRUE(manager->originatingPortalMeetingInfo()) << "kept for a PIN prompt";
    ASSERT_TRUE(TestSupport::runUntil([&] { return pinRequests.size() == 1; })) << "the room asked for a PIN";
    EXPECT_FALSE(manager->originatingPortalMeetingInfo()) << "used once";
    // Continues the join. 1357 differs from the link's 4321, so the checks below can tell which of
    // the two ended up where.
    pinRequests.first()(QStringLiteral("1357"), false);

    ASSERT_TRUE(TestSupport::runUntil([&] { return room->participants().size() == 1; }));
    EXPECT_EQ(room->oneTimePin(), QStringLiteral("1357")) << "the chosen PIN, not the link's";
    const auto sessions = manager->sortedCallSessions();
    ASSERT_EQ(sessions.size(), 1);
    const auto info = sessions.first()->meeting().verdakMeetingInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->portalURL().host(), QStringLiteral("meet.example.test"));
    EXPECT_EQ(info->ID(), QStringLiteral("7100"));
    EXPECT_TRUE(info->pin().isEmpty()) << "the owner's own room is joined without the link's PIN";
    EXPECT_EQ(info->oneTimePin(), QStringLiteral("1357"));

    // A later link that is joined otherwise drops what the last one kept.
    manager->endAllCalls();
    settle();
    VQX3VerdakDialer::defaultDialer()->joinMeetingWithPortalData(session, link);
    // Checked before waiting for a prompt, because a prompt would use the data up and leave the
    // same empty state that the presentation-only join has to produce.
    EXPECT_TRUE(manager->originatingPortalMeetingInfo());
    link.presentationOnly = true;
    VQX3VerdakDialer::defaultDialer()->joinMeetingWithPortalData(session, link);
    EXPECT_FALSE(manager->originatingPortalMeetingInfo());
}

} // namespace
