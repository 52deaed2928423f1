// The choice between the key window's and the main window's bar of call controls.

#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/UserNotifications/VQX3CallTouchBarControllers.h"
#include "Sources/UserNotifications/VQX3TouchBarManager.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

#include <gtest/gtest.h>

TEST(TouchBarChoiceTest, ARingingCallOutranksOtherBarsAndEqualPrioritiesKeepTheKeyWindowsBar) {
    auto playback = std::make_shared<VQX3TouchBar>();
    auto active = std::make_shared<VQX3TouchBar>();
    auto incoming = std::make_shared<VQX3TouchBar>();
    incoming->setPriority(VQX3TouchBar::IncomingCallPriority);
    struct Case {
        bool loaded;
        VQX3TouchBarPtr key;
        VQX3TouchBarPtr main;
        VQX3TouchBarPtr expected;
    };
    const std::vector<Case> cases = {
        {false, playback, incoming, nullptr}, // no main window yet: no bar
        {true, playback, incoming, incoming}, // a ringing call takes the bar
        {true, playback, active, playback},   // an ongoing call does not
        {true, nullptr, active, active},      // no key window's bar: the main one
        {true, active, active, active},       // the main window is the key window
        {true, playback, nullptr, playback},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3TouchBarManager::chooseTouchBar(c.loaded, true, c.key, c.main), c.expected);
    }
    // This desktop has no such bar: none is made.
    EXPECT_FALSE(VQX3TouchBarManager::touchBarAvailable());
    int resets = 0;
    struct Sources final : VQX3TouchBarManager::Sources {
        Sources(VQX3TouchBarPtr key, VQX3TouchBarPtr main, int& resets) : key(key), main(main), resets(resets) {}
        bool mainWindowLoaded() override { return true; }
        VQX3TouchBarPtr keyWindowTouchBar() override { return key; }
        VQX3TouchBarPtr mainWindowTouchBar() override { return main; }
        void resetTouchBar() override { ++resets; }
        VQX3TouchBarPtr key, main;
        int& resets;
    };
    VQX3TouchBarManager manager(std::make_unique<Sources>(playback, incoming, resets));
    EXPECT_EQ(manager.makeTouchBar(), nullptr);
    NotificationCenter::defaultCenter().post(VQX3IncomingCall, 1);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(VQX3TouchBarManager::observedNotificationNames().size(), 18);
}

TEST(TouchBarChoiceTest, TheCallBarsListTheirItemsInOrderAndNoneIsMadeWithoutABar) {
    auto labels = [](const QList<VQX3CallTouchBarItem>& items) {
        QStringList names;
        for (const auto& item : items) {
            names << item.customizationLabel;
        }
        return names;
    };
    using Active = VQX3ActiveCallTouchBarController;
    EXPECT_EQ(labels(Active::items(false, false)),
              (QStringList{QStringLiteral("End call"), QStringLiteral("Hold call"), QStringLiteral("Mute call")}));
    EXPECT_EQ(labels(Active::items(true, true)),
              (QStringList{QStringLiteral("End call"), QStringLiteral("Hold call"), QStringLiteral("Block video"),
                           QStringLiteral("Mute call"), QStringLiteral("Conference moderator")}));
    EXPECT_EQ(Active::buttonWidth(true), 100);
    EXPECT_EQ(Active::buttonWidth(false), 160);
    EXPECT_FALSE(Active::shouldShowConferenceModeratorItems(nullptr)) << "a call that is gone shows no moderator";
    EXPECT_EQ(labels(VQX3IncomingCallTouchBarController::items()),
              (QStringList{QStringLiteral("Caller Avatar"), QStringLiteral("Caller Name"),
                           QStringLiteral("Answer Audio Call"), QStringLiteral("Answer Video Call"),
                           QStringLiteral("Ignore Call")}));

    // This desktop has none: no controller, and the main window's bar is none.
    const auto session = std::make_shared<TestSupport::DefaultContainerCallsSession>();
    EXPECT_FALSE(Active::create(session));
    EXPECT_FALSE(VQX3IncomingCallTouchBarController::create(session));
    VQX3MainWindowCallTouchBars bars(session);
    EXPECT_FALSE(bars.touchBar());
    EXPECT_FALSE(bars.touchBar());
    EXPECT_FALSE(bars.incomingCallTouchBarController());
    EXPECT_FALSE(bars.activeCallTouchBarController());
}

TEST(TouchBarChoiceTest, TheRingingCallsDetailsKeepWhatTheContactDoesNotGive) {
    using C = VQX3IncomingCallTouchBarController;
    const VQX3IncomingCallTouchBarDetails start;
    EXPECT_EQ(start.avatarImageName, QStringLiteral("incoming-call-default-avatar"));
    // A two-party call with a contact that has a typed phone endpoint.
    auto bob = C::detailsFor(false, true, true, QStringLiteral("Bob Brennan"), QStringLiteral("Work"), start);
    EXPECT_TRUE(bob.avatarFollowsContact);
    EXPECT_TRUE(bob.answerVideoEnabled);
    EXPECT_EQ(bob.name, QStringLiteral("Bob Brennan"));
    EXPECT_TRUE(bob.endpointTypeShown);
    EXPECT_EQ(bob.endpointType, QStringLiteral("Work"));
    // The next call of nobody known, audio only, without a name: the name stays, the type
    // drops out of the stack, the avatar keeps its picture.
    auto unknown = C::detailsFor(false, false, false, QString(), QString(), bob);
    EXPECT_EQ(unknown.name, QStringLiteral("Bob Brennan"));
    EXPECT_FALSE(unknown.endpointTypeShown);
    EXPECT_FALSE(unknown.answerVideoEnabled);
    EXPECT_TRUE(unknown.avatarFollowsContact);
    // A conference shows the conference picture.
    auto conference = C::detailsFor(true, false, false, QStringLiteral("Weekly Planning"), QString(), start);
    EXPECT_EQ(conference.avatarImageName, QStringLiteral("conference-avatars"));
    EXPECT_FALSE(conference.avatarFollowsContact);
}

TEST(TouchBarChoiceTest, ACallThatIsGoneDisablesAndLightsNothing) {
    VQX3ActiveCallTouchBarState lit;
    lit.muteEnabled = lit.blockVideoEnabled = lit.muteHighlighted = lit.holdHighlighted = true;
    lit.blockVideoHighlighted = true;
    lit.buttonWidth = VQX3TouchBarButtonSize::Small;
    EXPECT_EQ(VQX3ActiveCallTouchBarController::stateForCall(nullptr, lit), VQX3ActiveCallTouchBarState{});
}
