/*
 * Shows a collaboration's statistics as rows of names and values, with a line of processor load
 * below. On each timer tick refresh() asks the call session's collaboration for its details and
 * separately measures the load; each answer is stored by its callback, which then has reload()
 * rebuild the display. The content sharing mode picks the transmit or receive figures, and the
 * formatters turn them into texts keyed by row name. The constructor only lays out blank rows;
 * awakeFromNib() starts the updates. The callbacks hold a QPointer because the widget may be gone
 * when they run.
 */
#include "VQX3CollaborationStatisticsViewController.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Collaboration/KXCollaboration.h"
#include "Platform/VornuKexcore/Collaboration/KXCollaborationDetails.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Video/VQX3P2PCallAudioStatisticsViewController.h"
#include "Sources/Video/VQX3P2PCallStatisticsDelegate.h"
#include "Sources/Video/VQX3ProcessorLoad.h"
#include "Sources/Video/VQX3StatisticsTable.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

using Details = std::shared_ptr<KXCollaborationDetails>;

QString notAvailable() { return QStringLiteral("N/A"); }

QString named(const char* key, const char* english) { return VQX3LocalizedString(key, english); }

// A direction-dependent row name: the prefix, one blank and the title.
QString prefixed(const QString& prefix, const char* key, const char* english) {
    // For example, "Tx/Rx" and "Codec" give "Tx/Rx Codec"; the result is both the row's label and
    // its key in the value map.
    return cocoaFormat(QStringLiteral("%@ %@"), prefix, VQX3LocalizedString(key, english));
}

} // namespace

// The value formatters: "N/A" while the direction has no figures or for an unknown (negative) one.
namespace {

QString descriptionForResolutionWidth(qint64 width, qint64 height, bool available) {
    // Half a resolution is no resolution: either figure unknown shows N/A.
    if (!available || width < 0 || height < 0) {
        return notAvailable();
    }
    return cocoaFormat(QStringLiteral("%ldx%ld"), width, height);
}

// Only negative values count as unknown; 0 is a real figure and shows as such, for example "0
// fps".
QString describe(qint64 value, bool available, const QString& format) {
    return !available || value < 0 ? notAvailable() : cocoaFormat(format, value);
}

QString descriptionForActualFrameRate(qint64 value, bool available) {
    return describe(value, available, VQX3LocalizedString("VQX3CallStatisticsFpsWithNumberLabel", "%ld fps"));
}
// Takes no availability flag: the caller passes an empty string when there are no statistics, and
// a codec not yet known looks the same.
QString descriptionForCodec(const QString& codec) { return codec.isEmpty() ? notAvailable() : codec; }
QString descriptionForActualBitRate(qint64 value, bool available) {
    return describe(value, available, VQX3LocalizedString("VQX3CallStatisticsKbpsWithNumberLabel", "%ld kbps"));
}
QString descriptionForTargerBitRate(qint64 value, bool available) {
    return describe(value, available, VQX3LocalizedString("VQX3CallStatisticsKbpsWithNumberLabel", "%ld kbps"));
}
QString descriptionForRoundTripTime(qint64 value, bool available) {
    return describe(value, available, VQX3LocalizedString("VQX3CallStatisticsMsWithNumberLabel", "%ld ms"));
}
QString descriptionForJitterMillis(qint64 value, bool available) {
    return describe(value, available, VQX3LocalizedString("VQX3CallStatisticsMsWithNumberLabel", "%ld ms"));
}
// The count and the percentage share one text, so one unknown figure makes the whole text N/A. The
// doubled percent sign prints a single one: 3 and 2 give "3 packets/ 2%".
QString descriptionForPacketLoss(qint64 count, qint64 percentage, bool available) {
    if (!available || count < 0 || percentage < 0) {
        return notAvailable();
    }
    return cocoaFormat(VQX3LocalizedString("VQX3CallStatisticsPacketsWithNumberLabel", "%ld packets/ %ld%%"), count,
                       percentage);
}
QString descriptionForWCSFrameCount(qint64 value, bool available) {
    return describe(value, available, QStringLiteral("%ld"));
}
QString descriptionForWCSFrameLost(qint64 value, bool available) {
    return describe(value, available, QStringLiteral("%ld%%"));
}
QString descriptionForWCSQueueSize(qint64 value, bool available) {
    return describe(value, available, VQX3LocalizedString("VQX3CallStatisticsKbWithNumberLabel", "%ld kb"));
}

} // namespace

