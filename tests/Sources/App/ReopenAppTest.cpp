// The program comes back when the user asks for it again: from the tray icon, from the
// tray menu and from a later start of the program; and its windows carry the desktop
// entry's name, so that docks match them to the launcher.

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Launch/VQX3SingleInstance.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include "support/FakeNotificationServer.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include "DemoClientLaunch.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QWidget* mainWindow(const std::shared_ptr<VQX3AppDelegate>& app) {
    auto controller = app->windowManager()->mainWindowController();
    return controller ? controller->mainWindow() : nullptr;
}

bool isShownAndActive(QWidget* window) { return window && window->isVisible() && window->isActiveWindow(); }

// The runtime folder of the single-instance socket, the test's own while it lives.
class RuntimeFolder {
public:
    explicit RuntimeFolder(const QString& name) : m_previous(qgetenv("XDG_RUNTIME_DIR")) {
        m_path = TestSupport::homeDirectory() + QLatin1Char('/') + name;
        QDir().mkpath(m_path);
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_path.toUtf8());
    }
    ~RuntimeFolder() { m_previous.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", m_previous); }
    QString path() const { return m_path; }

private:
    QByteArray m_previous;
    QString m_path;
};

} // namespace

TEST(ReopenAppTest, TheTrayIconAndTheTrayMenuBringTheClosedMainWindowBack) {
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLApplicationMode::Full, app));
    QWidget* window = mainWindow(app);
    ASSERT_TRUE(window);

    // The menu: the main window first, then the Tovrel submenu, then Quit.
    QMenu* menu = app->applicationDockMenu();
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            titles << action->text();
        }
    }
    EXPECT_EQ(titles, (QStringList{"Show Vornu Lorimel", "Tovrel", "Quit"}));
    // The tray shows the program's own icon (with no unread conversation, as it is).
    ASSERT_FALSE(VQX3AppDelegate::applicationIcon().isNull());
    NotificationCenter::defaultCenter().post(VQX3QIBMessagingManager::UnreadCountDidChangeNotification, QVariant(),
                                             {{QStringLiteral("count"), 0}});
    EXPECT_EQ(app->trayIcon()->icon().pixmap(32).toImage(), VQX3AppDelegate::applicationIcon().pixmap(32).toImage());

    // A click on the tray icon (the tray's "Activate").
    window->close();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !window->isVisible(); }));
    emit app->trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(TestSupport::runUntil([&] { return isShownAndActive(window); }));

    // The menu's first item; a minimised window comes back as well.
    window->showMinimized();
    TestSupport::processEvents();
    menu->findChild<QAction*>(VQX3AutomationDockMenuShowIdentifier)->trigger();
    EXPECT_TRUE(TestSupport::runUntil([&] { return isShownAndActive(window) && !window->isMinimized(); }));

    // Opening the menu is not a click on the icon.
    window->close();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !window->isVisible(); }));
    emit app->trayIcon()->activated(QSystemTrayIcon::Context);
    TestSupport::processEvents();
    EXPECT_FALSE(window->isVisible());
    DemoClientLaunch::endSignedInRun(app);
}

TEST(ReopenAppTest, ASecondStartWithoutLinksShowsTheRunningInstancesMainWindowAndEnds) {
    RuntimeFolder runtime(QStringLiteral("run-reopen"));
    VQX3SingleInstance instance(Bundle::mainBundle().bundleIdentifier().toLower());
    ASSERT_EQ(instance.claim({}), VQX3SingleInstance::Outcome::First);
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLApplicationMode::Full, app));
    ASSERT_TRUE(instance.receive({}));
    QWidget* window = mainWindow(app);
    ASSERT_TRUE(window);
    window->close();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !window->isVisible(); }));

    QProcess second;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher-1-host-_TIME4242"));
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QStringLiteral(LORIMEL_APP), {});
    ASSERT_TRUE(TestSupport::runUntil([&] { return second.state() == QProcess::NotRunning; }, 30000))
        << second.readAll().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(TestSupport::runUntil([&] { return isShownAndActive(window); }));
    DemoClientLaunch::endSignedInRun(app);
}

