/*
 * Exercises the debug window and the tutorial window, mostly through the window manager that makes
 * and keeps them. Typed addresses are first checked on their own as they turn into web addresses.
 * The browsing test then loads two pages from a small local server and walks back through the
 * history; page loads finish in their own time, so each step waits for its result before the next
 * begins. The tutorial test follows one window through showing, showing again, closing and
 * rebuilding.
 */
#include "Platform/Foundation/UserDefaults.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Windows/VQX3InApplicationTutorialWindowController.h"
#include "Sources/MainWindow/VQX3DebugWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include "support/TestSupport.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Serves "/one" and "/two" as small pages on the loopback interface.
class DebugPageServer {
public:
    // No port is given, so the system picks a free one; address can therefore be used only after
    // this has succeeded.
    bool start() {
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray request = socket->readAll();
                    // Requests for other paths, such as an icon the browser asks for by itself,
                    // get page "one" as well.
                    const QByteArray page = request.startsWith("GET /two") ? "two" : "one";
                    const QByteArray body =
                        "<html><head><title>" + page + "</title></head><body>" + page + "</body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return server.listen(QHostAddress::LocalHost);
    }
    QString address(const char* path) const {
        return QStringLiteral("127.0.0.1:%1/%2").arg(server.serverPort()).arg(QLatin1String(path));
    }
    QTcpServer server;
};

} // namespace

TEST(DebugWindowTest, TypedAddressesBecomeWebAddressesOnly) {
    // "localhost:8080/x" is the delicate row: read as a plain URL, "localhost" would be its
    // scheme, yet it must be taken as host and port. Other schemes than http and https give no
    // address, which the loop compares as an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"   ", ""},
        {"", ""},
        {"demo.lorimel.test", "http://demo.lorimel.test"},
        {"  https://demo.lorimel.test/a?b=1 ", "https://demo.lorimel.test/a?b=1"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"data:text/html,<b>x</b>", ""},
    };
    for (const auto& [typed, expected] : cases) {
        const auto url = VQX3DebugWindowController::urlFromTypedAddress(QString::fromUtf8(typed));
        EXPECT_EQ(url ? url->toString() : QString(), QString::fromUtf8(expected)) << typed;
    }
}

TEST(DebugWindowTest, TheWindowIsOfferedInDebugModeOnceAndFollowsItsHistory) {
    // Chromium refuses to start as root with its sandbox on. The flags must be set before the web
    // engine starts, and flags already given from outside are kept.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    }
    VQX3WindowManager manager(TestSupport::defaultContainerMainWindowSession());
    EXPECT_FALSE(manager.showDebugWindow()) << "debug mode is off";
    EXPECT_FALSE(manager.debugWindow());
    UserDefaults::standardUserDefaults().setBool(VQX3UserDefaultsUtil::EnableDebugModeKey, true);
    ASSERT_TRUE(manager.showDebugWindow());
    VQX3DebugWindowController* window = manager.debugWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Debug"));
    EXPECT_EQ(window->size(), QSize(800, 600));
    ASSERT_TRUE(manager.showDebugWindow());
    EXPECT_EQ(manager.debugWindow(), window) << "one window";

    window->webAddressInput()->setText("   ");
    window->loadWebPage();
    EXPECT_TRUE(window->currentURL().isEmpty()) << "blanks load nothing";

    DebugPageServer server;
    ASSERT_TRUE(server.start());
    window->webAddressInput()->setText(server.address("one"));
    window->loadWebPage();
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return window->currentURL().path() == "/one" && !window->isLoading(); }, 20000));
    EXPECT_TRUE(window->progressIndicator()->isVisible()) << "stays shown once loaded";
    EXPECT_FALSE(window->backButton()->isEnabled());
    window->webAddressInput()->setText(server.address("two"));
    window->loadWebPage();
    // The address can change before the load ends and before the history is updated, so all three
    // are waited for; goBack needs the history entry.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            return window->currentURL().path() == "/two" && !window->isLoading() && window->backButton()->isEnabled();
        },
        20000));
    window->goBack();
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return window->currentURL().path() == "/one" && !window->backButton()->isEnabled(); }, 20000));
    EXPECT_TRUE(window->forwardButton()->isEnabled());
    manager.closeDebugWindow();
    EXPECT_FALSE(manager.debugWindow());
}

TEST(WindowManagerTutorialTest, EachShowingStartsAtTheFirstSlideAndAClosedTutorialIsBuiltAnew) {
    VQX3WindowManager manager(TestSupport::defaultContainerMainWindowSession());
    manager.showInApplicationTutorial(false);
    auto* tutorial = manager.tutorialWindow();
    ASSERT_TRUE(tutorial);
    EXPECT_TRUE(tutorial->isVisible());
    // On a fresh cache the slides follow once drawn.
    ASSERT_TRUE(TestSupport::runUntil([&] { return tutorial->slidePresenter()->slideCount() > 0; }, 30000));
    EXPECT_EQ(tutorial->slidePresenter()->slideCount(), 9) << "no cloud-collaboration slide without cloud accounts";
    // Leaving the first slide gives the next showing something to reset; otherwise index 0 would
    // prove nothing.
    tutorial->showNextSlide();
    manager.showInApplicationTutorial(false);
    EXPECT_EQ(manager.tutorialWindow(), tutorial);
    EXPECT_EQ(tutorial->slidePresenter()->currentSlideIndex(), 0);
    tutorial->close();
    // The manager lets go of a closed tutorial a little later. Showing it before then could meet
    // the old window with its 9 slides instead of a new one with 10.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager.tutorialWindow() == nullptr; }));
    manager.showInApplicationTutorial(true);
    ASSERT_TRUE(manager.tutorialWindow());
    EXPECT_EQ(manager.tutorialWindow()->slidePresenter()->slideCount(), 10);
}
