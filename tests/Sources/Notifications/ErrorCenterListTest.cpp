/*
 * Exercises the error list from entry to reaction: entries go into the error center by numeric
 * type, the list turns them into rows, and a click on a row ends in an alert, a settings request,
 * a call to a service object or nothing at all. The list's services are replaced by small
 * recording classes, so a test reads the outcome from plain variables. The center and the alert
 * handler are shared instances, whereas the window and the list are built anew for each test.
 * After changing the center, a test reloads the list before it asks for a row.
 */
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"
#include "Sources/Notifications/VQX3ErrorCenterWindow.h"

#include "Platform/Foundation/Error.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Sources/Core/VQX3ErrorDomains.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Notifications/VQX3ErrorNotificationView.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Provides a shown main window with two child widgets: triangle is what the popover is placed
// against, and elsewhere is a click target outside the popover. The fixture owns list through a
// raw pointer, so a test that hands the controller to another owner has to put a fresh one in its
// place.
struct ListFixture : ::testing::Test {
    VQX3BaseWindow main;
    QWidget* triangle = nullptr;
    QWidget* elsewhere = nullptr;
    VQX3ErrorCenterViewController* list = nullptr;
    QStringList settingsShown;
    void SetUp() override {
        main.setObjectName(VQX3MainWindowIdentifier);
        main.setGeometry(100, 100, 480, 600);
        triangle = new QWidget(&main);
        triangle->setGeometry(200, 10, 20, 20);
        elsewhere = new QWidget(&main);
        elsewhere->setGeometry(10, 500, 50, 50);
        main.show();
        list = new VQX3ErrorCenterViewController(VQX3AlertHandler::sharedInstance(), VQX3ErrorCenter::sharedInstance());
        // Overrides only the settings request; the other services keep the behaviour of
        // NeutralServices. The reference member lets the test clear and read settingsShown while
        // the list holds the service object.
        struct Services final : VQX3ErrorCenterViewController::NeutralServices {
            explicit Services(QStringList& shown) : shown(shown) {}
            void showConfigurationWindow(const QString& key) override { shown << key; }
            QStringList& shown;
        };
        list->setServices(std::make_shared<Services>(settingsShown));
    }
    // Deletes whatever list points to when the test ends, so the pointer must be null or still
    // owned by the fixture at that moment.
    void TearDown() override { delete list; }
    // Reloads first, so entries added just before the call are seen, then scans from the top and
    // returns the first row of that type. The result is -1 when the list shows no such entry,
    // which some tests use as the expected outcome.
    int rowOf(qint64 type) {
        list->reloadData();
        for (int row = 0; row < list->numberOfRows(); ++row) {
            if (list->errorNotificationAtRow(row)->type() == type) {
                return row;
            }
        }
        return -1;
    }
    VQX3Alert::ButtonHandler pressOnly;
};

