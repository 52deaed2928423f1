// The desktop application's entry point.

#include "VQX3Application.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FilePermissions.h"
#include "Platform/Headset/SimulatedSpokesRuntime.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3CommandLine.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/Launch/VQX3HeapRelease.h"
#include "Sources/Launch/VQX3PublishedConfiguration.h"
#include "Sources/Launch/VQX3SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>

namespace {

// --help, --version and a wrong command line are answered before any window or service
// starts, and need no display: only the bundle is read. Answers the exit status.
int answerWithoutStarting(int argc, char** argv, const VQX3CommandLine::Result& command) {
    QCoreApplication core(argc, argv);
    const Bundle& bundle = Bundle::mainBundle();
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    if (command.action == VQX3CommandLine::Action::Version) {
        std::fputs(VQX3CommandLine::version(bundle.bundleName(), bundle.shortVersionString(), bundle.bundleVersion())
                       .toLocal8Bit()
                       .constData(),
                   stdout);
        return 0;
    }
    QStringList schemes = VQX3ProtocolHandler::bundleURLSchemes().values();
    schemes.sort();
    const QString usage = VQX3CommandLine::usage(program, schemes, VQXLClient::embeddedDemoSettingsAddress(),
                                                 VQXLClient::embeddedDemoAccounts(), VQXLClient::embeddedDemoNumbers());
    if (command.action == VQX3CommandLine::Action::Help) {
        std::fputs(usage.toLocal8Bit().constData(), stdout);
        return 0;
    }
    std::fprintf(stderr, "%s: %s\n\n%s", program.toLocal8Bit().constData(), command.error.toLocal8Bit().constData(),
                 usage.toLocal8Bit().constData());
    return 2;
}

// One instance per user: a later start hands its links (the desktop starts the program
// with one, "Exec=LorimelApp %u") to the running instance and ends. Answers the exit
// status of a start that ends, or nothing for the start that goes on.
std::optional<int> handOverToRunningInstance(VQX3SingleInstance& instance, const QStringList& links) {
    switch (instance.claim(links)) {
    case VQX3SingleInstance::Outcome::First:
        return std::nullopt;
    case VQX3SingleInstance::Outcome::HandedOver:
        return 0;
    case VQX3SingleInstance::Outcome::Refused:
        break;
    }
    std::fprintf(stderr, "Another instance of the program is running and does not answer\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Call history, logs and settings are the user's alone: what this process makes is
    // private from the start, and what earlier versions left readable is tightened below.
    FilePermissions::restrictNewFiles();
    VQX3HeapRelease::shareHeapsBetweenThreads();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const VQX3CommandLine::Result command = VQX3CommandLine::parse(arguments);
    if (command.action != VQX3CommandLine::Action::Run) {
        return answerWithoutStarting(argc, argv, command);
    }
    // No OpenGL context is made at start (Qt::AA_ShareOpenGLContexts would make one, and
    // with it load the machine's GL driver, tens of megabytes, for every start): the
    // widgets draw without it, and the browser engine, loaded when a web page is first
    // shown, composes its pages in software.
    // The windows' pixels go to the X server in the drawing requests themselves, not
    // through shared memory: with a shared image, every paint pass into a part the
    // server may still be reading from first waits for a round trip to the server, and
    // an animation repaints the same part on every frame. The pixels on screen are the
    // same. A value the user set is left as it is.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    VQX3Application app(argc, argv);
    const Bundle& bundle = Bundle::mainBundle();
    QApplication::setApplicationName(bundle.bundleName());
    QApplication::setApplicationVersion(bundle.shortVersionString());
    const QString signInAs = command.signInAs;
    VQX3SingleInstance instance(bundle.bundleIdentifier().toLower());
    const QStringList links = VQX3SingleInstance::linkArguments(QCoreApplication::arguments());
    if (const auto status = handOverToRunningInstance(instance, links)) {
        return *status;
    }
    // A termination signal ends the process by its default action once the quit's saves
    // are done, without unwinding: the lock and the link receiver go first, or the next
    // start finds them stale and has to check whose they were.
    VQX3AppDelegate::setSigtermFinisher([&instance] {
        instance.release();
        std::signal(SIGTERM, SIG_DFL);
        std::raise(SIGTERM);
    });
    // What a full disk kept from being written when the last run quit goes where it
    // belongs before anything reads it.
    AtomicFile::restoreUnsaved();
    FilePermissions::tightenApplicationStorage(
        {QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
             .filePath(VQX3PublishedConfiguration::ApplicationGroupIdentifier + QStringLiteral(".plist"))});
    // Until a real deployment is configured, the program configures from the embedded demo one.
    if (!VQXLClient::useEmbeddedDemoDeployment(signInAs)) {
        std::fprintf(stderr, "No demo user is called '%s'\n", signInAs.toLocal8Bit().constData());
        return 2;
    }
    if (signInAs.isEmpty()) {
        std::printf("Demo deployment: settings address %s\nDemo users (address  password):\n",
                    VQXLClient::embeddedDemoSettingsAddress().toLocal8Bit().constData());
        for (const QString& line : VQXLClient::embeddedDemoAccounts()) {
            std::printf("  %s\n", line.toLocal8Bit().constData());
        }
        std::fflush(stdout);
    }
    // The demo machine has one of the vendor's headsets plugged in, on the simulated runtime.
    SimulatedSpokesRuntime::shared().attachDevice(QStringLiteral("Demo Headset"));
    const auto delegate = app.delegate();
    delegate->applicationWillFinishLaunching();
    // The URL receiver exists now: the links of this start and of later ones reach it.
    instance.receive(links);
    QTimer::singleShot(0, &app, [delegate] { delegate->applicationDidFinishLaunching(QCoreApplication::arguments()); });
    const int status = app.exec();
    // Written by what ended after the quit's own saves (the history's last write among them).
    AtomicFile::keepUnsaved();
    return status;
}
