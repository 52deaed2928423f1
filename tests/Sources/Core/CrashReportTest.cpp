/*
 * Drives crash reporting from a dying process to the report a user sends. Some tests start a
 * helper program that crashes or is killed. Others plant a capture file by hand, and a reporter's
 * savePendingCrashDataIfAvailable then picks it up just as if a process had left it. From there
 * the tests follow the results on disk and in shared state: the crash folder, the queued analytics
 * hit, the crash count, the messages on the system log and the support archive. A hardware
 * provider is set on the reporter before it saves, so these tests need no system tools for that
 * text; parse and the summary line are also checked alone, without a reporter.
 */
#include "Platform/Desktop/CrashCapture.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/KXU/KXUAnalyticsTracker.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3AnalyticsCrashParser.h"
#include "Sources/Core/VQX3CrashReporter.h"
#include "Sources/Core/VQX3CrashReporterConfiguration.h"
#include "Sources/Core/VQX3SystemProfile.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"

#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

// The crashing helper the build made (written by the build).
extern const char lorimelCrashHelperPath[];

namespace {

// Reads the tracker's queue file from disk, one JSON object a line. The empty piece after the last
// line break parses to an empty map and matches no real type. A queue file that cannot be opened
// gives an empty list, so callers can take a count before the first hit has been written.
QList<QVariantMap> queuedHitsOfType(const QString& type) {
    QFile file(KXUAnalyticsTracker::sharedInstance().queueFilePath());
    QList<QVariantMap> hits;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QVariantMap hit = QJsonDocument::fromJson(line).toVariant().toMap();
            if (hit.value("type") == type) {
                hits << hit;
            }
        }
    }
    return hits;
}

// The tracking ID goes into the user defaults before the two analytics calls, so it is already
// there when either of them looks for it.
void startAnalytics() {
    UserDefaults::standardUserDefaults().setObject(VQX3UserDefaultsUtil::GoogleAnalyticsTrackingIDKey,
                                                   QStringLiteral("UA-TEST-1"));
    VQX3Analytics::initializeTracking();
    VQX3Analytics::start();
}

// Creates the parent folders first and replaces what an existing file held. The result of mkpath
// needs no check of its own: without the folder the open fails and the function returns false, as
// it does on a short write.
bool writeTestFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A capture as the handler writes it, left by a process that is gone.
QByteArray plantedCapture(qint64 time, int signal = SIGSEGV) {
    // The process number lies above the highest one Linux hands out (4194304), so no running
    // process can be taken for the owner. The pc 0x1010 is the address of the one frame and falls
    // in the mapping 1000-2000, so the capture is consistent in itself. The first arg fills %1
    // with the time, the second %2 with the signal, 11 by default.
    return QStringLiteral("LORIMEL-CRASH 1\ntime %1\npid 99999999\nsignal %2\ncode 1\naddress 0x0\npc 0x1010\n"
                          "frames\n/opt/lorimel/bin/LorimelApp(_Z4stepv+0x10)[0x1010]\nend-frames\n"
                          "maps\n1000-2000 r-xp 00000000 08:01 1 /opt/lorimel/bin/LorimelApp\nend-maps\n")
        .arg(time)
        .arg(signal)
        .toUtf8();
}

// Runs a tool and returns its standard output alone. The wait is given up after 10 seconds, and a
// process still running then is killed when the QProcess is destroyed. A tool that died from a
// signal is told as -1, which no ordinary exit code can be.
QByteArray runTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.start(program, arguments);
    TestSupport::runUntil([&] { return process.state() == QProcess::NotRunning; }, 10000);
    if (exitCode) {
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    return process.readAllStandardOutput();
}

// Starts the crash helper in that mode and waits for its end; with a log folder it logs
// there.
::testing::AssertionResult runHelperToItsEnd(QProcess& child, const char* mode, const QString& logFolder = QString()) {
    if (!logFolder.isEmpty()) {
        // An environment set on a QProcess replaces the inherited one, so it starts as a copy of
        // the parent's. Whatever that says about folders must reach the child too, or its capture
        // would land elsewhere.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LORIMEL_CRASH_HELPER_LOG_FOLDER", logFolder);
        child.setProcessEnvironment(environment);
    }
    child.start(QString::fromUtf8(lorimelCrashHelperPath), {QString::fromLatin1(mode)});
    if (!TestSupport::runUntil([&] { return child.state() == QProcess::NotRunning; }, 30000)) {
        return ::testing::AssertionFailure() << "the helper did not end: " << mode;
    }
    // Success says that the child is gone, not how it went. The caller owns the QProcess and
    // checks the exit status itself, since some modes must crash and others must end cleanly.
    return ::testing::AssertionSuccess();
}

// Asks a fresh default configuration on each call, so the path does not follow changes a test made
// to its own configuration object.
QString captureFolder() { return VQX3CrashReporterConfiguration::initWithDefaults()->captureDirectoryPath(); }

// The index keeps captures apart that wait at the same time: 0 gives capture-99999990.pending, 1
// gives capture-99999991.pending. The same index can be used again once the reporter has consumed
// the file. The check is an EXPECT because an ASSERT returns without a value and would not compile
// in a function that returns a path.
QString plantPendingCapture(const QByteArray& bytes, int index = 0) {
    const QString path = QDir(captureFolder()).filePath(QStringLiteral("capture-%1.pending").arg(99999990 + index));
    EXPECT_TRUE(writeTestFile(path, bytes));
    return path;
}

} // namespace

