/*
 * Checks the call statistics from the bottom up. The first tests feed hand-made figures to the
 * static formatting and calculating functions and compare the resulting rows, with no call
 * involved. The later ones place an answered call on the call engine fixture, open the statistics
 * window over it and watch its tabs, tables and timer follow the session. Figures there arrive
 * asynchronously, so those tests wait with runUntil for a value to appear before they compare the
 * rest. State shared by the whole process, such as the clock and the collaboration answers, is put
 * back by the test that replaces it.
 */
#include "fixtures/CallEngine/CallSessionAnswers.h"
#include "fixtures/CallEngine/CallEngineFixture.h"
#include "fixtures/CallEngine/GivenSession.h"

#include "Platform/VornuKexcore/Calls/KXAudioDetails.h"
#include "Platform/VornuKexcore/Calls/KXVideoDetails.h"
#include "Platform/VornuKexcore/Media/KXMediaThread.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3CollaborationNotifications.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/UserNotifications/VQX3ConferenceCapabilityNotificationView.h"
#include "Sources/UserNotifications/VQX3UserNotification.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Collaboration/KXCollaboration.h"
#include "Platform/VornuKexcore/Collaboration/KXCollaborationDetails.h"
#include "Sources/Video/VQX3CollaborationStatisticsViewController.h"
#include "Sources/Video/VQX3GeneralConferenceStatisticsUtils.h"
#include "Sources/Video/VQX3P2PCallAudioStatisticsViewController.h"
#include "Sources/Video/VQX3P2PCallStatisticsWindowController.h"
#include "Sources/Video/VQX3P2PCallVideoStatisticsViewController.h"
#include "Sources/Video/VQX3ProcessUsage.h"
#include "Sources/Video/VQX3StatisticsTable.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {
using Audio = VQX3P2PCallAudioStatisticsViewController;
using Video = VQX3P2PCallVideoStatisticsViewController;

// Gives the value of the first row with that title. An absent row yields a marker instead of an
// empty string, so a check for an empty value fails if the row itself has gone.
QString valueOf(const QList<QPair<QString, QString>>& rows, const QString& title) {
    for (const auto& row : rows) {
        if (row.first == title) {
            return row.second;
        }
    }
    return QStringLiteral("<missing>");
}
} // namespace

TEST(CallStatisticsRows, AudioFiguresReadAsTheirFormats) {
    struct Name {
        unsigned type;
        QString name;
    };
    // Type 7 lies outside the known range and reads the same as 0, so an unknown type shows as no
    // encryption and not as an empty cell.
    for (const Name& c : QList<Name>{{0, QStringLiteral("None")},
                                     {7, QStringLiteral("None")},
                                     {1, QStringLiteral("AES 128 / SHA 1 HMAC 80")},
                                     {4, QStringLiteral("AES 256 / SHA 1 HMAC 32")}}) {
        EXPECT_EQ(Audio::encryptionNameForType(c.type), c.name) << c.type;
    }
    EXPECT_EQ(Audio::callTypeString(0), QStringLiteral("SIP-UA"));
    EXPECT_EQ(Audio::callTypeString(1), QStringLiteral("HTTP-UA"));
    // Unlike the encryption name, an unknown call type has no fallback word and gives an empty
    // string.
    EXPECT_EQ(Audio::callTypeString(2), QString());

    auto details = std::make_shared<KXAudioDetails>();
    details->codec = QStringLiteral("OPUS");
    details->packetizationMilliseconds = 20;
    details->numberOfPacketsTransmitted = 120;
    details->numberOfPacketsReceived = 118;
    details->localFractionLost = 1;
    details->remoteFractionLost = 2;
    details->averageLocalJitterMilliseconds = 3;
    details->averageRemoteJitterMilliseconds = 4;
    details->isMediaTunneled = true;
    details->isMediaProxied = true;
    // The second argument is the call type and the third the processor figure, which goes into the
    // first row as it is given.
    const auto rows = Audio::rows(details, 0, QStringLiteral("0.50%"));
    ASSERT_EQ(rows.size(), 17);
    EXPECT_EQ(rows.first(), qMakePair(QStringLiteral("Processor Usage"), QStringLiteral("0.50%")));
    EXPECT_EQ(valueOf(rows, QStringLiteral("Packetization")), QStringLiteral("20 ms"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("Packets Sent / Received")), QStringLiteral("120 / 118"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("Loss Local / Remote")), QStringLiteral("1% / 2%"));
    EXPECT_EQ(valueOf(rows, QStringLiteral("Jitter Local / Remote")), QStringLiteral("3 ms / 4 ms"));
    // Tunnelled and proxied together give this wording; with both flags cleared below, the same
    // row reads UDP.
    EXPECT_EQ(valueOf(rows, QStringLiteral("RTPTransport")), QStringLiteral("TLS through proxy"));
    details->isMediaTunneled = details->isMediaProxied = false;
    EXPECT_EQ(valueOf(Audio::rows(details, 2, QString()), QStringLiteral("RTPTransport")), QStringLiteral("UDP"));
    // Call type 2 has no name, yet its row must still be there: valueOf would return its marker
    // otherwise.
    EXPECT_EQ(valueOf(Audio::rows(details, 2, QString()), QStringLiteral("Call Type")), QString());
}

