/*
 * Checks the window that shows a call's dial-in text, from the first request to the end of the
 * call. The fixture lends the roster's call manager to a calls session, which the controller
 * lookup takes together with the call. Text or failure is set on the bridge before the window is
 * shown, because showing it is what starts the request; the tests then wait for loading to stop.
 */
#include "RosterFixture.h"
#include "fixtures/CallEngine/GivenCallsSession.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/ConferenceUI/VQX3DialInInformationWindowController.h"

#include "support/TestSupport.h"

// The windows are kept by this test's call engine.
class RosterDialInTest : public RosterTest {
protected:
    void SetUp() override {
        // The base set-up runs first because the manager it leaves behind is copied here.
        RosterTest::SetUp();
        calls.calls = manager;
    }
    void TearDown() override {
        // Let go of the manager before the base tears down, so this fixture no longer holds it by
        // then.
        calls.calls.reset();
        RosterTest::TearDown();
    }
    TestSupport::GivenCallsSession calls{nullptr};
};

TEST_F(RosterDialInTest, TheDialInWindowShowsTheTextOnceAndAFailureStopsTheIndicator) {
    bridge->setDialInInformation(QStringLiteral("Dial +1 555 0100, then 7300#"));
    auto controller = VQX3DialInInformationWindowController::dialInInfoWindowControllerForCallSession(calls, session);
    ASSERT_TRUE(controller);
    // A fresh controller already reports loading although no request has gone out, so the
    // indicator is right from the first moment the window is visible.
    EXPECT_TRUE(controller->isLoading() && controller->text().isEmpty() && controller->errorText().isEmpty())
        << "nothing is asked for before the window first shows";
    controller->showWindow();
    EXPECT_TRUE(controller->isLoading());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !controller->isLoading(); }));
    EXPECT_EQ(controller->text(), QStringLiteral("Dial +1 555 0100, then 7300#"));
    grab(controller->window(), QStringLiteral("dial-in-information"));

    // Shown again it keeps what it has; ending the call closes it.
    bridge->setDialInInformation(QStringLiteral("changed"));
    // The bridge now has a different answer, so a second request would show up as "changed" in the
    // text.
    controller->showWindow();
    settle();
    EXPECT_EQ(controller->text(), QStringLiteral("Dial +1 555 0100, then 7300#"));
    session->endCall();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !controller->window()->isVisible(); }));
    settle();
    session.reset();
}

TEST_F(RosterDialInTest, AFailedDialInRequestSaysSoInsteadOfLoadingForever) {
    bridge->setDialInFailure(1);
    auto controller = VQX3DialInInformationWindowController::dialInInfoWindowControllerForCallSession(calls, session);
    controller->showWindow();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !controller->isLoading(); }));
    // A failure ends loading as well, so the error text is what tells it apart from an answer; the
    // two are not filled together.
    EXPECT_TRUE(controller->text().isEmpty());
    EXPECT_FALSE(controller->errorText().isEmpty());
}