// How the process died, where in its own code, and what it threw.
TEST(CrashReportTest, TheSummaryLineNamesTheSignalTheExceptionAndTheFirstOwnFrame) {
    const CrashReport::Frame libc{0x7000, QStringLiteral("raise"), QStringLiteral("/lib/libc.so.6")};
    const CrashReport::Frame own{0x1100, QStringLiteral("VQX3Foo::bar()"), QStringLiteral("/opt/bin/LorimelApp")};
    // One report and the exact line expected for it, spaces included, because an empty part of the
    // line still leaves its separator.
    struct Row {
        const char* name;
        CrashReport report;
        QString line;
    };
    CrashReport signalOnly;
    signalOnly.hasSignal = true;
    signalOnly.signalName = QStringLiteral("SIGSEGV");
    signalOnly.signalCode = QStringLiteral("SEGV_MAPERR");
    CrashReport ownFrame = signalOnly;
    // The flag in front of each frame list marks the crashed thread. Here it is the second thread,
    // and its top frame is libc's, so the parser has to step over that frame to reach the one in
    // LorimelApp.
    ownFrame.threads = {{false, {own}}, {true, {libc, own}}};
    CrashReport foreignOnly = signalOnly;
    foreignOnly.threads = {{true, {libc}}};
    // The maker's libraries carry its name and count as own code too.
    const CrashReport::Frame maker{0x9000, QStringLiteral("KXCall::start()"),
                                   QStringLiteral("/opt/lib/libVornuKexcore.so")};
    CrashReport makerFrame = signalOnly;
    // Two frames count as own code here, and the one nearer the crash wins: the library's comes
    // before LorimelApp's, so the line names the library.
    makerFrame.threads = {{true, {libc, maker, own}}};
    CrashReport exception;
    exception.hasException = true;
    exception.exceptionName = QStringLiteral("std::runtime_error");
    // The reason holds "]:" twice. The expected line ends it after the first, as "-[A b]:", so a
    // search for the last one would wrongly keep "first ]:" as well.
    exception.exceptionReason = QStringLiteral("-[A b]: first ]: second");
    exception.threads = {{true, {libc, own}}};
    // The line has three parts with a space between them: signal with its code, exception, frame.
    // An empty report therefore gives exactly two spaces, a signal alone ends in two, and an
    // exception without a signal starts with one. Where no frame is own code, the top frame of the
    // crashed thread stands in, as "libc.so.6: raise".
    const Row rows[] = {
        {"signal only", signalOnly, QStringLiteral("SIGSEGV(SEGV_MAPERR)  ")},
        {"nothing", CrashReport(), QStringLiteral("  ")},
        {"own frame of the crashed thread", ownFrame,
         QStringLiteral("SIGSEGV(SEGV_MAPERR)  LorimelApp: VQX3Foo::bar()")},
        {"top frame without an own one", foreignOnly, QStringLiteral("SIGSEGV(SEGV_MAPERR)  libc.so.6: raise")},
        {"a frame of the maker's library", makerFrame,
         QStringLiteral("SIGSEGV(SEGV_MAPERR)  libVornuKexcore.so: KXCall::start()")},
        {"exception", exception, QStringLiteral(" std::runtime_error -[A b]: LorimelApp: VQX3Foo::bar()")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VQX3AnalyticsCrashParser(row.report).crashDescription(), row.line);
    }
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, Clang through __has_feature. The Clang test
// is nested in an #if of its own because a preprocessor that lacks __has_feature could not parse
// the call, even behind a defined() in the same condition.
constexpr bool SanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif
#else
constexpr bool SanitizerBuild = false;
#endif

// A child that enabled crash reporting dies; the next start finds its crash folder and
// reports a summary line that points into the child's own code.
TEST(CrashReportTest, AKilledOrCrashedChildLeavesACrashFolderForTheNextStart) {
    struct Row {
        const char* mode;
        int killWith; // 0: the child crashes by itself
        // Compared with the start of the summary line, while ownFrame is compared with its end. A
        // row can therefore leave the signal code open, as "SIGABRT(" does.
        QString signal;
        QString ownFrame;
        QString exception;
    };
    // The signal code tells the two kinds of row apart. A signal sent with kill() arrives as
    // SI_USER, while a bad memory access raised by the kernel arrives as SEGV_MAPERR. The last two
    // rows crash at ever later points of the process's end, when less and less of the program is
    // left to rely on.
    const Row rows[] = {
        {"wait", SIGSEGV, "SIGSEGV(SI_USER)", "LorimelCrashHelper: lorimelCrashHelperWait", ""},
        {"wait", SIGABRT, "SIGABRT(SI_USER)", "LorimelCrashHelper: lorimelCrashHelperWait", ""},
        {"fault", 0, "SIGSEGV(SEGV_MAPERR)", "LorimelCrashHelper: lorimelCrashHelperFault", ""},
        {"throw", 0, "SIGABRT(", "LorimelCrashHelper: lorimelCrashHelperThrow",
         "std::runtime_error helper failure [step 2]:"},
        // After the reporter went with the shared instances and main returned.
        {"teardown", 0, "SIGSEGV(SEGV_MAPERR)", "LorimelCrashHelper: lorimelCrashHelperFault", ""},
        // After the program's own destructor functions, in the libraries' fini code.
        {"late", 0, "SIGSEGV(SEGV_MAPERR)", "LorimelCrashHelper: lorimelCrashHelperFault", ""},
    };
    // Analytics must run before the first save, because the summary line is read back from the
    // tracker's queue.
    startAnalytics();
    auto config = VQX3CrashReporterConfiguration::initWithDefaults();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " " + std::to_string(row.killWith));
        QProcess child;
        // The child's own crash handling runs after the log's, which writes the line the
        // child logged just before it crashed.
        const QString logFolder = TestSupport::homeDirectory() + "/helper-logs/" + row.mode;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LORIMEL_CRASH_HELPER_LOG_FOLDER", logFolder);
        child.setProcessEnvironment(environment);
        child.start(QString::fromUtf8(lorimelCrashHelperPath), {QString::fromLatin1(row.mode)});
        // The helper is started here rather than through runHelperToItsEnd because the killed rows
        // need it alive until the signal is sent.
        ASSERT_TRUE(TestSupport::runUntil([&] { return child.state() == QProcess::Running; }));
        if (row.killWith != 0) {
            QByteArray output;
            // A program's start takes seconds on a loaded machine, more in a sanitized build.
            ASSERT_TRUE(TestSupport::runUntil(
                [&] {
                    // Output is collected over the polls, since the word may arrive in pieces. The
                    // signal waits for it because one sent sooner could strike before the child is
                    // set up to record it.
                    output += child.readAllStandardOutput();
                    return output.contains("ready");
                },
                30000))
                << child.readAllStandardError().toStdString();
            ::kill(static_cast<pid_t>(child.processId()), row.killWith);
        }
        ASSERT_TRUE(TestSupport::runUntil([&] { return child.state() == QProcess::NotRunning; }, 10000));
        // The child must still die from the signal after its handlers have run. A handler that
        // ended the process with an exit code would show here as a normal exit.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        if (row.killWith == 0) {
            // Only the rows that crash by themselves are checked. Both wait rows share one log
            // folder, named after the mode, so its log could not be tied to a single row.
            QFile log(logFolder + "/Lorimel.log");
            EXPECT_TRUE(log.open(QIODevice::ReadOnly) &&
                        log.readAll().contains(QByteArray("[info] [LorimelCrashHelper] about to ") + row.mode));
        }

        // A new reporter for each row plays the part of the next program start. It shares only the
        // configuration and the files on disk with the one before.
        auto reporter = std::make_shared<VQX3CrashReporter>(config);
        reporter->setHardwareProvider([](auto done) { done(QStringLiteral("cpu: test\n")); });
        // Hits from earlier rows stay in the queue file, so the check is for one more than before
        // and the last hit is the one looked at.
        const qsizetype before = queuedHitsOfType("exception").size();
        ASSERT_TRUE(reporter->savePendingCrashDataIfAvailable());
        EXPECT_TRUE(CrashCapture::pendingCapturePath(config->captureDirectoryPath()).isEmpty()) << "saved once only";

        const auto hits = queuedHitsOfType("exception");
        ASSERT_EQ(hits.size(), before + 1);
        const QString line = hits.last().value("description").toString();
        EXPECT_TRUE(line.startsWith(row.signal)) << line.toStdString();
        if (SanitizerBuild && row.killWith != 0) {
            // The sanitizer runtime's interceptor of the blocking read is linked into the
            // helper's image, so it is the first frame of the helper's own.
            EXPECT_TRUE(line.contains(QStringLiteral("LorimelCrashHelper: "))) << line.toStdString();
        } else {
            EXPECT_TRUE(line.endsWith(row.ownFrame)) << line.toStdString();
        }
        EXPECT_TRUE(line.contains(row.exception)) << line.toStdString();
        // A reason is kept only up to its first "]:", which here is the end of "[step 2]:".
        // Nothing the exception said after that may show up.
        EXPECT_FALSE(line.contains("the rest is dropped"));
        EXPECT_TRUE(hits.last().value("fatal").toBool());

        // The folder names run from year to second, so sorting by name is sorting by time and the
        // last one is the newest.
        const QStringList folders = QDir(config->crashesDirectoryPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_FALSE(folders.isEmpty());
        const QDir folder(QDir(config->crashesDirectoryPath()).filePath(folders.last()));
        EXPECT_TRUE(QDateTime::fromString(folders.last(), VQX3CrashReporter::CrashFolderFormat).isValid());
        // The list must match exactly, so a temporary file left behind would fail the test as well
        // as a missing one.
        EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
                  QStringList({"crash.crash", "environment.txt", "version.txt"}));
        // One line per library, sorted by name, the screen-link framework's number with six decimals.
        QFile versions(folder.filePath("version.txt"));
        ASSERT_TRUE(versions.open(QIODevice::ReadOnly));
        const QStringList versionLines = QString::fromUtf8(versions.readAll()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(versionLines.size(), 8);
        EXPECT_TRUE(versionLines.contains(QStringLiteral("Tovrel: 1.000000"))) << versionLines.join('|').toStdString();
        QStringList sortedLines = versionLines;
        sortedLines.sort();
        EXPECT_EQ(versionLines, sortedLines);
        QFile crash(folder.filePath("crash.crash"));
        ASSERT_TRUE(crash.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(crash.readAll());
        // The part after the image name, so "LorimelCrashHelper: lorimelCrashHelperWait" gives
        // "lorimelCrashHelperWait". The name holds no special characters and can go into the
        // regular expression below as it is.
        const QString function = row.ownFrame.section(": ", 1);
        EXPECT_TRUE(text.contains(function));
        // The build that crashed is named, and the offset of the helper's own frame names
        // the same function in that build (a return address is the byte after its call).
        const QString buildId = QString::fromUtf8(runTool("readelf", {"-n", lorimelCrashHelperPath}))
                                    .section(QStringLiteral("Build ID: "), 1)
                                    .section(QLatin1Char('\n'), 0, 0)
                                    .trimmed();
        // An empty ID, from a helper linked without one or a machine without readelf, would turn
        // the next check into a search for "<>".
        ASSERT_FALSE(buildId.isEmpty());
        EXPECT_TRUE(text.contains(QStringLiteral("LorimelCrashHelper  <%1>").arg(buildId))) << text.toStdString();
        const QRegularExpressionMatch offset =
            QRegularExpression(QStringLiteral("%1 \\(\\+0x([0-9a-f]+)\\)").arg(function)).match(text);
        ASSERT_TRUE(offset.hasMatch()) << text.toStdString();
        // In fault mode the frame is the faulting instruction itself, so its offset is looked up
        // unchanged. In the other modes 1 is taken off, +0x1234 becoming 0x1233, which moves a
        // return address back into its call. When the call is the last instruction of a function,
        // the return address already belongs to the next one.
        const quint64 address =
            offset.captured(1).toULongLong(nullptr, 16) - (std::strcmp(row.mode, "fault") == 0 ? 0 : 1);
        // With -f the tool prints the function on the first line and the source position on the
        // second. Without -C it prints the raw symbol, so this comparison needs helper functions
        // with plain, unmangled names.
        EXPECT_EQ(runTool("addr2line", {"-f", "-e", lorimelCrashHelperPath, QStringLiteral("0x%1").arg(address, 0, 16)})
                      .split('\n')
                      .value(0),
                  function.toUtf8());
        // The pruning keeps at most three crash folders.
        QDir(folder).removeRecursively();
    }
    // Six crashes before sign-in were counted.
    EXPECT_EQ(config->crashCount(), 6);
}

