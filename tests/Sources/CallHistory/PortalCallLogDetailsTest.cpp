#include "CallLogEntries.h"

#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/CallHistory/VQX3CallLogMeetingJoin.h"
#include "Sources/CallHistory/VQX3PortalCallLogDetailsView.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"

#include "Platform/VornuKexcore/CallLogs/KXCallLogService.h"

#include "support/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

TEST(PortalCallLogDetailsTest, ShowsTheMeetingRejoinsItAndRemovesItFromTheHistory) {
    using namespace CallLogEntries;
    VQX3CallLogItem::setCallGatesProvider([](bool, bool) { return true; });
    QTemporaryDir folder;
    auto service = std::make_shared<KXCallLogService>(QStringLiteral("alice@lorimel.test"),
                                                      folder.filePath(QStringLiteral("CallLogs.sqlite")));
    auto manager = std::make_shared<VQX3CallLogsManager>();
    manager->updateCallLogService(service);
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->state() == VQX3CallLogsManager::State::Loaded; }));

    KXCallLogItem meeting =
        *entry(0, 4, QStringLiteral("room@portal"), QDateTime::currentDateTime().addSecs(-900), QString(), 600);
    meeting.conferenceId = QStringLiteral("778899");
    meeting.conferencePasscode = QStringLiteral("secret-1234");
    meeting.virtualRoomName = QStringLiteral("Design Review");
    meeting.portalURL = QUrl(QStringLiteral("https://portal.lorimel.test/room"));
    meeting.localUserName = QStringLiteral("Alice Archer");
    meeting.conferenceRemoteParticipants = {{1, QStringLiteral("Bob Brandt"), QStringLiteral("bob")},
                                            {1, QString(), QStringLiteral("carol")}};
    service->addCallLog(meeting);
    service->addCallLog(*entry(0, 1, QStringLiteral("5001"), QDateTime::currentDateTime().addSecs(-60)));
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->callLogsCount() == 2; }));

    VQX3PortalCallLogDetailsView details(manager, manager->callLogItemForRow(1));
    QList<VQX3VerdakDialRequest> joined;
    bool removed = false;
    details.setMeetingJoiner([&](const VQX3VerdakDialRequest& request) { joined.append(request); });
    details.setRemovedHandler([&] { removed = true; });
    details.resize(420, 420);
    details.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&details));

    EXPECT_EQ(details.nameLabel()->text(), QStringLiteral("Design Review"));
    QStringList values;
    for (const auto* label : details.meetingDataValues()) {
        values.append(label->text());
    }
    EXPECT_EQ(values, QStringList({QStringLiteral("Design Review"), QStringLiteral("https://portal.lorimel.test/room"),
                                   QStringLiteral("778899"), QStringLiteral("No"), QStringLiteral("Alice Archer")}))
        << "the passcode is never shown";
    ASSERT_EQ(details.participantRows().size(), 2);
    EXPECT_EQ(details.participantRows().at(1)->text(), QStringLiteral("carol"));

    details.presentationOnlyCheckBox()->setChecked(true);
    QTest::mouseClick(details.joinButton(), Qt::LeftButton);
    // Presentation-only asks for the number the portal calls back first.
    EXPECT_TRUE(joined.isEmpty());
    auto* callback = details.meetingJoin()->automaticCallbackViewController();
    ASSERT_TRUE(callback);
    QTest::keyClicks(callback->numberField(), QStringLiteral("5551234"));
    QTest::mouseClick(callback->callButton(), Qt::LeftButton);
    ASSERT_EQ(joined.size(), 1);
    EXPECT_EQ(joined[0].callbackNumber, QStringLiteral("5551234"));
    EXPECT_EQ(joined[0].conferenceID, QStringLiteral("778899"));
    EXPECT_EQ(joined[0].conferencePasscode, QStringLiteral("secret-1234"));
    EXPECT_TRUE(joined[0].presentationOnlyMode);
    details.grab().save(QDir::temp().filePath(QStringLiteral("lorimel-portal-details.png")));

    ASSERT_TRUE(details.removeCallHistoryButton()->isEnabled());
    QTest::mouseClick(details.removeCallHistoryButton(), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::runUntil([&] { return removed; }));
    EXPECT_EQ(manager->callLogsCount(), 1u);
    EXPECT_EQ(manager->callLogItemForRow(0)->remoteNumber(), QStringLiteral("5001"));
    manager->updateCallLogService(nullptr);
    VQX3CallLogItem::setCallGatesProvider({});
}
