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
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3ReadyMadeAlerts.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include "support/FakeNotificationServer.h"
#include "support/FakeStatusNotifierWatcher.h"
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include "DemoClientLaunch.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QUrl>

#include <gtest/gtest.h>

// The program the build made (written by the build).
extern const char lorimelAppPath[];

namespace {

// Goes through the window manager's main window controller and gives null while there is no
// controller, so callers assert the result before they use it.
QWidget* mainWindow(const std::shared_ptr<VQX3AppDelegate>& app) {
    auto controller = app->windowManager()->mainWindowController();
    return controller ? controller->mainWindow() : nullptr;
}

// Accepts null. Qt counts a minimised window as visible, so callers that care about minimising
// also test isMinimized().
bool isShownAndActive(QWidget* window) { return window && window->isVisible() && window->isActiveWindow(); }

// The runtime folder of the single-instance socket, the test's own while it lives.
class RuntimeFolder {
public:
    // The old value is saved in the initialiser list, before the body overwrites the variable.
    // Child processes given systemEnvironment() after this point inherit the new folder, so a
    // second start meets the first one there.
    explicit RuntimeFolder(const QString& name) : m_previous(qgetenv("XDG_RUNTIME_DIR")) {
        m_path = TestSupport::homeDirectory() + QLatin1Char('/') + name;
        QDir().mkpath(m_path);
        // Access for the owner alone (mode 0700) is what the XDG base directory specification asks
        // of a runtime folder.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_path.toUtf8());
    }
    // An unset variable and an empty one both read back as an empty byte array, so either way the
    // variable ends up unset. The folder itself stays on disk.
    ~RuntimeFolder() { m_previous.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", m_previous); }
    QString path() const { return m_path; }

private:
    QByteArray m_previous;
    QString m_path;
};

// A tray's calls to the program's status-notifier item, made on the tray's own
// connection and waited for without blocking the program's thread.
class TrayItemCaller {
public:
    TrayItemCaller(QDBusConnection bus, QString service) : m_bus(std::move(bus)), m_service(std::move(service)) {}

    // The item being called lives in this same thread, so a blocking call would wait for an answer
    // that this thread has to give; runUntil keeps events going instead. The bus gives up after 10
    // seconds, before the 15-second wait does, so an item that stays silent normally yields an
    // error message with a text. An invalid QDBusMessage comes back only if the call is still
    // pending after the wait.
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) const {
        QDBusMessage message = QDBusMessage::createMethodCall(m_service, path, interface, method);
        message.setArguments(arguments);
        QDBusPendingReply<> pending = m_bus.asyncCall(message, 10000);
        TestSupport::runUntil([&] { return pending.isFinished(); }, 15000);
        return pending.isFinished() ? pending.reply() : QDBusMessage();
    }
    QVariant property(const QString& path, const QString& interface, const QString& name) const {
        const QDBusMessage reply =
            call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name});
        // A successful Get carries one argument, a variant wrapped in a QDBusVariant. An error
        // reply has no such argument, and the conversion then gives an invalid QVariant, which
        // callers see as an empty string or path.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

private:
    QDBusConnection m_bus;
    QString m_service;
};

const QString ItemPath = QStringLiteral("/StatusNotifierItem");
const QString ItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");

// An a(iiay) of ARGB32 pixels in network byte order, as images.
QList<QImage> imagesOf(const QDBusArgument& argument) {
    QList<QImage> images;
    // Reading moves the cursor of the caller's own argument, so after endArray() the caller can go
    // on with whatever follows the array. The tooltip check uses this to step over the pixmaps in
    // the middle of a structure.
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray data;
        argument.beginStructure();
        argument >> width >> height >> data;
        argument.endStructure();
        QImage image(width, height, QImage::Format_ARGB32);
        // Four bytes to a pixel: a 32 by 32 image must bring 4096 bytes. An entry of any other
        // length, or with an empty side, is left out of the result, which also keeps the loops
        // below inside the data.
        if (width > 0 && height > 0 && data.size() == qsizetype(width) * height * 4) {
            for (int y = 0; y < height; ++y) {
                auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
                for (int x = 0; x < width; ++x) {
                    // Format_ARGB32 holds each pixel as a 32-bit number in the machine's own byte
                    // order, so the bytes FF 00 80 40 must become 0xFF008040 on any machine. In an
                    // image 32 wide, the pixel at x 3, y 2 starts at byte (2 * 32 + 3) * 4 = 268.
                    line[x] = qFromBigEndian<quint32>(data.constData() + (qsizetype(y) * width + x) * 4);
                }
            }
            images << image;
        }
    }
    argument.endArray();
    return images;
}

