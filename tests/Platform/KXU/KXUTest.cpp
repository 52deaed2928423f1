#include "Platform/KXU/KXUAnalyticsTracker.h"
#include "Platform/KXU/KXULogger.h"
#include "Platform/KXU/VQX3Log.h"

#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <chrono>
#include <thread>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(KXULoggerTest, WritesFormattedLinesToRollingFilesAndKeepsAtMostTheFileCount) {
    KXULogConfiguration configuration;
    configuration.setApplicationLogFilePrefix("Lorimel");
    configuration.setLoggingDirectoryPath(TestSupport::homeDirectory() + "/logs");
    configuration.setMaxLogFileSize(4096);
    configuration.setMaxNumberLogFiles(3);
    ASSERT_TRUE(KXULoggerFactory::configure(configuration));
    TestSupport::LogCapture capture;

    VQX3Log::info("[%@] Called method: %@", "VQX3Foo", "start");
    VQX3Log::invalidParameter("VQX3Foo", "stop", "call != nil");
    EXPECT_TRUE(capture.contains("[VQX3Foo] Called method: start", KXULogLevel::Info));
    EXPECT_TRUE(capture.contains("[VQX3Foo] stop Invalid parameter not satisfying: call != nil", KXULogLevel::Error));

    for (int i = 0; i < 400; ++i) {
        VQX3Log::debug("[%@] line %d of some length to fill the files", "VQX3Foo", i);
    }
    KXULoggerFactory::logger()->flush();
    const QStringList files = QDir(configuration.loggingDirectoryPath()).entryList({"Lorimel*"}, QDir::Files);
    EXPECT_EQ(files.size(), 3) << files.join(",").toStdString();
    QFile current(configuration.logFilePath());
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    EXPECT_LE(current.size(), 4096 + 200);
    EXPECT_TRUE(current.readAll().contains("[VQX3Foo] line 399"));
}

TEST(KXULoggerTest, EachLineInTheFileHasItsLocalTimeThreadAndLevelBeforeItsText) {
    KXULogConfiguration configuration;
    configuration.setLoggingDirectoryPath(TestSupport::homeDirectory() + "/logs");
    ASSERT_TRUE(KXULoggerFactory::configure(configuration));
    const QDateTime before = QDateTime::currentDateTime();
    const QList<std::pair<KXULogLevel, QString>> lines = {
        {KXULogLevel::Debug, "[VQX3Foo] debug line"}, {KXULogLevel::Info, "[VQX3Foo] info line"},
        {KXULogLevel::Warn, "[VQX3Foo] warn line"},   {KXULogLevel::Error, "[VQX3Foo] error line"},
        {KXULogLevel::Info, "[VQX3Foo] é ü 漢"},
    };
    QStringList threads;
    for (int round = 0; round < 2; ++round) {
        const auto log = [&] {
            for (const auto& [level, text] : lines) {
                VQX3Log::write(level, text);
            }
            threads.append(QString::number(::gettid()));
        };
        if (round == 0) {
            log();
            // The next lines fall in the next second, which they show.
            std::this_thread::sleep_for(std::chrono::milliseconds(1005 - QTime::currentTime().msec()));
        } else {
            std::thread other(log);
            other.join();
        }
    }
    KXULoggerFactory::logger()->flush();
    const QDateTime after = QDateTime::currentDateTime();
    KXULoggerFactory::reset();

    QFile file(configuration.logFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList written = QString::fromUtf8(file.readAll()).split('\n');
    ASSERT_EQ(written.size(), 2 * lines.size() + 1) << written.join('|').toStdString();
    EXPECT_EQ(written.last(), QString()) << "every line ends with a new line";
    const QStringList levels = {"debug", "info", "warning", "error", "info"};
    const QRegularExpression form(R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}) (\d+) \[([a-z]+)\] (.*)$)");
    QDateTime previous = before.addMSecs(-1);
    for (qsizetype i = 0; i + 1 < written.size(); ++i) {
        SCOPED_TRACE(written.at(i).toStdString());
        const auto match = form.match(written.at(i));
        ASSERT_TRUE(match.hasMatch());
        const QDateTime time = QDateTime::fromString(match.captured(1), "yyyy-MM-dd HH:mm:ss.zzz");
        ASSERT_TRUE(time.isValid());
        EXPECT_GE(time, before) << "local time, to the millisecond";
        EXPECT_LE(time, after);
        EXPECT_GE(time, previous);
        previous = time;
        EXPECT_EQ(match.captured(2), threads.at(i / lines.size()));
        EXPECT_EQ(match.captured(3), levels.at(i % lines.size()));
        EXPECT_EQ(match.captured(4), lines.at(i % lines.size()).second);
    }
    const auto timeOf = [&](qsizetype line) {
        return QDateTime::fromString(written.at(line).left(23), "yyyy-MM-dd HH:mm:ss.zzz");
    };
    EXPECT_LT(timeOf(lines.size() - 1).toSecsSinceEpoch(), timeOf(lines.size()).toSecsSinceEpoch());
}

