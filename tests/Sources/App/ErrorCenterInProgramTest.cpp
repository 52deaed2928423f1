// The launched program's error center: the dashboard strip makes the list, its
// triangle shows while the center lists anything and opens the list in its popover,
// and each row action reaches the part of the program it names.

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"
#include "Sources/Notifications/VQX3ErrorCenterWindow.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "support/TestSupport.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class ErrorCenterInProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        delegate = std::make_shared<VQX3AppDelegate>();
        VQX3AppDelegate::setInstance(delegate);
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching(
            {QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});
        window.setObjectName(VQX3MainWindowIdentifier);
        auto* column = new QVBoxLayout(&window);
        strip = new VQX3UserDashboardViewController(TestSupport::defaultContainerMainWindowSession(),
                                                    VQX3UserDashboardViewController::FullModeNibName, &window);
        column->addWidget(strip);
        column->addStretch(1);
        window.resize(420, 300);
        window.show();
    }
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        VQX3ErrorCenter::sharedInstance().clearNotifications();
        TestSupport::processEvents();
    }

    // Lists the entry at once (the list refreshes a second after a change) and clicks
    // its row.
    void clickRow(qint64 type) {
        VQX3ErrorCenterViewController* list = strip->errorCenterViewController();
        list->reloadData();
        for (int row = 0; row < list->numberOfRows(); ++row) {
            if (list->errorNotificationAtRow(row)->type() == type) {
                list->tableViewDidClickedRow(row);
                return;
            }
        }
        ADD_FAILURE() << "no row of type " << type;
    }

    std::shared_ptr<VQX3AppDelegate> delegate;
    VQX3BaseWindow window;
    VQX3UserDashboardViewController* strip = nullptr;
};

} // namespace

TEST_F(ErrorCenterInProgramTest, TheTriangleOpensTheListAndEachRowActsOnTheProgram) {
    auto& center = VQX3ErrorCenter::sharedInstance();
    VQX3HoverButton* triangle = strip->errorTriangleButton();
    ASSERT_TRUE(triangle);
    EXPECT_FALSE(triangle->isVisible()) << "nothing listed";
    EXPECT_FALSE(triangle->accessibleName().isEmpty());

    // An account error: the triangle shows, a click opens the list, the row opens the
    // settings window at the accounts tab.
    center.addNotification(1, QVariant());
    ASSERT_TRUE(TestSupport::runUntil([&] { return triangle->isVisible(); }, 5000));
    QTest::mouseClick(triangle, Qt::LeftButton);
    ASSERT_TRUE(strip->errorCenterPopoverWindow());
    EXPECT_TRUE(strip->errorCenterPopoverWindow()->isVisible());
    const QString dir = qEnvironmentVariableIsSet("LORIMEL_SCREENSHOT_DIR")
                            ? qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR")
                            : QDir::homePath();
    EXPECT_TRUE(strip->grab().save(dir + "/dashboard-error-triangle.png"));
    EXPECT_TRUE(strip->errorCenterPopoverWindow()->grab().save(dir + "/dashboard-error-center.png"));
    EXPECT_EQ(strip->errorCenterPopoverWindow()->subViewController(), strip->errorCenterViewController());
    clickRow(1);
    auto windows = delegate->windowManager();
    ASSERT_TRUE(windows);
    ASSERT_TRUE(windows->configurationWindowController());
    EXPECT_EQ(windows->configurationWindowController()->selectedCategoryKey(),
              VQX3ErrorCenterViewController::AccountsCategoryKey);
    EXPECT_FALSE(strip->errorCenterPopoverWindow()->isVisible()) << "the row closes the popover";

    // A lost OAuth connection: the row asks the library's OAuth cache to reconnect.
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    ASSERT_TRUE(client && client->credentialMediator());
    auto cache = client->credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::OAuth);
    ASSERT_TRUE(cache);
    const int reconnects = cache->reconnectCount();
    center.addNotification(112, QVariant());
    // The OAuth manager tells the user at once that the service is unavailable.
    ASSERT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().size(), 1);
    VQX3AlertHandler::sharedInstance().openAlerts().first()->close(0);
    clickRow(112);
    EXPECT_EQ(cache->reconnectCount(), reconnects + 1);

    // Credentials for update checks: "Fix now" opens the sign-in window's credential
    // prompt with the entry's options, and its answer goes back to the entry.
    QVariantMap shownOptions;
    int shownType = -1;
    windows->setLoginStepPresenter(
        [&](int type, const QVariantMap& options, const VQX3WindowManager::LoginStepCompletion& completion) {
            shownType = type;
            shownOptions = options;
            completion(0, {{QStringLiteral("user"), QStringLiteral("alice")},
                           {QStringLiteral("password"), QStringLiteral("pw")}});
        });
    QList<QVariantList> answers;
    const VQX3CredentialsAnswerCallback answer = [&](bool cancelled, const QVariant& user, const QVariant& password) {
        answers.append({cancelled, user, password});
    };
    const QVariantMap options{{QStringLiteral("server"), QStringLiteral("cfg.demo.lorimel.test")}};
    center.addNotification(
        12, QVariantMap{{VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationCompletionHandlerKey,
                         QVariant::fromValue(answer)},
                        {VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationOptionsKey, options}});
    clickRow(12);
    auto& alerts = VQX3AlertHandler::sharedInstance();
    ASSERT_EQ(alerts.openAlerts().size(), 1);
    alerts.openAlerts().first()->pressButton(0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !answers.isEmpty(); }, 3000));
    EXPECT_EQ(shownType, 1) << "the credential prompt";
    EXPECT_EQ(shownOptions, options);
    EXPECT_EQ(answers.first(), (QVariantList{false, QStringLiteral("alice"), QStringLiteral("pw")}));

    // A phone-service error while the phone service does not sign in through the cloud:
    // its error is shown, the settings stay where they were.
    alerts.closeAllAlerts();
    const int settingsRequests = windows->configurationWindowRequests();
    center.addNotification(0, QVariant::fromValue(Error(QStringLiteral("test"), 1, QStringLiteral("SIP down"))));
    clickRow(0);
    EXPECT_EQ(alerts.openAlerts().size(), 1);
    EXPECT_EQ(windows->configurationWindowRequests(), settingsRequests);

    // Clearing the center hides the triangle.
    alerts.closeAllAlerts();
    center.clearNotifications();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !triangle->isVisible(); }, 5000));
    windows->setLoginStepPresenter({});
}
