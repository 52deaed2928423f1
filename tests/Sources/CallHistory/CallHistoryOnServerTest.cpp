/*
 * Runs the call history manager against a signed-in user on the simulated call server and checks
 * the rows it ends up with. Calls made through the server reach the user's call log service, the
 * fixture hands that service to the manager, and the tests read the rows back as short texts. A
 * restart is played by detaching the service, stopping the user and starting a new one while the
 * history file stays on disk, so the detach comes before each stop. Loads and removals report
 * later, so the tests wait for a condition, and call time passes on a manual clock.
 */
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/CallLog/SimulatedCallLogServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/CallLogs/KXCallLogService.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Calls/KXCallServiceDelegate.h"
#include "Platform/VornuKexcore/Internal/KXSQLiteFile.h"
#include "Platform/VornuKexcore/User/KXUser.h"

#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

const QString Alice = QStringLiteral("alice@lorimel.test");

// Keeps the incoming calls the user's call service offers.
class IncomingCalls : public KXCallServiceDelegate {
public:
    void callServiceDidReceiveIncomingCall(const Service&, const Call& call) override { last = call; }
    std::shared_ptr<KXCall> last;
};

// A signed-in user on the shared simulated call server, whose call history the
// application's manager follows; the user (the SDK stand-in) can be made afresh as
// after a restart.
class CallHistoryOnServerTest : public ::testing::Test {
protected:
    // The order matters: the old history file goes and the clock is set before startUser makes a
    // user, since that user's history is loaded at once. An ASSERT inside startUser ends that
    // helper alone; gtest then skips the test body because SetUp has recorded a fatal failure.
    void SetUp() override {
        QFile::remove(KXCallLogService::defaultPath());
        clock = std::make_shared<ManualClock>();
        clock->setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        Clock::setCurrent(clock);
        server = SimulatedCallServer::sharedInstance();
        server->addAccount(Alice, QStringLiteral("alice-secret"), QStringLiteral("Alice Archer"));
        SimulatedRemotePartyScript answers;
        answers.displayName = QStringLiteral("Test Line");
        answers.answerDelay = 1.0;
        server->addRemoteParty(QStringLiteral("5000"), answers);
        // One day before the clock's start, so calls missed during a test lie after it and are
        // counted again when a restart loads them.
        VQX3CallLogsManager::setLastLogoutDateProvider([] { return QDateTime(QDate(2026, 3, 1), QTime(9, 0)); });
        manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                        VQX3AlertHandler::sharedInstance());
        observer = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
            VQX3CallLogManagerDidUpdateCallLogsNotification, [this](const Notification&) { ++loads; }));
        // Errors raise the same counter as updates, so handOver also stops waiting when a load
        // ends in an error and brings no list.
        errors = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
            VQX3ErrorCenterDidAddNotification, [this](const Notification&) { ++loads; }));
        startUser();
    }
    void TearDown() override {
        // The manager lets go of the service before the user it came from is stopped and dropped.
        // A test may already have done both; stopUser then finds no user and does nothing.
        manager->updateCallLogService(nullptr);
        stopUser();
        VQX3CallLogsManager::setLastLogoutDateProvider({});
        server.reset();
    }

    void settle() { TestSupport::settle(); }
    void advance(double seconds) { TestSupport::advance(*clock, seconds); }

    // Signs in with a new KXUser on the same server, which is what a restart means in these tests.
    // It ends with the manager attached and asserts the Loaded state, so a test that wants a
    // failed load calls handOver itself.
    void startUser() {
        KXUserConfiguration configuration;
        configuration.address = Alice;
        configuration.password = QStringLiteral("alice-secret");
        configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
        user = KXUser::create(configuration, server);
        incoming = std::make_shared<IncomingCalls>();
        user->callService()->setDelegate(incoming);
        user->start();
        settle();
        ASSERT_TRUE(user->isRegistered());
        handOver();
        ASSERT_EQ(manager->state(), VQX3CallLogsManager::State::Loaded);
    }
    // Hands the user's service to the manager and waits for its load report.
    void handOver() {
        manager->updateCallLogService(user->callLogService());
        // Cleared after the hand-over, not before: what is posted while the service is being
        // switched does not count, and the wait ends at the first report that follows.
        loads = 0;
        ASSERT_TRUE(TestSupport::runUntil([&] { return loads > 0; }));
    }
    void stopUser() {
        // TearDown calls this again after tests that have stopped the user themselves, so a
        // missing user is accepted. settle() lets the stop run its course before the fixture drops
        // its reference.
        if (user) {
            user->stop();
            settle();
            user.reset();
        }
    }

    // The numbers dialled are added to the server first, as a remote party or a conference. The
    // remote party answers after 1 s, so half a second of the first step is already talk: talk =
    // 90 makes 90.5 s, expected as 01:31, and talk = 10 makes 10.5 s, expected as 00:11.
    void placeCall(const QString& number, double talk) {
        auto info = std::make_shared<KXCallCreationInfo>();
        info->setRemoteAddress(number);
        auto call = user->callService()->createCallWithInfo(info);
        call->start();
        advance(1.5);
        advance(talk);
        call->end();
        settle();
    }
    void missCall(const QString& from, const QString& name) {
        const qint64 dialog = server->placeIncomingCall(from, name, Alice);
        advance(5);
        server->remoteHangUp(dialog);
        settle();
    }
    void answerCall(const QString& from, const QString& name, double talk) {
        const qint64 dialog = server->placeIncomingCall(from, name, Alice);
        // The call has to reach the delegate before it can be accepted. The clock is not moved
        // here, so the duration is the talk alone: 30 s gives 00:30.
        settle();
        ASSERT_TRUE(incoming->last);
        incoming->last->accept();
        advance(talk);
        server->remoteHangUp(dialog);
        settle();
    }
    // Counts rows, not calls: two missed calls from one caller make a single row. Gives false when
    // the wait runs out.
    bool historyHas(quint64 entries) {
        return TestSupport::runUntil([&] { return manager->callLogsCount() == entries; });
    }
    // One text for each row in the manager's order: action type, name and duration. The types the
    // tests meet are 1 for a missed, 3 for an answered and 4 for a placed call. A group of several
    // calls carries its size in the name, as in "Carol Chen (2)".
    QStringList shown() const {
        QStringList rows;
        for (quint64 i = 0; i < manager->callLogsCount(); ++i) {
            const auto item = manager->callLogItemForRow(i);
            // The name and the duration go in through one arg() call, which fills both places in a
            // single pass. With two calls, a name that itself held "%3" would be taken for a place
            // to fill.
            rows.append(QStringLiteral("%1 %2 %3")
                            .arg(static_cast<int>(item->actionType()))
                            .arg(item->recipientDisplayNameForContact(nullptr), item->durationDescription()));
        }
        return rows;
    }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<SimulatedCallServer> server;
    std::shared_ptr<KXUser> user;
    std::shared_ptr<IncomingCalls> incoming;
    std::shared_ptr<VQX3CallLogsManager> manager;
    // Reports since the last handOver, updates and errors together. It is declared before the two
    // observers that write to it, and so outlives them.
    int loads = 0;
    std::unique_ptr<ObserverToken> observer;
    std::unique_ptr<ObserverToken> errors;
};

} // namespace

