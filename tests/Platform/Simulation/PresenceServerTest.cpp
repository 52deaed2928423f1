#include "Platform/Foundation/Clock.h"
#include "Platform/Simulation/Presence/SimulatedPresenceServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"

#include <gtest/gtest.h>

namespace {

class RecordingListener : public SimulatedPresenceListener {
public:
    QStringList requests;
    QStringList changes;
    void watcherRequested(const SimulatedWatcher& w) override { requests << w.presenceAddress; }
    void contactPresenceChanged(const QString& user, const SimulatedPresence&) override { changes << user; }
};

TEST(PresenceServerTest, DemoColleaguesChangeTheirPresenceAndAskToFollow) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    auto& server = SimulatedDeployment::shared().store<SimulatedPresenceServer>();
    auto listener = std::make_shared<RecordingListener>();
    server.addListener(QStringLiteral("alice@demo"), listener);
    server.startDemoActivity(QStringLiteral("alice@demo"), {{QStringLiteral("bob@demo"), QStringLiteral("Bob")},
                                                            {QStringLiteral("carol@demo"), QStringLiteral("Carol")},
                                                            {QStringLiteral("dmitri@demo"), QStringLiteral("Dmitri")}});
    EXPECT_EQ(server.presenceOf(QStringLiteral("bob@demo")).overallState, 2);
    EXPECT_EQ(server.presenceOf(QStringLiteral("carol@demo")).overallState, 4);
    listener->changes.clear();
    clock->advance(20);
    EXPECT_EQ(listener->changes, QStringList{QStringLiteral("bob@demo")});
    EXPECT_EQ(server.presenceOf(QStringLiteral("bob@demo")).overallState, 4);
    clock->advance(25);
    EXPECT_EQ(listener->requests, (QStringList{QStringLiteral("bob@demo"), QStringLiteral("carol@demo")}));
    EXPECT_EQ(server.pendingWatchers(QStringLiteral("alice@demo")).size(), 2);
    Clock::setCurrent(nullptr);
}

TEST(PresenceServerTest, RefusedPublishKeepsWhatTheServerHeld) {
    auto& server = SimulatedDeployment::shared().store<SimulatedPresenceServer>();
    SimulatedPresence busy;
    busy.manualState = 4;
    EXPECT_TRUE(server.publish(QStringLiteral("alice@demo"), busy).isEmpty());
    server.refuseNextPublishes(QStringLiteral("alice@demo"), 1, QStringLiteral("No"));
    SimulatedPresence away;
    away.manualState = 5;
    EXPECT_EQ(server.publish(QStringLiteral("alice@demo"), away), QStringLiteral("No"));
    EXPECT_EQ(server.presenceOf(QStringLiteral("alice@demo")).overallState, 4);
    EXPECT_TRUE(server.publish(QStringLiteral("alice@demo"), away).isEmpty());
    EXPECT_EQ(server.presenceOf(QStringLiteral("alice@demo")).overallState, 5);
}

} // namespace

TEST(PresenceServerTest, ADemoColleagueTheUserAnsweredBeforeDoesNotAskAgain) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    auto& server = SimulatedDeployment::shared().store<SimulatedPresenceServer>();
    ASSERT_TRUE(server.setWatcherAllowed(QStringLiteral("alice@demo"), QStringLiteral("bob@demo"), true).isEmpty());
    auto listener = std::make_shared<RecordingListener>();
    server.addListener(QStringLiteral("alice@demo"), listener);
    server.startDemoActivity(QStringLiteral("alice@demo"), {{QStringLiteral("bob@demo"), QStringLiteral("Bob")},
                                                            {QStringLiteral("carol@demo"), QStringLiteral("Carol")}});
    clock->advance(45);
    EXPECT_EQ(listener->requests, QStringList{QStringLiteral("carol@demo")});
    Clock::setCurrent(nullptr);
}