TEST(CallStatisticsRows, VideoFiguresAndTheTabsHeights) {
    // The flags stand for the received and the sent table. The heights add up from a base of 85:
    // the first adds 240 (325 - 85), the second 205 (290 - 85), and both together make 85 + 240 +
    // 205 = 530.
    EXPECT_EQ(Video::heightFor(true, true), 530);
    EXPECT_EQ(Video::heightFor(true, false), 325);
    EXPECT_EQ(Video::heightFor(false, true), 290);
    EXPECT_EQ(Video::heightFor(false, false), 85);
    KXVideoDetails details;
    details.codec = QStringLiteral("H.264");
    details.roundTripTimeMilliseconds = 40;
    details.encryptionType = 3;
    // The receive side alone is filled in; the transmit pointer stays null for the last check of
    // this test.
    details.receiveStatistics = std::make_shared<KXVideoStatistics>();
    details.receiveStatistics->width = 640;
    details.receiveStatistics->height = 360;
    details.receiveStatistics->actualFrameRate = 30;
    details.receiveStatistics->packetLossTotal = 12;
    details.receiveStatistics->packetLossFraction = 3;
    // False selects the received stream and true the sent one.
    const auto received = Video::rows(details, false);
    ASSERT_EQ(received.size(), 9);
    EXPECT_EQ(valueOf(received, QStringLiteral("Resolution")), QStringLiteral("640x360"));
    EXPECT_EQ(valueOf(received, QStringLiteral("Frame rate")), QStringLiteral("30 fps"));
    EXPECT_EQ(valueOf(received, QStringLiteral("Packet loss")), QStringLiteral("12 packets/ 3%"));
    EXPECT_EQ(valueOf(received, QStringLiteral("Encryption")), QStringLiteral("AES 256 / SHA 1 HMAC 80"));
    EXPECT_EQ(valueOf(Video::rows(details, true), QStringLiteral("Resolution")), QStringLiteral("-"))
        << "the sent table reads the transmit figures, which this stream lacks";
}