// Four calls make three rows, newest first: the two missed calls from one number merge, and their
// row still counts as two missed calls.
TEST_F(CallHistoryOnServerTest, PlacedMissedAndAnsweredCallsAreGroupedAndSurviveARestart) {
    placeCall(QStringLiteral("5000"), 90);
    missCall(QStringLiteral("sip:carol@elsewhere.test"), QStringLiteral("Carol Chen"));
    missCall(QStringLiteral("sip:carol@elsewhere.test"), QStringLiteral("Carol Chen"));
    answerCall(QStringLiteral("sip:dave@elsewhere.test"), QStringLiteral("Dave Diaz"), 30);
    ASSERT_TRUE(historyHas(3)) << shown().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(shown(), QStringList({QStringLiteral("3 Dave Diaz 00:30"), QStringLiteral("1 Carol Chen (2) 00:00"),
                                    QStringLiteral("4 Test Line 01:31")}));
    EXPECT_EQ(manager->missedCallLogs(), 2u);

    manager->setCallLogActionFilter(1);
    EXPECT_EQ(shown(), QStringList({QStringLiteral("1 Carol Chen (2) 00:00")}));
    manager->setCallLogActionFilter(-1);

    // The stand-in starts again: the history comes back from its database.
    manager->updateCallLogService(nullptr);
    stopUser();
    EXPECT_EQ(manager->callLogsCount(), 0u);
    startUser();
    EXPECT_EQ(shown(), QStringList({QStringLiteral("3 Dave Diaz 00:30"), QStringLiteral("1 Carol Chen (2) 00:00"),
                                    QStringLiteral("4 Test Line 01:31")}));
    EXPECT_EQ(manager->missedCallLogs(), 2u) << "counted again from the load since the last sign-out";

    // A call after the restart joins its group.
    missCall(QStringLiteral("sip:carol@elsewhere.test"), QStringLiteral("Carol Chen"));
    // The row count stays at three when a call joins a group, so the missed count is what shows
    // that the call has arrived.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->missedCallLogs() == 3u; }));
    EXPECT_EQ(shown().at(0), QStringLiteral("1 Carol Chen (3) 00:00"));
}

