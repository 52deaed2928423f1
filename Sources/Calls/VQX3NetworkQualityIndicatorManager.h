#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class VQX3NetworkQualityIndicatorManager;
class VQX3Timer;
struct KXAudioDetails;
struct KXVideoDetails;

// Inline const names of the notification the call session posts on every report.
inline const QString VQX3CallDidCahngeNetworkQualityNotification =
    QStringLiteral("VQX3CallDidCahngeNetworkQualityNotification");

// What the manager asks of its call: the media statistics, whether video is received
// and which channels carry it; and where it reports each level.
class VQX3NetworkQualityIndicatorManagerDelegate {
public:
    using VideoDetailsHandler = std::function<void(const std::optional<QList<std::shared_ptr<KXVideoDetails>>>&)>;
    using AudioDetailsHandler = std::function<void(const std::shared_ptr<KXAudioDetails>&)>;

    virtual ~VQX3NetworkQualityIndicatorManagerDelegate() = default;
    // Each calls its handler once, later, with the reading or nothing.
    virtual void readVideoDetailsWithCompletionHandler(VideoDetailsHandler handler) = 0;
    virtual void readAudioDetailsWithCompletionHandler(AudioDetailsHandler handler) = 0;
    virtual bool callReceivingVideo() = 0;
    virtual bool videoChanelHasActiveVideo(qint32 channelId) = 0;
    virtual void networkQualityIndicatorManagerDidReportNetworkQualityChange(VQX3NetworkQualityIndicatorManager*) {}
};

// Turns one call's media statistics into a network-quality level from 1 (worst) to 5
// (best), sampled every 5 seconds from creation for as long as it lives.
class VQX3NetworkQualityIndicatorManager : public std::enable_shared_from_this<VQX3NetworkQualityIndicatorManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3NetworkQualityIndicatorManager");
    static constexpr double SamplingInterval = 5.0;

    // Samples at once: made shared so that the readings can hold it weakly.
    static std::shared_ptr<VQX3NetworkQualityIndicatorManager>
    initWithDelegate(const std::weak_ptr<VQX3NetworkQualityIndicatorManagerDelegate>& delegate);
    ~VQX3NetworkQualityIndicatorManager();
    VQX3NetworkQualityIndicatorManager(const VQX3NetworkQualityIndicatorManager&) = delete;
    VQX3NetworkQualityIndicatorManager& operator=(const VQX3NetworkQualityIndicatorManager&) = delete;

    void startStatisticsTimer();
    void retriveCallStatistics();
    void avarageForVideoSetup();
    void setupQuality();

    // The level tables: loss in whole percent to a level.
    static qint64 audioPacketLossRate(qint64 lossPercent);
    static qint64 videoPacketLossRate(qint64 lossPercent);
    // A packet-loss fraction out of 255 in whole percent, rounded down.
    static qint64 lossPercentForFraction(double fraction);
    static QString imageNameForConnectionQuality(quint64 quality);
    static QString tooltipMessageForConnectionQuality(quint64 quality);

    QImage imageForConnectionQuality() const;
    QString tooltipMessageForConnectionQuality() const { return tooltipMessageForConnectionQuality(m_networkQuality); }

    quint64 networkQuality() const { return m_networkQuality; }
    void setNetworkQuality(quint64 quality);
    std::shared_ptr<VQX3NetworkQualityIndicatorManagerDelegate> delegate() const { return m_delegate.lock(); }
    const QList<std::shared_ptr<KXVideoDetails>>& videoStatistics() const { return m_videoStatistics; }
    void setVideoStatistics(const QList<std::shared_ptr<KXVideoDetails>>& statistics) {
        m_videoStatistics = statistics;
    }
    qint64 audioPacketLoss() const { return m_audioPacketLoss; }
    qint64 videoPacketLoss() const { return m_videoPacketLoss; }
    qint64 audioPacketLossRate() const { return m_audioPacketLossRate; }
    qint64 videoPacketLossRate() const { return m_videoPacketLossRate; }
    bool isSampling() const;
    QString description() const;

private:
    VQX3NetworkQualityIndicatorManager() = default;

    quint64 m_networkQuality = 0;
    std::weak_ptr<VQX3NetworkQualityIndicatorManagerDelegate> m_delegate;
    QList<std::shared_ptr<KXVideoDetails>> m_videoStatistics;
    std::unique_ptr<VQX3Timer> m_obtainStatisticTimer;
    qint64 m_audioPacketLoss = 0;
    qint64 m_videoPacketLoss = 0;
    qint64 m_audioPacketLossRate = 0;
    qint64 m_videoPacketLossRate = 0;
};