VQX3CollaborationStatisticsViewController::VQX3CollaborationStatisticsViewController(
    VQX3P2PCallStatisticsDelegate* statisticsDelegate, QWidget* parent)
    : QWidget(parent), m_statisticsDelegate(statisticsDelegate) {
    setObjectName(VQX3AutomationCollaborationStatisticsViewControllerIdentifier);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    m_table = new VQX3StatisticsTable(
        VQX3AutomationCollaborationStatisticTableViewIdentifier,
        VQX3LocalizedString("VQX3CollaborationStatisticSegmentedControlLabel", "Collaboration statistics"), RowCount,
        this);
    layout->addWidget(m_table);
    m_cpuUsage = new QLabel(this);
    m_cpuUsage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_cpuUsage);
    // The 24 is the layout's top and bottom margins of 12 each, and the spacing is the single gap
    // between table and label. A change to the margins or another widget in the layout must be
    // carried into this sum.
    setFixedHeight(m_table->height() + 24 + m_cpuUsage->sizeHint().height() + layout->spacing());
    // No details are stored yet, so this fills the table with blank rows.
    reload();
}

// The timer repeats, so it is stopped here; the QPointer in its callback covers a tick that still
// arrives after the widget is gone.
VQX3CollaborationStatisticsViewController::~VQX3CollaborationStatisticsViewController() { stopStatisticsTimer(); }

// An unknown code gives an empty string, which rows() turns into "-".
QString VQX3CollaborationStatisticsViewController::sharingModeNameForType(int type) {
    switch (type) {
    case 0:
        return named("VQX3CollaborationStatisticsUnknownSharingMode", "Unknown");
    case 1:
        return QStringLiteral("BFCP-UDP");
    case 2:
        return QStringLiteral("BFCP-TCP");
    case 3:
        return QStringLiteral("BFCP-TLS");
    case 4:
        return QStringLiteral("WebCollaboration-WebSocket");
    case 5:
        return QStringLiteral("WebCollaboration-HTTP");
    default:
        return QString();
    }
}

// Codes 1 and 2 must keep the meaning they have in statisticsForCurrentDirection(), or the title
// would name one direction and the figures show the other.
QString VQX3CollaborationStatisticsViewController::contentSharingModeNameForType(int type) {
    switch (type) {
    case 0:
        return named("VQX3CollaborationStatisticsSharingModeNoneTitle", "None");
    case 1:
        return named("VQX3CollaborationStatisticsSharingModeTransmitTitle", "Transmit");
    case 2:
        return named("VQX3CollaborationStatisticsSharingModeReceiveTitle", "Receive");
    default:
        return QString();
    }
}

// The value map reads these by position: 0 is the collaboration mode, 1 the content sharing mode.
QStringList VQX3CollaborationStatisticsViewController::collaborationInformationParameters() {
    return {named("VQX3CollaborationStatisticsInformationTitle", "Collaboration Mode"),
            named("VQX3CollaborationStatisticsInformationSharingModeTitle", "Content Sharing Mode")};
}

