#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/VornuKexcore/Calls/KXAudioDetails.h"
#include "Platform/VornuKexcore/Calls/KXVideoDetails.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3NetworkQualityIndicatorManager.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// A call whose readings the test sets; the handlers are kept and answered by the test,
// so that the order of the two completions is the test's choice.
class ScriptedCall : public VQX3NetworkQualityIndicatorManagerDelegate {
public:
    void readVideoDetailsWithCompletionHandler(VideoDetailsHandler handler) override { videoReads << handler; }
    void readAudioDetailsWithCompletionHandler(AudioDetailsHandler handler) override { audioReads << handler; }
    bool callReceivingVideo() override { return receivingVideo; }
    bool videoChanelHasActiveVideo(qint32 channelId) override { return activeChannels.contains(channelId); }
    void networkQualityIndicatorManagerDidReportNetworkQualityChange(VQX3NetworkQualityIndicatorManager* m) override {
        reports << int(m->networkQuality());
    }

    void answerAudio(int lossPercent) {
        auto details = std::make_shared<KXAudioDetails>();
        details->currentPacketLossRate = lossPercent;
        for (const auto& read : std::exchange(audioReads, {})) {
            read(details);
        }
    }
    void answerVideo(const std::optional<QList<std::shared_ptr<KXVideoDetails>>>& details) {
        for (const auto& read : std::exchange(videoReads, {})) {
            read(details);
        }
    }

    QList<VideoDetailsHandler> videoReads;
    QList<AudioDetailsHandler> audioReads;
    bool receivingVideo = false;
    QSet<qint32> activeChannels;
    QList<int> reports;
};

std::shared_ptr<KXVideoStatistics> direction(int actual, int target, double fraction) {
    auto statistics = std::make_shared<KXVideoStatistics>();
    statistics->actualBitrate = actual;
    statistics->targetBitrate = target;
    statistics->packetLossFraction = fraction;
    return statistics;
}

std::shared_ptr<KXVideoDetails> channel(quint32 id, std::shared_ptr<KXVideoStatistics> receive,
                                        std::shared_ptr<KXVideoStatistics> transmit) {
    auto details = std::make_shared<KXVideoDetails>();
    details->channelId = id;
    details->receiveStatistics = std::move(receive);
    details->transmitStatistics = std::move(transmit);
    return details;
}

} // namespace

TEST(NetworkQualityLevels, LossPercentagesMapToTheirTablesBoundaries) {
    using M = VQX3NetworkQualityIndicatorManager;
    const QList<std::pair<int, int>> audio{{-4, 5}, {2, 5},  {3, 4},  {6, 4},  {7, 3},
                                           {9, 3},  {10, 2}, {14, 2}, {15, 1}, {100, 1}};
    for (const auto& [loss, level] : audio) {
        EXPECT_EQ(M::audioPacketLossRate(loss), level) << "audio " << loss;
    }
    const QList<std::pair<int, int>> video{{-1, 5}, {0, 5}, {1, 4}, {2, 4},  {3, 3},
                                           {4, 3},  {5, 2}, {9, 2}, {10, 1}, {50, 1}};
    for (const auto& [loss, level] : video) {
        EXPECT_EQ(M::videoPacketLossRate(loss), level) << "video " << loss;
    }
    EXPECT_EQ(M::lossPercentForFraction(2), 0);
    EXPECT_EQ(M::lossPercentForFraction(3), 1);
    EXPECT_EQ(M::lossPercentForFraction(255), 100);
    EXPECT_EQ(M::imageNameForConnectionQuality(3), QStringLiteral("ic_conference_networkquality-3"));
    EXPECT_EQ(M::tooltipMessageForConnectionQuality(5), QStringLiteral("Network conditions are optimal"));
    EXPECT_EQ(M::tooltipMessageForConnectionQuality(1), QStringLiteral("Severe network issues."));
    EXPECT_TRUE(M::tooltipMessageForConnectionQuality(0).isEmpty());
    EXPECT_TRUE(M::tooltipMessageForConnectionQuality(6).isEmpty());
}

TEST(NetworkQualityManager, CombinesTheWorseLevelOnlyWhileVideoIsReceived) {
    auto call = std::make_shared<ScriptedCall>();
    auto manager = VQX3NetworkQualityIndicatorManager::initWithDelegate(call);
    // The first sampling happens at creation.
    ASSERT_EQ(call->videoReads.size(), 1);
    ASSERT_EQ(call->audioReads.size(), 1);

    // A video reading before any audio reading reports nothing: there is no level yet.
    call->activeChannels = {7};
    call->answerVideo(QList{channel(7, direction(900, 1000, 255), direction(900, 1000, 0))});
    EXPECT_TRUE(call->reports.isEmpty());
    EXPECT_EQ(manager->videoPacketLoss(), 50); // (100 + 0) / 2
    EXPECT_EQ(manager->videoPacketLossRate(), 1);

    // Not receiving video: the level follows the audio alone.
    call->answerAudio(2);
    EXPECT_EQ(call->reports, QList<int>{5});

    // Receiving video: the worse of the two.
    manager->retriveCallStatistics();
    call->receivingVideo = true;
    call->answerAudio(2);
    EXPECT_EQ(call->reports, (QList<int>{5, 1}));

    // Directions without a target bit rate, or whose channel shows no video, do not count.
    call->answerVideo(
        QList{channel(7, direction(900, 0, 255), nullptr), channel(8, direction(900, 1000, 255), nullptr)});
    EXPECT_EQ(manager->videoPacketLoss(), 0);
    EXPECT_EQ(call->reports.last(), 5);

    // A missing reading changes nothing; an empty one keeps the video figures and still reports.
    manager->retriveCallStatistics();
    call->answerVideo(std::nullopt);
    EXPECT_EQ(call->reports.size(), 3);
    manager->retriveCallStatistics();
    call->answerVideo(QList<std::shared_ptr<KXVideoDetails>>{});
    EXPECT_EQ(call->reports.size(), 4) << "the same level is reported again";
    EXPECT_EQ(manager->tooltipMessageForConnectionQuality(), QStringLiteral("Network conditions are optimal"));
    EXPECT_FALSE(manager->imageForConnectionQuality().isNull());

    // Readings that arrive after the manager is gone do nothing.
    manager->retriveCallStatistics();
    manager.reset();
    call->answerAudio(20);
    EXPECT_EQ(call->reports.size(), 4);
}

// A call on the simulated server: its level follows the packet loss the server inflicts,
// sampled every 5 seconds, each sampling posted for the call.
TEST_F(CallEngineTest, NetworkQualityFollowsTheSimulatedPacketLoss) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    QList<qint64> posted;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3CallDidCahngeNetworkQualityNotification,
        [&](const Notification& n) { posted << n.object.value<qint64>(); });
    auto quality = session->networkQualityIndicatorManager();
    ASSERT_TRUE(quality);
    advance(5.0);
    settle();
    EXPECT_EQ(quality->networkQuality(), 5u);
    ASSERT_FALSE(posted.isEmpty());
    EXPECT_EQ(posted.first(), session->callId());

    server->setNetworkConditions(12, 0);
    advance(5.0);
    settle();
    EXPECT_EQ(quality->networkQuality(), 2u);
    EXPECT_EQ(quality->tooltipMessageForConnectionQuality(), QStringLiteral("Moderate network issues."));
    session->endCall();
    settle();
}