// A crash whose instruction is no frame of the backtrace (a call through a null pointer)
// keeps no frame of the signal handlers, the log's that hands the signal on included:
// theirs end at the signal trampoline, and where a capture names none, they are known
// by name.
TEST(CrashReportTest, TheHandlersFramesAreLeftOutWhereTheCrashedInstructionIsNoFrame) {
    QProcess child;
    ASSERT_TRUE(runHelperToItsEnd(child, "jump", TestSupport::homeDirectory() + "/helper-logs/jump"));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    // The capture is loaded and parsed directly, without a reporter, so that the single frames can
    // be examined and not just the folder made from them.
    const QString pending = CrashCapture::pendingCapturePath(captureFolder());
    ASSERT_FALSE(pending.isEmpty());
    const std::optional<QByteArray> recorded = CrashCapture::loadPendingCapture(pending);
    ASSERT_TRUE(recorded);
    const std::optional<CrashReport> report = CrashCapture::parse(*recorded);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->signalCode, QStringLiteral("SEGV_MAPERR"));
    for (const CrashReport::Frame& frame : report->threads.first().frames) {
        // Frames without an offset are passed over, because it is dereferenced below and there
        // would be nothing to look up.
        if (frame.imagePath.endsWith(QStringLiteral("/LorimelCrashHelper")) && frame.imageOffset) {
            const QByteArray function =
                runTool("addr2line",
                        {"-f", "-e", lorimelCrashHelperPath, QStringLiteral("0x%1").arg(*frame.imageOffset - 1, 0, 16)})
                    .split('\n')
                    .value(0);
            // The names come out mangled, so they are searched and not compared:
            // _ZN14KXULogFileSink13onFatalSignalEiP9siginfo_tPv contains onFatalSignal.
            EXPECT_FALSE(function.contains("onCrashSignal") || function.contains("onFatalSignal"))
                << function.constData();
        }
    }
    const QString line = VQX3AnalyticsCrashParser(*report).crashDescription();
    EXPECT_FALSE(line.contains(QStringLiteral("LorimelCrashHelper"))) << line.toStdString();

    // A capture without the trampoline (an older one): the log's handler by its name.
    const std::optional<CrashReport> named = CrashCapture::parse(
        "LORIMEL-CRASH 1\ntime 1700000000\npid 99999999\nsignal 11\ncode 1\naddress 0x0\npc 0x0\nframes\n"
        "/opt/lorimel/bin/LorimelApp(_ZN14KXULogFileSink13onFatalSignalEiP9siginfo_tPv+0x20)[0x1100]\n"
        "/lib/libc.so.6(+0x3c050)[0x7000]\nend-frames\nmaps\nend-maps\n");
    ASSERT_TRUE(named);
    // Two frames went in. The recorded pc 0x0 matches neither, so it cannot tell where the
    // handlers end; the one at 0x1100 is dropped for its name, and the libc frame at 0x7000 is
    // what remains.
    ASSERT_EQ(named->threads.first().frames.size(), 1);
    EXPECT_EQ(named->threads.first().frames.first().instructionPointer, 0x7000u);
}