// The order is a contract with collaborationStatisticsParameterNameToValueMap(), which fills the
// values by index 0 to 11; a row inserted here shifts the indices after it there. The list is
// built once, so the titles keep the language of the first call.
QStringList VQX3CollaborationStatisticsViewController::collaborationSentReceiverParameters() {
    static const QStringList names = [] {
        const QString both = QStringLiteral("Tx/Rx");
        const QString received = QStringLiteral("Rx");
        return QStringList{
            named("VQX3StatisticEncryptionTitle", "Encryption"),
            prefixed(both, "VQX3CollaborationStatisticResoultionTitle", "Resolution"),
            prefixed(both, "VQX3CollaborationStatisticFrameRateTitle", "Frame rate"),
            prefixed(both, "VQX3CollaborationStatisticCodecTitle", "Codec"),
            prefixed(both, "VQX3CollaborationStatisticBitRateTitle", "Actual bitrate"),
            prefixed(both, "VQX3CollaborationStatisticMaxBitRateTitle", "Max bitrate"),
            prefixed(both, "VQX3CollaborationStatisticRoundTripTimeTitle", "Round trip delay"),
            prefixed(both, "VQX3CollaborationStatisticJitterTitle", "Jitter"),
            prefixed(both, "VQX3CollaborationStatisticPacketLossTitle", "Packet lost"),
            prefixed(received, "VQX3CollaborationStatisticWCSFramesReceivedTitle", "WCS Frames Received"),
            prefixed(received, "VQX3CollaborationStatisticWCSFramesLostTitle", "WCS Frames Lost"),
            prefixed(received, "VQX3CollaborationStatisticWCSQueueSizeTitle", "WCS Queue Size"),
        };
    }();
    return names;
}

QStringList VQX3CollaborationStatisticsViewController::collaborationStatisticsParameters(const Details& details) {
    QStringList names = collaborationInformationParameters();
    // Before the first details the direction is not known; the rows are laid out as for one.
    const int mode = details ? details->contentSharingMode : 0;
    // Modes 0 to 2 give 2 + 12 = 14 names, any other mode only the two information names. The same
    // range check stands in the value map and has to change with this one.
    if (mode >= 0 && mode <= 2) {
        names << collaborationSentReceiverParameters();
    }
    return names;
}

// Mode 0 has no direction and so no statistics: its rows stay in place and their figures read N/A.
std::shared_ptr<KXCollaborationStatistics>
VQX3CollaborationStatisticsViewController::statisticsForCurrentDirection(const Details& details) {
    if (!details) {
        return nullptr;
    }
    switch (details->contentSharingMode) {
    case 1:
        return details->transmitStatistics;
    case 2:
        return details->receiveStatistics;
    default:
        return nullptr;
    }
}

