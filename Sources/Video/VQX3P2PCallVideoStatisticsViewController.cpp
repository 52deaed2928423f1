/*
 * Shows live figures for a call's video streams and the processor load, refreshed by a repeating
 * timer. A tick asks the delegate's call session for its stream details and separately measures
 * the load; both answers come back through callbacks that first check the widget still exists. The
 * details are sorted by channel id into received streams and one sent stream, which decides the
 * visible sections, the height passed to the listener and the tabs. The tables are filled last,
 * because the received one shows whichever tab is selected. A load answer only refills the tables
 * and leaves the streams as they are.
 */
#include "VQX3P2PCallVideoStatisticsViewController.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Calls/KXVideoDetails.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Video/VQX3P2PCallAudioStatisticsViewController.h"
#include "Sources/Video/VQX3P2PCallStatisticsDelegate.h"
#include "Sources/Video/VQX3ProcessorLoad.h"
#include "Sources/Video/VQX3StatisticsTable.h"

#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

QLabel* sectionTitle(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // font() gives read-only access, so a copy is made bold and set back.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

VQX3P2PCallVideoStatisticsViewController::VQX3P2PCallVideoStatisticsViewController(
    VQX3P2PCallStatisticsDelegate* delegate, std::weak_ptr<VQX3ContactsManager> contacts, QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_contacts(std::move(contacts)) {
    setObjectName(VQX3AutomationP2PCallVideoStatisticsViewControllerIdentifier);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(0);
    // The received and sent sections each get a wrapper widget, so that title, tabs and table can
    // be hidden and shrunk to height 0 as one unit.
    m_receivedPart = new QWidget(this);
    auto* received = new QVBoxLayout(m_receivedPart);
    received->setContentsMargins(0, 0, 0, 0);
    received->addWidget(sectionTitle(m_receivedPart, VQX3AutomationVideoStatisticReceiveTitleIdentifier,
                                     VQX3LocalizedString("VQX3VideoStatisticReceiveTitle", "RECEIVE")));
    m_streams = new QTabBar(m_receivedPart);
    m_streams->setObjectName(VQX3AutomationVideoStatisticStreamSelectorIdentifier);
    m_streams->setAccessibleName(VQX3LocalizedString("VQX3VideoStatisticReceiveTitle", "RECEIVE"));
    m_streams->setExpanding(true);
    received->addWidget(m_streams);
    const QString videoName = VQX3LocalizedString("VQX3VideoStatisticSegmentedControlLabel", "Video statistics");
    // The 9 equals the number of entries rows() returns, just as the 2 passed for the processor
    // table equals its two entries; a row added in one place needs the other changed too.
    m_receivedTable =
        new VQX3StatisticsTable(VQX3AutomationReceivedVideoStatisticTableViewIdentifier, videoName, 9, m_receivedPart);
    received->addWidget(m_receivedTable);
    received->addStretch(1);
    m_sentPart = new QWidget(this);
    auto* sent = new QVBoxLayout(m_sentPart);
    sent->setContentsMargins(0, 0, 0, 0);
    sent->addWidget(sectionTitle(m_sentPart, VQX3AutomationVideoStatisticSentTitleIdentifier,
                                 VQX3LocalizedString("VQX3VideoStatisticSentTitle", "SENT")));
    m_sentTable =
        new VQX3StatisticsTable(VQX3AutomationSentVideoStatisticTableViewIdentifier, videoName, 9, m_sentPart);
    sent->addWidget(m_sentTable);
    sent->addStretch(1);
    layout->addWidget(m_receivedPart);
    layout->addWidget(m_sentPart);
    layout->addWidget(sectionTitle(this, VQX3AutomationVideoStatisticGeneralInfoTitleIdentifier,
                                   VQX3LocalizedString("VQX3VideoStatisticGeneralInfoTitle", "GENERAL INFORMATION")));
    m_cpuTable = new VQX3StatisticsTable(
        VQX3AutomationCPUUsageTableViewIdentifier,
        VQX3LocalizedString("VQX3VideoStatisticGeneralInfoTitle", "GENERAL INFORMATION"), 2, this);
    layout->addWidget(m_cpuTable);
    layout->addStretch(1);
    // Choosing another tab refills the tables from details already held and requests nothing new.
    // updateSegmentedControl() blocks this signal while it rebuilds the tabs.
    connect(m_streams, &QTabBar::currentChanged, this, [this](int) { reloadTables(); });
    // An empty update hides both stream sections and gives the first height, 290 - 205 = 85. No
    // listener can be set yet, so nobody is told of it.
    updateWithVideoDetails({});
    // The empty update has just raised this flag. It is lowered again so that the received table
    // starts without rows instead of with nine rows of dashes. This has to come before the
    // retrieval below, whose answer raises the flag for real.
    m_haveInput = false;
    reloadTables();
    retriveVideoStatistics();
    startStatisticsTimer();
}

VQX3P2PCallVideoStatisticsViewController::~VQX3P2PCallVideoStatisticsViewController() { stopStatisticsTimer(); }

int VQX3P2PCallVideoStatisticsViewController::heightFor(bool received, bool sent) {
    // Received only gives 530 - 205 = 325, and neither stream gives 290 - 205 = 85. The gap
    // between 530 and 290 is ReceivedHeight (240), so these numbers have to change together with
    // that constant.
    return (received ? 530 : 290) - (sent ? 0 : SentHeight);
}

QList<QPair<QString, QString>> VQX3P2PCallVideoStatisticsViewController::rows(const KXVideoDetails& details,
                                                                              bool sent) {
    const auto statistics = sent ? details.transmitStatistics : details.receiveStatistics;
    // Makes a cell from the statistics of the chosen direction, or a dash when there are none.
    // Only cells built through it have this fallback: the codec tests its own text, while round
    // trip time and encryption come from the details themselves and are formatted in either case.
    auto value = [&](auto make) { return statistics ? make(*statistics) : QStringLiteral("-"); };
    const QString ms = VQX3LocalizedString("VQX3CallStatisticsMsWithNumberLabel", "%ld ms");
    const QString kbps = VQX3LocalizedString("VQX3CallStatisticsKbpsWithNumberLabel", "%ld kbps");
    return {
        {VQX3LocalizedString("VQX3VideoStatisticResoultionTitle", "Resolution"), value([](const KXVideoStatistics& s) {
             // The casts match %ld, which expects a long; a width of 1280 and a height of 720 read
             // 1280x720.
             return cocoaFormat(QStringLiteral("%ldx%ld"), long(s.width), long(s.height));
         })},
        {VQX3LocalizedString("VQX3VideoStatisticFrameRateTitle", "Frame rate"), value([](const KXVideoStatistics& s) {
             return cocoaFormat(VQX3LocalizedString("VQX3CallStatisticsFpsWithNumberLabel", "%ld fps"),
                                long(s.actualFrameRate));
         })},
        {VQX3LocalizedString("VQX3VideoStatisticCodecTitle", "Codec"),
         details.codec.isEmpty() ? QStringLiteral("-") : details.codec},
        {VQX3LocalizedString("VQX3VideoStatisticBitRateTitle", "Bit rate"),
         value([&](const KXVideoStatistics& s) { return cocoaFormat(kbps, long(s.actualBitrate)); })},
        {VQX3LocalizedString("VQX3VideoStatisticMaxBitRateTitle", "Max bit rate"),
         value([&](const KXVideoStatistics& s) { return cocoaFormat(kbps, long(s.targetBitrate)); })},
        {VQX3LocalizedString("VQX3VideoStatisticRoundTripTimeTitle", "Round Trip Time"),
         cocoaFormat(ms, long(details.roundTripTimeMilliseconds))},
        {VQX3LocalizedString("VQX3VideoStatisticJitterTitle", "Jitter"),
         value([&](const KXVideoStatistics& s) { return cocoaFormat(ms, long(s.jitterBufferSizeMilliseconds)); })},
        {VQX3LocalizedString("VQX3VideoStatisticPacketLossTitle", "Packet loss"), value([](const KXVideoStatistics& s) {
             // The doubled percent sign prints as one: with the default text, a total of 12 and a
             // fraction of 3 read "12 packets/ 3%".
             return cocoaFormat(VQX3LocalizedString("VQX3CallStatisticsPacketsWithNumberLabel", "%ld packets/ %ld%%"),
                                long(s.packetLossTotal), long(s.packetLossFraction));
         })},
        {VQX3LocalizedString("VQX3StatisticEncryptionTitle", "Encryption"),
         VQX3P2PCallAudioStatisticsViewController::encryptionNameForType(unsigned(details.encryptionType))},
    };
}

void VQX3P2PCallVideoStatisticsViewController::startStatisticsTimer() {
    // A start while the timer is valid does nothing, so there are never two timers refreshing the
    // same tables. Once the old timer is no longer valid, a new one takes its place.
    if (isTimerRunning()) {
        return;
    }
    // The callbacks hold a guarded pointer instead of this, because an answer can arrive after the
    // widget has been destroyed.
    QPointer<VQX3P2PCallVideoStatisticsViewController> guard(this);
    m_timer = VQX3Timer::scheduledTimerWithTimeInterval(RefreshSeconds, true, [guard] {
        if (!guard) {
            return;
        }
        guard->retriveVideoStatistics();
        // The load arrives through its own callback, independent of the stream details, so the
        // guard is tested a second time and the tables are refilled here as well.
        VQX3ProcessorLoad::measure([guard](const QString& user, const QString& system) {
            if (guard) {
                guard->m_userCPUUsage = user;
                guard->m_systemCPUUsage = system;
                guard->reloadTables();
            }
        });
    });
    // Asks for a first run now instead of waiting for the five-second interval to pass.
    m_timer->fire();
}

void VQX3P2PCallVideoStatisticsViewController::stopStatisticsTimer() {
    // The timer object is kept after a stop, which is why isTimerRunning() asks for its validity
    // as well as its existence.
    if (m_timer) {
        m_timer->stopTimer();
    }
}

bool VQX3P2PCallVideoStatisticsViewController::isTimerRunning() const { return m_timer && m_timer->isValid(); }

void VQX3P2PCallVideoStatisticsViewController::retriveVideoStatistics() {
    auto session = m_delegate ? m_delegate->callSession() : nullptr;
    // Without a delegate or a session nothing is cleared: the figures shown last stay in place.
    if (!session) {
        return;
    }
    QPointer<VQX3P2PCallVideoStatisticsViewController> guard(this);
    session->readVideoDetailsWithCompletionHandler(
        [guard](const std::optional<QList<std::shared_ptr<KXVideoDetails>>>& details) {
            // No value and an empty list differ: no value keeps the previous streams, while an
            // empty list goes through the update and hides both sections.
            if (guard && details) {
                guard->updateWithVideoDetails(*details);
            }
        });
}

void VQX3P2PCallVideoStatisticsViewController::updateWithVideoDetails(
    const QList<std::shared_ptr<KXVideoDetails>>& details) {
    auto session = m_delegate ? m_delegate->callSession() : nullptr;
    const QList<qint32> received = session ? session->videoChannels().remoteVideoChannelIDs() : QList<qint32>();
    auto outgoing = session ? session->media().outgoingVideoChannel() : nullptr;
    m_inputVideoDetails.clear();
    m_outputVideoDetails.reset();
    // Received streams keep the order of this list, which becomes the tab order. An entry that
    // matches neither a remote channel nor the outgoing one is left out.
    for (const auto& detail : details) {
        if (!detail) {
            continue;
        }
        if (received.contains(qint32(detail->channelId))) {
            m_inputVideoDetails << detail;
        }
        // The first entry on the outgoing channel is kept; later ones with the same id don't
        // replace it.
        if (!m_outputVideoDetails && outgoing && detail->channelId == quint32(outgoing->channelId())) {
            m_outputVideoDetails = detail;
        }
    }
    // Raised even when no received stream was found, so that from now on reloadTables() fills the
    // received table with dashes instead of leaving it without rows.
    m_haveInput = true;
    const bool hasInput = !m_inputVideoDetails.isEmpty();
    const bool hasOutput = bool(m_outputVideoDetails);
    m_receivedPart->setFixedHeight(hasInput ? ReceivedHeight : 0);
    m_receivedPart->setVisible(hasInput);
    m_sentPart->setFixedHeight(hasOutput ? SentHeight : 0);
    m_sentPart->setVisible(hasOutput);
    // Stored before the listener runs, so that neededHeight() already gives the new value if the
    // listener reads it. The listener is called on every update, even when the height is the same.
    m_height = heightFor(hasInput, hasOutput);
    setFixedHeight(m_height);
    if (m_heightListener) {
        m_heightListener(m_height);
    }
    // Tabs come before tables: reloadTables() uses the current tab's index to pick from
    // m_inputVideoDetails, so the two must already agree in number.
    updateSegmentedControl();
    reloadTables();
}

void VQX3P2PCallVideoStatisticsViewController::updateSegmentedControl() {
    auto session = m_delegate ? m_delegate->callSession() : nullptr;
    QHash<qint32, std::shared_ptr<KXActiveParticipant>> participants;
    if (auto conference = session ? session->conference() : nullptr) {
        for (const auto& participant : conference->activeVideoSourceParticipants()) {
            if (participant) {
                // Keyed by video channel, so that a stream can find its sender below. If two
                // participants report the same channel, the later one replaces the earlier.
                participants.insert(participant->videoChannelId(), participant);
            }
        }
    }
    // Adding or removing tabs can change the current index, which would run reloadTables() while
    // the tabs are half rebuilt. The caller reloads once this is done.
    const QSignalBlocker blocker(m_streams);
    // Tabs are reused by position and only the difference is removed or added at the end: going
    // from 3 streams to 2 drops the last tab. With an unchanged number of streams the selected
    // position stays.
    while (m_streams->count() > m_inputVideoDetails.size()) {
        m_streams->removeTab(m_streams->count() - 1);
    }
    while (m_streams->count() < m_inputVideoDetails.size()) {
        m_streams->addTab(QString());
    }
    if (m_streams->count() > 0 && m_streams->currentIndex() < 0) {
        m_streams->setCurrentIndex(0);
    }
    auto contacts = m_contacts.lock();
    for (int i = 0; i < m_inputVideoDetails.size(); ++i) {
        const qint32 channel = qint32(m_inputVideoDetails[i]->channelId);
        auto participant = participants.value(channel);
        // A stream without a participant gets an empty label.
        const QString name = participant ? participant->displayName() : QString();
        m_streams->setTabText(i, name);
        m_streams->setTabToolTip(i, name);
        // Kept with the tab so that a late contact answer can be checked: one requested for
        // channel 7 on tab 1 is ignored if tab 1 holds channel 9 by then.
        m_streams->setTabData(i, channel);
        // The display name set above remains when the contacts are gone, the participant has no
        // address or the lookup finds no name.
        if (contacts && participant && !participant->address().isEmpty()) {
            QPointer<VQX3P2PCallVideoStatisticsViewController> guard(this);
            contacts->retrieveContactNameWithAddress(participant->address(), [guard, i, channel](const QString& found) {
                // The segment may show another stream by now.
                if (!guard || found.isEmpty() || i >= guard->m_streams->count() ||
                    guard->m_streams->tabData(i).toInt() != channel) {
                    return;
                }
                guard->m_streams->setTabText(i, found);
                guard->m_streams->setTabToolTip(i, found);
            });
        }
    }
}

void VQX3P2PCallVideoStatisticsViewController::reloadTables() {
    m_sentTable->setRows(m_outputVideoDetails ? rows(*m_outputVideoDetails, true) : QList<QPair<QString, QString>>());
    QList<QPair<QString, QString>> receivedRows;
    if (m_haveInput) {
        const int index = m_streams->currentIndex();
        if (index >= 0 && index < m_inputVideoDetails.size()) {
            receivedRows = rows(*m_inputVideoDetails[index], false);
        } else {
            // Blank details supply the nine titles. Every value is then overwritten, because round
            // trip time and encryption would otherwise show formatted defaults instead of dashes.
            KXVideoDetails none;
            receivedRows = rows(none, false);
            for (auto& row : receivedRows) {
                row.second = QStringLiteral("-");
            }
        }
    }
    m_receivedTable->setRows(receivedRows);
    // These strings change only when a measurement answers, so a reload caused by a tab or stream
    // change repeats the last load.
    m_cpuTable->setRows({
        {VQX3LocalizedString("VQX3VideoStatisticClientCPUUsageTitle", "Client CPU Usage"), m_userCPUUsage},
        {VQX3LocalizedString("VQX3VideoStatisticSystemCPUUsageTitle", "System CPU Usage"), m_systemCPUUsage},
    });
}