// A process that ends cleanly, its reporter gone before it, leaves no capture behind.
TEST(CrashReportTest, ACleanEndLeavesNoPendingCrash) {
    for (const bool withLog : {false, true}) {
        SCOPED_TRACE(withLog ? "with the library's log" : "without");
        QProcess child;
        ASSERT_TRUE(
            runHelperToItsEnd(child, "exit", withLog ? TestSupport::homeDirectory() + "/helper-logs/exit" : QString()));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        // The whole folder is listed instead of asking for a pending capture, so a leftover under
        // another name is noticed too. A folder that was never made lists as empty and passes.
        EXPECT_EQ(QDir(captureFolder()).entryList(QDir::Files), QStringList());
    }
}

// Frames keep their offset from their image's load address: the program's from the load
// address the capture recorded, another image's from its line or else from the start of
// its file in the memory map. A capture written before the load address was recorded
// takes the program's from the memory map too.
TEST(CrashReportTest, EveryFrameOfAMappedImageGetsItsOffsetFromThatImagesLoadAddress) {
    // Each image has two mappings, and the one with file offset 0 marks where it was loaded:
    // 0x1000 for the program, 0x7000 for libc. The code itself runs in the second mapping, so
    // subtracting that one's start would come out 0x1000 short.
    const QByteArray maps = "maps\n"
                            "1000-2000 r--p 00000000 08:01 1 /opt/lorimel/bin/LorimelApp\n"
                            "2000-3000 r-xp 00001000 08:01 1 /opt/lorimel/bin/LorimelApp\n"
                            "7000-8000 r--p 00000000 08:01 2 /lib/libc.so.6\n"
                            "8000-9000 r-xp 00001000 08:01 2 /lib/libc.so.6\n"
                            "end-maps\n";
    // One frame for each way to an offset. In raise+0x4 the number counts from the symbol, so the
    // map decides: 0x8104 - 0x7000 = 0x1104. +0x1200 already counts from the image and is taken
    // over. The program's frames give 0x2010 - 0x1000 = 0x1010 and 0x2208 - 0x1000 = 0x1208.
    // 0xdead0000 lies in no mapping and gets no offset.
    const QByteArray frames = "frames\n"
                              "/lib/libc.so.6(raise+0x4) [0x8104]\n"
                              "/lib/libc.so.6(+0x1200) [0x8200]\n"
                              "LorimelApp(+0x1010) [0x2010]\n"
                              "LorimelApp(_Z4stepv+0x8) [0x2208]\n"
                              "[0xdead0000]\n"
                              "end-frames\n";
    const QByteArray header = "LORIMEL-CRASH 1\ntime 1700000000\npid 99999999\nsignal 11\ncode 1\naddress 0x0\n";
    struct Row {
        const char* name;
        QByteArray recorded;
        QList<std::optional<quint64>> offsets;
        QString buildId;
    };
    // In the last row the recorded load address 0 overrules both the map and the number in the
    // program's own frame line: 0x2010 - 0 = 0x2010, although the line says +0x1010. The libc
    // offsets stay the same, because that address belongs to the program alone.
    const Row rows[] = {
        {"load address and build id recorded",
         header + "load-address 0x1000\nbuild-id 94e5c8f891d6bcee\n" + frames + maps,
         {0x1104, 0x1200, 0x1010, 0x1208, std::nullopt},
         "94e5c8f891d6bcee"},
        {"neither recorded", header + frames + maps, {0x1104, 0x1200, 0x1010, 0x1208, std::nullopt}, ""},
        // A load address that is not the first mapping's (a program not linked to move).
        {"a program loaded at zero",
         header + "load-address 0x0\n" + frames + maps,
         {0x1104, 0x1200, 0x2010, 0x2208, std::nullopt},
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QString failure;
        const auto report = CrashCapture::parse(row.recorded, &failure);
        ASSERT_TRUE(report) << failure.toStdString();
        ASSERT_EQ(report->threads.size(), 1);
        QList<std::optional<quint64>> offsets;
        for (const CrashReport::Frame& frame : report->threads.first().frames) {
            offsets << frame.imageOffset;
        }
        EXPECT_EQ(offsets, row.offsets);
        EXPECT_EQ(report->processBuildId, row.buildId);
        const QString text = report->formattedText();
        EXPECT_TRUE(text.contains(
            QStringLiteral("0x%1  ??? (+0x%2)").arg(0x2010, 16, 16, QLatin1Char('0')).arg(*row.offsets.at(2), 0, 16)))
            << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("/opt/lorimel/bin/LorimelApp  <94e5c8f891d6bcee>")),
                  !row.buildId.isEmpty())
            << text.toStdString();
    }
}

