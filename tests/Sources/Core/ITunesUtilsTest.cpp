/*
 * Checks that a pause request stops the players that are playing and that a later resume starts
 * those players again and no others. A fake player list is installed as the current MprisPlayers,
 * and the tests compare its record of calls, written as "busName:pause" or "busName:play", with
 * the states the players end up in. Answers come through the main-thread queue, so a test has to
 * run the loop until the completion fires before it looks at the result.
 */
#include "Sources/Core/VQX3ITunesUtils.h"

#include "Platform/Desktop/MprisPlayers.h"
#include "Platform/Foundation/Dispatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Status = MprisPlayers::PlaybackStatus;

// Players that answer later on the main thread, as the bus does.
class FakePlayers : public MprisPlayers {
public:
    void listPlayers(std::function<void(const QList<Player>&)> done) override {
        dispatchMain([this, done] { done(players); });
    }
    void pause(const QString& busName, std::function<void()> done) override { act(busName, Status::Paused, done); }
    void play(const QString& busName, std::function<void()> done) override { act(busName, Status::Playing, done); }

    // The call is recorded at once, but the status changes only in the queued block. An unknown
    // busName changes no player and still gets its done().
    void act(const QString& busName, Status status, const std::function<void()>& done) {
        calls << busName + (status == Status::Paused ? ":pause" : ":play");
        // The name and the callback are copied because the caller's references may be gone when
        // the block runs.
        dispatchMain([this, busName, status, done] {
            for (Player& player : players) {
                if (player.busName == busName) {
                    player.status = status;
                }
            }
            done();
        });
    }
    Status statusOf(const QString& busName) const {
        for (const Player& player : players) {
            if (player.busName == busName) {
                return player.status;
            }
        }
        return Status::Unknown;
    }

    QList<Player> players;
    QStringList calls;
};

class ITunesUtilsTest : public testing::Test {
protected:
    void SetUp() override { MprisPlayers::setCurrent(players); }
    void run(bool pause) {
        bool done = false;
        VQX3ITunesUtils::pauseITunesPlayback(pause, [&done] { done = true; });
        ASSERT_TRUE(TestSupport::runUntil([&done] { return done; }));
    }
    std::shared_ptr<FakePlayers> players = std::make_shared<FakePlayers>();
};

TEST_F(ITunesUtilsTest, ResumesOnlyThePlayersItPaused) {
    players->players = {{"org.mpris.MediaPlayer2.music", Status::Playing},
                        {"org.mpris.MediaPlayer2.video", Status::Paused},
                        {"org.mpris.MediaPlayer2.radio", Status::Stopped}};
    run(true);
    EXPECT_EQ(players->calls, QStringList{"org.mpris.MediaPlayer2.music:pause"});
    run(false);
    EXPECT_EQ(players->calls, (QStringList{"org.mpris.MediaPlayer2.music:pause", "org.mpris.MediaPlayer2.music:play"}));
    EXPECT_EQ(players->statusOf("org.mpris.MediaPlayer2.video"), Status::Paused);
    // Remembered no longer: a second resume does nothing.
    players->players[0].status = Status::Paused;
    run(false);
    EXPECT_EQ(players->calls.size(), 2);
}

TEST_F(ITunesUtilsTest, NothingPlayingMeansNothingRememberedAndRequestsRunInOrder) {
    players->players = {{"org.mpris.MediaPlayer2.music", Status::Stopped}};
    run(true);
    players->players[0].status = Status::Paused; // the user pauses it by hand later
    // Being paused now is not enough to be resumed: the player was stopped when the pause was
    // asked for, so it was never remembered.
    run(false);
    EXPECT_TRUE(players->calls.isEmpty());

    // A pause and a resume asked at once: the resume sees the pause's result.
    players->players[0].status = Status::Playing;
    bool finished = false;
    // The loop does not run between these two calls, so the resume is asked for before the pause
    // has its answers. A resume that did not wait its turn would find nothing remembered, and the
    // ":play" entry would be absent.
    VQX3ITunesUtils::pauseITunesPlayback(true);
    VQX3ITunesUtils::pauseITunesPlayback(false, [&finished] { finished = true; });
    ASSERT_TRUE(TestSupport::runUntil([&finished] { return finished; }));
    EXPECT_EQ(players->calls, (QStringList{"org.mpris.MediaPlayer2.music:pause", "org.mpris.MediaPlayer2.music:play"}));
    EXPECT_EQ(players->statusOf("org.mpris.MediaPlayer2.music"), Status::Playing);
}

} // namespace