TEST_F(CallHistoryOnServerTest, RemovingAnEntryRemovesExactlyItsCalls) {
    missCall(QStringLiteral("sip:carol@elsewhere.test"), QStringLiteral("Carol Chen"));
    missCall(QStringLiteral("sip:carol@elsewhere.test"), QStringLiteral("Carol Chen"));
    placeCall(QStringLiteral("5000"), 10);
    ASSERT_TRUE(historyHas(2));
    // The placed call is newer and holds row 0, which leaves Carol's group at row 1. The item
    // stands for both of her calls, so removing it has to remove both records.
    const auto carol = manager->callLogItemForRow(1);
    ASSERT_EQ(carol->mergedCount(), 2);
    manager->removeCallLog(carol);
    EXPECT_EQ(manager->callLogsCount(), 2u) << "the list changes when the service reports the removal";
    ASSERT_TRUE(historyHas(1));
    EXPECT_EQ(shown(), QStringList({QStringLiteral("4 Test Line 00:11")}));
    EXPECT_EQ(manager->kxCallLogItemsArray().size(), 1);

    manager->updateCallLogService(nullptr);
    stopUser();
    startUser();
    EXPECT_EQ(shown(), QStringList({QStringLiteral("4 Test Line 00:11")}));
}

TEST_F(CallHistoryOnServerTest, TheServersEarlierCallsStartANewHistoryOnceAndStayGoneOnceRemoved) {
    const QDateTime now = clock->now();
    // Each entry gives number, name, type, start and duration in seconds. Carol's call is 10
    // minutes old and Bob's two hours, so Carol comes first; 252 s reads 04:12.
    SimulatedDeployment::shared().store<SimulatedCallLogServer>().setInitialHistory(
        Alice, {{QStringLiteral("1002"), QStringLiteral("Bob Brennan"), 4, now.addSecs(-7200), 252},
                {QStringLiteral("1003"), QStringLiteral("Carol Castillo"), 1, now.addSecs(-600), 0}});
    const QStringList earlier{QStringLiteral("1 Carol Castillo 00:00"), QStringLiteral("4 Bob Brennan 04:12")};
    // The user is already signed in, so the same service is handed over again to get a load that
    // meets the prepared calls.
    handOver();
    EXPECT_EQ(shown(), earlier);
    manager->updateCallLogService(nullptr);
    stopUser();
    startUser();
    EXPECT_EQ(shown(), earlier) << "taken once, not again at the next start";

    manager->removeAllCallLogs();
    // The history is now empty, as it was before the earlier calls were taken, yet the next start
    // must not take them again: emptiness alone cannot be what decides.
    ASSERT_TRUE(historyHas(0));
    manager->updateCallLogService(nullptr);
    stopUser();
    startUser();
    EXPECT_TRUE(shown().isEmpty()) << "removed calls do not come back";
}

