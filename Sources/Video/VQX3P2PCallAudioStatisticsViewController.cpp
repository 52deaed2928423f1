/*
 * Samples a call's audio figures and this program's processor use on a repeating timer and lays
 * them out as title and value rows. Each tick runs refresh(), which sends two independent
 * requests; each answer stores its part in a member and calls reload(), which rebuilds the table
 * from the stored parts. The call is looked up through the delegate at every tick. Answers that
 * arrive after the widget is destroyed are dropped through a QPointer.
 */
#include "VQX3P2PCallAudioStatisticsViewController.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Calls/KXAudioDetails.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Video/VQX3P2PCallStatisticsDelegate.h"
#include "Sources/Video/VQX3ProcessUsage.h"
#include "Sources/Video/VQX3StatisticsTable.h"

#include <QPointer>
#include <QVBoxLayout>

// The table has to exist before the last two steps, since reload() and the answers to a refresh
// write into it. Sampling starts here, before the widget is shown. The delegate is a plain pointer
// and must stay valid while refreshes can run.
VQX3P2PCallAudioStatisticsViewController::VQX3P2PCallAudioStatisticsViewController(
    VQX3P2PCallStatisticsDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_delegate(delegate) {
    setObjectName(VQX3AutomationP2PCallAudioStatisticsViewControllerIdentifier);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    // The count of 17 equals the number of rows that rows() returns; a row added there needs the
    // same change here.
    m_table = new VQX3StatisticsTable(
        VQX3AutomationAudioStatisticTableViewIdentifier,
        VQX3LocalizedString("VQX3AudioStatisticSegmentedControlLabel", "Audio statistics"), 17, this);
    layout->addWidget(m_table);
    // The 24 is the top and bottom margin of 12 each. The statistics window reads this height to
    // size the area around the tab.
    setFixedHeight(m_table->height() + 24);
    reload();
    startStatisticsTimer();
}

VQX3P2PCallAudioStatisticsViewController::~VQX3P2PCallAudioStatisticsViewController() { stopStatisticsTimer(); }

// Zero and numbers above 4 read as None, and so does a negative value, which the unsigned cast in
// rows() turns into a very large one.
QString VQX3P2PCallAudioStatisticsViewController::encryptionNameForType(unsigned type) {
    switch (type) {
    case 1:
        return QStringLiteral("AES 128 / SHA 1 HMAC 80");
    case 2:
        return QStringLiteral("AES 128 / SHA 1 HMAC 32");
    case 3:
        return QStringLiteral("AES 256 / SHA 1 HMAC 80");
    case 4:
        return QStringLiteral("AES 256 / SHA 1 HMAC 32");
    default:
        return VQX3LocalizedString("VQX3StatisticEncryptionTypeNone", "None");
    }
}

// An unlisted type gives an empty cell; refresh() stores -1 for this when the session has no call.
QString VQX3P2PCallAudioStatisticsViewController::callTypeString(int callType) {
    switch (callType) {
    case 0:
        return QStringLiteral("SIP-UA");
    case 1:
        return QStringLiteral("HTTP-UA");
    default:
        return QString();
    }
}

QList<QPair<QString, QString>> VQX3P2PCallAudioStatisticsViewController::rows(const std::shared_ptr<KXAudioDetails>& d,
                                                                              int callType,
                                                                              const QString& processCPUUsage) {
    const QString ms = VQX3LocalizedString("VQX3CallStatisticsMsWithNumberLabel", "%ld ms");
    const QString msMs = VQX3LocalizedString("VQX3CallStatisticsMsMsWithNumberLabel", "%ld ms / %ld ms");
    const QString pair = QStringLiteral("%ld / %ld");
    const QString percent = QStringLiteral("%ld%%");
    // Runs the formatter only when there are details, so the lambdas below can dereference d
    // without a check of their own.
    auto text = [&](auto make) { return d ? make() : QString(); };
    QString transport;
    if (d) {
        // Two independent flags shape the text: tunneled and proxied media reads "TLS through
        // proxy" in English, and media with neither flag reads "UDP".
        transport = d->isMediaTunneled ? QStringLiteral("TLS") : QStringLiteral("UDP");
        if (d->isMediaProxied) {
            transport = cocoaFormat(QStringLiteral("%@ %@"), transport,
                                    VQX3LocalizedString("VQX3StatisticThroughProxyLabel", "through proxy"));
        }
    }
    return {
        {VQX3LocalizedString("VQX3AudioStatisticProcessorUsageTitle", "Processor Usage"),
         d ? processCPUUsage : QString()},
        {VQX3LocalizedString("VQX3AudioStatisticCodecTitle", "Codec"), text([&] { return d->codec; })},
        {VQX3LocalizedString("VQX3StatisticEncryptionTitle", "Encryption"),
         text([&] { return encryptionNameForType(unsigned(d->encryptionType)); })},
        {VQX3LocalizedString("VQX3AudioStatisticPacketizationTitle", "Packetization"),
         text([&] { return cocoaFormat(ms, long(d->packetizationMilliseconds)); })},
        {VQX3LocalizedString("VQX3AudioStatisticRoundTripTimeTitle", "Round Trip Time"),
         text([&] { return cocoaFormat(ms, long(d->roundTripTimeMilliseconds)); })},
        {VQX3LocalizedString("VQX3AudioStatisticPacketsSentReceivedTitle", "Packets Sent / Received"), text([&] {
             return cocoaFormat(pair, long(d->numberOfPacketsTransmitted), long(d->numberOfPacketsReceived));
         })},
        {VQX3LocalizedString("VQX3AudioStatisticBytesSentReceivedTitle", "Bytes Sent / Received"),
         text([&] { return cocoaFormat(pair, long(d->numberOfBytesTransmitted), long(d->numberOfBytesReceived)); })},
        {VQX3LocalizedString("VQX3AudioStatisticLossLocalRemoteTitle", "Loss Local / Remote"), text([&] {
             return cocoaFormat(QStringLiteral("%ld%% / %ld%%"), long(d->localFractionLost),
                                long(d->remoteFractionLost));
         })},
        {VQX3LocalizedString("VQX3AudioStatisticJitterLocalRemoteTitle", "Jitter Local / Remote"), text([&] {
             return cocoaFormat(msMs, long(d->averageLocalJitterMilliseconds),
                                long(d->averageRemoteJitterMilliseconds));
         })},
        {VQX3LocalizedString("VQX3AudioStatisticBufferCurrentPrefTitle", "Buffer Current / Pref"), text([&] {
             return cocoaFormat(msMs, long(d->currentBufferSizeMilliseconds), long(d->preferredBufferSizeMilliseconds));
         })},
        {VQX3LocalizedString("VQX3AudioStatisticPacketLossTitle", "Packet loss"),
         text([&] { return cocoaFormat(percent, long(d->currentPacketLossRate)); })},
        {VQX3LocalizedString("VQX3AudioStatisticDiscardRateTitle", "Discard Rate"),
         text([&] { return cocoaFormat(percent, long(d->currentDiscardRate)); })},
        {VQX3LocalizedString("VQX3AudioStatisticExpandRateTitle", "Expand Rate"),
         text([&] { return cocoaFormat(percent, long(d->currentExpandRate)); })},
        {VQX3LocalizedString("VQX3AudioStatisticPreemptiveRateTitle", "Preemptive Rate"),
         text([&] { return cocoaFormat(percent, long(d->currentPreemptiveRate)); })},
        {VQX3LocalizedString("VQX3AudioStatisticAccelerateTitle", "Accelerate Rate"),
         text([&] { return cocoaFormat(percent, long(d->currentAccelerateRate)); })},
        {VQX3LocalizedString("VQX3AudioStatisticCallTypeTitle", "Call Type"),
         text([&] { return callTypeString(callType); })},
        {VQX3LocalizedString("VQX3AudioStatisticRTPTransportTitle", "RTPTransport"), transport},
    };
}

// A second call while the timer runs changes nothing, which lets the window call this on every
// show and activation. After a stop, a new timer replaces the old one.
void VQX3P2PCallAudioStatisticsViewController::startStatisticsTimer() {
    if (isTimerRunning()) {
        return;
    }
    QPointer<VQX3P2PCallAudioStatisticsViewController> guard(this);
    m_timer = VQX3Timer::scheduledTimerWithTimeInterval(RefreshSeconds, true, [guard] {
        if (guard) {
            guard->refresh();
        }
    });
    // Takes a first reading now instead of waiting out the first five seconds.
    m_timer->fire();
}

// The stopped timer object stays in m_timer, so isTimerRunning() has to ask isValid() as well as
// test the pointer. The last figures stay in the table.
void VQX3P2PCallAudioStatisticsViewController::stopStatisticsTimer() {
    if (m_timer) {
        m_timer->stopTimer();
    }
}

bool VQX3P2PCallAudioStatisticsViewController::isTimerRunning() const { return m_timer && m_timer->isValid(); }

void VQX3P2PCallAudioStatisticsViewController::refresh() {
    QPointer<VQX3P2PCallAudioStatisticsViewController> guard(this);
    // Without a session the stored details and call type stay as they were, and just the processor
    // figure is renewed below.
    if (auto session = m_delegate ? m_delegate->callSession() : nullptr) {
        auto call = session->call();
        // Stored before the details are requested, so the reload that follows their arrival
        // already has the matching type.
        m_callType = call ? int(call->callType()) : -1;
        session->readAudioDetailsWithCompletionHandler([guard](const std::shared_ptr<KXAudioDetails>& details) {
            if (guard) {
                guard->m_audioDetails = details;
                guard->reload();
            }
        });
    }
    // Measured even without a session, but the figure shows only once there are details, because
    // reload() sends no rows before that. If the details come first, the row shows the initial
    // "-".
    VQX3ProcessUsage::measure([guard](const QString& usage) {
        if (guard) {
            guard->m_processCPUUsage = usage;
            guard->reload();
        }
    });
}

void VQX3P2PCallAudioStatisticsViewController::reload() {
    // Before the first details (or when the call gave none) every cell is empty.
    m_table->setRows(m_audioDetails ? rows(m_audioDetails, m_callType, m_processCPUUsage)
                                    : QList<QPair<QString, QString>>());
}