// Counts how often a line asked for its text.
struct CountedDescription {
    int* count;
    QString description() const {
        ++*count;
        return QStringLiteral("described");
    }
};

TEST(KXULoggerTest, FormatsALineOnlyWhenTheLoggerOrAnObserverTakesItsLevel) {
    int formatted = 0;
    const CountedDescription argument{&formatted};
    // The console takes info and above: a debug line is never formatted.
    VQX3Log::debug("[%@] %@", "VQX3Foo", argument);
    EXPECT_EQ(formatted, 0);
    VQX3Log::info("[%@] %@", "VQX3Foo", argument);
    EXPECT_EQ(formatted, 1);
    {
        // An observer hears every line, as written.
        TestSupport::LogCapture capture;
        VQX3Log::debug("[%@] %@", "VQX3Foo", argument);
        EXPECT_EQ(formatted, 2);
        EXPECT_TRUE(capture.contains("[VQX3Foo] described", KXULogLevel::Debug));
    }
    VQX3Log::debug("[%@] %@", "VQX3Foo", argument);
    EXPECT_EQ(formatted, 2);
    // The log files take every level.
    KXULogConfiguration configuration;
    configuration.setLoggingDirectoryPath(TestSupport::homeDirectory() + "/logs");
    ASSERT_TRUE(KXULoggerFactory::configure(configuration));
    VQX3Log::debug("[%@] %@", "VQX3Foo", argument);
    EXPECT_EQ(formatted, 3);
    KXULoggerFactory::logger()->flush();
    QFile current(configuration.logFilePath());
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    EXPECT_TRUE(current.readAll().contains("[debug] [VQX3Foo] described"));
    KXULoggerFactory::reset();
    VQX3Log::debug("[%@] %@", "VQX3Foo", argument);
    EXPECT_EQ(formatted, 3);
}

TEST(KXULoggerTest, ConfigureFailsForAnUnusableFolderAndKeepsTheConsole) {
    KXULogConfiguration configuration;
    configuration.setLoggingDirectoryPath("/proc/not-a-folder");
    EXPECT_FALSE(KXULoggerFactory::configure(configuration));
    EXPECT_FALSE(KXULoggerFactory::isConfigured());
    VQX3Log::info("still logs");
}

// Whether the lines are in the file, in this order.
::testing::AssertionResult inOrder(const QByteArray& text, const QList<QByteArray>& lines) {
    qsizetype from = 0;
    for (const QByteArray& line : lines) {
        const qsizetype at = text.indexOf(line, from);
        if (at < 0) {
            return ::testing::AssertionFailure() << line.constData() << " missing or out of order in:\n"
                                                 << text.constData();
        }
        from = at + line.size();
    }
    return ::testing::AssertionSuccess();
}

QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What crash reports and support read: every line logged before the process dies is in
// the file, at each level, in order, though nothing flushed it and no exit handler ran:
// the main thread's lines logged as it handles an event, and those logged outside an
// event loop or on another thread.
TEST(KXULoggerTest, ALineLoggedBeforeAnAbortIsInTheFile) {
    KXULogConfiguration configuration;
    configuration.setLoggingDirectoryPath(TestSupport::homeDirectory() + "/aborted");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!KXULoggerFactory::configure(configuration)) {
            ::_exit(2);
        }
        VQX3Log::info("[%@] before the event loop", "VQX3Foo");
        std::thread([] { VQX3Log::debug("[%@] on a worker", "VQX3Foo"); }).join();
        QTimer::singleShot(0, [] {
            VQX3Log::debug("[%@] debug line %d", "VQX3Foo", 1);
            VQX3Log::info("[%@] info line %d", "VQX3Foo", 2);
            VQX3Log::warn("[%@] warn line %d", "VQX3Foo", 3);
            VQX3Log::info("[%@] last line before the abort", "VQX3Foo");
            std::abort();
        });
        QEventLoop().exec();
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    EXPECT_TRUE(inOrder(fileText(configuration.logFilePath()),
                        {"[info] [VQX3Foo] before the event loop", "[debug] [VQX3Foo] on a worker",
                         "[debug] [VQX3Foo] debug line 1", "[info] [VQX3Foo] info line 2",
                         "[warning] [VQX3Foo] warn line 3", "[info] [VQX3Foo] last line before the abort"}));
}

// The main thread's lines of one event go to the file together, as its event loop goes
// to wait; a warning takes those before it along at once.
TEST(KXULoggerTest, TheMainThreadsLinesAreInTheFileWhenItsEventLoopWaits) {
    KXULogConfiguration configuration;
    configuration.setLoggingDirectoryPath(TestSupport::homeDirectory() + "/idle");
    ASSERT_TRUE(KXULoggerFactory::configure(configuration));
    const QString path = configuration.logFilePath();
    QByteArray seenInTheEvent;
    QByteArray seenLaterInTheEvent;
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        VQX3Log::info("[%@] first of the event", "VQX3Foo");
        VQX3Log::warn("[%@] a warning", "VQX3Foo");
        VQX3Log::debug("[%@] after the warning", "VQX3Foo");
        seenInTheEvent = fileText(path);
        // An event that goes on: its next line once the kept ones are 100 ms old sends them.
        QThread::msleep(120);
        VQX3Log::debug("[%@] later in the event", "VQX3Foo");
        seenLaterInTheEvent = fileText(path);
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
    });
    loop.exec();
    EXPECT_TRUE(inOrder(seenInTheEvent, {"[info] [VQX3Foo] first of the event", "[warning] [VQX3Foo] a warning"}));
    EXPECT_FALSE(seenInTheEvent.contains("after the warning"));
    EXPECT_TRUE(inOrder(seenLaterInTheEvent, {"[warning] [VQX3Foo] a warning", "[debug] [VQX3Foo] after the warning"}));
    EXPECT_TRUE(
        inOrder(fileText(path), {"[info] [VQX3Foo] first of the event", "[warning] [VQX3Foo] a warning",
                                 "[debug] [VQX3Foo] after the warning", "[debug] [VQX3Foo] later in the event"}));
    KXULoggerFactory::reset();
}

// On a full disk (the file is /dev/full) the lines are lost, the program is not: neither
// the event loop's write nor the logger's own ends it.
TEST(KXULoggerTest, LinesThatCannotBeWrittenAreDroppedWithoutEndingTheProgram) {
    KXULogConfiguration configuration;
    configuration.setLoggingDirectoryPath(TestSupport::homeDirectory() + "/full");
    ASSERT_TRUE(QDir().mkpath(configuration.loggingDirectoryPath()));
    ASSERT_TRUE(QFile::link("/dev/full", configuration.logFilePath()));
    ASSERT_TRUE(KXULoggerFactory::configure(configuration));
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        VQX3Log::info("[%@] kept for the event loop", "VQX3Foo");
        QTimer::singleShot(5, [&] {
            VQX3Log::warn("[%@] written at once", "VQX3Foo");
            loop.quit();
        });
    });
    loop.exec();
    VQX3Log::info("[%@] after the loop", "VQX3Foo");
    KXULoggerFactory::reset();
}