TEST_F(CallHistoryOnServerTest, AHistoryWithCallsOfItsOwnTakesNoEarlierCalls) {
    missCall(QStringLiteral("sip:dave@elsewhere.test"), QStringLiteral("Dave Diaz"));
    ASSERT_TRUE(historyHas(1));
    SimulatedDeployment::shared().store<SimulatedCallLogServer>().setInitialHistory(
        Alice, {{QStringLiteral("1002"), QStringLiteral("Bob Brennan"), 4, clock->now().addSecs(-7200), 252}});
    // One call of the user's own is enough: the load that meets the prepared calls keeps to the
    // stored one and leaves Bob's out.
    handOver();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("1 Dave Diaz 00:00")});
}

TEST_F(CallHistoryOnServerTest, AJoinedMeetingIsLoggedAsAConferenceCall) {
    server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly sync"));
    placeCall(QStringLiteral("7000"), 60);
    ASSERT_TRUE(historyHas(1));
    const auto meeting = manager->callLogItemForRow(0);
    EXPECT_EQ(meeting->actionType(), KXCallLogActionType::Outgoing);
    EXPECT_EQ(meeting->remoteNumber(), QStringLiteral("7000"));
}

TEST_F(CallHistoryOnServerTest, FailuresOfTheServerReachTheManager) {
    auto& history = SimulatedDeployment::shared().store<SimulatedCallLogServer>();
    missCall(QStringLiteral("sip:carol@elsewhere.test"), QStringLiteral("Carol Chen"));
    ASSERT_TRUE(historyHas(1));

    history.setRemovalAllowed(false);
    EXPECT_FALSE(manager->removeCallLogAllowed());
    manager->removeCallLog(manager->callLogItemForRow(0));
    settle();
    EXPECT_EQ(manager->callLogsCount(), 1u);
    history.setRemovalAllowed(true);

    // Set for the next load alone: the first handOver ends with the manager NotAvailable, the
    // second loads the same entry again.
    history.failNextLoad(3);
    handOver();
    EXPECT_EQ(manager->state(), VQX3CallLogsManager::State::NotAvailable);
    handOver();
    EXPECT_EQ(manager->state(), VQX3CallLogsManager::State::Loaded);
    EXPECT_EQ(manager->callLogsCount(), 1u);

    history.setRemovalFails(true);
    manager->removeAllCallLogs();
    settle();
    EXPECT_EQ(manager->callLogsCount(), 1u) << "a failed removal keeps the list";
}