struct TrayMenuItem {
    int id = 0;
    QString label;
    // Stays empty when the layout gives the entry no type; the menu check compares it only with
    // "separator".
    QString type;
};

// The top level of a GetLayout reply's (ia{sv}av).
QList<TrayMenuItem> topLevelItemsOf(const QDBusArgument& layout) {
    QList<TrayMenuItem> items;
    int id = 0;
    QVariantMap properties;
    // The reads must follow the signature: the root's id and properties, then an array whose
    // elements are variants, each wrapping a child with the same (ia{sv}av) shape. The root's own
    // id and properties are read just to get past them.
    layout.beginStructure();
    layout >> id >> properties;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        const auto childArgument = child.variant().value<QDBusArgument>();
        TrayMenuItem item;
        QVariantMap childProperties;
        // The child is read as an argument of its own, so it can be left after its properties: the
        // entries of a submenu stay unread, and the outer array goes on with the next child.
        childArgument.beginStructure();
        childArgument >> item.id >> childProperties;
        item.label = childProperties.value(QStringLiteral("label")).toString();
        item.type = childProperties.value(QStringLiteral("type")).toString();
        items << item;
    }
    layout.endArray();
    layout.endStructure();
    return items;
}

} // namespace

TEST(ReopenAppTest, TheTrayIconAndTheTrayMenuBringTheClosedMainWindowBack) {
    std::shared_ptr<VQX3AppDelegate> app;
    // A fatal failure inside a helper returns from that helper alone; this wrapper ends the test
    // as well, so the code below never runs with an app that was not launched.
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
    // Posted so that the icons are compared under a count of 0, whatever count was announced
    // before.
    NotificationCenter::defaultCenter().post(VQX3QIBMessagingManager::UnreadCountDidChangeNotification, QVariant(),
                                             {{QStringLiteral("count"), 0}});
    // QIcon has no equality operator, so both icons are rendered at the same size and their pixels
    // compared.
    EXPECT_EQ(app->trayIcon()->icon().pixmap(32).toImage(), VQX3AppDelegate::applicationIcon().pixmap(32).toImage());

    // A click on the tray icon (the tray's "Activate").
    window->close();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !window->isVisible(); }));
    // Emitting the signal by hand runs what is connected to it without needing a desktop tray; the
    // way over the bus has its own test further down.
    emit app->trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(TestSupport::runUntil([&] { return isShownAndActive(window); }));

    // The menu's first item; a minimised window comes back as well.
    window->showMinimized();
    // Lets the minimising take effect first, so that the check below sees the window restored and
    // not a state that had yet to change.
    TestSupport::processEvents();
    // The action is found by its object name, so this step does not depend on the label's wording
    // or the entry's position.
    menu->findChild<QAction*>(VQX3AutomationDockMenuShowIdentifier)->trigger();
    EXPECT_TRUE(TestSupport::runUntil([&] { return isShownAndActive(window) && !window->isMinimized(); }));

    // Opening the menu is not a click on the icon.
    window->close();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !window->isVisible(); }));
    emit app->trayIcon()->activated(QSystemTrayIcon::Context);
    // Gives anything the click might have queued a chance to run before the window is checked to
    // be still closed.
    TestSupport::processEvents();
    EXPECT_FALSE(window->isVisible());
    DemoClientLaunch::endSignedInRun(app);
}

