#include "Platform/Foundation/CocoaFormat.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3NotificationsInstall.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Toolkit/VQX3PlainButton.h"
#include "Sources/Notifications/VQX3Alert.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Core/VQX3AlertService.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr qint64 Closed = VQX3Alert::ClosedByProgramIndex;

std::unique_ptr<VQX3BaseWindow> makeWindow(const QString& identifier, bool show = true) {
    auto window = std::make_unique<VQX3BaseWindow>();
    window->setObjectName(identifier);
    window->resize(480, 320);
    if (show) {
        window->show();
    }
    return window;
}

QString shotPath(const QString& name) {
    const QString dir = qEnvironmentVariableIsSet("LORIMEL_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR")
                            : QDir::homePath();
    return dir + "/" + name;
}

TEST(AlertHandler, HostSearchOrder) {
    using C = VQX3AlertHostCandidate;
    const QStringList order = VQX3AlertHandler::sharedInstance().alertWindowsIdentifiers();
    ASSERT_EQ(order.first(), VQX3MainWindowIdentifier);
    ASSERT_EQ(order.last(), VQX3SplashScreenWindowIdentifier);
    const QList<C> windows = {
        {VQX3ConfigurationWindowIdentifier, false, 1.0, {}}, // 0 hidden settings
        {VQX3ConferenceWindowIdentifier, true, 1.0, 7},      // 1
        {VQX3ConferenceWindowIdentifier, true, 1.0, 9},      // 2
        {VQX3LoginWindowIdentifier, true, 0.0, {}},          // 3 transparent
        {VQX3MainWindowIdentifier, true, 1.0, {}},           // 4
        {VQX3ConversationWindowIdentifier, true, 1.0, {}},   // 5
    };
    struct Case {
        const char* name;
        QString preferred;
        std::optional<qint64> callId;
        int mainWindow;
        int oldHost;
        int expected;
    };
    const Case cases[] = {
        {"preferred visible", VQX3ConferenceWindowIdentifier, {}, 5, -1, 1},
        {"call id picks its window", VQX3ConferenceWindowIdentifier, 9, 5, -1, 2},
        {"no call id match goes to main status", VQX3ConferenceWindowIdentifier, 4, 5, -1, 5},
        {"hidden preferred goes to main status", VQX3ConfigurationWindowIdentifier, {}, 5, -1, 5},
        {"alpha 0 preferred goes to main status", VQX3LoginWindowIdentifier, {}, 1, -1, 1},
        {"no main status: fallback order", VQX3ConfigurationWindowIdentifier, {}, -1, -1, 4},
        {"restore skips the old host", VQX3ConferenceWindowIdentifier, {}, 1, 1, 4},
        {"restore of main skips to conference", QString(), {}, 4, 4, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3AlertHandler::hostWindowIndex(windows, c.mainWindow, c.preferred, c.callId, c.oldHost, order),
                  c.expected)
            << c.name;
    }
    const QList<C> nothing = {{VQX3ConversationWindowIdentifier, false, 1.0, {}}};
    EXPECT_EQ(VQX3AlertHandler::hostWindowIndex(nothing, -1, QString(), {}, -1, order), -1);
}

