#include "CallLogEntries.h"

#include "Sources/CallHistory/VQX3CallDetailsView.h"
#include "Sources/CallHistory/VQX3CallLogContact.h"
#include "Sources/CallHistory/VQX3CallLogsListView.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace CallLogEntries;

struct Dialled {
    QString number;
    bool video = false;
    bool dialingRules = false;
};

class CallHistoryViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        VQX3CallLogItem::setCallGatesProvider([](bool, bool) { return true; });
        VQX3CallLogItem::setSipUsernameProvider([] { return QStringLiteral("4100"); });
        manager = std::make_shared<VQX3CallLogsManager>();
    }
    void TearDown() override {
        VQX3CallLogItem::setCallGatesProvider({});
        VQX3CallLogItem::setSipUsernameProvider({});
    }

    void loadHistory() {
        const QDateTime today = QDateTime::currentDateTime().addSecs(-3600);
        auto meeting = std::make_shared<KXCallLogItem>(*entry(10, 4, QStringLiteral("room@portal"), today, {}, 1800));
        meeting->conferenceId = QStringLiteral("778899");
        meeting->virtualRoomName = QStringLiteral("Design Review");
        meeting->portalURL = QUrl(QStringLiteral("https://portal.lorimel.test"));
        meeting->localUserName = QStringLiteral("Alice");
        auto carol = [&](qint64 id, int minutes) {
            auto item =
                std::make_shared<KXCallLogItem>(*entry(id, 1, QStringLiteral("5001"), today.addSecs(-60 * minutes)));
            item->remoteParticipants = {{1, QStringLiteral("Carol Chen"), QStringLiteral("5001")}};
            return KXCallLogItemPtr(item);
        };
        auto dave = std::make_shared<KXCallLogItem>(
            *entry(20, 4, QStringLiteral("5002"), today.addSecs(-7200), QStringLiteral("4200"), 125));
        dave->remoteParticipants = {{2, QStringLiteral("Dave Diaz"), QStringLiteral("5002")}};
        manager->callLogServiceDidLoad(nullptr, {meeting, carol(11, 10), carol(12, 20), dave}, 0);
    }

    std::shared_ptr<VQX3CallLogsManager> manager;
};

QString grab(QWidget& widget, const QString& name) {
    const QString path = QDir::temp().filePath(name);
    widget.grab().save(path);
    return path;
}

} // namespace

TEST_F(CallHistoryViewsTest, AnEmptyListShowsItsStateAsPlaceholder) {
    VQX3CallLogsListView list(manager);
    ASSERT_NE(list.placeholderView(), nullptr);
    EXPECT_EQ(list.placeholderView()->text(), QStringLiteral("Loading History..."));
    manager->callLogServiceDidLoad(nullptr, {}, 0);
    EXPECT_EQ(list.placeholderView()->text(), QStringLiteral("Your recent calls will appear here"));
    manager->callLogServiceDidLoad(nullptr, {}, 2);
    list.reloadData();
    EXPECT_EQ(list.placeholderView()->text(), QStringLiteral("History is not available"));
    EXPECT_TRUE(list.rows().isEmpty());
}

TEST_F(CallHistoryViewsTest, CallBackRejoinAndDetailsAreClickedInTheList) {
    loadHistory();
    VQX3CallLogsListView list(manager);
    QList<Dialled> dialled;
    QList<VQX3VerdakDialRequest> joined;
    VQX3CallLogItemPtr details;
    list.setCallStarter([&](const QString& number, bool video, bool rules) { dialled.append({number, video, rules}); });
    list.setMeetingJoiner([&](const VQX3VerdakDialRequest& request) { joined.append(request); });
    list.setDetailsHandler([&](const VQX3CallLogItemPtr& item) { details = item; });
    list.resize(640, 240);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    ASSERT_EQ(list.rows().size(), 3);
    EXPECT_FALSE(list.placeholderView() && list.placeholderView()->isVisible());
    const auto* meetingRow = list.rows().at(0);
    const auto* carolRow = list.rows().at(1);
    const auto* daveRow = list.rows().at(2);
    EXPECT_EQ(meetingRow->nameLabelView()->text(), QStringLiteral("Design Review"));
    EXPECT_EQ(carolRow->nameLabelView()->text(), QStringLiteral("Carol Chen (2)"));
    EXPECT_EQ(carolRow->durationLabel()->text(), QStringLiteral("Missed"));
    EXPECT_EQ(carolRow->redailButton()->objectName(),
              QStringLiteral("VQX3AutomationCallLogsMissedRedialButtonIdentifier"));
    EXPECT_EQ(daveRow->durationLabel()->text(), QStringLiteral("02:05"));
    EXPECT_EQ(daveRow->bridgedLineOwnerLabel()->text(), QStringLiteral("4200"));

    auto* carolAudio =
        carolRow->findChild<VQX3HoverButton*>(QStringLiteral("VQX3AutomationCallLogsListAudioButtonIdentifier"));
    ASSERT_NE(carolAudio, nullptr);
    EXPECT_FALSE(carolAudio->accessibleName().isEmpty());
    QTest::mouseClick(carolAudio, Qt::LeftButton);
    QTest::mouseClick(daveRow->videoButton(), Qt::LeftButton);
    ASSERT_EQ(dialled.size(), 2);
    EXPECT_EQ(dialled[0].number, QStringLiteral("5001"));
    EXPECT_FALSE(dialled[0].video);
    EXPECT_TRUE(dialled[0].dialingRules);
    EXPECT_EQ(dialled[1].number, QStringLiteral("5002"));
    EXPECT_TRUE(dialled[1].video);
    EXPECT_FALSE(dialled[1].dialingRules) << "an outgoing call's number is dialled as it was";

    QTest::mouseClick(meetingRow->audioButton(), Qt::LeftButton);
    ASSERT_EQ(joined.size(), 1) << "a past portal meeting is rejoined, not dialled";
    EXPECT_EQ(joined[0].conferenceID, QStringLiteral("778899"));
    EXPECT_FALSE(joined[0].presentationOnlyMode);
    EXPECT_EQ(dialled.size(), 2);

    QTest::mouseClick(carolRow->moreInfoButton(), Qt::LeftButton);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->mergedCount(), 2);
    const QString png = grab(list, QStringLiteral("lorimel-history-list.png"));
    EXPECT_FALSE(QImage(png).isNull());
}

