#include "TelephonyFixture.h"

#include "Platform/VornuKexcore/CallLogs/KXCallLogService.h"
#include "Platform/VornuKexcore/CallLogs/KXCallLogServiceDelegate.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// Set in the program this test starts and kills: the data folder it keeps its history in.
constexpr char KilledRunVariable[] = "LORIMEL_CALL_LOG_KILLED_RUN";

class HistoryLoad : public KXCallLogServiceDelegate {
public:
    std::optional<QList<KXCallLogItemPtr>> items;
    void callLogServiceDidLoad(const std::shared_ptr<KXCallLogService>&, const QList<KXCallLogItemPtr>& loaded,
                               int) override {
        items = loaded;
    }
};

// The history a start finds in the folder.
QList<KXCallLogItemPtr> historyIn(const QString& user) {
    auto service = std::make_shared<KXCallLogService>(user);
    auto load = std::make_shared<HistoryLoad>();
    service->setDelegate(load);
    EXPECT_TRUE(TestSupport::runUntil([&] { return load->items.has_value(); }));
    return load->items.value_or(QList<KXCallLogItemPtr>());
}

} // namespace

using CallLogKillTest = TelephonyTest;

// The program is killed (SIGKILL: nothing of it runs any more) 0 to 50 ms after a
// call's End returned, each time in a fresh run on the same data folder: every call
// is in the history of the next start, once.
TEST_F(CallLogKillTest, ACallIsKeptWhenTheProgramIsKilledRightAfterItsEnd) {
    if (const QByteArray folder = qgetenv(KilledRunVariable); !folder.isEmpty()) {
        qputenv("XDG_DATA_HOME", folder);
        // Each run's call starts at a time of its own, as real calls do.
        clock->advance(qEnvironmentVariableIntValue("LORIMEL_CALL_LOG_KILLED_RUN_NUMBER") * 60.0);
        auto recorder = std::make_shared<TelephonyRecorder>();
        auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
        auto call = dial(user, QStringLiteral("5000"), recorder);
        call->start();
        settle();
        advance(2.5);
        ASSERT_EQ(call->state(), KXCallState::Established);
        call->end();
        std::fputs("ended\n", stdout);
        std::fflush(stdout);
        // The program goes on as it would after End, until it is killed.
        QEventLoop().exec();
        return;
    }
    const QString folder = QDir(TestSupport::homeDirectory()).filePath(QStringLiteral("killed-runs"));
    QDir().mkpath(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(KilledRunVariable), folder);
    for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE", "GTEST_FILTER"}) {
        environment.remove(QString::fromLatin1(name));
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder));

    int runs = 0;
    for (int delay = 0; delay <= 50; delay += 2) {
        QProcess run;
        environment.insert(QStringLiteral("LORIMEL_CALL_LOG_KILLED_RUN_NUMBER"), QString::number(runs));
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::SeparateChannels);
        run.start(QCoreApplication::applicationFilePath(), {filter});
        ASSERT_TRUE(run.waitForStarted(TestSupport::scaledTimeout(10000)));
        QByteArray said;
        while (!said.contains("ended\n") && run.state() == QProcess::Running) {
            run.waitForReadyRead(TestSupport::scaledTimeout(30000));
            said += run.readAllStandardOutput();
        }
        ASSERT_TRUE(said.contains("ended\n")) << said.toStdString() << run.readAllStandardError().toStdString();
        // The delay is what the test is about, measured from the word that End returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(static_cast<pid_t>(run.processId()), SIGKILL);
        ASSERT_TRUE(run.waitForFinished(TestSupport::scaledTimeout(10000)));
        ++runs;
        const auto history = historyIn(Alice);
        ASSERT_EQ(history.size(), runs) << "killed " << delay << " ms after End";
    }
    for (const auto& item : historyIn(Alice)) {
        EXPECT_EQ(item->remoteNumber, QStringLiteral("5000"));
        EXPECT_EQ(item->callLogActionType, KXCallLogActionType::Outgoing);
        EXPECT_GT(item->recordId, 0) << "a later start puts the kept calls in the store";
    }
    // What a killed run kept goes once the store holds it.
    const QStringList left = QDir(QFileInfo(KXCallLogService::defaultPath()).absolutePath())
                                 .entryList({QStringLiteral("*.ended-*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}