// The capture may go only after its folder is on disk. The first save is made to fail, and the
// same reporter must then succeed with the same file once the way is clear.
TEST(CrashReportTest, APendingCrashStaysUntilItsFolderIsWrittenAndUnreadableBytesAreKeptAsRecorded) {
    auto config = VQX3CrashReporterConfiguration::initWithDefaults();
    auto reporter = std::make_shared<VQX3CrashReporter>(config);
    reporter->setHardwareProvider([](auto done) { done(QString()); });
    const QString pending = plantPendingCapture(plantedCapture(1700000000));
    // The crashes folder cannot be made: nothing is lost.
    ASSERT_TRUE(writeTestFile(config->logDirectoryPath() + "/crashes", "a file in the way"));
    TestSupport::LogCapture log;
    // Both captures start before the first save, since they have to see the messages of the
    // failing call and of the unreadable bytes alike.
    TestSupport::StandardErrorCapture systemLog;
    EXPECT_FALSE(reporter->savePendingCrashDataIfAvailable());
    EXPECT_TRUE(QFile::exists(pending));
    QFile::remove(config->logDirectoryPath() + "/crashes");
    EXPECT_TRUE(reporter->savePendingCrashDataIfAvailable());
    EXPECT_FALSE(QFile::exists(pending));

    // Bytes that are not a capture are written to the crash file as they are.
    const QString garbage = plantPendingCapture("not a capture at all", 1);
    EXPECT_TRUE(reporter->savePendingCrashDataIfAvailable());
    EXPECT_FALSE(QFile::exists(garbage));
    // The reporter's messages go to the system log (and its copy on the standard error
    // stream), not to the program's log.
    EXPECT_TRUE(systemLog.text().contains("Could not form crash report from crash data"));
    EXPECT_TRUE(systemLog.text().contains("Could not save the crash folder"));
    EXPECT_FALSE(log.contains("Could not form crash report from crash data"));
    // The planted bytes hold no time from which the test could work out the folder's name, so it
    // searches all crash folders for the one with these exact contents.
    bool found = false;
    for (const QString& name : QDir(config->crashesDirectoryPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(config->crashesDirectoryPath() + "/" + name + "/crash.crash");
        found = found || (file.open(QIODevice::ReadOnly) && file.readAll() == "not a capture at all");
    }
    EXPECT_TRUE(found);
}

// The count rises once for each saved crash while nobody is signed in, and the alert is due from
// the third. Signing in sets it back to zero and stops the counting.
TEST(CrashReportTest, TheThirdCrashBeforeSignInAsksAndASignInForgetsTheCount) {
    auto config = VQX3CrashReporterConfiguration::initWithDefaults();
    auto reporter = std::make_shared<VQX3CrashReporter>(config);
    reporter->setHardwareProvider([](auto done) { done(QString()); });
    // Each crash gets a second of its own, because the folder names are no finer than that. The
    // capture can take the same file name each time, as the save before it has removed the last
    // one.
    for (int crash = 1; crash <= 3; ++crash) {
        plantPendingCapture(plantedCapture(1700000000 + crash));
        ASSERT_TRUE(reporter->savePendingCrashDataIfAvailable());
        EXPECT_EQ(reporter->shouldShowAlert(), crash == 3) << crash;
    }
    reporter->setUserLogged(true);
    EXPECT_FALSE(reporter->shouldShowAlert());
    // A crash while signed in is not counted.
    plantPendingCapture(plantedCapture(1700000010));
    ASSERT_TRUE(reporter->savePendingCrashDataIfAvailable());
    EXPECT_EQ(config->crashCount(), 0);
}

// Age is read from the names, not from file times: everything here is created within moments, and
// still the oldest dates must go. The folder "notes" does not follow the naming, so it is neither
// counted nor removed.
TEST(CrashReportTest, PruningKeepsTheNewestCrashFoldersAndReportArchives) {
    auto config = VQX3CrashReporterConfiguration::initWithDefaults();
    auto reporter = std::make_shared<VQX3CrashReporter>(config);
    reporter->setHardwareProvider([](auto done) { done(QString()); });
    const QDir crashes(config->crashesDirectoryPath());
    for (const char* name : {"crash-2020-01-01_10-00-00", "crash-2020-01-02_10-00-00", "crash-2020-01-03_10-00-00",
                             "crash-2020-01-04_10-00-00", "notes"}) {
        ASSERT_TRUE(QDir().mkpath(crashes.filePath(name)));
    }
    // The time is built from a local date and clock time, and the folder is expected to carry the
    // same digits, 14-03-59. Names are thus in local time, and the result does not hang on the
    // machine's time zone.
    plantPendingCapture(plantedCapture(QDateTime(QDate(2021, 5, 7), QTime(14, 3, 59)).toSecsSinceEpoch()));
    ASSERT_TRUE(reporter->savePendingCrashDataIfAvailable());
    EXPECT_EQ(
        crashes.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
        QStringList({"crash-2020-01-03_10-00-00", "crash-2020-01-04_10-00-00", "crash-2021-05-07_14-03-59", "notes"}));

    const QDir reports(config->reportDirectoryPath());
    ASSERT_TRUE(QDir().mkpath(reports.path()));
    // Written out of order on purpose: the oldest, 2019.12.31, comes second. Pruning by order of
    // creation would remove 2020.03.01 instead.
    for (const char* date :
         {"2020.03.01-10.00.00", "2019.12.31-23.59.59", "2020.02.01-10.00.00", "2020.04.01-10.00.00"}) {
        ASSERT_TRUE(writeTestFile(reports.filePath(QStringLiteral("Lorimel-report[%1].zip").arg(date)), "zip"));
    }
    reporter->removeOldReports();
    EXPECT_EQ(reports.entryList(QDir::Files, QDir::Name),
              QStringList({"Lorimel-report[2020.02.01-10.00.00].zip", "Lorimel-report[2020.03.01-10.00.00].zip",
                           "Lorimel-report[2020.04.01-10.00.00].zip"}));
}

// Each failure of the pruning and of making a folder is told with the system's error.
TEST(CrashReportTest, PruningAndFolderFailuresAreToldWithTheSystemsError) {
    // Mounting a disk needs surroundings an ordinary run may lack. Outside of them the test has
    // itself run again inside, and this outer run stops here.
    if (!SmallDisk::inside()) {
        SmallDisk::runCurrentTestInside();
        return;
    }
    auto config = VQX3CrashReporterConfiguration::initWithDefaults();
    auto reporter = std::make_shared<VQX3CrashReporter>(config);
    reporter->setHardwareProvider([](auto done) { done(QString()); });
    TestSupport::StandardErrorCapture systemLog;

    // A folder that is a mount point cannot be removed, even by root.
    const QDir crashes(config->crashesDirectoryPath());
    // Three crash folders are enough to make the pruning act, because it clears room for the
    // folder about to be written: two stay and the new one makes three. The pruning of reports
    // runs after the fact and keeps three, so four are needed further down.
    for (const char* name : {"crash-2020-01-01_10-00-00", "crash-2020-01-02_10-00-00", "crash-2020-01-03_10-00-00"}) {
        ASSERT_TRUE(QDir().mkpath(crashes.filePath(name)));
    }
    // The disk must stay in scope until the pruning has run, since it is the mount that makes the
    // removal fail as busy.
    SmallDisk busyCrash(crashes.filePath("crash-2020-01-01_10-00-00"), 64);
    ASSERT_TRUE(busyCrash.isMounted()) << busyCrash.error().toStdString();
    reporter->removeOldestCrashData();
    const QDir reports(config->reportDirectoryPath());
    for (const char* date :
         {"2020.01.01-10.00.00", "2020.02.01-10.00.00", "2020.03.01-10.00.00", "2020.04.01-10.00.00"}) {
        // Made as folders although they are named like archives, because only a folder can serve
        // as a mount point for a disk.
        ASSERT_TRUE(QDir().mkpath(reports.filePath(QStringLiteral("Lorimel-report[%1].zip").arg(date))));
    }
    SmallDisk busyReport(reports.filePath("Lorimel-report[2020.01.01-10.00.00].zip"), 64);
    ASSERT_TRUE(busyReport.isMounted()) << busyReport.error().toStdString();
    reporter->removeOldReports();

    // Folders that are files cannot be listed nor made.
    const QString notAFolder = TestSupport::homeDirectory() + "/not-a-folder";
    ASSERT_TRUE(writeTestFile(notAFolder, "a file in the way"));
    config->setCrashesDirectoryPath(notAFolder);
    config->setReportDirectoryPath(notAFolder);
    reporter->removeOldestCrashData();
    reporter->removeOldReports();
    // Called only for the message it leaves when the folder cannot be made, so the returned path
    // is ignored.
    reporter->filePath(notAFolder, "version.txt", true);

    // The expected texts are taken from the system's own error messages and not written out, so
    // they match the wording of the library the test runs with.
    const QString busy = QString::fromStdString(std::make_error_code(std::errc::device_or_resource_busy).message());
    const QString notADirectory = QString::fromStdString(std::make_error_code(std::errc::not_a_directory).message());
    const QString text = systemLog.text();
    for (const QString& line :
         {"Cannot remove file or directory " + crashes.filePath("crash-2020-01-01_10-00-00") + ": " + busy,
          "Could not delete: " + reports.filePath("Lorimel-report[2020.01.01-10.00.00].zip") + " : " + busy,
          "Cannot list content of path: " + notAFolder + " : " + notADirectory,
          "Could not list directory: " + notAFolder + " : " + notADirectory}) {
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    }
    // Making a folder where a file stands can be refused with either error, depending on which
    // call meets the file first, so both are accepted.
    EXPECT_TRUE(text.contains(QRegularExpression("Could not create directory: (File exists|" + notADirectory + ")\n")))
        << text.toStdString();
}

// The demo user's password is planted where secrets tend to leak: log lines, links in
// logs, user defaults, the support folder's files and the environment. None of it may
// reach the archive.
TEST(CrashReportTest, TheSupportBundleIsAZipOfTheLogsAndSupportFilesWithoutAnySecret) {
    // The user name is the first half of this value and also appears alone in the planted data.
    // The final check searches for the whole value, so the name itself may stay in the archive.
    const QByteArray password = "alice-demo";
    auto config = VQX3CrashReporterConfiguration::initWithDefaults();
    config->setSupportEmailAddress(QStringLiteral("help@demo.lorimel.test"));
    auto reporter = std::make_shared<VQX3CrashReporter>(config);
    const QDir logs(config->logDirectoryPath());
    // Four shapes in which a secret can stand in a log: key=value, a link's query, a JSON field
    // and an Authorization header. The registrar shares a line with the first, which lets the test
    // see that the masking takes the value and not the line.
    ASSERT_TRUE(writeTestFile(logs.filePath("Lorimel.log"),
                              "12:00 [info] sip password=" + password +
                                  " registrar=sip.demo.lorimel.test\n"
                                  "12:01 [info] New URL received: 'vornu://call?MeetingID=7&MeetingPasscode=" +
                                  password +
                                  "'\n"
                                  "12:02 [debug] body {\"user\": \"alice\", \"password\": \"" +
                                  password + "\"}\n12:03 [info] Authorization: Bearer " + password + "\n"));
    ASSERT_TRUE(writeTestFile(logs.filePath("crashes/crash-2021-01-01_10-00-00/crash.crash"), "Thread 0 Crashed\n"));
    ASSERT_TRUE(
        writeTestFile(config->supportDirectoryPath() + "/Config.plist",
                      PropertyList::toXml(QVariantMap{{"sipPassword", QString(password)}, {"sipUser", "1001"}})));
    // Left out by its name, not masked: the listing must not mention it at all.
    ASSERT_TRUE(writeTestFile(config->supportDirectoryPath() + "/.hidden", password));
    UserDefaults::standardUserDefaults().setObject("VQX3LastUsedVerdakURLString",
                                                   "https://alice:" + QString(password) + "@portal.test/?pin=1");
    UserDefaults::standardUserDefaults().setObject("VQX3ProxyPassword", QString(password));
    // A harmless setting among the secret ones. It has to turn up in the archive, which shows that
    // the defaults are filtered one by one and not dropped as a whole.
    UserDefaults::standardUserDefaults().setObject("VQX3EnableDebugMode", true);
    qputenv("https_proxy", "http://alice:" + password + "@proxy.test:3128");
    qputenv("LORIMEL_API_TOKEN", password);

    QString archive;
    bool done = false;
    reporter->createReport([&](const QString& path) {
        archive = path;
        done = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 30000));
    // The variables have to stand while the report is being built, so they are removed only after
    // the callback. Left in place, they would be seen by later tests in the same process.
    qunsetenv("https_proxy");
    qunsetenv("LORIMEL_API_TOKEN");
    ASSERT_FALSE(archive.isEmpty());
    EXPECT_TRUE(QFileInfo(archive).fileName().startsWith(config->filePrefix() + "-report["));

    int status = -1;
    // The -t option unpacks each entry in memory and compares checksums, so status 0 means that
    // the archive is whole. The status starts at -1 and cannot pass by accident.
    runTool("unzip", {"-t", archive}, &status);
    EXPECT_EQ(status, 0) << "unzip -t";
    const QByteArray listing = runTool("unzip", {"-Z1", archive});
    for (const char* entry : {"Lorimel.log", "crashes/crash-2021-01-01_10-00-00/crash.crash", "version.txt",
                              "defaults.plist", "environment.txt", "Config.plist"}) {
        // The listing has one path a line and is compared by whole lines, so "Lorimel.log" must
        // sit at the top of the archive; the same name inside a subfolder would not count.
        EXPECT_TRUE(listing.split('\n').contains(entry)) << entry << "\n" << listing.toStdString();
    }
    EXPECT_FALSE(listing.contains(".hidden"));
    // The entries are unpacked before the search, because in compressed bytes the password would
    // not be found even if it were there. For the same reason the output must not be empty.
    const QByteArray contents = runTool("unzip", {"-p", archive});
    EXPECT_FALSE(contents.isEmpty());
    EXPECT_FALSE(contents.contains(password)) << contents.toStdString();
    EXPECT_TRUE(contents.contains("registrar=sip.demo.lorimel.test")) << "the rest of a masked line stays";
    EXPECT_TRUE(contents.contains("############### HARDWARE ################"));
    // This test sets no hardware provider, so the section comes from the real collection, which
    // heads each tool's output with its command line.
    EXPECT_TRUE(contents.contains("$ lscpu"));
    EXPECT_TRUE(contents.contains("VQX3EnableDebugMode"));
}

// The count must outlive a failed report, or the user would not be asked again. It falls to zero
// only when the report has been handed over, as the last test shows.
TEST(CrashReportTest, AReportThatCannotBeBuiltIsToldToTheUserAndKeepsTheCrashCount) {
    auto config = VQX3CrashReporterConfiguration::initWithDefaults();
    config->setCrashCount(3);
    // The report folder cannot be made.
    ASSERT_TRUE(writeTestFile(config->reportDirectoryPath(), "a file in the way"));
    auto reporter = std::make_shared<VQX3CrashReporter>(config);
    reporter->setHardwareProvider([](auto done) { done(QString()); });
    QString told;
    reporter->setFailureNotifier([&](const QString& message) { told = message; });
    TestSupport::LogCapture log;
    TestSupport::StandardErrorCapture systemLog;
    // Left unset until the callback runs, which keeps "not called yet" apart from a call with
    // false.
    std::optional<bool> handedOver;
    reporter->createAndSendReport([&](bool result) { handedOver = result; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return handedOver.has_value(); }, 10000));
    EXPECT_FALSE(*handedOver);
    EXPECT_FALSE(told.isEmpty());
    EXPECT_EQ(config->crashCount(), 3);
    // The failure goes to the system log like every other message of the reporter, and
    // so does a configuration file that cannot be written.
    ASSERT_TRUE(QFile::remove(config->crashSupportFilename()));
    // A folder takes the place of the configuration file, because opening a folder for writing
    // fails even for root. The remove just before also proves that the earlier setCrashCount had
    // written the file.
    ASSERT_TRUE(QDir().mkpath(config->crashSupportFilename()));
    config->setCrashCount(4);
    // The text shown to the user is the one expected in the system log, behind the name of its
    // source.
    for (const QString& message : {"[VQX3CrashReporter] " + told,
                                   "[VQX3CrashReporterConfiguration] Cannot write " + config->crashSupportFilename()}) {
        EXPECT_TRUE(systemLog.text().contains(message)) << message.toStdString();
        EXPECT_FALSE(log.contains(message)) << message.toStdString();
    }
}