// While the headset-lock alert holds the main window (glued to the device popover over
// it), the tray's click leaves the windows as they are; once it is answered, the click
// brings the main window back again.
TEST(ReopenAppTest, TheTrayLeavesTheMainWindowAloneWhileAHeadsetLockAlertHoldsIt) {
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLApplicationMode::Full, app));
    QWidget* window = mainWindow(app);
    ASSERT_TRUE(window);
    VQX3Popover popover;
    // The popover has to be named and on screen before the alert is raised; the assertions below
    // confirm that the alert is glued and that the window manager sees the main window as held.
    popover.setObjectName(VQX3DeviceSettingsWindowIdentifier);
    auto* content = new QWidget;
    content->resize(200, 150);
    popover.setSubViewController(content);
    popover.showRelativeToRect(QRectF(10, 10, 40, 20), window);
    ASSERT_TRUE(popover.isVisible());
    auto alert = VQX3ReadyMadeAlerts::showHIDDeviceLockedAlert(VQX3AlertHandler::sharedInstance());
    ASSERT_TRUE(alert && alert->isGlued());
    ASSERT_TRUE(app->windowManager()->isMainWindowGluedByHIDAlert());

    // Minimising gives the click something to undo: if the tray did bring the window forward,
    // isMinimized() would turn false.
    window->showMinimized();
    TestSupport::processEvents();
    emit app->trayIcon()->activated(QSystemTrayIcon::Trigger);
    TestSupport::processEvents();
    EXPECT_TRUE(window->isMinimized()) << "the click does nothing while the alert holds the window";

    alert->pressButton(0);
    // Checked without processing events in between, so answering the alert must release the window
    // at once.
    ASSERT_FALSE(app->windowManager()->isMainWindowGluedByHIDAlert());
    emit app->trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(TestSupport::runUntil([&] { return isShownAndActive(window) && !window->isMinimized(); }));
    // The popover belongs to the test's stack and was shown relative to the main window, so it is
    // closed before the signed-in run is ended.
    popover.close();
    DemoClientLaunch::endSignedInRun(app);
}

TEST(ReopenAppTest, ASecondStartWithoutLinksShowsTheRunningInstancesMainWindowAndEnds) {
    // Has to come before the claim, and to outlive it, so that this process and the started
    // program use the same runtime folder.
    RuntimeFolder runtime(QStringLiteral("run-reopen"));
    // This test process plays the running instance. The identifier must be the one the program
    // claims, or the second start would find no earlier instance and keep running until the wait
    // below fails.
    VQX3SingleInstance instance(Bundle::mainBundle().bundleIdentifier().toLower());
    ASSERT_EQ(instance.claim({}), VQX3SingleInstance::Outcome::First);
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLApplicationMode::Full, app));
    // Comes after the sign-in, when there is an app with a main window to bring up for a later
    // start.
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
    second.start(QString::fromUtf8(lorimelAppPath), {});
    // The second start talks to the instance in this very process, so the wait has to keep this
    // event loop running; a blocking waitForFinished() would leave the request unanswered.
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
    // A folder of this test's own, so that the program started here finds no other instance and
    // becomes the first.
    RuntimeFolder runtime(QStringLiteral("run-class"));
    QProcess program;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.display());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString::fromUtf8(lorimelAppPath), {});
    ASSERT_TRUE(program.waitForStarted(5000));
    // The program's windows: the root window's children with a window class (Qt's own
    // helper windows have none). The first start shows the sign-in window.
    QString tree;
    QStringList windowIds;
    // Lists the windows afresh on each call, and reports true as soon as there is one or the
    // program has ended, so that an early exit does not use up the whole wait. The tree is kept as
    // text for the failure messages.
    const auto findWindows = [&] {
        QProcess lister;
        lister.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display.display(),
                                                  QStringLiteral("-root"), QStringLiteral("-children")});
        // Blocking is no problem here: the program under test is a separate process and goes on
        // running its own event loop.
        lister.waitForFinished(5000);
        tree = QString::fromUtf8(lister.readAllStandardOutput());
        // A line such as 0x400007 "Sign in": ("com.vornu.lorimel" "com.vornu.lorimel") matches and
        // gives 0x400007. One that reads 0x400001 (has no name): () does not, so a window needs
        // both a title and a class to be listed.
        static const QRegularExpression line(QStringLiteral("^\\s+(0x[0-9a-f]+) \"[^\"]+\": \\(\"[^\"]+\""),
                                             QRegularExpression::MultilineOption);
        windowIds.clear();
        for (auto match = line.globalMatch(tree); match.hasNext();) {
            windowIds << match.next().captured(1);
        }
        return !windowIds.isEmpty() || program.state() == QProcess::NotRunning;
    };
    // The wait also succeeds when the program has ended, hence the second look at the list.
    const bool found = TestSupport::runUntil(findWindows, 30000) && !windowIds.isEmpty();
    // Classes, exit codes and identifiers are gathered while the program runs, but checked only
    // after it has been ended, so that a failed assertion cannot skip the shutdown.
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
    // Stays -1 if no window was found or the second start did not end in time, which fails the
    // comparison with 0 below.
    int secondExit = -1;
    if (found) {
        QProcess second;
        // A copy with just the startup identifier added, so the second start shares the display
        // and runtime folder of the first while the first has no such identifier from here.
        auto secondEnvironment = environment;
        secondEnvironment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("launcher-7-host-_TIME4242"));
        second.setProcessEnvironment(secondEnvironment);
        second.start(QString::fromUtf8(lorimelAppPath), {});
        if (TestSupport::runUntil([&] { return second.state() == QProcess::NotRunning; }, 30000)) {
            secondExit = second.exitCode();
        }
        // The window shown now (the splash window may have been the first one found).
        TestSupport::runUntil(
            [&] {
                // The list is refreshed on each round, because windows can appear or go while the
                // property is awaited.
                findWindows();
                for (const QString& id : windowIds) {
                    QProcess xprop;
                    xprop.start(QStringLiteral("xprop"),
                                {QStringLiteral("-display"), display.display(), QStringLiteral("-id"), id,
                                 QStringLiteral("_NET_STARTUP_ID")});
                    xprop.waitForFinished(5000);
                    // Overwritten window by window until one holds the launcher's identifier; if
                    // none does, the last answer remains and shows up in the failure message.
                    startupId = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
                    if (startupId.contains(QLatin1String("launcher"))) {
                        return true;
                    }
                }
                return false;
            },
            10000);
    }
    const QString lock = VQX3SingleInstance::lockPath(QStringLiteral("com.vornu.lorimel"));
    // Looked at before the program is ended: without this, the later check that the lock is gone
    // would also pass if there had never been one.
    const bool lockedWhileRunning = QFileInfo::exists(lock);
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(found) << program.readAll().toStdString();
    // Ended by the termination signal, it leaves no lock for the next start to find stale.
    EXPECT_TRUE(lockedWhileRunning) << lock.toStdString();
    // QProcess reports an end by a signal as CrashExit, so this is what termination by SIGTERM
    // looks like, not a normal exit.
    EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFileInfo::exists(lock)) << lock.toStdString();
    for (const QString& windowClass : windowClasses) {
        // WM_CLASS holds two strings, the instance name and the class name, and both are expected
        // to be the desktop entry's name.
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
    // The instance is set before the launch steps, so that code which looks up the shared delegate
    // during launching finds this one.
    VQX3AppDelegate::setInstance(delegate);
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching({QStringLiteral("LorimelApp")});
    struct Presenting : UserNotificationCenterDelegate {
        bool userNotificationCenterShouldPresentNotification(UserNotificationCenter&,
                                                             const UserNotificationPtr&) override {
            return true;
        }
    };
    // Held in a local variable so that the delegate lives as long as the center may ask it, until
    // it is taken off at the end of the test.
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
    // Takes this test's delegate off the default center before the local object goes away.
    center->setDelegate({});
}