TEST_F(CallHistoryOnServerTest, ADamagedHistoryIsMovedAsideReplacedAndReportedAndKeepsNewCalls) {
    missCall(QStringLiteral("sip:carol@elsewhere.test"), QStringLiteral("Carol Chen"));
    ASSERT_TRUE(historyHas(1));
    manager->updateCallLogService(nullptr);
    stopUser();
    const QString path = KXCallLogService::defaultPath();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sound = file.readAll();
    file.close();
    QList<QVariantMap> replaced;
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        KXSQLiteFile::DidReplaceDamagedStoreNotification,
        [&](const Notification& notification) { replaced.append(notification.userInfo); });

    // The empty case is the least obvious: SQLite itself takes a file of no bytes for a new
    // database, while here it has to be reported and moved aside like the other two.
    const QList<std::pair<const char*, QByteArray>> cases = {
        {"not a database", QByteArray(5000, 'x')},
        {"cut short", sound.left(sound.size() / 2)},
        {"empty", QByteArray()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        replaced.clear();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closed first, so the bytes are on disk when the new user opens the history. startUser
        // also asserts Loaded: a damaged file must not end in a failed load.
        file.close();
        startUser();
        EXPECT_EQ(manager->callLogsCount(), 0u);
        ASSERT_EQ(replaced.size(), 1);
        EXPECT_EQ(replaced.first().value(KXSQLiteFile::PathKey).toString(), path);
        QFile copy(replaced.first().value(KXSQLiteFile::DamagedCopyPathKey).toString());
        EXPECT_TRUE(QFileInfo(copy.fileName()).fileName().startsWith(QStringLiteral("CallLogs.damaged-")));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), bytes);

        // The new history records the next call and keeps it across a restart.
        missCall(QStringLiteral("sip:dave@elsewhere.test"), QStringLiteral("Dave Diaz"));
        ASSERT_TRUE(historyHas(1));
        manager->updateCallLogService(nullptr);
        stopUser();
        startUser();
        EXPECT_EQ(shown(), QStringList{QStringLiteral("1 Dave Diaz 00:00")});
        EXPECT_EQ(replaced.size(), 1);
        manager->updateCallLogService(nullptr);
        stopUser();
    }
}

TEST_F(CallHistoryOnServerTest, CallsThatCannotBeWrittenAreShownKeptAndWrittenLater) {
    auto& history = SimulatedDeployment::shared().store<SimulatedCallLogServer>();
    QStringList posted;
    const ObserverToken failed = NotificationCenter::defaultCenter().addObserver(
        KXSQLiteFile::DidFailToWriteNotification,
        [&](const Notification&) { posted.append(QStringLiteral("failed")); });
    const ObserverToken written = NotificationCenter::defaultCenter().addObserver(
        KXSQLiteFile::DidWritePendingNotification,
        [&](const Notification&) { posted.append(QStringLiteral("written")); });

    history.setWritesFail(true);
    missCall(QStringLiteral("sip:carol@elsewhere.test"), QStringLiteral("Carol Chen"));
    missCall(QStringLiteral("sip:dave@elsewhere.test"), QStringLiteral("Dave Diaz"));
    ASSERT_TRUE(historyHas(2)) << "shown although not written";
    EXPECT_EQ(posted, QStringList{QStringLiteral("failed")}) << "said once";

    // The next try after the interval writes both, in order.
    history.setWritesFail(false);
    // The retry is due by the manual clock, so the test brings the time forward instead of
    // waiting.
    advance(KXCallLogService::RetryInterval);
    ASSERT_TRUE(TestSupport::runUntil([&] { return posted.size() == 2; }));
    EXPECT_EQ(posted.last(), QStringLiteral("written"));
    // An entry has a recordId above 0 once it is in the database, so this tells a written call
    // from one that is just shown.
    EXPECT_GT(manager->kxCallLogItemsArray().first()->recordId, 0);

    // A history file deleted while the program runs is written back whole, and the
    // call that found it gone and the next one go into it at once.
    QFile::remove(KXCallLogService::defaultPath());
    missCall(QStringLiteral("sip:erin@elsewhere.test"), QStringLiteral("Erin Ek"));
    ASSERT_TRUE(historyHas(3));
    missCall(QStringLiteral("sip:frank@elsewhere.test"), QStringLiteral("Frank Foy"));
    ASSERT_TRUE(historyHas(4));
    EXPECT_TRUE(QFileInfo::exists(KXCallLogService::defaultPath()));
    for (const auto& item : manager->kxCallLogItemsArray()) {
        EXPECT_GT(item->recordId, 0) << "written, not kept for later";
    }
    EXPECT_EQ(posted.size(), 2) << posted.join(QStringLiteral(", ")).toStdString();
    manager->updateCallLogService(nullptr);
    stopUser();
    startUser();
    EXPECT_EQ(manager->callLogsCount(), 4u) << shown().join(QStringLiteral(", ")).toStdString();
}