TEST(CallStatisticsRows, CollaborationFiguresFollowTheSharingsDirection) {
    using Collaboration = VQX3CollaborationStatisticsViewController;
    // Looks rows up by position, since titles depend on the direction. The rows are formatted anew
    // on each call, so a change to details shows in the next check.
    const auto value = [](const std::shared_ptr<KXCollaborationDetails>& details, int row) {
        return Collaboration::rows(details).at(row).second;
    };
    // Null details still give the full 14 rows, so the table keeps its size while it waits for the
    // first answer.
    const auto before = Collaboration::rows(nullptr);
    ASSERT_EQ(before.size(), 14);
    for (const auto& row : before) {
        EXPECT_TRUE(row.first.isEmpty() && row.second.isEmpty()) << "empty cells before the first answer";
    }

    auto details = std::make_shared<KXCollaborationDetails>();
    details->sharingMode = 3;
    details->encryptionType = 3;
    // Direction 0 means nobody is sharing: the three information rows are filled in, and the
    // eleven figure rows, 3 to 13, keep their titles but read N/A.
    details->contentSharingMode = 0;
    const auto none = Collaboration::rows(details);
    ASSERT_EQ(none.size(), 14);
    EXPECT_EQ(none.at(0), (QPair<QString, QString>{QStringLiteral("Collaboration Mode"), QStringLiteral("BFCP-TLS")}));
    EXPECT_EQ(none.at(1).second, QStringLiteral("None"));
    EXPECT_EQ(none.at(2).second, QStringLiteral("AES 256 / SHA 1 HMAC 80"));
    EXPECT_EQ(none.at(3).first, QStringLiteral("Tx/Rx Resolution"));
    EXPECT_EQ(none.at(13).first, QStringLiteral("Rx WCS Queue Size"));
    for (int row = 3; row < 14; ++row) {
        EXPECT_EQ(none.at(row).second, QStringLiteral("N/A")) << row;
    }

    // The values are positional. As the checks below show, 1280 and 720 are the resolution, 15 the
    // frame rate, then comes the empty codec, 512 appears as kbps in row 6, 40 as ms in row 8, and
    // the closing 4 and 1 are the lost packets and their percentage.
    KXCollaborationStatistics::Values figures{1280, 720, 15, QString(), 512, 1024, 40, 8, 4, 1};
    // Direction 1 reads the transmit figures, so the receive pointer can stay null here.
    details->contentSharingMode = 1;
    details->transmitStatistics = std::make_shared<KXCollaborationStatistics>(figures);
    EXPECT_EQ(value(details, 1), QStringLiteral("Transmit"));
    EXPECT_EQ(value(details, 3), QStringLiteral("1280x720"));
    EXPECT_EQ(value(details, 4), QStringLiteral("15 fps"));
    EXPECT_EQ(value(details, 5), QStringLiteral("N/A")) << "an empty codec";
    EXPECT_EQ(value(details, 6), QStringLiteral("512 kbps"));
    EXPECT_EQ(value(details, 8), QStringLiteral("40 ms"));
    EXPECT_EQ(value(details, 10), QStringLiteral("4 packets/ 1%"));
    EXPECT_EQ(value(details, 11), QStringLiteral("N/A")) << "only a receiver counts frames";

    figures.codec = QStringLiteral("H.264");
    // A negative number marks a figure as not known. The height is still 720, but a resolution
    // needs both parts.
    figures.width = -1;
    details->contentSharingMode = 2;
    // The receive figures carry three more values than the transmit ones: 300 lands in row 11, 3
    // in row 12 as a percentage and 12 in row 13 as kb.
    details->receiveStatistics = std::make_shared<KXCollaborationReceiveStatistics>(figures, 300, 3, 12);
    EXPECT_EQ(value(details, 1), QStringLiteral("Receive"));
    EXPECT_EQ(value(details, 3), QStringLiteral("N/A")) << "half a resolution is none";
    EXPECT_EQ(value(details, 5), QStringLiteral("H.264"));
    EXPECT_EQ(value(details, 11), QStringLiteral("300"));
    EXPECT_EQ(value(details, 12), QStringLiteral("3%"));
    EXPECT_EQ(value(details, 13), QStringLiteral("12 kb"));
    // The fraction is still 1, but without a packet count the whole cell reads N/A. The statistics
    // object is built again so that it carries the changed number.
    figures.packetLossCount = -1;
    details->receiveStatistics = std::make_shared<KXCollaborationReceiveStatistics>(figures, 300, 3, 12);
    EXPECT_EQ(value(details, 10), QStringLiteral("N/A"));

    // A direction the panel does not know lists the information rows only.
    details->contentSharingMode = 7;
    ASSERT_EQ(Collaboration::rows(details).size(), 2);
    EXPECT_EQ(value(details, 1), QStringLiteral("-"));
    // Mode 0 has a word of its own, while a number past the known modes gives an empty name.
    EXPECT_EQ(Collaboration::sharingModeNameForType(0), QStringLiteral("Unknown"));
    EXPECT_TRUE(Collaboration::sharingModeNameForType(6).isEmpty());
}