// Lines the full disk refused are not counted toward the file's size: once there is room
// again the file fills to its size before it rotates.
TEST(KXULoggerTest, LinesTheDiskRefusedDoNotCountTowardTheFilesSize) {
    if (!SmallDisk::inside()) {
        SmallDisk::runCurrentTestInside();
        return;
    }
    const QString folder = TestSupport::homeDirectory() + "/disk";
    SmallDisk disk(folder, 64);
    ASSERT_TRUE(disk.isMounted()) << disk.error().toStdString();
    KXULogConfiguration configuration;
    configuration.setLoggingDirectoryPath(folder);
    configuration.setMaxLogFileSize(4096);
    configuration.setMaxNumberLogFiles(2);
    ASSERT_TRUE(KXULoggerFactory::configure(configuration));
    disk.fill();
    for (int i = 0; i < 40; ++i) {
        VQX3Log::info("[%@] refused line %d, some length to it", "VQX3Foo", i);
    }
    disk.free();
    for (int i = 0; i < 30; ++i) {
        VQX3Log::info("[%@] written line %d, some length to it", "VQX3Foo", i);
    }
    KXULoggerFactory::logger()->flush();
    EXPECT_FALSE(QFile::exists(folder + "/Lorimel.1.log"));
    const QByteArray text = fileText(configuration.logFilePath());
    EXPECT_TRUE(inOrder(text, {"written line 0,", "written line 29,"}));
    EXPECT_FALSE(text.contains("refused line"));
    KXULoggerFactory::reset();
}

// A file that cannot be moved aside (a folder stands in the way of its new name) keeps
// its lines and takes the next ones; the system log says so once, and the move is made
// once it is possible and the file holds another file's worth.
TEST(KXULoggerTest, AFileThatCannotBeMovedAsideKeepsItsLinesUntilTheMoveWorks) {
    KXULogConfiguration configuration;
    configuration.setLoggingDirectoryPath(TestSupport::homeDirectory() + "/stuck");
    configuration.setMaxLogFileSize(1024);
    configuration.setMaxNumberLogFiles(2);
    const QString older = configuration.loggingDirectoryPath() + "/Lorimel.1.log";
    ASSERT_TRUE(QDir().mkpath(older));
    ASSERT_TRUE(KXULoggerFactory::configure(configuration));
    TestSupport::StandardErrorCapture systemLog;
    const auto logLines = [](int from, int to) {
        for (int i = from; i < to; ++i) {
            VQX3Log::info("[%@] line %d of a log that fills its file soon enough", "VQX3Foo", i);
        }
    };
    logLines(0, 15); // about one and a half files' worth
    EXPECT_TRUE(inOrder(fileText(configuration.logFilePath()), {"line 0 ", "line 14 "}));
    EXPECT_EQ(systemLog.text().count("[KXULogFileSink] Cannot move the log file"), 1) << systemLog.text().toStdString();
    EXPECT_TRUE(QFileInfo(older).isDir());

    ASSERT_TRUE(QDir().rmdir(older));
    logLines(15, 25);
    KXULoggerFactory::logger()->flush();
    EXPECT_TRUE(inOrder(fileText(older), {"line 0 ", "line 14 ", "line 15 "}));
    const QByteArray current = fileText(configuration.logFilePath());
    EXPECT_TRUE(current.contains("line 24 "));
    EXPECT_FALSE(current.contains("line 0 "));
    EXPECT_EQ(systemLog.text().count("[KXULogFileSink] Cannot move the log file"), 1);
    KXULoggerFactory::reset();
}

