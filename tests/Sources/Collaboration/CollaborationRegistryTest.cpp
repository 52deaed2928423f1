#include "fixtures/Collaboration/CollaborationFixture.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Collaboration/VQX3LibrarySharing.h"
#include "Sources/Collaboration/VQX3Whiteboard.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST_F(CollaborationTest, ConferenceCollaborationIsRegisteredHandedToItsWindowReplacedAndRemoved) {
    server->addConference(QStringLiteral("7200"), QStringLiteral("All Hands"));
    auto session = manager->startCallWithNumber(QStringLiteral("7200"), std::nullopt, nullptr);
    ASSERT_TRUE(session);
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->isConference(); }));
    const qint64 callId = session->callId();

    // The bridge starts the conference's collaboration for everybody in it.
    ASSERT_TRUE(TestSupport::runUntil([&] { return collaborations->collaborationWithCallId(callId) != nullptr; }));
    auto first = collaborations->collaborationWithCallId(callId);
    EXPECT_EQ(windowCalls, QStringList{QStringLiteral("conference:%1").arg(callId)});
    EXPECT_EQ(first->uiDelegate(), ui);
    EXPECT_TRUE(posted.contains(VQX3CollaborationServiceDidCreateCollaborationNotification));
    EXPECT_EQ(collaborations->collaborationWithCallId(callId + 1000), nullptr);
    // The call engine sees the collaboration.
    EXPECT_FALSE(session->sharing().isP2PCallBFCPSharingActive());

    // A second announcement for the call replaces the first; the first is released.
    std::weak_ptr<VQX3Collaboration> weakFirst = first;
    first.reset();
    far().openCollaboration(callId, 0);
    TestSupport::settle();
    auto second = collaborations->collaborationWithCallId(callId);
    ASSERT_TRUE(second);
    EXPECT_TRUE(weakFirst.expired());

    // Removed while not presenting: the sharing window of this collaboration closes.
    far().closeCollaboration(callId);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !collaborations->collaborationWithCallId(callId); }));
    EXPECT_TRUE(windowCalls.contains(QStringLiteral("remove:%1").arg(callId)));
    EXPECT_TRUE(posted.contains(VQX3CollaborationServiceDidRemoveCollaborationNotification));
    session->endCall();
}

TEST_F(CollaborationTest, PeerSharingInATwoPartyBfcpCallIsReceivedEscalatedAndEnded) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    const qint64 callId = session->callId();
    auto collaboration = openCollaboration(callId, 1);
    ASSERT_TRUE(collaboration);
    // A two-party call's collaboration has no window until it escalates.
    EXPECT_EQ(collaboration->uiDelegate(), nullptr);
    EXPECT_TRUE(collaboration->isBFCPCollaboration());

    far().peerStartsSharing(callId, QStringLiteral("Bob"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return collaboration->contentSharing()->isReceivingContent(); }));
    TestSupport::settle();
    EXPECT_TRUE(collaboration->isSharingActive());
    EXPECT_EQ(collaboration->contentSharing()->currentPresenter()->displayName(), QStringLiteral("Bob"));
    // Escalated: the conference window took the collaboration and heard of the presenter.
    EXPECT_TRUE(windowCalls.contains(QStringLiteral("conference:%1").arg(callId)));
    EXPECT_TRUE(posted.contains(VQX3NotificationEscalationToBFCPConference));
    EXPECT_EQ(ui->calls.mid(0, 3), (QStringList{QStringLiteral("didInitialRecivingContentSharing:Bob"),
                                                QStringLiteral("removeContentSharingForCollaboration"),
                                                QStringLiteral("didStartReceivingContentSharing")}));

    // The same frame size twice counts once.
    ui->calls.clear();
    far().peerSendsFrameSize(callId, QSize(1280, 720));
    far().peerSendsFrameSize(callId, QSize(1280, 720));
    far().peerSendsFrameSize(callId, QSize(800, 600));
    TestSupport::settle();
    EXPECT_EQ(ui->calls.count(QStringLiteral("didChangeReceivedFrame")), 2);
    EXPECT_FALSE(collaboration->contentSharing()->screenSharingListener()->latestFrame().isNull());

    // Paused, then ended while paused: the next sharing does not start paused.
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::PeerPausedSharing});
    TestSupport::settle();
    EXPECT_TRUE(collaboration->contentSharing()->isContentSharingPaused());
    far().peerEndsSharing(callId);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !collaboration->contentSharing()->isReceivingContent(); }));
    EXPECT_TRUE(ui->calls.contains(QStringLiteral("didEndReceivingContentSharing")));
    EXPECT_TRUE(windowCalls.contains(QStringLiteral("closeBFCP:%1").arg(callId)));
    EXPECT_FALSE(collaboration->contentSharing()->isContentSharingPaused());
    EXPECT_TRUE(posted.contains(VQX3ContentSharingDidEndSharingNotification));
    session->endCall();
}