TEST(CallStatisticsRows, TheCollaborationTableHasARowPerNameOfTheDirection) {
    // The panel is used on its own here, without a call, and is handed its details directly.
    VQX3CollaborationStatisticsViewController panel(nullptr);
    VQX3StatisticsTable* table = panel.collaborationInformationTableView();
    EXPECT_EQ(table->rowCount(), 14) << "before the first answer";
    EXPECT_FALSE(panel.collabStatsAvaiable());
    // Both directions' figures come with every answer; only the current one's count.
    KXCollaborationStatistics::Values figures{1280, 720, 15, QStringLiteral("H.264"), 512, 1024, 40, 8, 4, 1};
    // One panel goes through all the cases in this order, so its table has to shrink from 14 rows
    // to 2, grow back to 14 and shrink again. Direction 0 keeps all 14 rows although no statistics
    // count as available; having rows and having figures are separate questions.
    const struct {
        int mode;
        int rows;
        const char* transport; // an unknown direction has no values: "-"
        bool available;
    } cases[] = {{1, 14, "BFCP-UDP", true},
                 {0, 14, "BFCP-UDP", false},
                 {7, 2, "-", false},
                 {2, 14, "BFCP-UDP", true},
                 {-1, 2, "-", false}};
    for (const auto& c : cases) {
        auto details = std::make_shared<KXCollaborationDetails>();
        details->sharingMode = 1;
        details->contentSharingMode = c.mode;
        details->transmitStatistics = std::make_shared<KXCollaborationStatistics>(figures);
        details->receiveStatistics = std::make_shared<KXCollaborationReceiveStatistics>(figures, 300, 3, 12);
        panel.showCollaborationDetails(details);
        // Availability follows the direction alone here, because both sets of figures are present
        // in every case: true for 1 and 2, false for 0, 7 and -1.
        EXPECT_EQ(panel.collabStatsAvaiable(), c.available) << "mode " << c.mode;
        EXPECT_EQ(table->rowCount(), c.rows) << "mode " << c.mode;
        EXPECT_EQ(table->valueForName(QStringLiteral("Collaboration Mode")), QLatin1String(c.transport)) << c.mode;
        // No row of the table is left without its name.
        for (int row = 0; row < table->rowCount(); ++row) {
            EXPECT_FALSE(table->item(row, 0)->text().isEmpty()) << "mode " << c.mode << " row " << row;
        }
    }
}

TEST(ProcessorFigures, ProcessTicksSharesAndTheMonitor) {
    // The command name may hold blanks and parentheses.
    const QString line = QStringLiteral("4242 (Lorimel (main) x) S 1 2 3 4 5 6 7 8 9 10 250 50 0 0 20 0 1");
    EXPECT_EQ(VQX3ProcessUsage::parseProcessTicks(line), std::optional<quint64>(300));
    EXPECT_FALSE(VQX3ProcessUsage::parseProcessTicks(QStringLiteral("garbage")));
    // Well formed at the start but too short to reach the time fields, so there is no result
    // rather than a partial sum.
    EXPECT_FALSE(VQX3ProcessUsage::parseProcessTicks(QStringLiteral("1 (x) S 1 2")));
    // 50 ticks at 100 ticks a second are half a second of processor time, which over an interval
    // of 1.0 second is 50 percent.
    EXPECT_NEAR(*VQX3ProcessUsage::share(100, 150, 1.0, 100), 50.0, 1e-9);
    EXPECT_FALSE(VQX3ProcessUsage::share(100, 150, 0.0, 100)) << "no interval, no figure";
    // A share this close to zero is shown like a missing one, not as 0.00%.
    EXPECT_EQ(VQX3ProcessUsage::format(0.000009), QStringLiteral("-"));
    EXPECT_EQ(VQX3ProcessUsage::format(0.5), QStringLiteral("0.50%"));
    EXPECT_EQ(VQX3ProcessUsage::format(std::nullopt), QStringLiteral("-"));

    // The conference monitor: the first firing, right after its baseline, covers only
    // those microseconds; no time at all gives no figure.
    EXPECT_FALSE(VQX3GeneralConferenceStatisticsUtils::figure(10, 0));
    // Time used over time passed, in percent: 10 of 500 is 2, and 250000 of 1000000 below is 25.
    EXPECT_NEAR(*VQX3GeneralConferenceStatisticsUtils::figure(10, 500), 2.0, 1e-9);
    EXPECT_NEAR(*VQX3GeneralConferenceStatisticsUtils::figure(250000, 1000000), 25.0, 1e-9);
    // The log line rounds to one decimal, so 12.34 becomes 12.3, while the table's format keeps
    // two.
    EXPECT_EQ(VQX3GeneralConferenceStatisticsUtils::logLine(12.34),
              QStringLiteral("[VQX3GeneralConferenceStatisticsUtils] Lorimel conference - CPU: 12.3"));
}

