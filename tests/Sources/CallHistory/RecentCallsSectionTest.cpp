#include "CallLogEntries.h"

#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/CallHistory/VQX3NexboardCallLogsSectionDataProvider.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "fixtures/ComponentAssembly/DefaultContainerHistorySession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace CallLogEntries;

class SectionUpdates : public VQX3NexboardSectionDelegate {
public:
    void sectionDataDidUpdate() override { ++updates; }
    int updates = 0;
};

struct Started {
    QString number;
    bool dialingRules = false;
    VQX3VideoType videoType = VQX3VideoType::NoVideo;
};

} // namespace

TEST(RecentCallsSectionTest, AVideoCallBackDialsVoicemailOnlyForTheVoicemailNumberItself) {
    const struct {
        const char* remote;
        bool mirrowel;
        const char* voicemail;
        const char* dialled;
    } cases[] = {
        {"123", true, "+1 (555) 010-0123", "123"},
        {"15550100123", true, "+1 (555) 010-0123", "+1 (555) 010-0123"},
        {"15550100123", false, "+1 (555) 010-0123", "15550100123"},
        {"5000", true, "", "5000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3NexboardCallLogsSectionDataProvider::numberForVideoCallBack(
                      QString::fromLatin1(c.remote), c.mirrowel, QString::fromLatin1(c.voicemail)),
                  QString::fromLatin1(c.dialled))
            << c.remote;
    }
}

TEST(RecentCallsSectionTest, TheNewestThreeEntriesAreShownAndCalledBack) {
    VQX3CallLogItem::setCallGatesProvider([](bool, bool) { return true; });
    auto manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                         VQX3AlertHandler::sharedInstance());
    auto updates = std::make_shared<SectionUpdates>();
    VQX3NexboardCallLogsSectionDataProvider section(manager, TestSupport::defaultContainerHistorySession(), {2, true},
                                                    updates);
    QList<Started> started;
    QList<VQX3VerdakDialRequest> joined;
    section.setCallStarter([&](const QString& n, bool rules, VQX3VideoType video) {
        started.append({n, rules, video});
    });
    section.setMeetingJoiner([&](const VQX3VerdakDialRequest& r) { joined.append(r); });

    EXPECT_EQ(section.numberOfRowsInSection(), 2) << "header and placeholder";
    std::unique_ptr<QWidget> placeholder(section.contentViewForRow(1, nullptr));
    EXPECT_EQ(static_cast<VQX3PlaceholderView*>(placeholder.get())->text(), QStringLiteral("Loading History..."));

    const QDateTime start = QDateTime::currentDateTime().addSecs(-600);
    auto meeting = std::make_shared<KXCallLogItem>(*entry(1, 4, QStringLiteral("room@portal"), start));
    meeting->conferenceId = QStringLiteral("778899");
    meeting->virtualRoomName = QStringLiteral("Design Review");
    manager->callLogServiceDidLoad(nullptr,
                                   {meeting, entry(2, 1, QStringLiteral("5001"), start.addSecs(-600)),
                                    entry(3, 4, QStringLiteral("5002"), start.addSecs(-1200)),
                                    entry(4, 5, QStringLiteral("5003"), start.addSecs(-1800))},
                                   0);
    EXPECT_EQ(updates->updates, 1);
    EXPECT_EQ(section.sectionDataCount(), 4) << "the whole history, transferred calls too";
    EXPECT_EQ(section.numberOfContentRows(), 3);
    EXPECT_EQ(section.numberOfRowsInSection(), 4) << "this section has no footer";
    EXPECT_EQ(section.heightOfRow(0), 38);
    EXPECT_EQ(section.heightOfRow(2), 42);

    QWidget board;
    auto* layout = new QVBoxLayout(&board);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<VQX3LightCallLogRowView*> rows;
    for (qsizetype row = 1; row <= section.numberOfContentRows(); ++row) {
        auto* view = static_cast<VQX3LightCallLogRowView*>(section.contentViewForRow(row, &board));
        layout->addWidget(view);
        rows.append(view);
    }
    board.resize(360, 3 * 42);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    EXPECT_EQ(rows[0]->nameLabelView()->text(), QStringLiteral("Design Review"));
    EXPECT_EQ(rows[1]->nameLabelView()->text(), QStringLiteral("5001"));

    QTest::mouseClick(rows[1]->redialButton(), Qt::LeftButton);
    QTest::mouseClick(rows[2]->redialButton(), Qt::LeftButton);
    QTest::mouseClick(rows[0]->redialButton(), Qt::LeftButton);
    section.videoCallForCallLogWithIndex(0); // out of bounds: nothing
    section.videoCallForCallLogWithIndex(1);
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0].number, QStringLiteral("5001"));
    EXPECT_TRUE(started[0].dialingRules);
    EXPECT_EQ(started[1].number, QStringLiteral("5002"));
    EXPECT_FALSE(started[1].dialingRules);
    ASSERT_EQ(joined.size(), 2);
    EXPECT_EQ(joined[0].videoType, VQX3VideoType::NoVideo);
    EXPECT_EQ(joined[1].videoType, VQX3VideoType::VideoEnabled);
    board.grab().save(QDir::temp().filePath(QStringLiteral("lorimel-recent-calls.png")));
    VQX3CallLogItem::setCallGatesProvider({});
}