TEST_F(CollaborationTest, ThePresentersCursorIsLoggedAndChangesNothingElse) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    const qint64 callId = session->callId();
    auto collaboration = openCollaboration(callId, 1);
    ASSERT_TRUE(collaboration);
    auto sharing = collaboration->contentSharing();
    TestSupport::LogCapture log;
    const QString called = QStringLiteral("Called method: contentSharing:didReceiveCursorPosition:");
    const auto heard = [&] {
        TestSupport::settle();
        int count = 0;
        for (const auto& [level, line] : log.lines()) {
            count += line.contains(called) ? 1 : 0;
        }
        return count;
    };

    // Nothing is received yet: the pointer of no sharing is not heard.
    far().peerMovesCursor(callId, QPointF(10.5, 20));
    EXPECT_EQ(heard(), 0);

    far().peerSharesTestPicture(callId, QStringLiteral("Bob"), QSize(640, 360));
    far().peerPausesSharing(callId);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->isContentSharingPaused(); }));
    ui->calls.clear();
    windowCalls.clear();
    posted.clear();

    // Moving over a running (here paused) sharing: one info line a move, nothing else.
    far().peerMovesCursor(callId, QPointF(10.5, 20));
    far().peerMovesCursor(callId, QPointF(600, 300));
    EXPECT_EQ(heard(), 2);
    EXPECT_TRUE(log.contains(called, KXULogLevel::Info));
    EXPECT_EQ(ui->calls, QStringList());
    EXPECT_EQ(windowCalls, QStringList());
    EXPECT_EQ(posted, QStringList());
    EXPECT_TRUE(sharing->isReceivingContent());
    EXPECT_TRUE(sharing->isContentSharingPaused());
    EXPECT_EQ(sharing->currentPresenter()->displayName(), QStringLiteral("Bob"));

    // Once the sharing ended the pointer is not heard again.
    far().peerEndsSharing(callId);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sharing->isReceivingContent(); }));
    far().peerMovesCursor(callId, QPointF(1, 1));
    EXPECT_EQ(heard(), 2);
    session->endCall();
}

TEST_F(CollaborationTest, TwoPartyCallWithoutBfcpContentIsNotEscalated) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    auto collaboration = openCollaboration(session->callId(), 0);
    far().peerStartsSharing(session->callId(), QStringLiteral("Bob"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return collaboration->contentSharing()->isReceivingContent(); }));
    TestSupport::settle();
    EXPECT_FALSE(posted.contains(VQX3NotificationEscalationToBFCPConference));
    EXPECT_EQ(collaboration->uiDelegate(), nullptr);
    session->endCall();
}