TEST(AlertHandler, ButtonsAndCloseSemantics) {
    auto& handler = VQX3AlertHandler::sharedInstance();
    auto window = makeWindow(VQX3MainWindowIdentifier);
    QList<qint64> first, second;
    auto a = handler.showAlertWithTitle("One", "first", QStringList{"Yes", "No"}, VQX3MainWindowIdentifier, "",
                                        [&](qint64 i) { first << i; });
    auto b = handler.showAlertWithTitle("Two", "second", QStringList{"OK"}, VQX3MainWindowIdentifier, "",
                                        [&](qint64 i) { second << i; });
    ASSERT_TRUE(a->isShown());
    EXPECT_EQ(a->windowToDisplayAlert(), window.get());
    EXPECT_EQ(window->shadeRequestCount(), 2);
    auto* no =
        a->panel()->findChild<QPushButton*>(cocoaFormat(VQX3AutomationAlertViewIdentifierFormat, QStringLiteral("No")));
    ASSERT_TRUE(no);
    no->click();
    EXPECT_EQ(first, QList<qint64>({1}));
    EXPECT_TRUE(window->isShaded()); // still dimmed for the second alert
    EXPECT_FALSE(a->close(Closed));

    // Showing an alert that is up again does not leave an extra dimming request behind.
    ASSERT_TRUE(handler.showAlert(b, VQX3MainWindowIdentifier));
    EXPECT_EQ(window->shadeRequestCount(), 1);
    handler.closeAllAlerts();
    handler.closeAllAlerts();
    EXPECT_EQ(first, QList<qint64>({1}));
    EXPECT_EQ(second, QList<qint64>({Closed}));
    EXPECT_FALSE(window->isShaded());

    auto d = handler.showAlertWithTitle("Dismiss only");
    EXPECT_EQ(d->message(), "");
    ASSERT_EQ(d->buttonModels().size(), 1);
    EXPECT_EQ(d->buttonModels()[0].title, "Dismiss");
    EXPECT_EQ(VQX3AlertHandler::titleForButtonType(VQX3AlertButtonType::Ok), "OK");
    EXPECT_EQ(VQX3AlertHandler::titleForButtonType(VQX3AlertButtonType::Cancel), "Cancel");
    EXPECT_EQ(VQX3AlertHandler::titleForButtonType(VQX3AlertButtonType(7)), "");
    EXPECT_EQ(VQX3AlertHandler::emblemForImageType(VQX3AlertImageType::Caution), "alert-error-emblem");
    EXPECT_EQ(VQX3AlertHandler::emblemForImageType(VQX3AlertImageType::None), "");
    EXPECT_EQ(VQX3AlertHandler::emblemForImageType(VQX3AlertImageType(2)), "");
}

TEST(AlertHandler, CloseByMessageAndIdentifier) {
    auto& handler = VQX3AlertHandler::sharedInstance();
    auto main = makeWindow(VQX3MainWindowIdentifier);
    auto settings = makeWindow(VQX3ConfigurationWindowIdentifier);
    QStringList closed;
    auto record = [&](const QString& tag) {
        return [&closed, tag](qint64 i) { closed << tag + ":" + QString::number(i); };
    };
    handler.showAlertWithTitle("t", "same", QStringList{"OK"}, VQX3MainWindowIdentifier, "", record("a"));
    handler.showAlertWithTitle("t", "same", QStringList{"OK"}, VQX3MainWindowIdentifier, "", record("b"));
    handler.showAlertWithTitle("t", "other", QStringList{"OK"}, VQX3ConfigurationWindowIdentifier, "", record("c"));
    handler.showAlertWithTitle("t", "more", QStringList{"OK"}, VQX3MainWindowIdentifier, "", record("d"));
    handler.closeAlertForMessage("none");
    handler.closeAlertForMessage("same");
    EXPECT_EQ(closed, QStringList({"a:2147483647"}));
    handler.closeAlertsForPreferredIdentifier(VQX3MainWindowIdentifier);
    EXPECT_EQ(closed, QStringList({"a:2147483647", "b:2147483647", "d:2147483647"}));
    EXPECT_EQ(handler.openAlerts().size(), 1);
    handler.closeAllAlerts();
    EXPECT_EQ(closed.last(), "c:2147483647");
}

TEST(AlertHandler, ProgressHandles) {
    auto& handler = VQX3AlertHandler::sharedInstance();
    auto window = makeWindow(VQX3MainWindowIdentifier);
    QList<qint64> completions;
    auto withCancel = handler.showProgressAlertWithTitle("Working", "Please wait", true, QString(),
                                                         [&](qint64 i) { completions << i; });
    EXPECT_TRUE(withCancel->alert()->isShown());
    EXPECT_TRUE(withCancel->closeAlert());
    EXPECT_FALSE(withCancel->closeAlert());
    EXPECT_TRUE(completions.isEmpty()); // 999 never reaches the completion

    auto cancelled =
        handler.showProgressAlertWithTitle("Working", "", true, QString(), [&](qint64 i) { completions << i; });
    cancelled->alert()->pressButton(0);
    auto byProgram =
        handler.showProgressAlertWithTitle("Working", "", false, QString(), [&](qint64 i) { completions << i; });
    handler.closeAllAlerts();
    EXPECT_EQ(completions, QList<qint64>({0, Closed}));

    auto noCancel = handler.showProgressAlertWithTitle("Busy", "", false);
    auto alert = noCancel->alert();
    noCancel.reset();
    EXPECT_TRUE(alert->isClosed());
    auto keepsOpen = handler.showProgressAlertWithTitle("Busy", "", true);
    alert = keepsOpen->alert();
    keepsOpen.reset();
    EXPECT_TRUE(alert->isShown());
    EXPECT_FALSE(VQX3ProgressAlertHandle().closeAlert());
}

