// The menu bar's Call menu following calls on the simulated call server.

#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/CallUI/VQX3CallMainMenuController.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace {

// Runs the Call menu controller against the simulated calls of CallEngineTest and answers its
// questions from fields of the fixture. Tests change mode or factory, or move calls along, then
// read the menu back through the names of its enabled items and the place of the two shortcuts.
class CallMainMenuTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        // The menu's answers come from the fixture.
        struct Services final : VQX3CallMainMenuController::Services {
            // Holds the fixture by reference, so a change to mode or factory is seen the next time
            // the controller asks.
            explicit Services(CallMainMenuTest& test) : test(test) {}
            std::shared_ptr<VQX3CallSessionManager> callSessionManager() override { return test.manager; }
            std::optional<VQXLApplicationMode> applicationMode() override { return test.mode; }
            bool conferenceFactoryConfigured() override { return test.factory; }
            void showTransferDialPad(qint64 callId) override { test.transferPads << callId; }
            CallMainMenuTest& test;
        };
        menu = std::make_unique<QMenu>();
        // Comes after the base SetUp, because the services hand out the base fixture's manager.
        controller = new VQX3CallMainMenuController(std::make_shared<Services>(*this), menu.get());
        controller->attachToMenu(menu.get());
    }
    void TearDown() override {
        // The menu goes first, then the calls are ended and left to settle, all before the base
        // class takes its own parts down.
        menu.reset();
        manager->endAllCalls();
        settle();
        CallEngineTest::TearDown();
    }
    // The enabled items, by their field names, and where the two shortcuts sit.
    QStringList enabledItems() const {
        QStringList names;
        for (QAction* item : menu->actions()) {
            if (!item->isSeparator() && item->isEnabled()) {
                // Takes off the 8 letters of MenuItem: hangUpMenuItem becomes hangUp. The names
                // come in the menu's order, so comparing lists checks that order as well.
                names << item->objectName().chopped(QStringLiteral("MenuItem").size());
            }
        }
        return names;
    }
    QString holdShortcutOn() const {
        // Hold is asked first, so it wins if both items carry a shortcut; an empty string means
        // that neither does.
        return !controller->holdMenuItem()->shortcut().isEmpty()     ? QStringLiteral("hold")
               : !controller->unholdMenuItem()->shortcut().isEmpty() ? QStringLiteral("unhold")
                                                                     : QString();
    }
    QString muteShortcutOn() const {
        return !controller->muteMenuItem()->shortcut().isEmpty()     ? QStringLiteral("mute")
               : !controller->unmuteMenuItem()->shortcut().isEmpty() ? QStringLiteral("unmute")
                                                                     : QString();
    }
    std::shared_ptr<VQX3CallSession> heldCall() {
        auto call = placeAnsweredCall();
        manager->holdCallWithId(call->callId());
        // EXPECT and not ASSERT, because gtest's fatal assertions work only in functions that
        // return void.
        EXPECT_TRUE(TestSupport::runUntil([&] { return call->callIsHeld(); }, 10000));
        settle();
        return call;
    }

    // Full shows the items that the other modes hide. An empty optional is tested too and hides
    // the same ones as Guest.
    std::optional<VQXLApplicationMode> mode = VQXLApplicationMode::Full;
    bool factory = true;
    // The call ids for which the controller asked for a transfer pad, in order.
    QList<qint64> transferPads;
    std::unique_ptr<QMenu> menu;
    VQX3CallMainMenuController* controller = nullptr;
};