// Three fake tools run in turn: one that hangs, one that fills the text and one that must no
// longer get its turn. The order matters, since the second also shows that a hanging tool does not
// end the collection.
TEST(CrashReportTest, TheHardwareTextIsCappedInBytesAndAToolThatHangsIsToldToTheSystemLog) {
    // Two-byte characters: a cap counted in characters would keep twice the bytes.
    ASSERT_FALSE(
        TestSupport::installFakeTool("wide-tool", "#!/bin/sh\nyes \"\u00e9\u00e9\u00e9\u00e9\" | head -c 1200000\n")
            .isEmpty());
    // The exec puts sleep in the shell's place, so ending the process ends the sleep and leaves no
    // child behind. The sleep lasts 30 seconds and the test waits 20, so it can pass only if the
    // tool is given up early.
    ASSERT_FALSE(TestSupport::installFakeTool("slow-tool", "#!/bin/sh\nexec sleep 30\n").isEmpty());
    TestSupport::LogCapture log;
    TestSupport::StandardErrorCapture systemLog;
    std::optional<QString> text;
    // Once the text is full, a tool after it is not run.
    ASSERT_FALSE(TestSupport::installFakeTool("late-tool", "#!/bin/sh\necho late-tool-ran\n").isEmpty());
    VQX3SystemProfile::collect({{"slow-tool", {}}, {"wide-tool", {}}, {"late-tool", {}}}, 200,
                               [&](const QString& t) { text = t; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return text.has_value(); }, 20000));
    // Covers the tool's heading as well as its output, since both contain this name.
    EXPECT_FALSE(text->contains(QStringLiteral("late-tool")));
    EXPECT_TRUE(text->contains("(did not finish in time)"));
    EXPECT_TRUE(text->contains(QStringLiteral("\u00e9\u00e9\u00e9\u00e9")));
    EXPECT_LE(text->toUtf8().size(), VQX3SystemProfile::MaximumBytes);
    // A cut must not split a two-byte character, so the text may stop a little short of the cap.
    // 16 bytes are allowed for that; more would mean that the text was cut too early.
    EXPECT_GT(text->toUtf8().size(), VQX3SystemProfile::MaximumBytes - 16);
    const QString timedOut =
        "[VQX3SystemProfile] " + QStandardPaths::findExecutable("slow-tool") + " did not finish in time";
    EXPECT_TRUE(systemLog.text().contains(timedOut)) << systemLog.text().toStdString();
    EXPECT_FALSE(log.contains(timedOut));
}