// None means there is nothing to look up, either without details or with a mode outside 0 to 2.
// Mode 0 still gets a full map.
std::optional<QHash<QString, QString>>
VQX3CollaborationStatisticsViewController::collaborationStatisticsParameterNameToValueMap(const Details& details) {
    if (!details) {
        return std::nullopt;
    }
    const int mode = details->contentSharingMode;
    if (mode < 0 || mode > 2) {
        return std::nullopt;
    }
    const std::shared_ptr<KXCollaborationStatistics> statistics = statisticsForCurrentDirection(details);
    const bool available = statistics != nullptr;
    // Reads one figure through a pointer to a getter, with -1 standing for missing statistics; the
    // formatters turn a negative value into N/A.
    auto figure = [&](int (KXCollaborationStatistics::*value)() const) {
        return statistics ? qint64((statistics.get()->*value)()) : qint64(-1);
    };
    // Null when the statistics are not of the receiving kind. The three WCS rows then read N/A
    // through the -1 below, even though statistics are available.
    auto received = std::dynamic_pointer_cast<KXCollaborationReceiveStatistics>(statistics);
    auto receivedFigure = [&](int (KXCollaborationReceiveStatistics::*value)() const) {
        return received ? qint64((received.get()->*value)()) : qint64(-1);
    };
    const QStringList information = collaborationInformationParameters();
    const QStringList names = collaborationSentReceiverParameters();
    QHash<QString, QString> map;
    map.insert(information.at(0), sharingModeNameForType(details->sharingMode));
    map.insert(information.at(1), contentSharingModeNameForType(mode));
    // Comes from the details and not from the direction's statistics, so it has a value in mode 0
    // as well.
    map.insert(names.at(0), VQX3P2PCallAudioStatisticsViewController::encryptionNameForType(details->encryptionType));
    map.insert(names.at(1), descriptionForResolutionWidth(figure(&KXCollaborationStatistics::width),
                                                          figure(&KXCollaborationStatistics::height), available));
    map.insert(names.at(2),
               descriptionForActualFrameRate(figure(&KXCollaborationStatistics::actualFrameRate), available));
    map.insert(names.at(3), descriptionForCodec(statistics ? statistics->codec() : QString()));
    map.insert(names.at(4), descriptionForActualBitRate(figure(&KXCollaborationStatistics::actualBitrate), available));
    // The row titled "Max bitrate" is filled from targetBitrate().
    map.insert(names.at(5), descriptionForTargerBitRate(figure(&KXCollaborationStatistics::targetBitrate), available));
    map.insert(names.at(6),
               descriptionForRoundTripTime(figure(&KXCollaborationStatistics::roundTripTimeMilliseconds), available));
    map.insert(names.at(7), descriptionForJitterMillis(figure(&KXCollaborationStatistics::jitterMillis), available));
    map.insert(names.at(8),
               descriptionForPacketLoss(figure(&KXCollaborationStatistics::packetLossCount),
                                        figure(&KXCollaborationStatistics::packetLossPercentage), available));
    map.insert(names.at(9),
               descriptionForWCSFrameCount(receivedFigure(&KXCollaborationReceiveStatistics::frameCount), available));
    map.insert(names.at(10), descriptionForWCSFrameLost(
                                 receivedFigure(&KXCollaborationReceiveStatistics::frameLossPercentage), available));
    map.insert(names.at(11),
               descriptionForWCSQueueSize(receivedFigure(&KXCollaborationReceiveStatistics::queueSize), available));
    return map;
}

// The names decide which rows appear and in what order, and the map only supplies values, since a
// QHash has no order of its own.
QList<QPair<QString, QString>> VQX3CollaborationStatisticsViewController::rows(const Details& details) {
    QList<QPair<QString, QString>> rows;
    const QStringList names = collaborationStatisticsParameters(details);
    if (!details) {
        // Before the first details only the number of names matters: the rows are blank but take
        // up their final space.
        for (int row = 0; row < names.size(); ++row) {
            rows.append({QString(), QString()});
        }
        return rows;
    }
    const auto map = collaborationStatisticsParameterNameToValueMap(details);
    for (const QString& name : names) {
        // With a mode of 7 the map is none and there are two names, so both rows show "-". An
        // empty value, as from an unknown sharing type, shows the same.
        const QString value = map ? map->value(name) : QString();
        rows.append({name, value.isEmpty() ? QStringLiteral("-") : value});
    }
    return rows;
}

// The keys are the localized titles, so reload() must look the values up with the same keys and
// English texts.
QHash<QString, QString> VQX3CollaborationStatisticsViewController::CPUUsageParameterNameToValueMap() const {
    return {{named("VQX3VideoStatisticClientCPUUsageTitle", "Client CPU Usage"), m_userCPUUsage},
            {named("VQX3VideoStatisticSystemCPUUsageTitle", "System CPU Usage"), m_systemCPUUsage}};
}

void VQX3CollaborationStatisticsViewController::awakeFromNib() {
    // The placeholders go in before the timer starts, because starting it also fires it, and a
    // measured load must not be overwritten by them.
    m_userCPUUsage = QStringLiteral("-");
    m_systemCPUUsage = QStringLiteral("-");
    startStatisticsTimer();
    // Needed when the timer was already running: startStatisticsTimer() then returns without
    // firing.
    acquireCollaborationDetails();
}

