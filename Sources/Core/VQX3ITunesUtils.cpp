/*
 * Pauses and resumes media players through a queue that runs one request at a time, because
 * listing players and commanding them both answer through callbacks. pauseITunesPlayback appends a
 * request and runNext starts it; changePlayback picks the players, and the last answer frees the
 * queue for the next request. The shared PlaybackState also carries the paused bus names from a
 * pause to a later resume.
 */
#include "VQX3ITunesUtils.h"

#include "Platform/Desktop/MprisPlayers.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QSet>
#include <QString>

#include <deque>
#include <memory>

namespace {

using Request = std::function<void(std::function<void()> finished)>;

struct PlaybackState {
    // The players this program paused and has not resumed yet.
    QSet<QString> pausedByUs;
    std::deque<Request> queue;
    bool running = false;
    // Bumped at a reset, so that work of an earlier test finds itself stale.
    quint64 generation = 0;
};

PlaybackState& state() {
    static SharedSlot<PlaybackState> playback([](PlaybackState& old) {
        old = PlaybackState{{}, {}, false, old.generation + 1};
    });
    return *playback;
}

void runNext() {
    PlaybackState& playback = state();
    if (playback.running || playback.queue.empty()) {
        return;
    }
    playback.running = true;
    // Taken off the queue before it is called, since a request that finishes at once re-enters
    // runNext.
    Request request = std::move(playback.queue.front());
    playback.queue.pop_front();
    const quint64 generation = playback.generation;
    request([generation] {
        if (state().generation != generation) {
            return;
        }
        state().running = false;
        runNext();
    });
}

// Calls finished once every one of count answers has come.
std::function<void()> afterAll(qsizetype count, std::function<void()> finished) {
    // Copies of the returned callback share this counter: with two players it goes 2, 1, 0, and
    // the second answer calls finished.
    auto remaining = std::make_shared<qsizetype>(count);
    return [remaining, finished = std::move(finished)] {
        if (--*remaining == 0) {
            finished();
        }
    };
}

void changePlayback(bool pause, const std::function<void()>& finished) {
    const std::shared_ptr<MprisPlayers> players = MprisPlayers::current();
    players->listPlayers([pause, players, finished](const QList<MprisPlayers::Player>& list) {
        PlaybackState& playback = state();
        QStringList targets;
        for (const MprisPlayers::Player& player : list) {
            // In the resume case remove() is tested last, so a name is forgotten only when its
            // player is about to be resumed.
            if (pause && player.status == MprisPlayers::PlaybackStatus::Playing) {
                playback.pausedByUs.insert(player.busName);
                targets << player.busName;
            } else if (!pause && player.status == MprisPlayers::PlaybackStatus::Paused &&
                       playback.pausedByUs.remove(player.busName)) {
                targets << player.busName;
            }
        }
        // Without targets no answer would come, and running would stay true and block the queue.
        if (targets.isEmpty()) {
            finished();
            return;
        }
        const std::function<void()> answered = afterAll(targets.size(), finished);
        for (const QString& busName : targets) {
            if (pause) {
                players->pause(busName, answered);
            } else {
                players->play(busName, answered);
            }
        }
    });
}

} // namespace

void VQX3ITunesUtils::pauseITunesPlayback(bool pause, std::function<void()> done) {
    state().queue.push_back([pause, done = std::move(done)](std::function<void()> finished) {
        // done runs while running is still true, so a request it adds waits for finished.
        changePlayback(pause, [done, finished] {
            if (done) {
                done();
            }
            finished();
        });
    });
    runNext();
}