TEST_F(CallHistoryOnServerTest, AHistoryThatCannotBeWrittenKeepsNewCallsAcrossARestartAndTakesThemLater) {
    // Outside the small disk the test starts itself again inside it and returns; the steps below
    // belong to the inner run.
    if (!SmallDisk::inside()) {
        SmallDisk::runCurrentTestInside();
        return;
    }
    missCall(QStringLiteral("sip:carol@elsewhere.test"), QStringLiteral("Carol Chen"));
    ASSERT_TRUE(historyHas(1));
    manager->updateCallLogService(nullptr);
    stopUser();
    const QString path = KXCallLogService::defaultPath();
    const QString journal = QFileInfo(path).dir().filePath(QStringLiteral("CallLogs.pending.json"));
    QString error;
    ASSERT_TRUE(SmallDisk::makeReadOnly(path, &error)) << error.toStdString();

    // Told once, shown, kept beside the store, and still there after a restart.
    QStringList posted;
    const ObserverToken failed = NotificationCenter::defaultCenter().addObserver(
        KXSQLiteFile::DidFailToWriteNotification,
        [&](const Notification&) { posted.append(QStringLiteral("failed")); });
    startUser();
    ASSERT_TRUE(historyHas(1));
    missCall(QStringLiteral("sip:dave@elsewhere.test"), QStringLiteral("Dave Diaz"));
    ASSERT_TRUE(historyHas(2));
    ASSERT_TRUE(TestSupport::runUntil([&] { return QFileInfo::exists(journal); }));
    // The notice is posted on the main thread's next turn after the call is shown.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !posted.isEmpty(); }));
    EXPECT_EQ(posted, QStringList{QStringLiteral("failed")});
    manager->updateCallLogService(nullptr);
    stopUser();
    startUser();
    // Carol's call comes from the store and Dave's from the journal, joined in one list.
    ASSERT_TRUE(historyHas(2)) << shown().join(QStringLiteral(", ")).toStdString();

    // Once the store can be written the kept call goes into it and the journal goes.
    manager->updateCallLogService(nullptr);
    stopUser();
    SmallDisk::makeWritableAgain(path);
    startUser();
    ASSERT_TRUE(historyHas(2));
    EXPECT_FALSE(QFileInfo::exists(journal));
    for (quint64 row = 0; row < 2; ++row) {
        EXPECT_GT(manager->kxCallLogItemsArray().at(qsizetype(row))->recordId, 0);
    }
    QStringList rows = shown();
    // Sorted, so the check does not hang on the order in which a stored and a moved call are
    // listed.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1 Carol Chen 00:00"), QStringLiteral("1 Dave Diaz 00:00")}));
}

TEST_F(CallHistoryOnServerTest, AFolderInPlaceOfTheHistoryIsMovedAsideAndReplaced) {
    manager->updateCallLogService(nullptr);
    stopUser();
    const QString path = KXCallLogService::defaultPath();
    // The file written by the fixture's first user is in the way: mkpath cannot make a folder
    // where a file of that name exists.
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    QList<QVariantMap> replaced;
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        KXSQLiteFile::DidReplaceDamagedStoreNotification,
        [&](const Notification& notification) { replaced.append(notification.userInfo); });
    startUser();
    missCall(QStringLiteral("sip:dave@elsewhere.test"), QStringLiteral("Dave Diaz"));
    ASSERT_TRUE(historyHas(1));
    ASSERT_EQ(replaced.size(), 1);
    // The inner folder serves as a mark: finding it under the reported path shows that the folder
    // was moved with its contents, not emptied or deleted.
    EXPECT_TRUE(
        QFileInfo(replaced.first().value(KXSQLiteFile::DamagedCopyPathKey).toString() + QStringLiteral("/inside"))
            .isDir());
    manager->updateCallLogService(nullptr);
    stopUser();
    startUser();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("1 Dave Diaz 00:00")});
}