TEST_F(CallHistoryViewsTest, TheDetailsShowEachCallAndFollowARebuild) {
    loadHistory();
    VQX3CallDetailsView carol(manager, manager->callLogItemForRow(1));
    QList<std::pair<VQX3CallLogItemPtr, bool>> calls;
    carol.setCallHandler([&](const VQX3CallLogItemPtr& item, bool video) { calls.append({item, video}); });
    carol.resize(420, 260);
    carol.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&carol));
    EXPECT_EQ(carol.nameLabel()->text(), QStringLiteral("Carol Chen (2)"));
    EXPECT_EQ(carol.callLines().size(), 2);
    EXPECT_TRUE(carol.callLines().first()->text().endsWith(QStringLiteral("Missed")));
    EXPECT_FALSE(carol.rejoinButton()->isVisible());
    QTest::mouseClick(carol.audioButton(), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].first->remoteNumber(), QStringLiteral("5001"));
    grab(carol, QStringLiteral("lorimel-history-details.png"));

    // A rebuild makes new groups; the details find theirs again.
    manager->callLogServiceDidAddCallLogs(
        nullptr, {entry(13, 1, QStringLiteral("5001"), carol.callLogItem()->startDate().addSecs(60))});
    EXPECT_EQ(carol.callLines().size(), 3);

    VQX3CallDetailsView meeting(manager, manager->callLogItemForRow(0));
    meeting.setCallHandler([&](const VQX3CallLogItemPtr& item, bool video) { calls.append({item, video}); });
    meeting.resize(420, 200);
    meeting.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&meeting));
    EXPECT_TRUE(meeting.rejoinButton()->isVisible());
    EXPECT_FALSE(meeting.audioButton()->isVisible());
    QTest::mouseClick(meeting.rejoinButton(), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].first->conferenceId(), QStringLiteral("778899"));
    grab(meeting, QStringLiteral("lorimel-history-meeting-details.png"));
}

TEST_F(CallHistoryViewsTest, ANumberPickedInAContactMenuIsTheNumberDialled) {
    loadHistory();
    VQX3CallLogsListView list(manager);
    QList<Dialled> dialled;
    QList<VQX3VerdakDialRequest> joined;
    list.setCallStarter([&](const QString& number, bool video, bool rules) { dialled.append({number, video, rules}); });
    list.setMeetingJoiner([&](const VQX3VerdakDialRequest& request) { joined.append(request); });

    // A portal entry known only by its room name is not a meeting to rejoin.
    auto roomOnly = std::make_shared<KXCallLogItem>(*entry(30, 4, QStringLiteral("room@portal"), QDateTime()));
    roomOnly->virtualRoomName = QStringLiteral("Lobby");
    list.contextMenuDidRequestCallWithAddress(QStringLiteral("+1 555 0100"),
                                              std::make_shared<VQX3CallLogItem>(roomOnly), true);
    list.contextMenuDidRequestCallWithAddress(QStringLiteral("5009"), manager->callLogItemForRow(1), false);
    ASSERT_EQ(dialled.size(), 2);
    EXPECT_EQ(dialled[0].number, QStringLiteral("+1 555 0100"));
    EXPECT_TRUE(dialled[0].video);
    EXPECT_EQ(dialled[1].number, QStringLiteral("5009"));
    list.contextMenuDidRequestCallWithAddress(QStringLiteral("5009"), manager->callLogItemForRow(0), false);
    EXPECT_EQ(joined.size(), 1) << "a meeting with a conference id is rejoined whatever number is picked";
}

TEST_F(CallHistoryViewsTest, DraggedEntriesBecomeContactsOfTheGroupsTakenAtTheStart) {
    loadHistory();
    VQX3CallLogsListView list(manager);
    const auto carol = manager->callLogItemForRow(1);
    const auto dragged = list.callLogContactsForDraggedRows({2, 1});
    // A reload while the drag runs does not change what is dragged.
    manager->callLogServiceDidRemoveCallLogs(nullptr, carol->memberCallLogItems());
    ASSERT_TRUE(TestSupport::runUntil([&] { return dragged->size() == 2; }));
    auto first = std::static_pointer_cast<VQX3CallLogContact>(dragged->at(0));
    EXPECT_EQ(first->callLogItem(), carol);
    ASSERT_EQ(first->callEndpoints().size(), 1);
    EXPECT_EQ(first->callEndpoints().first().address(), QStringLiteral("5001"));
    EXPECT_EQ(first->callEndpoints().first().typeName(), QStringLiteral("Phone"));
    EXPECT_TRUE(first->mailEndpoints().isEmpty());
    EXPECT_EQ(first->contactDisplayForCase(0, 0), QStringLiteral("Carol Chen (2)"));
    EXPECT_EQ(std::static_pointer_cast<VQX3CallLogContact>(dragged->at(1))->callLogItem()->remoteNumber(),
              QStringLiteral("5002"));
}