// Starts and stops are counted: two starts need two stops before monitoring ends, and one stop too
// many leaves it off.
TEST(ProcessorFigures, TheMonitorRunsWhileAnyConferenceWindowWantsIt) {
    auto clock = std::make_shared<ManualClock>();
    // The clock is process-wide, so it is taken out again at the end; no expectation in between
    // may return early.
    Clock::setCurrent(clock);
    VQX3GeneralConferenceStatisticsUtils::startMonitoringCPU();
    VQX3GeneralConferenceStatisticsUtils::startMonitoringCPU();
    EXPECT_TRUE(VQX3GeneralConferenceStatisticsUtils::isMonitoring());
    VQX3GeneralConferenceStatisticsUtils::stopMonitoringCPU();
    EXPECT_TRUE(VQX3GeneralConferenceStatisticsUtils::isMonitoring()) << "the second window is still open";
    VQX3GeneralConferenceStatisticsUtils::stopMonitoringCPU();
    EXPECT_FALSE(VQX3GeneralConferenceStatisticsUtils::isMonitoring());
    VQX3GeneralConferenceStatisticsUtils::stopMonitoringCPU(); // harmless
    EXPECT_FALSE(VQX3GeneralConferenceStatisticsUtils::isMonitoring());
    Clock::setCurrent(nullptr);
}

TEST(ConferenceCapabilityNotification, ClosingDiscardsTheRowsOwnNotification) {
    VQX3ConferenceCapabilityNotificationView view;
    // Configuring with null must leave an empty row, not fail. The label is then found by its
    // automation name and compared with the accessor, so both are known to mean the same widget.
    view.configureWithConferenceCapabilityNotification(nullptr);
    auto* text = view.findChild<QLabel*>(VQX3AutomationConferenceCapabilityTextIdentifier);
    ASSERT_TRUE(text);
    EXPECT_EQ(view.descriptionLabel(), text);
    EXPECT_TRUE(text->text().isEmpty());

    // Records what the view asks to have discarded, so the test can check both which notification
    // it was and that it was asked for once.
    struct Discards : VQX3AbstractNotificationControlDelegate {
        void discardUserNotification(const VQX3UserNotificationPtr& notification) override {
            discarded.append(notification);
        }
        QList<VQX3UserNotificationPtr> discarded;
    } delegate;
    view.setDelegate(&delegate);
    // A reused row discards the notification it shows now, not the one before.
    auto first = std::make_shared<VQX3UserNotification>();
    first->setAttributedMessage(QStringLiteral("<b>Video</b><br>first"));
    auto second = std::make_shared<VQX3UserNotification>();
    second->setAttributedMessage(QStringLiteral("<b>Video</b><br>second"));
    view.configureWithConferenceCapabilityNotification(first);
    view.configureWithConferenceCapabilityNotification(second);
    EXPECT_EQ(text->text(), second->attributedMessage());
    QTest::mouseClick(view.findChild<QPushButton*>(VQX3AutomationNotificationCloseButtonIdentifier), Qt::LeftButton);
    // Shared pointers compare by identity, so this holds only if the very object shown last was
    // handed over, exactly once.
    EXPECT_EQ(delegate.discarded, QList<VQX3UserNotificationPtr>{second});

    // A square card: its corner is the card's ground, not cut round.
    view.resize(240, 60);
    // A pixel this near the corner would show whatever lies behind the card if the corner were
    // rounded.
    const QImage drawn = view.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(2, 2).rgb(),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3CallForwardNotificationBackgroundColor")).rgb());
}

