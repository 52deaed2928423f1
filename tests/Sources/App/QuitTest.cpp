// Quitting the signed-in program: it ends in time, whatever windows were open, leaves
// no crash behind, and takes its SIP registration off the server first.

#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Calls/VQX3ConnectionManager.h"

#include "Platform/VornuKexcore/KamailioServer.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

// The quit helper the build made (written by the build).
extern const char lorimelQuitHelperPath[];

namespace {

// Crash captures with something in them, anywhere below the test's home.
QStringList crashCaptures() {
    QStringList found;
    QDirIterator files(qEnvironmentVariable("HOME"), {QStringLiteral("capture-*.pending")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        if (file.size() > 0) {
            found << file.filePath();
        }
    }
    return found;
}

// The program runs until it is ready (signed in, messaging window as asked); then the
// quit or the signal must end it within five seconds.
struct Ending {
    bool ready = false;
    bool ended = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QString output;
};

Ending runHelper(const QString& how, const QString& messagingWindow, bool signal) {
    QProcess helper;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    helper.setProcessEnvironment(environment);
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(QString::fromUtf8(lorimelQuitHelperPath), {how, messagingWindow});
    Ending ending;
    QByteArray output;
    ending.ready = TestSupport::runUntil(
        [&] {
            output += helper.readAll();
            return output.contains("ready\n") || helper.state() == QProcess::NotRunning;
        },
        60000);
    ending.ready = ending.ready && output.contains("ready\n");
    if (ending.ready) {
        if (signal) {
            helper.terminate();
        }
        ending.ended = TestSupport::runUntil([&] { return helper.state() == QProcess::NotRunning; }, 5000);
    }
    if (!ending.ended) {
        helper.kill();
        helper.waitForFinished(5000);
    }
    output += helper.readAll();
    ending.status = helper.exitStatus();
    ending.code = helper.exitCode();
    ending.output = QString::fromUtf8(output.right(4000));
    return ending;
}

} // namespace

TEST(QuitTest, QuitAndTheTerminationSignalEndTheProgramInTimeWithoutACrash) {
    struct Case {
        const char* how;
        const char* messagingWindow;
        bool signal;
        QProcess::ExitStatus status;
        int code; // the exit status, or the signal that ended the program
    };
    const Case cases[] = {
        {"quit", "open", false, QProcess::NormalExit, 0},
        // The closed window's controller is still queued for release when the loop ends.
        {"quit", "closed", false, QProcess::NormalExit, 0},
        // The termination signal ends the program as terminated by it.
        {"wait", "open", true, QProcess::CrashExit, SIGTERM},
        {"wait", "closed", true, QProcess::CrashExit, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + ", messaging window " + c.messagingWindow);
        const Ending ending = runHelper(QString::fromLatin1(c.how), QString::fromLatin1(c.messagingWindow), c.signal);
        ASSERT_TRUE(ending.ready) << ending.output.toStdString();
        EXPECT_TRUE(ending.ended) << "still running five seconds later\n" << ending.output.toStdString();
        EXPECT_EQ(ending.status, c.status) << ending.output.toStdString();
        EXPECT_EQ(ending.code, c.code) << ending.output.toStdString();
        EXPECT_TRUE(crashCaptures().isEmpty()) << crashCaptures().join(QLatin1Char(' ')).toStdString();
    }
}

namespace {

KXUserConfiguration sipUser(const QString& name) {
    KXUserConfiguration configuration;
    configuration.userName = name;
    configuration.domain = QStringLiteral("localhost");
    configuration.registrarAddress = QStringLiteral("localhost");
    configuration.registrarPort = KamailioServer::Port;
    configuration.transport = KXSipTransport::TCP;
    configuration.password = name + QStringLiteral("-secret");
    configuration.displayName = name;
    return configuration;
}

} // namespace

TEST(QuitSipTest, AQuitTakesTheRegistrationOffTheServerBeforeItEnds) {
    if (!LoopbackNamespace::inside()) {
        LoopbackNamespace::runCurrentTestInside();
        return;
    }
    if (!KamailioServer::isInstalled()) {
        GTEST_SKIP() << "SIP tests skipped: kamailio (with its TLS module) or openssl is not installed";
    }
    KamailioServer server;
    if (!server.start({{QStringLiteral("alice"), QStringLiteral("alice-secret")}})) {
        GTEST_SKIP() << "SIP tests skipped: the SIP server cannot be started: " << server.error().toStdString();
    }
    auto delegate = std::make_shared<VQX3AppDelegate>();
    VQX3AppDelegate::setInstance(delegate);
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching({QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});
    auto alice = KXUser::create(sipUser(QStringLiteral("alice")));
    auto connection = delegate->connectionManager();
    ASSERT_TRUE(connection->configureConnectionForUser(alice, QStringLiteral("alice"), nullptr));
    connection->connectToServer(false, {});
    ASSERT_TRUE(TestSupport::runUntil([&] { return alice->isRegistered(); }, 15000));
    std::optional<bool> reply;
    TestSupport::LogCapture log;
    QElapsedTimer quitting;
    quitting.start();
    delegate->applicationShouldTerminate([&](bool terminate) { reply = terminate; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return reply.has_value(); }, 10000));
    EXPECT_TRUE(*reply);
    EXPECT_FALSE(alice->isRegistered());
    // The agent reports the unregistration done only once the server has answered the
    // REGISTER with expiry 0; the quit waited for that, not for its time-out.
    EXPECT_FALSE(alice->isUnregistering()) << "the server has answered the unregistration";
    EXPECT_FALSE(log.contains(QStringLiteral("did not answer the unregistration in time")));
    // The whole quit, shut-down included, ends before the unregistration's time-out would
    // have: in a build that runs slower than usual the rest of the shut-down takes longer,
    // so the bound grows with it there (the time-out itself is the program's own).
    EXPECT_LT(quitting.elapsed(),
              qint64(TestSupport::scaledTimeout(int(VQX3AppDelegate::UnregistrationTimeoutSeconds * 1000))));
}