TEST(CrashReportTest, ASentReportGoesToSupportWithTheArchiveAttachedAndResetsTheCount) {
    const QString recorded = TestSupport::homeDirectory() + "/xdg-email.args";
    // The script writes each argument on a line of its own, which keeps arguments with spaces,
    // such as the subject, in one piece when the file is split below.
    ASSERT_FALSE(TestSupport::installFakeTool("xdg-email", QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; "
                                                                          "done > '%1'\n")
                                                               .arg(recorded))
                     .isEmpty());
    auto config = VQX3CrashReporterConfiguration::initWithDefaults();
    config->setCrashCount(4);
    config->setSupportEmailAddress(QStringLiteral("help@demo.lorimel.test"));
    auto reporter = std::make_shared<VQX3CrashReporter>(config);
    reporter->setHardwareProvider([](auto done) { done(QString()); });
    std::optional<bool> handedOver;
    reporter->createAndSendReport([&](bool result) { handedOver = result; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return handedOver.has_value(); }, 30000));
    EXPECT_TRUE(*handedOver);
    EXPECT_EQ(config->crashCount(), 0);
    QFile file(recorded);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> arguments = file.readAll().split('\n');
    EXPECT_TRUE(arguments.contains("mailto:help@demo.lorimel.test"));
    EXPECT_TRUE(arguments.contains("Vornu Lorimel Problem Report"));
    const qsizetype attach = arguments.indexOf("--attach");
    // indexOf gives -1 when the option is missing, and the line below would then take the first
    // argument for the archive.
    ASSERT_GE(attach, 0);
    // The archive has to outlive the hand-over, because a mail program may read the attachment
    // only after xdg-email has returned.
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(arguments.value(attach + 1))));
}