TEST(ReopenAppTest, OnAnXDisplayTheWindowsHaveTheDesktopEntrysNameAsClassAndTakeALaterStartsStartupId) {
    XvfbServer display;
    if (!display.isRunning()) {
        GTEST_SKIP() << "Xvfb cannot be started";
    }
    RuntimeFolder runtime(QStringLiteral("run-class"));
    QProcess program;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.display());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(LORIMEL_APP), {});
    ASSERT_TRUE(program.waitForStarted(5000));
    // The program's windows: the root window's children with a window class (Qt's own
    // helper windows have none). The first start shows the sign-in window.
    QString tree;
    QStringList windowIds;
    const auto findWindows = [&] {
        QProcess lister;
        lister.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display.display(),
                                                  QStringLiteral("-root"), QStringLiteral("-children")});
        lister.waitForFinished(5000);
        tree = QString::fromUtf8(lister.readAllStandardOutput());
        static const QRegularExpression line(QStringLiteral("^\\s+(0x[0-9a-f]+) \"[^\"]+\": \\(\"[^\"]+\""),
                                             QRegularExpression::MultilineOption);
        windowIds.clear();
        for (auto match = line.globalMatch(tree); match.hasNext();) {
            windowIds << match.next().captured(1);
        }
        return !windowIds.isEmpty() || program.state() == QProcess::NotRunning;
    };
    const bool found = TestSupport::runUntil(findWindows, 30000) && !windowIds.isEmpty();
    QStringList windowClasses;
    for (const QString& id : windowIds) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-display"), display.display(), QStringLiteral("-id"), id,
                                              QStringLiteral("WM_CLASS")});
        xprop.waitForFinished(5000);
        windowClasses << QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    }
    // A second start from a launcher with startup notification: the running instance's
    // window takes the start's identifier, by which the window manager lets it come to
    // the front, and the second start ends.
    QString startupId;
    int secondExit = -1;
    if (found) {
        QProcess second;
        auto secondEnvironment = environment;
        secondEnvironment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher-7-host-_TIME4242"));
        second.setProcessEnvironment(secondEnvironment);
        second.start(QStringLiteral(LORIMEL_APP), {});
        if (TestSupport::runUntil([&] { return second.state() == QProcess::NotRunning; }, 30000)) {
            secondExit = second.exitCode();
        }
        // The window shown now (the splash window may have been the first one found).
        TestSupport::runUntil(
            [&] {
                findWindows();
                for (const QString& id : windowIds) {
                    QProcess xprop;
                    xprop.start(QStringLiteral("xprop"),
                                {QStringLiteral("-display"), display.display(), QStringLiteral("-id"), id,
                                 QStringLiteral("_NET_STARTUP_ID")});
                    xprop.waitForFinished(5000);
                    startupId = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
                    if (startupId.contains(QLatin1String("launcher"))) {
                        return true;
                    }
                }
                return false;
            },
            10000);
    }
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(found) << program.readAll().toStdString();
    for (const QString& windowClass : windowClasses) {
        EXPECT_EQ(windowClass, QStringLiteral("WM_CLASS(STRING) = \"com.vornu.lorimel\", \"com.vornu.lorimel\""))
            << tree.toStdString();
    }
    EXPECT_EQ(secondExit, 0);
    EXPECT_EQ(startupId, QStringLiteral("_NET_STARTUP_ID(UTF8_STRING) = \"launcher-7-host-_TIME4242\""));
}

TEST(ReopenAppTest, SystemNotificationsCarryTheProgramsIcon) {
    FakeNotificationServer server;
    if (!server.isRunning()) {
        GTEST_SKIP() << "no session bus (run the tests through scripts/test)";
    }
    auto delegate = std::make_shared<VQX3AppDelegate>();
    VQX3AppDelegate::setInstance(delegate);
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching({QStringLiteral("LorimelApp")});
    struct Presenting : UserNotificationCenterDelegate {
        bool userNotificationCenterShouldPresentNotification(UserNotificationCenter&,
                                                             const UserNotificationPtr&) override {
            return true;
        }
    };
    const auto presenting = std::make_shared<Presenting>();
    const auto center = UserNotificationCenter::defaultUserNotificationCenter();
    center->setDelegate(presenting);
    auto notification = std::make_shared<UserNotification>();
    notification->title = QStringLiteral("Missed call");
    center->deliverNotification(notification);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !server.notified.isEmpty(); }));
    const QString path = VQX3AppDelegate::applicationIconPath();
    ASSERT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(server.notified.first().appIcon, QUrl::fromLocalFile(path).toString());
    center->removeAllDeliveredNotifications();
    center->setDelegate({});
}