// One story told in order: no call, one active, one incoming besides, one held, two held, muted,
// transferring, service gone. Each step starts from the state the last one left, so none can be
// moved or dropped alone.
TEST_F(CallMainMenuTest, TheItemsFollowEveryMixOfHeldActiveAndIncomingCalls) {
    EXPECT_EQ(enabledItems(), QStringList{QStringLiteral("callStatistics")}) << "no call";
    EXPECT_EQ(holdShortcutOn(), QStringLiteral("hold"));
    EXPECT_EQ(muteShortcutOn(), QStringLiteral("mute"));

    auto active = placeAnsweredCall();
    ASSERT_TRUE(active);
    settle();
    const QStringList activeItems{QStringLiteral("hangUp"),        QStringLiteral("hold"),
                                  QStringLiteral("mute"),          QStringLiteral("escalateToVideo"),
                                  QStringLiteral("transferCall"),  QStringLiteral("escalateToConference"),
                                  QStringLiteral("callStatistics")};
    EXPECT_EQ(enabledItems(), activeItems) << "one active call";
    EXPECT_EQ(holdShortcutOn(), QStringLiteral("hold"));

    auto incoming = receiveCall(QStringLiteral("sip:5050@lorimel.test"), QStringLiteral("Carol"));
    ASSERT_TRUE(incoming);
    settle();
    QStringList withIncoming = activeItems;
    // Prepended because the answer item stands before hangUp in the menu and enabledItems keeps
    // the menu's order.
    withIncoming.prepend(QStringLiteral("answerAudio"));
    EXPECT_EQ(enabledItems(), withIncoming) << "an incoming call besides the active one";
    // Hang up takes the incoming call first.
    controller->hangUpCall();
    // The refused call may finish as Ended or as Ignored, and either will do; the active call has
    // to stay Established.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return incoming->callState() == KXCallState::Ended || incoming->callState() == KXCallState::Ignored; },
        10000));
    EXPECT_EQ(active->callState(), KXCallState::Established);
    settle();
    EXPECT_EQ(enabledItems(), activeItems);

    manager->holdCallWithId(active->callId());
    ASSERT_TRUE(TestSupport::runUntil([&] { return active->callIsHeld(); }, 10000));
    settle();
    EXPECT_EQ(enabledItems(),
              (QStringList{QStringLiteral("hangUp"), QStringLiteral("unhold"), QStringLiteral("callStatistics")}))
        << "one held call";
    EXPECT_EQ(holdShortcutOn(), QStringLiteral("unhold")) << "Shift+Ctrl+H resumes the held call";
    EXPECT_EQ(muteShortcutOn(), QStringLiteral("mute"));

    // A second held call: Unhold resumes the one held last.
    auto second = heldCall();
    ASSERT_TRUE(second);
    controller->unholdMenuItem()->trigger();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !second->callIsHeld(); }, 10000));
    EXPECT_TRUE(active->callIsHeld());
    settle();
    EXPECT_EQ(holdShortcutOn(), QStringLiteral("hold"));

    // Muted: the shortcut moves to Unmute; a mute change of another call leaves it.
    controller->muteMenuItem()->trigger();
    // The mute has taken effect once the call allows unmuting, so that is what the wait looks at.
    ASSERT_TRUE(TestSupport::runUntil([&] { return second->media().unmuteCapabilityAllowed(); }, 10000));
    settle();
    EXPECT_EQ(muteShortcutOn(), QStringLiteral("unmute"));
    EXPECT_TRUE(controller->unmuteMenuItem()->isEnabled());
    // active wasn't muted; taking its state for that of second would send the shortcut back to
    // Mute.
    NotificationCenter::defaultCenter().post(VQX3CallDidChangeMuteStatusNotification, active->callId());
    EXPECT_EQ(muteShortcutOn(), QStringLiteral("unmute"));

    // Transfer opens the transfer pad for the active call; once a transfer starts, the
    // item is off until the next change.
    controller->transferCallMenuItem()->trigger();
    // A list of one shows that the pad opened once, and for the resumed call rather than for
    // active, which is still held.
    EXPECT_EQ(transferPads, QList<qint64>{second->callId()});
    NotificationCenter::defaultCenter().post(VQX3CallDidBeginTransfer, second->callId());
    EXPECT_FALSE(controller->transferCallMenuItem()->isEnabled());

    // The call service goes: every call item is off, Call Quality Metrics stays.
    NotificationCenter::defaultCenter().post(VQX3CallServiceDidBecomeUnavailableNotification);
    EXPECT_TRUE(controller->callIdArray().isEmpty());
    EXPECT_EQ(enabledItems(), QStringList{QStringLiteral("callStatistics")});

    // A picture of the menu is saved if this variable names a folder. The call is announced as
    // established once more first, since the controller's list was emptied just above.
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        NotificationCenter::defaultCenter().post(VQX3NotificationCallDidEstablish, second->callId());
        menu->popup(QPoint(0, 0));
        // Runs the pending events so that the popup can be laid out and painted before the grab.
        TestSupport::processEvents();
        menu->grab().save(QDir(folder).filePath(QStringLiteral("calls-menu.png")));
        menu->hide();
    }
}