namespace {

// Adds video to the call engine fixture: video is switched on in the configuration and the media
// interfaces are set up, so a call can later be escalated.
class CallStatisticsTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        // Written after the base set-up and before a test places its call.
        configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), true);
        if (auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>()) {
            devices->setupMediaInterfaces();
        }
    }
    void TearDown() override {
        // Calls end first, then the events this causes are handled, then the media thread is
        // drained. Only after that may the base fixture take down what that work still uses.
        if (manager) {
            manager->endAllCalls();
        }
        settle();
        KXMediaThread::drain();
        CallEngineTest::TearDown();
    }
};

} // namespace

TEST_F(CallStatisticsTest, TheWindowIsMadeWhenFirstAskedForNotWithItsController) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    // A count is compared rather than an absolute number, since other top-level widgets may
    // already exist.
    const auto windowsBefore = QApplication::topLevelWidgets().size();
    auto statistics = std::make_unique<VQX3P2PCallStatisticsWindowController>(
        TestSupport::givenSessionOverDefaultContainer(manager), session);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore) << "every call's menu makes a controller";
    // Asking for the tab bar is what builds the window: the count rises by one, yet the window
    // stays hidden until showWindow is called.
    QTabBar* tabs = statistics->statisticsSegmentedControl();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore + 1);
    EXPECT_EQ(tabs->currentIndex(), VQX3P2PCallStatisticsWindowController::Audio);
    EXPECT_EQ(statistics->window()->windowTitle(), QStringLiteral("CALL STATISTICS"));
    EXPECT_FALSE(statistics->window()->isVisible());
}

TEST_F(CallStatisticsTest, TheWindowShowsItsTabsRowsAtTheirHeightsAndClosesWithItsCall) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    auto statistics = std::make_unique<VQX3P2PCallStatisticsWindowController>(
        TestSupport::givenSessionOverDefaultContainer(manager), session);
    statistics->showWindow();
    settle();
    QTabBar* tabs = statistics->statisticsSegmentedControl();
    EXPECT_EQ(statistics->window()->windowTitle(), QStringLiteral("CALL STATISTICS"));
    EXPECT_EQ(tabs->currentIndex(), VQX3P2PCallStatisticsWindowController::Audio);
    EXPECT_FALSE(tabs->isTabEnabled(VQX3P2PCallStatisticsWindowController::Video)) << "an audio call";
    VQX3StatisticsTable* audio = statistics->audioStatisticsViewController()->table();
    // The codec stays empty until the first figures have come in, so a filled cell tells that the
    // table can be checked.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !audio->valueForName(QStringLiteral("Codec")).isEmpty(); }));
    EXPECT_EQ(audio->rowCount(), 17);
    for (int row = 0; row < audio->rowCount(); ++row) {
        EXPECT_EQ(audio->rowHeight(row), VQX3StatisticsTable::RowHeight) << row;
    }
    EXPECT_EQ(audio->valueForName(QStringLiteral("Call Type")), QStringLiteral("SIP-UA"));
    // The processor figure comes from a worker a second later, never from the main thread.
    EXPECT_TRUE(TestSupport::runUntil(
        [&] {
            return statistics->audioStatisticsViewController()->processCPUUsage() != QStringLiteral("-") ||
                   audio->valueForName(QStringLiteral("Processor Usage")) == QStringLiteral("-");
        },
        4000));

    // Video comes: its tab opens and shows the received stream at the tab's height.
    session->media().escalateCallToVideo();
    settle();
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return tabs->isTabEnabled(VQX3P2PCallStatisticsWindowController::Video); }));
    tabs->setCurrentIndex(VQX3P2PCallStatisticsWindowController::Video);
    VQX3P2PCallVideoStatisticsViewController* video = statistics->videoStatisticsViewController();
    // Asks for a reading now instead of waiting for the next periodic one.
    video->retriveVideoStatistics();
    // Without figures the cell has no x in it (it reads - when a stream lacks them), so an x means
    // that a width and a height have arrived.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return video->receivedTable()->valueForName(QStringLiteral("Resolution")).contains(QLatin1Char('x')); }));
    // The selector offers one segment for each remote video channel.
    EXPECT_EQ(video->videoStreamSegmentedControl()->count(), session->videoChannels().remoteVideoChannelIDs().size());
    // The received table is shown, so the height is 530 when the call also sends video and 325
    // when it does not.
    EXPECT_EQ(video->neededHeight(), Video::heightFor(true, bool(session->media().outgoingVideoChannel())));
    ASSERT_TRUE(TestSupport::runUntil([&] { return statistics->statisticsView()->height() == video->neededHeight(); }));
    // With this variable set, a picture of the window is saved in that directory for looking at;
    // nothing in the test depends on it.
    const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!dir.isEmpty()) {
        statistics->window()->grab().save(QDir(dir).filePath(QStringLiteral("call-statistics.png")));
    }
    // Selecting the tab already shown changes nothing.
    const int before = statistics->previousSelectedTab();
    statistics->showStatistics();
    EXPECT_EQ(statistics->previousSelectedTab(), before);

    // The window has to close by itself when its call ends; the test never closes it.
    session->endCall();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !statistics->window()->isVisible(); }));
}