// The engines show their alerts through the alert service; installed, it is this
// handler, until the next reset.
TEST(AlertHandler, InstalledAsTheEnginesAlertServiceUntilAReset) {
    VQX3NotificationsInstall::install();
    ASSERT_TRUE(VQX3AlertService::isInstalled());
    auto& handler = VQX3AlertHandler::sharedInstance();
    auto window = makeWindow(VQX3MainWindowIdentifier);
    QList<qint64> pressed;
    VQX3AlertService::shared().showAlertWithTitle("Engine", "asks", QStringList{"Yes", "No"}, VQX3MainWindowIdentifier,
                                                  "", [&](qint64 i) { pressed << i; });
    ASSERT_EQ(handler.openAlerts().size(), 1);
    auto alert = handler.openAlerts().first();
    EXPECT_EQ(alert->windowToDisplayAlert(), window.get());
    alert->pressButton(1);
    EXPECT_EQ(pressed, QList<qint64>({1}));

    auto progress =
        VQX3AlertService::shared().showProgressAlertWithTitle("", "Creating Group...", false, VQX3MainWindowIdentifier);
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->closeAlert());
    EXPECT_FALSE(progress->closeAlert());

    resetSharedInstances();
    EXPECT_FALSE(VQX3AlertService::isInstalled());
}

TEST(AlertHandler, AlertWithoutHostWaitsThenReportsClosed) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    auto& handler = VQX3AlertHandler::sharedInstance();
    auto hidden = makeWindow(VQX3ConversationWindowIdentifier, false);
    QList<qint64> indices;
    auto alert = handler.showAlertWithTitle("Lost", "no window", {}, [&](qint64 i) { indices << i; });
    EXPECT_FALSE(alert->isShown());
    EXPECT_FALSE(
        handler.showAlert(std::make_shared<VQX3Alert>("x", "y", "", QList<VQX3AlertButtonModel>(),
                                                      VQX3Alert::DontShowAgainHandler(), VQX3Alert::ButtonHandler()),
                          QString()));
    EXPECT_EQ(handler.pendingAlertCount(), 2);
    clock->advance(0.5);
    clock->advance(0.5);
    EXPECT_EQ(indices, QList<qint64>({Closed}));
    EXPECT_EQ(handler.pendingAlertCount(), 0);

    // A host that turns up while the alert waits takes it.
    QList<qint64> late;
    auto waiting = handler.showAlertWithTitle("Late", "host comes", {}, [&](qint64 i) { late << i; });
    clock->advance(0.5);
    auto main = makeWindow(VQX3MainWindowIdentifier);
    clock->advance(0.5);
    EXPECT_TRUE(waiting->isShown());
    EXPECT_EQ(waiting->windowToDisplayAlert(), main.get());
    EXPECT_TRUE(late.isEmpty());
    handler.closeAllAlerts();
    EXPECT_EQ(late, QList<qint64>({Closed}));
    Clock::setCurrent(nullptr);
}

TEST(AlertHandler, RestoreFollowsClosingHost) {
    auto& handler = VQX3AlertHandler::sharedInstance();
    auto main = makeWindow(VQX3MainWindowIdentifier);
    auto settings = makeWindow(VQX3ConfigurationWindowIdentifier);
    QList<qint64> indices;
    auto alert =
        std::make_shared<VQX3Alert>("Proxy", "sign in", "", QList<VQX3AlertButtonModel>{VQX3AlertButtonModel("OK")},
                                    VQX3Alert::DontShowAgainHandler(), [&](qint64 i) { indices << i; });
    alert->setRestoreAfterParentWindowCloses(true);
    ASSERT_TRUE(handler.showAlert(alert, VQX3ConfigurationWindowIdentifier));
    EXPECT_EQ(alert->windowToDisplayAlert(), settings.get());
    settings->close();
    EXPECT_TRUE(alert->isShown());
    EXPECT_EQ(alert->windowToDisplayAlert(), main.get());
    EXPECT_FALSE(settings->isShaded());
    EXPECT_TRUE(main->isShaded());
    alert->pressButton(0);
    EXPECT_EQ(indices, QList<qint64>({0}));
}

