#include "VQX3NetworkQualityIndicatorManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXAudioDetails.h"
#include "Platform/VornuKexcore/Calls/KXVideoDetails.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <cmath>

std::shared_ptr<VQX3NetworkQualityIndicatorManager> VQX3NetworkQualityIndicatorManager::initWithDelegate(
    const std::weak_ptr<VQX3NetworkQualityIndicatorManagerDelegate>& delegate) {
    std::shared_ptr<VQX3NetworkQualityIndicatorManager> manager(new VQX3NetworkQualityIndicatorManager());
    manager->m_delegate = delegate;
    manager->startStatisticsTimer();
    return manager;
}

VQX3NetworkQualityIndicatorManager::~VQX3NetworkQualityIndicatorManager() {
    if (m_obtainStatisticTimer) {
        m_obtainStatisticTimer->stopTimer();
    }
}

bool VQX3NetworkQualityIndicatorManager::isSampling() const {
    return m_obtainStatisticTimer && m_obtainStatisticTimer->isValid();
}

void VQX3NetworkQualityIndicatorManager::startStatisticsTimer() {
    if (isSampling()) {
        return;
    }
    std::weak_ptr<VQX3NetworkQualityIndicatorManager> weak = weak_from_this();
    m_obtainStatisticTimer = VQX3Timer::scheduledTimerWithTimeInterval(SamplingInterval, true, [weak] {
        if (auto self = weak.lock()) {
            self->retriveCallStatistics();
        }
    });
    m_obtainStatisticTimer->fire();
}

void VQX3NetworkQualityIndicatorManager::retriveCallStatistics() {
    auto delegate = m_delegate.lock();
    if (!delegate) {
        return;
    }
    std::weak_ptr<VQX3NetworkQualityIndicatorManager> weak = weak_from_this();
    delegate->readVideoDetailsWithCompletionHandler(
        [weak](const std::optional<QList<std::shared_ptr<KXVideoDetails>>>& details) {
            auto self = weak.lock();
            if (!self || !details) {
                return;
            }
            self->m_videoStatistics = *details;
            self->avarageForVideoSetup();
            self->setupQuality();
        });
    delegate->readAudioDetailsWithCompletionHandler([weak](const std::shared_ptr<KXAudioDetails>& details) {
        auto self = weak.lock();
        if (!self || !details) {
            return;
        }
        self->m_audioPacketLoss = details->currentPacketLossRate;
        self->m_audioPacketLossRate = audioPacketLossRate(self->m_audioPacketLoss);
        self->setupQuality();
    });
}

qint64 VQX3NetworkQualityIndicatorManager::lossPercentForFraction(double fraction) {
    return static_cast<qint64>(std::floor(fraction * 100.0 / 255.0));
}

void VQX3NetworkQualityIndicatorManager::avarageForVideoSetup() {
    if (m_videoStatistics.isEmpty()) {
        return;
    }
    auto delegate = m_delegate.lock();
    qint64 sum = 0;
    qint64 counted = 0;
    for (const auto& channel : m_videoStatistics) {
        if (!channel) {
            continue;
        }
        for (const auto& direction : {channel->receiveStatistics, channel->transmitStatistics}) {
            if (direction && direction->actualBitrate != 0 && direction->targetBitrate != 0 && delegate &&
                delegate->videoChanelHasActiveVideo(static_cast<qint32>(channel->channelId))) {
                sum += lossPercentForFraction(direction->packetLossFraction);
                ++counted;
            }
        }
    }
    m_videoPacketLoss = counted != 0 ? sum / counted : 0;
    m_videoPacketLossRate = videoPacketLossRate(m_videoPacketLoss);
}

void VQX3NetworkQualityIndicatorManager::setupQuality() {
    // Before the first audio reading there is no level to tell: a video reading alone
    // would report 0, which has neither picture nor text.
    if (m_audioPacketLossRate == 0) {
        return;
    }
    auto delegate = m_delegate.lock();
    qint64 level = m_audioPacketLossRate;
    if (delegate && delegate->callReceivingVideo()) {
        level = std::min(m_audioPacketLossRate, m_videoPacketLossRate);
    }
    setNetworkQuality(static_cast<quint64>(level));
    VQX3Log::info("[%@] Network Quality %ld. { Called from: %@ }", ClassName, level, description());
}

void VQX3NetworkQualityIndicatorManager::setNetworkQuality(quint64 quality) {
    m_networkQuality = quality;
    if (auto delegate = m_delegate.lock()) {
        delegate->networkQualityIndicatorManagerDidReportNetworkQualityChange(this);
    }
}

qint64 VQX3NetworkQualityIndicatorManager::audioPacketLossRate(qint64 loss) {
    if (loss < 3) {
        return 5;
    }
    if (loss <= 6) {
        return 4;
    }
    if (loss <= 9) {
        return 3;
    }
    if (loss <= 14) {
        return 2;
    }
    return 1;
}

qint64 VQX3NetworkQualityIndicatorManager::videoPacketLossRate(qint64 loss) {
    if (loss <= 0) {
        return 5;
    }
    if (loss <= 2) {
        return 4;
    }
    if (loss <= 4) {
        return 3;
    }
    if (loss <= 9) {
        return 2;
    }
    return 1;
}

QString VQX3NetworkQualityIndicatorManager::imageNameForConnectionQuality(quint64 quality) {
    return QStringLiteral("ic_conference_networkquality-%1").arg(quality);
}

QString VQX3NetworkQualityIndicatorManager::tooltipMessageForConnectionQuality(quint64 quality) {
    switch (quality) {
    case 1:
        return VQX3LocalizedString("VQX3NetworkQualityIndicatorWorstQualityTooltipMessage", "Severe network issues.");
    case 2:
        return VQX3LocalizedString("VQX3NetworkQualityIndicatorLowQualityTooltipMessage", "Moderate network issues.");
    case 3:
        return VQX3LocalizedString("VQX3NetworkQualityIndicatorFairQualityTooltipMessage",
                                   "Network issues are detected.");
    case 4:
        return VQX3LocalizedString("VQX3NetworkQualityIndicatorGoodQualityTooltipMessage", "Minor network issues.");
    case 5:
        return VQX3LocalizedString("VQX3NetworkQualityIndicatorExcelentQualityTooltipMessage",
                                   "Network conditions are optimal");
    default:
        return QString();
    }
}

QImage VQX3NetworkQualityIndicatorManager::imageForConnectionQuality() const {
    return VQX3ToolkitImages::imageNamed(imageNameForConnectionQuality(m_networkQuality));
}

QString VQX3NetworkQualityIndicatorManager::description() const {
    return cocoaFormat(QStringLiteral("%@=%p { networkQuality=%lu, audioLoss=%ld, videoLoss=%ld }"), ClassName,
                       static_cast<const void*>(this), m_networkQuality, m_audioPacketLoss, m_videoPacketLoss);
}