TEST_F(CallStatisticsTest, TheCollaborationTabReadsTheSessionAndKeepsItsFiguresWhenAReadFails) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    const qint64 callId = session->callId();
    auto collaboration =
        KXCollaboration::make(callId, 1, int(KXCollaborationRenderType::BFCP), QStringLiteral("Alice"));
    // A local object's destructor also runs when an ASSERT leaves the test early, so the installed
    // answers cannot reach the tests after this one.
    struct ProviderReset {
        ~ProviderReset() { CallSessionAnswers::reset<VQX3CallSessionHosts::Collaborations>(); }
    } providerReset;
    // The answer is given for this call's id alone; any other id gets a default state. The lambda
    // holds its own copies of the id and the collaboration.
    VQX3CallSessionHosts::install(CallSessionAnswers::collaborations([callId, collaboration](qint64 id) {
        return id == callId ? VQX3CallSession::CollaborationState{true, true, true, collaboration}
                            : VQX3CallSession::CollaborationState{};
    }));
    auto& server = SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
    // The panel reads at once when its timer starts and once more directly: both fail.
    server.failNext(SimulatedCollaborationOperation::AcquireCollaborationDetails, 7);
    server.failNext(SimulatedCollaborationOperation::AcquireCollaborationDetails, 7);
    auto statistics = std::make_unique<VQX3P2PCallStatisticsWindowController>(
        TestSupport::givenSessionOverDefaultContainer(manager), session);
    statistics->showWindow();
    settle();
    QTabBar* tabs = statistics->statisticsSegmentedControl();
    ASSERT_TRUE(tabs->isTabEnabled(VQX3P2PCallStatisticsWindowController::Collaboration));
    tabs->setCurrentIndex(VQX3P2PCallStatisticsWindowController::Collaboration);
    auto* panel = statistics->collaborationStatisticsViewController();
    EXPECT_TRUE(panel->isTimerRunning());
    VQX3StatisticsTable* table = panel->collaborationInformationTableView();
    // The table already has its full set of rows although no read has succeeded.
    EXPECT_EQ(table->rowCount(), VQX3CollaborationStatisticsViewController::RowCount);
    // The first read failed: nothing to show yet.
    settle();
    EXPECT_FALSE(panel->collaborationDetails());
    // Both queued failures are spent by now, so this read succeeds and brings the first details.
    panel->refresh();
    ASSERT_TRUE(TestSupport::runUntil([&] { return panel->collaborationDetails() != nullptr; }));
    EXPECT_EQ(table->valueForName(QStringLiteral("Collaboration Mode")), QStringLiteral("BFCP-UDP"));
    // Nobody is sharing in this collaboration, so the resolution below reads N/A, as the row test
    // above expects for direction 0.
    EXPECT_EQ(table->valueForName(QStringLiteral("Content Sharing Mode")), QStringLiteral("None"));
    EXPECT_EQ(table->valueForName(QStringLiteral("Tx/Rx Resolution")), QStringLiteral("N/A"));
    // A later failure keeps what was read.
    const auto kept = panel->collaborationDetails();
    server.failNext(SimulatedCollaborationOperation::AcquireCollaborationDetails, 7);
    panel->refresh();
    settle();
    // Compares the pointers: the panel must hold on to the same details object and not swap it for
    // null or an empty one.
    EXPECT_EQ(panel->collaborationDetails(), kept);

    statistics->window()->close();
    // Closing the window must stop the periodic reading, or the panel would go on asking about a
    // window nobody sees.
    EXPECT_FALSE(panel->isTimerRunning());
}

