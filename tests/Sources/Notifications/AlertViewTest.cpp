#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Windows/VQX3OverlayWindow.h"
#include "Sources/Notifications/VQX3ReadyMadeAlerts.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3PlainButton.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

QList<VQX3AlertButtonModel> models(const QStringList& titles) {
    QList<VQX3AlertButtonModel> list;
    for (const QString& title : titles) {
        list << VQX3AlertButtonModel(title);
    }
    return list;
}

QImage frame(int n) {
    QImage image(8, 8 + n, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

TEST(AlertView, ButtonColumnIndicesAndCheckbox) {
    QList<qint64> pressed;
    QList<QPair<qint64, bool>> ticks;
    VQX3AlertView::Content content;
    content.title = "Title";
    content.message = "Message";
    content.buttonModels = models({"A", "Same", "Same"});
    content.dontShowAgainCheckboxHandler = [&](qint64 i, bool t) {
        EXPECT_EQ(pressed.size(), ticks.size() + 1); // after the button handler
        ticks << qMakePair(i, t);
    };
    std::unique_ptr<VQX3AlertView> view(VQX3AlertView::create(content, [&](qint64 i) { pressed << i; }));
    view->resize(VQX3AlertView::AlertWidth, view->preferredHeight());
    view->show();
    TestSupport::processEvents();
    ASSERT_EQ(view->buttons().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view->buttons()[i]->height(), VQX3AlertView::ButtonHeight);
        EXPECT_EQ(view->buttons()[i]->property("tag").toInt(), i);
    }
    // Directly under the message for a titled alert; the buttons stack without gaps.
    const auto top = [&](QWidget* w) { return w->mapTo(view.get(), QPoint(0, 0)).y(); };
    EXPECT_EQ(top(view->messageLabel()), top(view->titleLabel()) + view->titleLabel()->height());
    EXPECT_EQ(top(view->buttons()[2]), top(view->buttons()[1]) + VQX3AlertView::ButtonHeight);
    const auto lines = view->findChildren<VQX3LineView*>();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]->height(), VQX3AlertView::LineHeight);
    EXPECT_EQ(top(lines[0]) + VQX3AlertView::LineHeight, top(view->buttons()[0]));
    EXPECT_EQ(top(view->buttons()[2]) + VQX3AlertView::ButtonHeight, view->preferredHeight());

    view->setEnabled(false, "Same");
    EXPECT_FALSE(view->buttons()[1]->isEnabled());
    EXPECT_FALSE(view->buttons()[2]->isEnabled());
    view->setEnabled(false, "none");
    EXPECT_TRUE(view->buttons()[0]->isEnabled());

    view->checkboxButton()->setState(true);
    view->buttonClicked(2);
    EXPECT_EQ(pressed, QList<qint64>({2}));
    EXPECT_EQ(ticks, (QList<QPair<qint64, bool>>{{2, true}}));

    // No models: no separator, the column ends 16 below the message.
    VQX3AlertView::Content bare;
    bare.message = "Only text";
    std::unique_ptr<VQX3AlertView> plain(VQX3AlertView::create(bare, {}));
    EXPECT_TRUE(plain->findChildren<VQX3LineView*>().isEmpty());
    EXPECT_EQ(plain->preferredHeight(), 16 + plain->messageLabel()->sizeHint().height() + 16);
    plain->buttonClicked(0); // no handler: nothing happens
}

TEST(AlertView, AnimationCyclesFramesOnItsTimer) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    VQX3AlertView::Content content;
    content.animationImages = {frame(0), frame(1), frame(2), frame(3)};
    content.animationTickInterval = 0.5;
    std::unique_ptr<VQX3AlertView> view(VQX3AlertView::create(content, {}));
    QList<int> frames{view->currentAnimationFrame()};
    for (int i = 0; i < 4; ++i) {
        clock->advance(0.5);
        frames << view->currentAnimationFrame();
    }
    EXPECT_EQ(frames, QList<int>({0, 1, 2, 3, 0}));
    content.animationTickInterval = 0;
    std::unique_ptr<VQX3AlertView> still(VQX3AlertView::create(content, {}));
    EXPECT_FALSE(still->isAnimating());
    clock->advance(2);
    EXPECT_EQ(still->currentAnimationFrame(), 0);
    const int running = clock->pendingCount();
    ASSERT_GE(running, 1);
    view.reset(); // a released view stops its timer
    EXPECT_EQ(clock->pendingCount(), running - 1);
    clock->advance(1);
    Clock::setCurrent(nullptr);
}