TEST(AlertHandler, AlertEndsWhatNoWindowHolds) {
    auto& handler = VQX3AlertHandler::sharedInstance();
    const auto plainAlert = [](QWidget* customView) {
        auto alert = std::make_shared<VQX3Alert>("Sign in", "needed", "", QList<VQX3AlertButtonModel>{{"OK"}},
                                                 VQX3Alert::DontShowAgainHandler(), VQX3Alert::ButtonHandler());
        alert->setCustomView(customView);
        return alert;
    };
    // A custom view that never reached a panel goes with the alert.
    QPointer<QWidget> unshown = new QLabel("fields");
    plainAlert(unshown).reset();
    EXPECT_TRUE(unshown.isNull());

    // A panel taken out of its closing host, with nowhere else to go, is the alert's
    // until the alert ends; its custom view goes with it.
    auto settings = makeWindow(VQX3ConfigurationWindowIdentifier);
    QPointer<QWidget> fields = new QLabel("fields");
    auto restored = plainAlert(fields);
    restored->setRestoreAfterParentWindowCloses(true);
    ASSERT_TRUE(handler.showAlert(restored, VQX3ConfigurationWindowIdentifier));
    QPointer<VQX3AlertView> panel = restored->panel();
    EXPECT_EQ(fields->window(), settings.get());
    settings->close();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parent(), nullptr);
    handler.closeAllAlerts();
    restored.reset();
    ASSERT_TRUE(TestSupport::runUntil([&] { return panel.isNull(); }));
    EXPECT_TRUE(fields.isNull());

    // A host destroyed under its alert takes the panel along, and the alert ends later
    // without touching it again.
    auto host = makeWindow(VQX3MainWindowIdentifier);
    auto shown = plainAlert(nullptr);
    ASSERT_TRUE(handler.showAlert(shown, VQX3MainWindowIdentifier));
    panel = shown->panel();
    host.reset();
    EXPECT_TRUE(panel.isNull());
    EXPECT_FALSE(shown->isShown());
    handler.closeAllAlerts();
    shown.reset();
    TestSupport::processEvents();
}

TEST(AlertHandler, ScreenshotOverWindow) {
    auto window = makeWindow(VQX3MainWindowIdentifier);
    auto* body = new QLabel("Main window content", window.get());
    body->setGeometry(20, 200, 300, 30);
    auto alert = VQX3AlertHandler::sharedInstance().showAlertWithTitle(
        "Connection problem", "The phone service could not be reached. Check the network and try again.",
        QStringList{"Retry", "Dismiss"}, VQX3MainWindowIdentifier, "alert-error-emblem", {});
    TestSupport::processEvents();
    const QImage image = window->grab().toImage();
    EXPECT_TRUE(image.save(shotPath("alert-over-window.png")));
    // The panel sits inside its host, in the middle, and is drawn over the shade.
    const QRect panel = alert->panel()->geometry();
    EXPECT_TRUE(window->rect().contains(panel));
    EXPECT_NEAR(panel.center().x(), window->width() / 2, 2);
    const int above = panel.top();
    const int below = window->height() - panel.bottom() - 1;
    EXPECT_LE(std::abs(above - below), VQX3Alert::StandardSpacing + 1) << above << " above, " << below << " below";
    EXPECT_NE(image.pixelColor(panel.center()), image.pixelColor(QPoint(5, window->height() - 5)));
    // The buttons show in the given order, one under the other, each with its title drawn.
    const auto buttons = alert->panel()->buttons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->title(), "Retry");
    EXPECT_EQ(buttons[1]->title(), "Dismiss");
    int previousBottom = -1;
    for (VQX3PlainButton* button : buttons) {
        SCOPED_TRACE(button->title().toStdString());
        EXPECT_TRUE(button->isVisible());
        const QRect area(button->mapTo(window.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(panel.contains(area));
        EXPECT_GT(area.top(), previousBottom);
        previousBottom = area.bottom();
        const QImage drawn = image.copy(area);
        EXPECT_FALSE(TestSupport::inkBounds(drawn, drawn.pixelColor(1, 1)).isNull());
    }
}

} // namespace