// After a good move the new file cannot be made (no inode is left): the lines meanwhile
// are reported lost, not counted, and once a file can be made again the log goes on in
// it, while the older files stay where they are.
TEST(KXULoggerTest, ALogFileThatCannotBeMadeAfterAMoveIsMadeOnceItCanBe) {
    if (!SmallDisk::inside()) {
        SmallDisk::runCurrentTestInside();
        return;
    }
    const QString folder = TestSupport::homeDirectory() + "/inodes";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k,nr_inodes=16"), 0)
        << std::strerror(errno);
    KXULogConfiguration configuration;
    configuration.setLoggingDirectoryPath(folder);
    configuration.setMaxLogFileSize(1024);
    configuration.setMaxNumberLogFiles(3);
    ASSERT_TRUE(KXULoggerFactory::configure(configuration));
    const auto logLines = [](const char* what, int from, int to) {
        for (int i = from; i < to; ++i) {
            VQX3Log::info("[%@] %s line %d of a log that fills its file soon enough", "VQX3Foo", what, i);
        }
    };
    QStringList fillers;
    for (int i = 0;; ++i) {
        QFile filler(QStringLiteral("%1/filler-%2").arg(folder).arg(i));
        if (!filler.open(QIODevice::WriteOnly)) {
            break;
        }
        fillers << filler.fileName();
    }
    ASSERT_FALSE(fillers.isEmpty());
    logLines("first", 0, 12); // the move comes after line 9, and no new file can be made
    logLines("lost", 0, 40);
    ASSERT_TRUE(QFile::remove(fillers.last()));
    logLines("later", 0, 5);
    KXULoggerFactory::logger()->flush();
    EXPECT_TRUE(inOrder(fileText(folder + "/Lorimel.1.log"), {"first line 0 ", "first line 9 "}));
    EXPECT_FALSE(QFile::exists(folder + "/Lorimel.2.log")) << "nothing to move aside was moved";
    const QByteArray current = fileText(configuration.logFilePath());
    EXPECT_TRUE(inOrder(current, {"later line 0 ", "later line 4 "})) << current.toStdString();
    EXPECT_FALSE(current.contains("lost line"));
    KXULoggerFactory::reset();
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

// A line logged on a worker thread may still be in an observer when its owner removes
// it (a test's log capture going out of scope): the removal waits for that call, so
// that the owner can go, and the observer is not called after.
TEST(KXULoggerTest, RemovingAnObserverWaitsForItsCallOnAnotherThread) {
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    const int id = KXULoggerFactory::addObserver([&](KXULogLevel, const QString&) {
        ++calls;
        entered = true;
        while (!release) {
            std::this_thread::yield();
        }
        finished = true;
    });
    std::thread logging([] { KXULoggerFactory::logger()->log(KXULogLevel::Info, QStringLiteral("from a worker")); });
    while (!entered) {
        std::this_thread::yield();
    }
    std::atomic<bool> removed{false};
    bool finishedWhenRemoved = false;
    std::thread removing([&] {
        KXULoggerFactory::removeObserver(id);
        finishedWhenRemoved = finished;
        removed = true;
    });
    // The removal has every chance to return early while the call is still in the observer.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
         !removed && std::chrono::steady_clock::now() < until;) {
        std::this_thread::yield();
    }
    release = true;
    logging.join();
    removing.join();
    EXPECT_TRUE(finishedWhenRemoved) << "removeObserver returned while its observer still ran";
    KXULoggerFactory::logger()->log(KXULogLevel::Info, QStringLiteral("after the removal"));
    EXPECT_EQ(calls, 1);
}

TEST(KXUAnalyticsTrackerTest, QueuesHitsLocallyOnlyWhileRunning) {
    auto& tracker = KXUAnalyticsTracker::sharedInstance();
    EXPECT_FALSE(tracker.initializeTracking("", TestSupport::homeDirectory(), 10, 120, 1, 1, false));
    ASSERT_TRUE(tracker.initializeTracking("UA-1", TestSupport::homeDirectory() + "/analytics", 10, 120, 1, 1, false));
    tracker.event("ignored", "before start", 1, "");
    tracker.start();
    tracker.event("Call", "Start", 2, "audio", {}, {{"cd1", "x"}});
    tracker.timing("App", "running", 3600, "");
    tracker.exception("crash line", true);
    tracker.pause();
    tracker.event("ignored", "paused", 1, "");

    QFile file(tracker.queueFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    const QJsonObject event = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(event.value("category").toString(), "Call");
    EXPECT_EQ(event.value("dimensions").toObject().value("cd1").toString(), "x");
    EXPECT_EQ(QJsonDocument::fromJson(lines[2]).object().value("fatal").toBool(), true);
}