TEST(AlertView, StagingBlockHeightIsBounded) {
    std::unique_ptr<VQX3AlertView> shortText(
        VQX3AlertView::createStaging("T", "top", "", "one line", models({"OK", "Cancel"}), {}));
    std::unique_ptr<VQX3AlertView> longText(VQX3AlertView::createStaging(
        QString(), "top", "bottom", QStringList(20, "a person").join('\n'), models({"OK", "Cancel"}), {}));
    EXPECT_GE(shortText->scrollView()->height(), VQX3AlertView::ScrollViewMinimumHeight);
    EXPECT_EQ(longText->scrollView()->height(), VQX3AlertView::ScrollViewMaximumHeight);
}

TEST(AlertWindow, FrameWidthAndMiddleForms) {
    auto& handler = VQX3AlertHandler::sharedInstance();
    VQX3BaseWindow host;
    host.setObjectName(VQX3MainWindowIdentifier);
    host.setGeometry(100, 100, 500, 600);
    host.show();
    auto middle = handler.showAlertWithTitle("T", "m");
    ASSERT_TRUE(middle->isShown());
    const int content = middle->panel()->height() + VQX3Alert::StandardSpacing;
    EXPECT_EQ(middle->topLayoutConstant(), (600 - content) / 2);
    EXPECT_EQ(middle->panel()->y(), (600 - content) / 2);

    const QRect frame(host.mapToGlobal(QPoint(30, 40)), QSize(260, 100));
    auto framed = handler.showAlertWithMessage("framed", VQX3AlertImageType(2), QStringList{"OK"},
                                               VQX3MainWindowIdentifier, frame, VQX3FeaturesManagerAlertIdentifier, {});
    EXPECT_FALSE(framed->topLayoutConstant());
    EXPECT_EQ(framed->panel()->y(), 40);
    EXPECT_EQ(framed->identifier(), VQX3FeaturesManagerAlertIdentifier);

    auto wide = handler.showAlertWithTitle("T", QString(), VQX3AlertImageType(2), models({"OK"}),
                                           VQX3MainWindowIdentifier, 400, "", {});
    EXPECT_FALSE(wide->topLayoutConstant());
    EXPECT_EQ(wide->windowWidth(), 400);
    EXPECT_EQ(wide->panel()->y(), 0);
    EXPECT_EQ(wide->message(), "");
    auto narrow = handler.showAlertWithTitle("T", "m", VQX3AlertImageType(2), models({"OK"}), VQX3MainWindowIdentifier,
                                             100, "", {});
    EXPECT_TRUE(narrow->topLayoutConstant());

    auto rounded = handler.showAlertWithTitle("T", "m", QStringList{"OK"}, VQX3MainWindowIdentifier, "", 5.0, {});
    EXPECT_EQ(rounded->cornerRadius(), 5.0);
    EXPECT_FALSE(rounded->panel()->mask().isEmpty());
    EXPECT_EQ(host.shadeRequestCount(), 5);
    handler.closeAllAlerts();
    EXPECT_FALSE(host.isShaded());
}

TEST(BaseWindow, CountedShadeKeepsItsFirstMouseFlag) {
    VQX3BaseWindow window;
    window.resize(200, 100);
    window.requestShadeView();
    window.requestShadeViewConsumingMouseEvents(true);
    auto* shade = static_cast<VQX3LineView*>(window.shadeView());
    ASSERT_TRUE(shade);
    EXPECT_FALSE(shade->consumeMouseEvents());
    window.dismissShadeView();
    EXPECT_TRUE(window.isShaded());
    window.dismissShadeView();
    EXPECT_FALSE(window.isShaded());
    window.dismissShadeView();
    EXPECT_EQ(window.shadeViewCounter(), 0);
}