// Run by the test below in a process of its own on an X display, where the toolkit
// publishes the tray icon to the desktop's tray over the bus.
TEST(ReopenAppTest, DISABLED_OnTheDisplayTheTraysActivateAndMenuReachTheProgramOverTheBus) {
    // Fails at once if the test is run by hand on another platform plugin, such as offscreen.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The desktop's tray is there before the program makes its icon.
    FakeStatusNotifierWatcher tray;
    ASSERT_TRUE(tray.isRunning());
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLApplicationMode::Full, app));
    QWidget* window = mainWindow(app);
    ASSERT_TRUE(window);
    // The item registers itself over the bus, so its name arrives some time after the launch, and
    // there is no service to call before then.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !tray.registeredItems().isEmpty(); }, 10000));
    const TrayItemCaller item(tray.connection(), tray.registeredItems().constFirst());

    // The program's own icon, and its tooltip.
    NotificationCenter::defaultCenter().post(VQX3QIBMessagingManager::UnreadCountDidChangeNotification, QVariant(),
                                             {{QStringLiteral("count"), 0}});
    TestSupport::processEvents();
    const QIcon programIcon = VQX3AppDelegate::applicationIcon();
    ASSERT_FALSE(programIcon.isNull());
    EXPECT_EQ(item.property(ItemPath, ItemInterface, QStringLiteral("IconName")).toString(), programIcon.name());
    const QList<QImage> pixmaps =
        imagesOf(item.property(ItemPath, ItemInterface, QStringLiteral("IconPixmap")).value<QDBusArgument>());
    ASSERT_FALSE(pixmaps.isEmpty());
    for (const QImage& pixmap : pixmaps) {
        // The program's icon is rendered at the size each pixmap came in. The conversion is needed
        // because QImage's comparison takes images of different formats as unequal even when they
        // look the same.
        EXPECT_TRUE(pixmap == programIcon.pixmap(pixmap.size()).toImage().convertToFormat(QImage::Format_ARGB32))
            << pixmap.width() << "x" << pixmap.height();
    }
    const auto toolTip = item.property(ItemPath, ItemInterface, QStringLiteral("ToolTip")).value<QDBusArgument>();
    QString toolTipIcon;
    QString toolTipTitle;
    QString toolTipText;
    toolTip.beginStructure();
    toolTip >> toolTipIcon;
    // Called only to move past the tooltip's pixmaps, which stand between the icon name and the
    // title; the images are not used.
    imagesOf(toolTip);
    toolTip >> toolTipTitle >> toolTipText;
    toolTip.endStructure();
    ASSERT_FALSE(app->trayIcon()->toolTip().isEmpty());
    // The tooltip text may arrive as the title or as the description, and either is accepted.
    EXPECT_TRUE(toolTipTitle == app->trayIcon()->toolTip() || toolTipText == app->trayIcon()->toolTip())
        << toolTipTitle.toStdString() << " / " << toolTipText.toStdString();

    // A click on the icon.
    window->close();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !window->isVisible(); }));
    const QDBusMessage activated = item.call(ItemPath, ItemInterface, QStringLiteral("Activate"), {0, 0});
    EXPECT_EQ(activated.type(), QDBusMessage::ReplyMessage) << activated.errorMessage().toStdString();
    EXPECT_TRUE(TestSupport::runUntil([&] { return isShownAndActive(window); }));

    // The menu, as the tray shows it: the main window first, Quit last.
    const QString menuPath =
        item.property(ItemPath, ItemInterface, QStringLiteral("Menu")).value<QDBusObjectPath>().path();
    ASSERT_FALSE(menuPath.isEmpty());
    // Parent 0 is the root, depth -1 asks for all levels, and an empty list of names asks for all
    // properties. The reply holds a revision number and then the layout, hence the two arguments
    // and index 1 below.
    const QDBusMessage layout = item.call(menuPath, MenuInterface, QStringLiteral("GetLayout"), {0, -1, QStringList()});
    ASSERT_EQ(layout.arguments().size(), 2) << layout.errorMessage().toStdString();
    QList<TrayMenuItem> entries;
    for (const TrayMenuItem& entry : topLevelItemsOf(layout.arguments().at(1).value<QDBusArgument>())) {
        if (entry.type != QLatin1String("separator")) {
            entries << entry;
        }
    }
    QStringList labels;
    for (const TrayMenuItem& entry : entries) {
        labels << entry.label;
    }
    EXPECT_EQ(labels, (QStringList{"Show Vornu Lorimel", "Tovrel", "Quit"}));
    ASSERT_FALSE(entries.isEmpty());

    // Its first item brings the closed window back.
    window->close();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !window->isVisible(); }));
    const QDBusMessage clicked =
        item.call(menuPath, MenuInterface, QStringLiteral("Event"),
                  {entries.constFirst().id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    EXPECT_EQ(clicked.type(), QDBusMessage::ReplyMessage) << clicked.errorMessage().toStdString();
    EXPECT_TRUE(TestSupport::runUntil([&] { return isShownAndActive(window); }));
    DemoClientLaunch::endSignedInRun(app);
}

TEST(ReopenAppTest, OnAnXDisplayTheDesktopsTrayBringsTheClosedMainWindowBackOverTheBus) {
    XvfbServer display;
    if (!display.isRunning()) {
        GTEST_SKIP() << "Xvfb cannot be started";
    }
    // A process cannot change its Qt platform once its application object exists, so the test
    // program starts itself again with xcb and the new display.
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.display());
    for (const char* variable :
         {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT"}) {
        // Inherited sharding would count the child's single test as number 0, so with a shard
        // index of 3 it would run nothing. An inherited GTEST_OUTPUT would have the child write
        // its report where this process writes its own.
        environment.remove(QString::fromLatin1(variable));
    }
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=ReopenAppTest."
                                "DISABLED_OnTheDisplayTheTraysActivateAndMenuReachTheProgramOverTheBus")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray said;
    const bool ended = TestSupport::runUntil(
        [&] {
            // Output is collected as it comes, so that a child that has to be killed still leaves
            // something for the failure message.
            said += child.readAll();
            return child.state() == QProcess::NotRunning;
        },
        120000);
    said += child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << said.constData();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << said.constData();
    EXPECT_EQ(child.exitCode(), 0) << said.constData();
    // Exit code 0 is not enough: a run whose filter matches no test, or whose test is skipped, can
    // end with 0 too. The summary line shows that the one test ran and passed.
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.constData();
}