TEST_F(CollaborationTest, ServiceAvailabilityAndReceivingPauseAnswerTheirCallers) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    const qint64 callId = session->callId();
    auto collaboration = openCollaboration(callId);
    TestSupport::settle();
    EXPECT_TRUE(collaboration->isServiceAvailable());
    posted.clear();
    // They are posted with the collaboration itself as object.
    int ofThisCollaboration = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3CollaborationServiceDidBecomeAvailableNotification, [&](const Notification&) { ++ofThisCollaboration; },
        nullptr, QVariant::fromValue(collaboration));
    const SimulatedSharingEvent available{.kind = SimulatedSharingEvent::Kind::ServiceAvailability, .flag = true};
    const SimulatedSharingEvent unavailable{.kind = SimulatedSharingEvent::Kind::ServiceAvailability, .flag = false};
    for (const auto& event : {available, available, unavailable, unavailable}) {
        far().sendEvent(callId, event);
    }
    TestSupport::settle();
    EXPECT_EQ(posted.count(VQX3CollaborationServiceDidBecomeAvailableNotification), 2);
    EXPECT_EQ(posted.count(VQX3CollaborationServiceDidBecomeUnavailableNotification), 1);
    EXPECT_EQ(ofThisCollaboration, 2);
    token = ObserverToken();

    // Nothing is received: pausing is not allowed, and the caller still hears back.
    std::optional<std::optional<Error>> answer;
    collaboration->pauseReceivingSharingWithCompletionHandler([&](const std::optional<Error>& e) { answer = e; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->has_value());

    far().peerStartsSharing(callId, QStringLiteral("Bob"));
    TestSupport::settle();
    answer.reset();
    collaboration->pauseReceivingSharingWithCompletionHandler([&](const std::optional<Error>& e) { answer = e; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->has_value());
    EXPECT_TRUE(collaboration->isReceivingSharingPaused());
    // A failure of the SDK reaches the caller.
    far().failNext(SimulatedCollaborationOperation::ResumeReceiving, 17);
    answer.reset();
    collaboration->resumeReceivingSharingWithCompletionHandler([&](const std::optional<Error>& e) { answer = e; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->code(), 17);
    EXPECT_TRUE(collaboration->isReceivingSharingPaused());
    // A collaboration dropped before the SDK answers still tells the caller how it went.
    answer.reset();
    std::weak_ptr<VQX3Collaboration> dropped = collaboration;
    collaboration->resumeReceivingSharingWithCompletionHandler([&](const std::optional<Error>& e) { answer = e; });
    collaboration.reset();
    collaborations->removeCollaborationWithCallId(callId);
    ASSERT_TRUE(dropped.expired());
    ASSERT_TRUE(TestSupport::runUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->has_value());
    session->endCall();
}

TEST_F(CollaborationTest, WhiteboardAndLibrarySharingFollowTheFarEnd) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    const qint64 callId = session->callId();
    auto collaboration = openCollaboration(callId);
    collaboration->setUiDelegate(ui);
    int enabledChanges = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3WhiteboardDidChangeWhiteboardSharingEnabledNotification, [&](const Notification&) { ++enabledChanges; });

    // The local start and the far end's start event: one change, told twice.
    collaboration->collaborationWhiteboard()->startWhiteboardSharing();
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::WhiteboardStarted, .participant = "Bob"});
    TestSupport::settle();
    EXPECT_TRUE(collaboration->isWhiteboardActive());
    EXPECT_EQ(enabledChanges, 1);
    // A failed stop keeps it on and still completes.
    far().failNext(SimulatedCollaborationOperation::EndWhiteboard);
    bool stopped = false;
    collaboration->collaborationWhiteboard()->stopWhiteboardSharingWithCompletionHandler([&] { stopped = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return stopped; }));
    EXPECT_TRUE(collaboration->isWhiteboardActive());
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::WhiteboardEnded});
    TestSupport::settle();
    EXPECT_FALSE(collaboration->isWhiteboardActive());
    EXPECT_EQ(enabledChanges, 2);

    // Every shared slide tells the window again; only the end clears receiving.
    for (int i = 0; i < 2; ++i) {
        far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::LibrarySlideShared,
                                 .participant = "Bob",
                                 .slideNumbers = {quint32(i + 1)}});
    }
    TestSupport::settle();
    EXPECT_TRUE(collaboration->isLibrarySharingReceivingContent());
    EXPECT_EQ(ui->calls.count(QStringLiteral("didStartReceivingLibrarySharing")), 2);
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::LibrarySharingEnded});
    TestSupport::settle();
    EXPECT_FALSE(collaboration->isLibrarySharingReceivingContent());
    EXPECT_TRUE(ui->calls.contains(QStringLiteral("didEndReceivingLibrarySharing")));
    session->endCall();
}

TEST_F(CollaborationTest, AddingCollaborationToACallOpensItAndTheCallsEndRemovesIt) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    const qint64 callId = session->callId();
    ASSERT_TRUE(KXCapability::isAllowed(session->call()->addCollaborationCapability()));
    session->call()->addCollaborationWithCompletionHandler({});
    ASSERT_TRUE(TestSupport::runUntil([&] { return collaborations->collaborationWithCallId(callId) != nullptr; }));
    EXPECT_FALSE(KXCapability::isAllowed(session->call()->addCollaborationCapability()));
    session->endCall();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !collaborations->collaborationWithCallId(callId); }));
}