struct GluedFixture : ::testing::Test {
    VQX3MainWindow main;
    VQX3Popover popover;
    QWidget* anchorButton = nullptr;
    QList<QPair<QWidget*, bool>> locks;
    ObserverToken token;
    void SetUp() override {
        main.setObjectName(VQX3MainWindowIdentifier);
        main.setGeometry(100, 100, 400, 500);
        anchorButton = new QWidget(&main);
        anchorButton->setGeometry(10, 10, 40, 20);
        main.show();
        popover.setObjectName(VQX3DeviceSettingsWindowIdentifier);
        auto* content = new QWidget;
        content->resize(200, 150);
        popover.setSubViewController(content);
        token = NotificationCenter::defaultCenter().addObserver(
            VQX3WindowChangedLockedByAlertStatus, [this](const Notification& n) {
                locks << qMakePair(n.userInfo.value(VQX3WindowChangedLockedByAlertWindowKey).value<QWidget*>(),
                                   n.userInfo.value(VQX3WindowChangedLockedByAlertStatusKey).toBool());
            });
    }
};

TEST_F(GluedFixture, HeadsetAlertGluedToTheDevicePopover) {
    auto& handler = VQX3AlertHandler::sharedInstance();
    popover.showRelativeToRect(QRectF(anchorButton->rect()), anchorButton);
    ASSERT_TRUE(popover.isVisible());
    TestSupport::processEvents();
    const QPoint away(main.width() - 3, main.height() - 3);
    const QColor undimmed = main.grab().toImage().pixelColor(away);
    auto alert = VQX3ReadyMadeAlerts::showHIDDeviceLockedAlert(handler);
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isShown());
    EXPECT_EQ(alert->windowToDisplayAlert(), &main);
    EXPECT_EQ(handler.windowGluedToWindowByHIDAlert(&main), &popover);
    EXPECT_FALSE(handler.windowGluedToWindowByHIDAlert(&popover));
    EXPECT_EQ(locks, (QList<QPair<QWidget*, bool>>{{&main, true}}));
    EXPECT_TRUE(main.isLockedByAlert());
    ASSERT_TRUE(alert->overlayWindow());
    EXPECT_EQ(alert->overlayWindow()->windowBeneath(), &main);
    EXPECT_TRUE(static_cast<VQX3LineView*>(main.shadeView())->consumeMouseEvents());
    EXPECT_TRUE(popover.findChild<VQX3LineView*>());
    TestSupport::processEvents();
    const QString dir = qEnvironmentVariableIsSet("LORIMEL_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR")
                            : QDir::homePath();
    const QImage overlayShot = alert->overlayWindow()->grab().toImage();
    const QImage mainShot = main.grab().toImage();
    EXPECT_TRUE(overlayShot.save(dir + "/headset-alert-overlay.png"));
    EXPECT_TRUE(mainShot.save(dir + "/headset-alert-main.png"));
    // The main window is dimmed; the overlay shows the panel with its texts.
    EXPECT_NE(mainShot.pixelColor(away), undimmed);
    ASSERT_EQ(alert->panel()->parentWidget(), alert->overlayWindow());
    const QImage panelShot = overlayShot.copy(alert->panel()->geometry());
    EXPECT_FALSE(TestSupport::inkBounds(panelShot, panelShot.pixelColor(2, panelShot.height() / 2)).isNull());
    // Not in the collection: closing all alerts leaves it.
    handler.closeAllAlerts();
    EXPECT_TRUE(alert->isShown());

    alert->panel()->checkboxButton()->setState(true);
    alert->pressButton(0);
    EXPECT_EQ(locks, (QList<QPair<QWidget*, bool>>{{&main, true}, {&main, false}}));
    EXPECT_FALSE(main.isLockedByAlert());
    EXPECT_FALSE(alert->overlayWindow());
    EXPECT_FALSE(main.isShaded());
    EXPECT_TRUE(handler.gluedAlerts().isEmpty());
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey(VQX3DontShowAgainCallControlLockedAlert));

    TestSupport::LogCapture log;
    handler.removeGluedAlert(alert);
    EXPECT_TRUE(log.contains("Attempting to remove a not indexed glued alert!"));
}

TEST_F(GluedFixture, HeadsetAlertWithoutPopoverOrMainWindow) {
    auto& handler = VQX3AlertHandler::sharedInstance();
    auto alert = VQX3ReadyMadeAlerts::showHIDDeviceLockedAlert(handler);
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->isGlued());
    EXPECT_EQ(alert->windowToDisplayAlert(), &main);
    alert->pressButton(0); // box not ticked: nothing stored
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey(VQX3DontShowAgainCallControlLockedAlert));
    EXPECT_TRUE(locks.isEmpty());
    main.setObjectName("other");
    EXPECT_FALSE(VQX3ReadyMadeAlerts::showHIDDeviceLockedAlert(handler));
}

} // namespace
