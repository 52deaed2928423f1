// The program that the quit tests start and end: the application as the program runs
// it (its application object, delegate and embedded demo deployment), signed in as a
// demo user. Once the main window is up it opens the messaging window, and closes it
// again when asked, then prints "ready" and, with "quit", quits through the tray menu's
// Quit; otherwise it waits for a signal. It exits as the application does.
//
//     LorimelQuitHelper quit|wait open|closed

#include "Platform/Foundation/Bundle.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3Application.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    VQX3Application app(argc, argv);
    QApplication::setApplicationName(Bundle::mainBundle().bundleName());
    const QStringList arguments = QCoreApplication::arguments();
    const bool quit = arguments.value(1) == QStringLiteral("quit");
    const bool closeAgain = arguments.value(2) == QStringLiteral("closed");
    const QString alice = QStringLiteral("alice@demo.lorimel.test");
    if (!VQXLClient::useEmbeddedDemoDeployment(alice)) {
        std::fprintf(stderr, "no demo user %s\n", alice.toUtf8().constData());
        return 2;
    }
    const auto delegate = app.delegate();
    delegate->applicationWillFinishLaunching();
    QTimer::singleShot(0, &app, [delegate] {
        delegate->applicationDidFinishLaunching(
            {QStringLiteral("LorimelQuitHelper"), VQX3AppDelegate::ConsoleLoggingArgument});
    });

    // Steps on from the signed-in main window to the open messaging window.
    auto* steps = new QTimer(&app);
    steps->setInterval(20);
    QObject::connect(steps, &QTimer::timeout, &app, [=] {
        auto connection = delegate->connectionManager();
        auto messaging = connection ? connection->messagingManager() : nullptr;
        auto windows = delegate->windowManager();
        auto main = windows ? windows->mainWindowController() : nullptr;
        if (!messaging || !main || !main->didFinishShowing()) {
            return;
        }
        steps->stop();
        windows->showConversationsWindowForMessagingManager(messaging);
        if (!windows->conversationsWindowController()) {
            std::fprintf(stderr, "the messaging window did not open\n");
            QCoreApplication::exit(3);
            return;
        }
        if (closeAgain) {
            windows->closeWindowWithIdentifier(VQX3ConversationWindowIdentifier);
        }
        std::printf("ready\n");
        std::fflush(stdout);
        if (quit) {
            const auto actions = delegate->applicationDockMenu()->actions();
            for (QAction* action : actions) {
                if (action->objectName() == VQX3AutomationDockMenuQuitIdentifier) {
                    action->trigger();
                }
            }
        }
    });
    steps->start();
    return app.exec();
}