// Arriving and being established are two pieces of news about one call, and its id must still
// stand in the list just once.
TEST_F(CallMainMenuTest, AnAnsweredCallIsListedOnceAndLeavesWhenItEnds) {
    auto incoming = receiveCall(QStringLiteral("sip:5050@lorimel.test"), QStringLiteral("Carol"));
    ASSERT_TRUE(incoming);
    EXPECT_TRUE(controller->answerAudioMenuItem()->isEnabled());
    // A ringing call can be answered but not yet held; after the answer the two items change
    // places.
    EXPECT_FALSE(controller->holdMenuItem()->isEnabled());
    controller->answerAudioMenuItem()->trigger();
    ASSERT_TRUE(TestSupport::runUntil([&] { return incoming->callState() == KXCallState::Established; }, 10000));
    settle();
    EXPECT_EQ(controller->callIdArray(), QList<qint64>{incoming->callId()});
    EXPECT_FALSE(controller->answerAudioMenuItem()->isEnabled());
    EXPECT_TRUE(controller->holdMenuItem()->isEnabled());
    // Ended through the session and not through the menu, so the controller has to follow news it
    // didn't cause.
    incoming->endCall();
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->callIdArray().isEmpty(); }, 10000));
    EXPECT_FALSE(controller->hangUpMenuItem()->isEnabled());

    // A notification without a call id changes nothing.
    NotificationCenter::defaultCenter().post(VQX3IncomingCall, QStringLiteral("not a call"));
    EXPECT_TRUE(controller->callIdArray().isEmpty());
}

TEST_F(CallMainMenuTest, ConferenceNeedsAFactoryAndATwoPartyCallAndTheModeHidesTheFullClientsItems) {
    factory = false;
    auto active = placeAnsweredCall();
    ASSERT_TRUE(active);
    settle();
    EXPECT_FALSE(controller->escalateToConferenceMenuItem()->isEnabled()) << "no conference factory";
    factory = true;
    // Assigning to factory tells the controller nothing, so the items are worked out again by a
    // direct call.
    controller->setupCallMenuItems();
    EXPECT_TRUE(controller->escalateToConferenceMenuItem()->isEnabled());

    struct Row {
        std::optional<VQXLApplicationMode> mode;
        // Whether the answer, transfer and conference items checked below are visible in that
        // mode.
        bool shown;
    };
    // Full comes last, so the items have to come back after three modes that hid them.
    for (const Row& row : {Row{VQXLApplicationMode::Guest, false}, Row{VQXLApplicationMode::NamedMeetingOnly, false},
                           Row{std::nullopt, false}, Row{VQXLApplicationMode::Full, true}}) {
        // Set before the post, so that the new mode is in place when the controller asks for it.
        mode = row.mode;
        NotificationCenter::defaultCenter().post(QStringLiteral("VQXLClientReceivedNewConfiguration"));
        for (QAction* item : {controller->answerAudioMenuItem(), controller->answerVideoMenuItem(),
                              controller->transferCallMenuItem(), controller->escalateToConferenceMenuItem()}) {
            EXPECT_EQ(item->isVisible(), row.shown)
                << item->objectName().toStdString() << (row.mode ? static_cast<int>(*row.mode) : -1);
        }
        // Hang up and mute stay visible in each mode tried here, Guest and no mode included.
        EXPECT_TRUE(controller->hangUpMenuItem()->isVisible());
        EXPECT_TRUE(controller->muteMenuItem()->isVisible());
    }
}

} // namespace