TEST_F(CallStatisticsTest, TheCollaborationTabFollowsSharingTheWhiteboardAndALibrarySharing) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    const qint64 callId = session->callId();
    struct ProviderReset {
        ~ProviderReset() { CallSessionAnswers::reset<VQX3CallSessionHosts::Collaborations>(); }
    } providerReset;
    // The answer installed below captures this by reference, so changing a field here changes what
    // the session reads next, without installing anything again.
    VQX3CallSession::CollaborationState state;
    // Existing alone is not enough: none of the three activity flags is set, so the tab stays
    // disabled.
    state.exists = true;
    VQX3CallSessionHosts::install(CallSessionAnswers::collaborations(
        [callId, &state](qint64 id) { return id == callId ? state : VQX3CallSession::CollaborationState{}; }));
    auto statistics = std::make_unique<VQX3P2PCallStatisticsWindowController>(
        TestSupport::givenSessionOverDefaultContainer(manager), session);
    statistics->showWindow();
    settle();
    QTabBar* tabs = statistics->statisticsSegmentedControl();
    constexpr int collaborationTab = VQX3P2PCallStatisticsWindowController::Collaboration;
    EXPECT_FALSE(tabs->isTabEnabled(collaborationTab)) << "a collaboration that shows nothing";

    // One change of the collaboration: the flags to answer with, the notification that announces
    // it and whether the tab should then be enabled.
    struct Step {
        const char* what;
        bool sharing, whiteboard, library, exists;
        QString notification;
        bool enabled;
    };
    // The first three steps each have a different single flag set, which shows that any one of
    // them is enough to enable the tab. The steps share one window, so each also tests the change
    // from the step before.
    const QList<Step> steps{
        {"the whiteboard is switched on", false, true, false, true,
         VQX3WhiteboardDidChangeWhiteboardSharingEnabledNotification, true},
        {"the whiteboard goes, a library sharing is received", false, false, true, true,
         VQX3ContentSharingDidEndSharingNotification, true},
        {"the library sharing ends, the screen is shared", true, false, false, true,
         VQX3ContentSharingDidStartSharingNotification, true},
        {"the collaboration is removed", false, false, false, false,
         VQX3CollaborationServiceDidRemoveCollaborationNotification, false},
    };
    for (const Step& step : steps) {
        // Every flag is written in each step, so nothing is carried over from the previous one.
        state.isSharingActive = step.sharing;
        state.isWhiteboardActive = step.whiteboard;
        state.isLibrarySharingReceivingContent = step.library;
        state.exists = step.exists;
        // The session reads the state directly and is right before anything is posted; the tab bar
        // needs the notification to look again.
        EXPECT_EQ(session->sharing().collaborationActive(), step.enabled) << step.what;
        NotificationCenter::defaultCenter().post(step.notification, QVariant());
        // Checked with no settling in between, so the window has to react while the notification
        // is being posted.
        EXPECT_EQ(tabs->isTabEnabled(collaborationTab), step.enabled) << step.what;
        if (step.enabled) {
            // Keeps the collaboration tab selected, so that the last step, which disables it,
            // finds the window on a tab it must leave.
            tabs->setCurrentIndex(collaborationTab);
        }
    }
    EXPECT_EQ(tabs->currentIndex(), int(VQX3P2PCallStatisticsWindowController::Audio))
        << "the window leaves the collaboration tab once there is nothing to show";
}