void VQX3CollaborationStatisticsViewController::startStatisticsTimer() {
    // A second start would replace the pointer to a timer that is still running, and
    // stopStatisticsTimer() could no longer reach it.
    if (isTimerRunning()) {
        return;
    }
    QPointer<VQX3CollaborationStatisticsViewController> guard(this);
    m_obtainStatisticTimer = VQX3Timer::scheduledTimerWithTimeInterval(RefreshSeconds, true, [guard] {
        if (guard) {
            guard->refresh();
        }
    });
    // Fired at once so that the first figures do not wait a whole interval.
    m_obtainStatisticTimer->fire();
}

// The pointer is kept after stopping; isTimerRunning() relies on the timer's validity, so a later
// start can put a new timer in its place.
void VQX3CollaborationStatisticsViewController::stopStatisticsTimer() {
    if (m_obtainStatisticTimer) {
        m_obtainStatisticTimer->stopTimer();
    }
}

bool VQX3CollaborationStatisticsViewController::isTimerRunning() const {
    return m_obtainStatisticTimer && m_obtainStatisticTimer->isValid();
}

// The two requests are independent: the load is measured and the panel redrawn even when there is
// no collaboration to ask.
void VQX3CollaborationStatisticsViewController::refresh() {
    acquireCollaborationDetails();
    QPointer<VQX3CollaborationStatisticsViewController> guard(this);
    VQX3ProcessorLoad::measure([guard](const QString& user, const QString& system) {
        if (guard) {
            guard->m_userCPUUsage = user;
            guard->m_systemCPUUsage = system;
            guard->reload();
        }
    });
}

// A null delegate, session or collaboration ends this quietly, and the details stored last stay on
// display.
void VQX3CollaborationStatisticsViewController::acquireCollaborationDetails() {
    QPointer<VQX3CollaborationStatisticsViewController> guard(this);
    auto session = m_statisticsDelegate ? m_statisticsDelegate->callSession() : nullptr;
    auto collaboration = session ? session->sharing().collaborationState().collaboration : nullptr;
    if (collaboration) {
        collaboration->acquireCollaborationDetailsWithCompletionHandler(
            [guard](const Details& details, const std::optional<Error>& error) {
                if (!guard) {
                    return;
                }
                // An error is only logged; the previous details stay on screen until a later
                // request succeeds.
                if (error) {
                    VQX3Log::error("[%@] Cannot acquireCollaborationDetailsWithCompletionHandler due to error: %@",
                                   ClassName, error->localizedDescription());
                    return;
                }
                guard->showCollaborationDetails(details);
            });
    }
}

// Null details are stored too and bring back the blank rows.
void VQX3CollaborationStatisticsViewController::showCollaborationDetails(const Details& details) {
    m_collaborationDetails = details;
    reload();
}

void VQX3CollaborationStatisticsViewController::reload() {
    // Without details the flag keeps its last value.
    if (m_collaborationDetails) {
        m_collabStatsAvaiable = statisticsForCurrentDirection(m_collaborationDetails) != nullptr;
    }
    const auto shown = rows(m_collaborationDetails);
    // More rows than the table was made for are logged and then cut off at RowCount, not treated
    // as fatal.
    if (shown.size() > RowCount) {
        VQX3Log::error("[%@] Collaboration information parameters number inconsistency", ClassName);
    }
    // A direction the panel does not know has the two information rows alone.
    m_table->setRowsAndCount(shown.mid(0, RowCount));
    const auto cpu = CPUUsageParameterNameToValueMap();
    QStringList parts;
    // The list fixes the order, client before system, which the hash does not. Before the first
    // measurement awakeFromNib()'s placeholders make the line read "Client CPU Usage: -    System
    // CPU Usage: -".
    for (const QString& name : {named("VQX3VideoStatisticClientCPUUsageTitle", "Client CPU Usage"),
                                named("VQX3VideoStatisticSystemCPUUsageTitle", "System CPU Usage")}) {
        parts << cocoaFormat(QStringLiteral("%@: %@"), name, cpu.value(name));
    }
    m_cpuUsage->setText(parts.join(QStringLiteral("    ")));
}