TEST_F(ListFixture, PopoverFitsTheListAndClosesOnPressesOutside) {
    auto& center = VQX3ErrorCenter::sharedInstance();
    center.addNotification(13);
    VQX3ErrorCenterWindow popover;
    popover.setSubViewController(list);
    list->reloadData();
    // The triangle's own rectangle is passed together with the triangle, so the position is given
    // in that widget's coordinates. The height is fitted afterwards, once the popover is up.
    popover.showRelativeToRect(QRectF(triangle->rect()), triangle);
    list->fitWindowHeightToContent();
    ASSERT_TRUE(popover.isVisible());
    EXPECT_TRUE(popover.hasEventMonitors());
    EXPECT_EQ(list->height(), list->computeErrorViewHeight());
    // The window is taller than its content by exactly the arrow, so the two heights must be
    // compared with that offset.
    EXPECT_EQ(popover.height(), list->computeErrorViewHeight() + int(VQX3ErrorCenterWindow::ArrowHeight));
    EXPECT_GE(popover.y(), triangle->mapToGlobal(QPoint(0, triangle->height())).y() - 4);
    EXPECT_FALSE(popover.canBecomeKeyWindow());

    // The list grows with the center, keeping the popover's top.
    const int top = popover.y();
    center.addNotification(22);
    list->reloadData();
    EXPECT_EQ(popover.y(), top);
    // The top edge is checked straight after the reload, but the height is given time to reach its
    // new value. The plain comparison below repeats the condition so that a timeout shows up as a
    // failure with both numbers.
    TestSupport::runUntil([&] { return popover.height() == list->computeErrorViewHeight() + 7; }, 2000);
    EXPECT_EQ(popover.height(), list->computeErrorViewHeight() + 7);

    TestSupport::processEvents();
    const QString dir = qEnvironmentVariableIsSet("LORIMEL_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR")
                            : QDir::homePath();
    const QImage shot = popover.grab().toImage();
    EXPECT_TRUE(shot.save(dir + "/error-center-popover.png"));
    // Both rows are drawn in the popover, each on the theme's white (off-white under the
    // pointer) with its text on it.
    for (int row = 0; row < 2; ++row) {
        VQX3ErrorNotificationView* view = list->rowViewAtRow(row);
        ASSERT_TRUE(view);
        // Cuts one row out of the popover's picture by mapping the view's origin into popover
        // coordinates. Widget coordinates serve directly as image pixels here, which match at a
        // device pixel ratio of 1.
        const QImage rowShot = shot.copy(QRect(view->mapTo(&popover, QPoint(0, 0)), view->size()));
        const QColor white = VQX3ColorExtension::colorForKeyPath(view->isHighlighted() ? "VQX3OffWhite" : "VQX3White");
        // A pixel near the corner samples the bare background. The next check then needs something
        // that differs from that background, so a blank row fails even though its colour is right.
        EXPECT_EQ(rowShot.pixelColor(4, 4), white) << row;
        EXPECT_FALSE(TestSupport::inkBounds(rowShot, white).isNull()) << row;
    }

    // Neither a press inside the popover nor one on the widget it is attached to may close it.
    // Both go straight to the handler in global coordinates, while the click on elsewhere below is
    // a real mouse event on another window's widget.
    popover.onMouseDown(popover.mapToGlobal(QPoint(20, 20)));
    popover.onMouseDown(triangle->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(popover.isVisible());
    QTest::mouseClick(elsewhere, Qt::LeftButton);
    EXPECT_FALSE(popover.isVisible());
    EXPECT_FALSE(popover.hasEventMonitors());
    // Detaching the controller ends its life, so list would dangle from here on. The replacement
    // gives TearDown a valid object to delete.
    popover.setSubViewController(nullptr);
    list = new VQX3ErrorCenterViewController(VQX3AlertHandler::sharedInstance(),
                                             VQX3ErrorCenter::sharedInstance()); // the popover let the old one go
}

TEST_F(ListFixture, RowViewsAreReusedAndOnlyADataLessRowOfTheSameTypeIsLeftAsItIs) {
    auto& center = VQX3ErrorCenter::sharedInstance();
    center.addNotification(13);
    center.addNotification(22);
    list->reloadData();
    VQX3ErrorNotificationView* first = list->rowViewAtRow(0);
    VQX3ErrorNotificationView* second = list->rowViewAtRow(1);
    ASSERT_TRUE(first && second);
    // The text is changed behind the list's back as a marker: if a reload fills the view again the
    // marker disappears, and if the view is left alone it stays.
    first->descriptionTextField()->setText(QStringLiteral("marked"));
    list->reloadData();
    EXPECT_EQ(list->rowViewAtRow(0), first) << "the row's view is reused";
    EXPECT_EQ(first->descriptionTextField()->text(), QStringLiteral("marked")) << "same type, no data: left as it is";

    // The entry at the row changes: the reused view shows the new one.
    center.removeNotification(list->errorNotificationAtRow(0)->type());
    list->reloadData();
    // Two entries minus one gives a single row only if the shared center was empty when the test
    // began.
    ASSERT_EQ(list->numberOfRows(), 1);
    EXPECT_EQ(list->rowViewAtRow(0), first);
    EXPECT_EQ(first->notificationTypeNumber(), list->errorNotificationAtRow(0)->type());
    EXPECT_NE(first->descriptionTextField()->text(), QStringLiteral("marked"));
    EXPECT_FALSE(list->rowViewAtRow(1)) << "the row that went has no view";

    TestSupport::LogCapture log;
    EXPECT_FALSE(list->tableViewViewForRow(5));
    EXPECT_TRUE(log.contains(
        QStringLiteral("Error showing error notification view in error center for row '5' while set has only")));
}

TEST_F(ListFixture, RowActionsByType) {
    auto& center = VQX3ErrorCenter::sharedInstance();
    auto& alerts = VQX3AlertHandler::sharedInstance();
    // One click and its expected effect: settings lists the category keys requested, and alerts is
    // the number of alerts left open. Type 13 appears twice because its data decides: without data
    // nothing happens, with an Error one alert opens.
    struct Case {
        qint64 type;
        QVariant data;
        QStringList settings;
        int alerts;
    };
    const QVariant error = QVariant::fromValue(Error(KXErrorDomain, 3));
    const Case cases[] = {
        {3, {}, {"accountsCategoryTitleKey"}, 0},
        {72, {}, {"accountsCategoryTitleKey"}, 0},
        {104, {}, {"accountsCategoryTitleKey"}, 0},
        {17, error, {"servicesCategoryTitleKey"}, 0},
        {30, {}, {"advancedCategoryTitleKey"}, 0},
        {67, {}, {"advancedCategoryTitleKey"}, 0},
        {13, {}, {}, 0},
        {13, error, {}, 1},
        {22, {}, {}, 0},
        {106, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        settingsShown.clear();
        center.addNotification(c.type, c.data);
        const int row = rowOf(c.type);
        // A missing row would come back as -1, and clicking that would look like a type that has
        // no action.
        ASSERT_GE(row, 0);
        list->tableViewDidClickedRow(row);
        EXPECT_EQ(settingsShown, c.settings);
        EXPECT_EQ(alerts.openAlerts().size(), c.alerts);
        // Both the alerts and the entry are cleared in each round. Otherwise the alert from type
        // 13 would be counted for type 22, and the second case for type 13 would update an old
        // entry instead of adding one.
        alerts.closeAllAlerts();
        center.removeNotification(c.type);
    }
    list->tableViewDidClickedRow(99); // no entry: nothing

    // A click on the row itself does the same as the table's click, once released.
    center.addNotification(5);
    list->reloadData();
    settingsShown.clear();
    QTest::mousePress(list->rowViewAtRow(0), Qt::LeftButton);
    EXPECT_TRUE(settingsShown.isEmpty()) << "nothing before the release";
    QTest::mouseRelease(list->rowViewAtRow(0), Qt::LeftButton);
    EXPECT_EQ(settingsShown, QStringList({"accountsCategoryTitleKey"}));
    // Visibility is asked relative to the row view, because the list is not placed in a shown
    // popover here and isVisible() would also depend on its ancestors.
    EXPECT_TRUE(list->rowViewAtRow(0)->chevronImgView()->isVisibleTo(list->rowViewAtRow(0)));
}

// A refused cloud password is listed only while a cloud account exists.
TEST_F(ListFixture, CloudCredentialsAreListedOnlyWithACloudAccount) {
    bool accountExists = false;
    // Keeps a reference to the flag, so flipping the local variable changes the answer without
    // installing a new service object.
    struct Services final : VQX3ErrorCenterViewController::NeutralServices {
        explicit Services(bool& exists) : exists(exists) {}
        bool cloudAccountExists() override { return exists; }
        bool& exists;
    };
    VQX3ErrorCenterViewController::install(std::make_shared<Services>(accountExists));
    auto cache = std::make_shared<VQXLCredentialCache>("VornuPrukService", std::weak_ptr<VQXLCredentialMediator>());
    VQXLAuthenticationChallenge refused;
    refused.setFailureCount(1);
    auto challenge = std::make_shared<VQXLChallenge>(cache, refused, QVariantMap());
    auto& center = VQX3ErrorCenter::sharedInstance();
    center.addNotification(107, std::make_shared<VQX3CredentialErrorData>(
                                    VQX3CredentialErrorData{challenge, [](int, const QString&, const QString&) {}}));
    EXPECT_EQ(rowOf(107), -1);
    center.addNotification(22, QVariant());
    EXPECT_NE(rowOf(22), -1) << "the list still shows other entries";
    accountExists = true;
    // The entry is added again after the flag has changed. The test therefore shows that a new
    // request is listed once an account exists, and says nothing about the earlier one appearing
    // by itself.
    center.addNotification(107, std::make_shared<VQX3CredentialErrorData>(
                                    VQX3CredentialErrorData{challenge, [](int, const QString&, const QString&) {}}));
    EXPECT_NE(rowOf(107), -1);
}

TEST_F(ListFixture, SignInsGoToTheirManagers) {
    auto& center = VQX3ErrorCenter::sharedInstance();
    QStringList calls;
    // Each override writes its own word plus the cancel flag, so a call to the wrong manager would
    // show up in the list. A false flag is formatted as 0, which is why the click on type 111
    // yields "oauth:0".
    struct Services final : VQX3ErrorCenterViewController::NeutralServices {
        explicit Services(QStringList& calls) : calls(calls) {}
        void cloudAuthentication(const std::shared_ptr<VQXLChallenge>&, bool cancel,
                                 VQX3ErrorCenterViewController::CredentialCompletion) override {
            calls << QString("cloud:%1").arg(cancel);
        }
        bool oAuthAuthentication(const std::shared_ptr<VQXLChallenge>&, bool cancel,
                                 VQX3ErrorCenterViewController::CredentialCompletion) override {
            calls << QString("oauth:%1").arg(cancel);
            return true;
        }
        void oAuthReconnect() override { calls << "reconnect"; }
        QStringList& calls;
    };
    list->setServices(std::make_shared<Services>(calls));
    auto cache = std::make_shared<VQXLCredentialCache>("VornuOAuthService", std::weak_ptr<VQXLCredentialMediator>());
    auto challenge = std::make_shared<VQXLChallenge>(cache, VQXLAuthenticationChallenge(), QVariantMap());
    const auto data = std::make_shared<VQX3CredentialErrorData>(
        VQX3CredentialErrorData{challenge, [](int, const QString&, const QString&) {}});
    center.addNotification(111, data);
    list->tableViewDidClickedRow(rowOf(111));
    center.addNotification(112, data);
    list->tableViewDidClickedRow(rowOf(112));
    EXPECT_EQ(calls, QStringList({"oauth:0", "reconnect"}));
}

TEST_F(ListFixture, ConfigurationUpdateAnswersOnce) {
    auto& center = VQX3ErrorCenter::sharedInstance();
    auto& alerts = VQX3AlertHandler::sharedInstance();
    QList<bool> answers;
    const VQX3ReloginAnswerCallback callback = [&](bool apply) { answers << apply; };
    center.addNotification(11,
                           QVariantMap{{VQX3ReloginIsRequiredToApplyConfigurationUpdateNotificationCompletionHandlerKey,
                                        QVariant::fromValue(callback)}});
    // Holds on to the entry itself, so its state can be compared before and after the answers
    // without looking it up again.
    const auto entry = center.notification(11);
    list->tableViewDidClickedRow(rowOf(11));
    ASSERT_EQ(alerts.openAlerts().size(), 1);
    auto alert = alerts.openAlerts().first();
    EXPECT_EQ(alert->buttonModels()[0].title, "Update");
    alert->pressButton(1); // Later keeps the question open
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(entry->isUserActionable());
    // The question is still open, so a second click must raise a new alert. Only the first button
    // delivers an answer, and from then on the entry is no longer actionable.
    list->tableViewDidClickedRow(rowOf(11));
    alerts.openAlerts().first()->pressButton(0);
    EXPECT_EQ(answers, QList<bool>({true}));
    EXPECT_FALSE(entry->isUserActionable());
    list->tableViewDidClickedRow(rowOf(11)); // no callback: no alert
    EXPECT_TRUE(alerts.openAlerts().isEmpty());

    // Credentials for update checks: Fix now hands the options on, Cancel answers.
    QList<bool> cancelled;
    QVariantMap optionsSeen;
    struct Services final : VQX3ErrorCenterViewController::NeutralServices {
        explicit Services(QVariantMap& seen) : seen(seen) {}
        // Stores the options but never calls the callback, so the single value in cancelled at the
        // end can only come from the alert's third button.
        void showCredentialPrompt(const QVariantMap& options, VQX3CredentialsAnswerCallback) override {
            seen = options;
        }
        QVariantMap& seen;
    };
    list->setServices(std::make_shared<Services>(optionsSeen));
    const VQX3CredentialsAnswerCallback answer = [&](bool c, const QVariant&, const QVariant&) { cancelled << c; };
    const QVariantMap options{{"server", "cfg.demo.lorimel.test"}};
    // Builds a new map for each request. Answering the first alert leaves entry 12 without a
    // pending question, so the second half has to supply the callback again.
    const auto credentials = [&] {
        return QVariantMap{{VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationCompletionHandlerKey,
                            QVariant::fromValue(answer)},
                           {VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationOptionsKey, options}};
    };
    center.addNotification(12, credentials());
    list->tableViewDidClickedRow(rowOf(12));
    alerts.openAlerts().first()->pressButton(0);
    EXPECT_EQ(optionsSeen, options);
    EXPECT_FALSE(center.notification(12)->isUserActionable());
    center.addNotification(12, credentials());
    list->tableViewDidClickedRow(rowOf(12));
    alerts.openAlerts().first()->pressButton(2);
    EXPECT_EQ(cancelled, QList<bool>({true}));
}

TEST_F(ListFixture, IdentityCertificateAlert) {
    auto& center = VQX3ErrorCenter::sharedInstance();
    auto& alerts = VQX3AlertHandler::sharedInstance();
    // The entry's data is the number of days, and it selects the label of the second button: 2
    // gives "Dismiss", 10 gives "Remind me later". Under either label the button removes the
    // entry, so the next round starts with a new one.
    for (const auto& [days, second] : {std::pair{2, "Dismiss"}, std::pair{10, "Remind me later"}}) {
        SCOPED_TRACE(days);
        center.addNotification(23, days);
        list->tableViewDidClickedRow(rowOf(23));
        ASSERT_EQ(alerts.openAlerts().size(), 1);
        auto alert = alerts.openAlerts().first();
        EXPECT_EQ(alert->buttonModels()[0].title, "Install new certificate");
        EXPECT_EQ(alert->buttonModels()[1].title, QString::fromUtf8(second));
        alert->pressButton(1);
        EXPECT_FALSE(center.hasNotification(23));
    }
    center.addNotification(23, 5);
    list->tableViewDidClickedRow(rowOf(23));
    alerts.openAlerts().first()->pressButton(0);
    EXPECT_EQ(settingsShown, QStringList({"advancedCategoryTitleKey"}));
    // Going to the settings does not settle the matter, so the entry stays listed, unlike after
    // the second button.
    EXPECT_TRUE(center.hasNotification(23));
}

} // namespace
