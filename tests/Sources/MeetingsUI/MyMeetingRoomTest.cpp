/*
 * Checks how a user's own meeting rooms appear in the join tab, the details panel and the
 * dashboard section, and how the dashboard follows the cloud service. The fixture signs in to the
 * demo portal, hands the portal manager to the default container's connection manager and gives
 * the shared dialer a joiner that records each request and answers at once. The tests build a
 * screen over that state, press its controls, and compare the widgets with the recorded requests,
 * opened links and alerts. Container, dialer, alerts and error center are shared, so they are set
 * up before a screen and cleared afterwards.
 */
#include "Platform/Desktop/NetworkStateSource.h"
#include "Platform/Foundation/SharedInstances.h"
#include "fixtures/ComponentAssembly/DefaultContainerHistorySession.h"
#include "fixtures/ComponentAssembly/DefaultContainerMeetingsSession.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "Platform/Simulation/Portal/SimulatedPortalServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Portal/KXUnifiedPortalService.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Meetings/VQX3MeetingsSettings.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/MeetingsUI/VQX3JoinMeetingViewController.h"
#include "Sources/MeetingsUI/VQX3NexboardMyMeetingRoomSectionDataProvider.h"
#include "Sources/MeetingsUI/VQX3VerdakJoinMeetingActionViewController.h"
#include "Sources/MeetingsUI/VQX3VerdakJoinMeetingViewController.h"
#include "Sources/MeetingsUI/VQX3VerdakMyMeetingDetailsViewController.h"
#include "Sources/MeetingsUI/VQX3VerdakStartMyMeetingItemViewController.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/VQX3PrukLoginButtonItemView.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Core/VQX3NetworkMonitor.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3SectionViews.h"

#include "Sources/Windows/VQX3BaseWindow.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QTest>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QLayout>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Supplies the three components these tests reach through the default container. They are
// singletons there, so state that a test sets on the client, the connection manager or the cloud
// manager is what the screens read.
class OwnPortalAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("OwnPortalAssembly"); }
    QList<VQX3Definition> definitions() const override {
        return {VQX3Definition::withClass<VQXLClient>(
                    QStringLiteral("client"), VQX3Scope::LazySingleton,
                    [](VQX3Resolution&) { return std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>()); }),
                VQX3Definition::withClass<VQX3ConnectionManager>(
                    QStringLiteral("connectionManager"), VQX3Scope::LazySingleton,
                    [](VQX3Resolution&) {
                        return std::make_shared<VQX3ConnectionManager>(TestSupport::defaultContainerCallsSession());
                    }),
                VQX3Definition::withClass<VQX3CloudManager>(
                    QStringLiteral("cloudManager"), VQX3Scope::LazySingleton,
                    [](VQX3Resolution&) { return TestSupport::makerOverDefaultContainer<VQX3CloudManager>()(); })};
    }
};

// Presses through the accessibility interface, the way a screen reader does, instead of calling
// click(). The button must be alive and offer an action interface, since the calls are chained
// directly.
void press(QAbstractButton* button) {
    QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
}

// Alice signed in with the demo portal as her own: two rooms, the first the default.
class MyMeetingRoomTest : public ::testing::Test {
protected:
    // The order matters: the settings come first, then the container that later lookups use, then
    // the credentials, and only then the portal manager that signs in with them. The window and
    // the joiner follow once the portal is connected.
    void SetUp() override {
        VQX3MeetingsSettings settings;
        settings.applicationMode = VQXLApplicationMode::Full;
        settings.conferencePortalUri = QStringLiteral("https://meet.demo.lorimel.test");
        settings.unifiedPortalEnabled = true;
        settings.conferenceFqdnSipDialList = {QStringLiteral("meet.demo.lorimel.test")};
        VQX3MeetingsSettings::setOverride(settings);
        VQX3Container::containerWithAssemblies({std::make_shared<OwnPortalAssembly>()})->makeDefault();
        auto cache =
            VQX3Container::defaultContainer()->component<VQXLClient>()->credentialMediator()->credentialCacheForService(
                VQXLCredentialServiceNames::UnifiedPortal);
        // Filled in before the portal manager exists, so the account is already there when it
        // connects.
        cache->setAccount(QStringLiteral("alice@demo.lorimel.test"));
        cache->setPassword(QStringLiteral("alice-demo"));
        portal = VQX3UnifiedPortalManager::create(KXUnifiedPortalService::create(),
                                                  std::make_shared<TestSupport::DefaultContainerMeetingsSession>());
        // Publishes the portal manager to the rest of the program; taking it away again at this
        // place is how a test signs out of the portal.
        VQX3Container::defaultContainer()->component<VQX3ConnectionManager>()->setUnifiedPortalManager(portal);
        // The connection is made in the event loop, so the tests start only after it is up. If it
        // never comes up, the test body is skipped.
        ASSERT_TRUE(TestSupport::runUntil([&] { return portal->isConnected(); }));
        window = std::make_unique<VQX3BaseWindow>();
        window->setObjectName(QStringLiteral("VQX3MainWindowIdentifier"));
        window->resize(420, 560);
        window->show();
        // Replaces the real join, so no call is placed. The lambda holds this fixture, which is
        // why TearDown has to clear it from the shared dialer.
        VQX3VerdakDialer::defaultDialer()->setJoiner(
            [this](const VQX3VerdakDialRequest& request, VQX3VerdakDialer::Completion completion) {
                dialled << request;
                // Reads the answer at the time of the call, so a test can choose the outcome after
                // SetUp, and completes before the dialer's call to the joiner returns.
                completion(answer);
            });
    }
    // Alerts and the joiner go first, as they can refer to the window and the fixture. The window
    // and the portal manager are released while the container is still the default, and the shared
    // instances are reset last.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        VQX3VerdakDialer::defaultDialer()->setJoiner({});
        window.reset();
        portal.reset();
        VQX3Container::resetDefaultContainer();
        VQX3MeetingsSettings::setOverride(std::nullopt);
        resetSharedInstances();
    }
    // Handles pending events before drawing, so that layout changes still in the queue show up in
    // the picture.
    static QString grab(QWidget* widget, const QString& name) {
        TestSupport::processEvents();
        const QString path = QDir::temp().filePath(QStringLiteral("lorimel-%1.png").arg(name));
        widget->grab().save(path);
        return path;
    }

    std::shared_ptr<VQX3UnifiedPortalManager> portal;
    const std::shared_ptr<VQX3CallHistorySession> session =
        std::make_shared<TestSupport::DefaultContainerHistorySession>();
    std::unique_ptr<VQX3BaseWindow> window;
    // The requests in the order they were made; the tests read the first one and check the count
    // before doing so.
    QList<VQX3VerdakDialRequest> dialled;
    // What the joiner reports back: empty means the join succeeded, an error means it failed with
    // that error.
    std::optional<Error> answer;
};

// Follows one press from the tab to the dial request: the default room's number, its moderator PIN
// and the portal's host must all arrive in it. Afterwards the same tab loses its access to virtual
// rooms and must shrink to the plain form.
TEST_F(MyMeetingRoomTest, TheJoinMeetingTabStartsTheOwnRoomAsItsOwner) {
    VQX3JoinMeetingViewController tab(session);
    tab.resize(400, 560);
    tab.show();
    // A Qt widget counts as visible only when its parents are shown, so the tab has to be shown
    // before this check.
    ASSERT_TRUE(tab.startMyMeetingViewController()->isVisible());
    EXPECT_EQ(tab.startMyMeetingHeaderView()->title(), QStringLiteral("Lorimel Meetings"));
    EXPECT_TRUE(tab.joinMeetingHeaderView()->isVisible());
    // Each part is a section: its header first, then its content.
    EXPECT_EQ(tab.startMyMeetingSection()->arrangedSubviews(),
              (QList<QWidget*>{tab.startMyMeetingHeaderView(), tab.startMyMeetingViewController()}));
    EXPECT_EQ(tab.joinMeetingSection()->arrangedSubviews(),
              (QList<QWidget*>{tab.joinMeetingHeaderView(), tab.joinMeetingViewController()}));
    auto* start = tab.startMyMeetingViewController();
    EXPECT_EQ(start->virtualRoomDetailsButton()->text(), QStringLiteral("Alice's Meeting Room"));
    EXPECT_EQ(start->callButton()->accessibleName(), QStringLiteral("Start My Meeting"));
    grab(&tab, QStringLiteral("join-meeting-tab-own-room"));

    press(start->callButton());
    // Asserted rather than expected, because first() on an empty list is not allowed.
    ASSERT_EQ(dialled.size(), 1);
    EXPECT_EQ(dialled.first().conferenceID, QStringLiteral("7100"));
    // For an own room the dialled string is the bare room number, the same as the conference ID.
    EXPECT_EQ(dialled.first().dialString, QStringLiteral("7100"));
    EXPECT_EQ(dialled.first().conferencePasscode, QStringLiteral("4321")) << "the owner joins with the moderator PIN";
    EXPECT_TRUE(dialled.first().isOwnVirtualRoom());
    // The host comes from the portal address given in the settings in SetUp.
    EXPECT_EQ(dialled.first().portalURL.host(), QStringLiteral("meet.demo.lorimel.test"));

    // Without virtual-room access only the form shows.
    tab.setVirtualRoomAccessAllowed(false);
    EXPECT_FALSE(start->isVisible());
    EXPECT_FALSE(tab.joinMeetingHeaderView()->isVisible());
    // The header leaves the section's list altogether instead of just being hidden, so the form is
    // the one entry left.
    EXPECT_EQ(tab.joinMeetingSection()->arrangedSubviews(), (QList<QWidget*>{tab.joinMeetingViewController()}));
}

// Two screens stand over the same portal manager. Choosing a room in the details must change the
// manager's selection, and through it the label of the separate start item, which the test never
// touches directly.
TEST_F(MyMeetingRoomTest, TheDetailsFollowTheRoomChosenInTheirMenu) {
    VQX3VerdakStartMyMeetingItemViewController start(session, {});
    VQX3VerdakMyMeetingDetailsViewController details(session);
    details.resize(400, 480);
    details.show();
    EXPECT_EQ(details.windowTitle(), QStringLiteral("My Meeting Details"));
    EXPECT_EQ(details.selectRoomButton()->text(), QStringLiteral("Alice's Meeting Room"));
    ASSERT_TRUE(details.conferenceAccessNumberView());
    EXPECT_EQ(details.conferenceAccessNumberView()->valueLabel()->text(), QStringLiteral("7100"));
    EXPECT_TRUE(details.conferenceAccessURLView()->valueLabel()->text().contains(
        QStringLiteral("https://meet.demo.lorimel.test/?ID=7100")));

    QMenu* menu = details.virtualRoomSelectionMenu();
    // One action for each of the two rooms; the check mark sits on the default room until another
    // is chosen.
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions().at(0)->isChecked());
    EXPECT_FALSE(menu->actions().at(1)->isChecked());
    // The checks on the selection, the button and the number come before any event is processed,
    // so the change has to reach them within trigger() itself.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(portal->selectedVirtualRoom()->roomNumber(), QStringLiteral("7101"));
    EXPECT_EQ(details.selectRoomButton()->text(), QStringLiteral("Alice's Team Room"));
    EXPECT_EQ(details.conferenceAccessNumberView()->valueLabel()->text(), QStringLiteral("7101"));
    // The visibility of the address row is checked only after pending events have run.
    TestSupport::processEvents();
    EXPECT_TRUE(details.conferenceAccessURLView()->isVisible());
    EXPECT_EQ(start.virtualRoomDetailsButton()->text(), QStringLiteral("Alice's Team Room"));
    grab(&details, QStringLiteral("my-meeting-details"));

    // A room the portal no longer knows: the meeting-room alert once the panel is free again.
    answer = KXMakeError(KXErrorVirtualRoomNotFound);
    auto* join = details.joinMeetingController()->joinMeetingButton();
    ASSERT_TRUE(join->isEnabled());
    press(join);
    ASSERT_EQ(dialled.size(), 1);
    EXPECT_EQ(dialled.first().conferenceID, QStringLiteral("7101"));
    // The second room has its own PIN, so this shows that the passcode follows the selection along
    // with the number.
    EXPECT_EQ(dialled.first().conferencePasscode, QStringLiteral("8765"));
    // The alert opens after the press has returned, hence the wait.
    ASSERT_TRUE(TestSupport::runUntil([] { return !VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().first()->title().contains(
        QStringLiteral("The meeting room could not be found")));
    // The failed join must free the button again, so the user can try once more.
    EXPECT_TRUE(join->isEnabled());
}

// The cloud service is not configured here, so three rows are expected: the own room, joining
// another meeting and the portal. Their order is read from the layout, which is what the user
// sees, and not just from the accessors.
TEST_F(MyMeetingRoomTest, TheDashboardSectionStartsWithTheOwnRoomWhileThePortalIsConnected) {
    VQX3NexboardMyMeetingRoomSectionDataProvider section(session);
    section.resize(360, 180);
    section.show();
    QWidget* pushed = nullptr;
    // The section does not show the details screen itself; it hands the new widget to this
    // handler.
    section.setPushHandler([&](QWidget* screen) { pushed = screen; });
    ASSERT_TRUE(section.startMyMeetingRowView());
    EXPECT_EQ(section.numberOfContentRows(), 3);
    auto* layout = section.layout();
    EXPECT_EQ(layout->itemAt(0)->widget(), section.startMyMeetingRowView());
    EXPECT_EQ(layout->itemAt(1)->widget()->objectName(), VQX3AutomationNexboardJoinOtherMeetingRowIdentifier);
    EXPECT_EQ(layout->itemAt(2)->widget()->objectName(), VQX3AutomationNexboardGoToPortalRowIdentifier);
    EXPECT_EQ(section.startMyMeetingRowView()->height(), VQX3NexboardMyMeetingRoomSectionDataProvider::RowHeight);
    grab(&section, QStringLiteral("dashboard-meeting-room-section"));

    section.startMyMeetingItemViewController()->virtualRoomDetailsButton()->click();
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->objectName(), VQX3AutomationVerdakMyMeetingDetailsViewControllerIdentifier);
    // The handler took over the screen, so the test has to delete it.
    delete pushed;

    // Signed out of the portal: no start row.
    VQX3Container::defaultContainer()->component<VQX3ConnectionManager>()->setUnifiedPortalManager(nullptr);
    // The rows are rebuilt by hand after the portal manager is removed. Without the own room,
    // three rows become two.
    section.setupRowViews();
    EXPECT_FALSE(section.startMyMeetingRowView());
    EXPECT_EQ(section.numberOfContentRows(), 2);
}

// With the cloud service enabled the section offers its sign-in (with or without a
// known account) and, once signed in, its dashboard; each change of the cloud
// connection rebuilds the rows.
TEST_F(MyMeetingRoomTest, TheCloudServiceRowFollowsItsConnection) {
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    auto data = std::make_shared<VQXLXSDConfigurationData>();
    // This flag turns the cloud row on, and the value after it names the host that the dashboard
    // link is built from.
    data->setValueForKeyPath(QStringLiteral("prukConfiguration.enableVornuCloudAccounts"), true);
    data->setValueForKeyPath(QStringLiteral("prukConfiguration.vornuCloudGlimraUri"),
                             QStringLiteral("glimra.demo.lorimel.test"));
    // Installed before the section is created, so its first set of rows already includes the cloud
    // row.
    client->configurationManager()->setConfigurationData(data);
    auto cloud = VQX3Container::defaultContainer()->component<VQX3CloudManager>();
    ASSERT_TRUE(cloud);
    // Starts from a known value, as the wording of the row depends on it; the test sets it back at
    // the end.
    cloud->setAccountExists(false);
    QList<std::shared_ptr<VQXLChallenge>> signIns;
    // Stands in for the browser and records which challenge would have been shown.
    cloud->setBrowserPresenter(
        [&](const std::shared_ptr<VQXLChallenge>& challenge, bool, auto) { signIns << challenge; });

    VQX3NexboardMyMeetingRoomSectionDataProvider section(session);
    int updates = 0;
    section.setSectionDataDidUpdateHandler([&] { ++updates; });
    QList<QUrl> opened;
    section.setURLOpener([&](const QUrl& url) { opened << url; });
    section.resize(360, 260);
    section.show();
    // Reads the rows anew at each call, because a rebuild can replace the widgets.
    const auto names = [&] {
        QStringList list;
        for (auto* row : section.rowViews()) {
            list << row->objectName();
        }
        return list;
    };
    // The cloud row belongs between joining another meeting and the portal.
    EXPECT_EQ(names(), (QStringList{VQX3AutomationNexboardJoinOtherMeetingRowIdentifier,
                                    VQX3AutomationNexboardPrukLoginRowIdentifier,
                                    VQX3AutomationNexboardGoToPortalRowIdentifier}));
    auto* signUp = qobject_cast<VQX3NexboardSectionRowView*>(section.prukRowView());
    ASSERT_TRUE(signUp);
    EXPECT_EQ(signUp->accessibleName(), QStringLiteral("Glimra Sign in / Sign up"));
    // The row holds the label-button item, 10 points in and 5 below its top.
    auto* signUpItem = signUp->findChild<VQX3LabelButtonItemView*>();
    ASSERT_TRUE(signUpItem);
    EXPECT_EQ(signUpItem->geometry().topLeft(), QPoint(10, 5));

    // The sign-in opens the browser for the cloud challenge that waits.
    auto cache = std::make_shared<VQXLCredentialCache>("VornuPrukService", std::weak_ptr<VQXLCredentialMediator>());
    auto challenge = std::make_shared<VQXLChallenge>(cache, VQXLAuthenticationChallenge(), QVariantMap());
    // Posting the challenge to the error center is what makes it wait for a sign-in. The reply
    // callback is empty, as this test looks at the presented challenge and not at the answer.
    VQX3ErrorCenter::sharedInstance().addNotification(VQX3CloudManager::CloudCredentialErrorType,
                                                      std::make_shared<VQX3CredentialErrorData>(VQX3CredentialErrorData{
                                                          challenge, [](int, const QString&, const QString&) {}}));
    // Through its accessibility press, as a screen reader does it (on the row shown now:
    // the waiting challenge may have rebuilt the rows).
    signUp = qobject_cast<VQX3NexboardSectionRowView*>(section.prukRowView());
    ASSERT_TRUE(signUp);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(signUp);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(signIns.size(), 1);
    EXPECT_EQ(signIns.first(), challenge);

    // A known account: the short title with its description.
    cloud->setAccountExists(true);
    // The flag is followed by a status notification, which makes the section build its rows again.
    cloud->notifyConnectionStatusChanged();
    // A lower bound, because posting the challenge above may already have caused an update.
    EXPECT_GE(updates, 1);
    // Without a cloud row the pointer stays null and the next assertion reports it, instead of
    // findChild being called on nothing.
    auto* login = section.prukRowView() ? section.prukRowView()->findChild<VQX3PrukLoginButtonItemView*>() : nullptr;
    ASSERT_TRUE(login);
    EXPECT_EQ(login->descriptionLabel()->text(), QStringLiteral("You have an account! Sign in to use Glimra"));
    EXPECT_EQ(section.prukRowView()->height(), VQX3NexboardMyMeetingRoomSectionDataProvider::RowHeight);
    login->press();
    // The challenge still waits after the first press, so the second press presents it again and
    // the count goes from 1 to 2.
    EXPECT_EQ(signIns.size(), 2);

    // Signed in: the dashboard, opened in the browser.
    VQX3ErrorCenter::sharedInstance().removeNotification(VQX3CloudManager::CloudCredentialErrorType);
    cloud->notifyConnectionStatusChanged();
    auto* dashboard = qobject_cast<VQX3NexboardSectionRowView*>(section.prukRowView());
    ASSERT_TRUE(dashboard);
    EXPECT_EQ(dashboard->objectName(), VQX3AutomationNexboardPrukDashboardRowIdentifier);
    EXPECT_EQ(dashboard->accessibleName(), QStringLiteral("Glimra Dashboard"));
    // A click on the row's item.
    auto* dashboardItem = dashboard->findChild<VQX3LabelButtonItemView*>();
    ASSERT_TRUE(dashboardItem);
    // A real mouse click on the inner item, where the sign-in row was pressed through
    // accessibility, so both ways into a row are covered.
    QTest::mouseClick(dashboardItem, Qt::LeftButton);
    // The configuration holds a bare host name, so the scheme and the path must have been added on
    // the way.
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://glimra.demo.lorimel.test/glimra/dashboard"))});
    grab(&section, QStringLiteral("dashboard-meeting-room-cloud"));
    // Puts the flag back to the value the test began with.
    cloud->setAccountExists(false);
}

// The cloud sign-in row while no sign-in can start: offline, or with a known cloud
// connection error, an alert says why, no browser opens and the library's parked
// request stays unanswered for a later sign-in; this holds with no parked request too.
TEST_F(MyMeetingRoomTest, TheCloudSignInRowExplainsWhyNoSignInStartsAndKeepsTheParkedRequest) {
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    auto data = std::make_shared<VQXLXSDConfigurationData>();
    data->setValueForKeyPath(QStringLiteral("prukConfiguration.enableVornuCloudAccounts"), true);
    client->configurationManager()->setConfigurationData(data);
    auto cloud = VQX3Container::defaultContainer()->component<VQX3CloudManager>();
    auto connection = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>();
    ASSERT_TRUE(cloud && connection && connection->networkMonitor());
    cloud->setAccountExists(false);
    // Counted over all the cases and never reset, so a browser opened in one case also fails the
    // later ones.
    int browsers = 0;
    cloud->setBrowserPresenter([&](const std::shared_ptr<VQXLChallenge>&, bool, auto) { ++browsers; });
    // One section lives through all the cases, so the row must judge the state at the time of each
    // press, not at its creation.
    VQX3NexboardMyMeetingRoomSectionDataProvider section(session);
    section.resize(360, 260);
    section.show();
    auto& errors = VQX3ErrorCenter::sharedInstance();
    // Each case combines a network state, a cloud connection error and a parked request with the
    // alert title it must give; a null title means no alert. Being online with a request parked
    // and no error is left out, since that is when the browser does open, as the test before this
    // one shows.
    const struct {
        const char* name;
        bool offline;
        bool connectionError;
        bool parked;
        const char* alert;
    } cases[] = {
        {"offline, a request parked", true, false, true, "Network Currently Unavailable"},
        {"offline, nothing parked", true, false, false, "Network Currently Unavailable"},
        {"connection error, a request parked", false, true, true, "Glimra Login Failed"},
        {"connection error, nothing parked", false, true, false, "Glimra Login Failed"},
        {"online, nothing parked", false, false, false, nullptr},
    };
    for (const auto& situation : cases) {
        SCOPED_TRACE(situation.name);
        // Alerts and errors live in shared objects, so what the previous case left there is
        // removed before this one is set up.
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        errors.removeNotification(VQX3CloudManager::CloudCredentialErrorType);
        errors.removeNotification(VQX3CloudManager::CloudConnectionErrorType);
        int answers = 0;
        if (situation.parked) {
            auto cache =
                std::make_shared<VQXLCredentialCache>("VornuPrukService", std::weak_ptr<VQXLCredentialMediator>());
            errors.addNotification(
                VQX3CloudManager::CloudCredentialErrorType,
                std::make_shared<VQX3CredentialErrorData>(VQX3CredentialErrorData{
                    std::make_shared<VQXLChallenge>(cache, VQXLAuthenticationChallenge(), QVariantMap()),
                    [&answers](int, const QString&, const QString&) { ++answers; }}));
        }
        if (situation.connectionError) {
            errors.addNotification(VQX3CloudManager::CloudConnectionErrorType);
        }
        NetworkStateSource::setForcedOffline(situation.offline);
        // Makes sure the network monitor agrees with the forced state before the row is pressed;
        // otherwise the case would test the wrong situation.
        ASSERT_EQ(connection->networkMonitor()->networkStatus() == VQX3NetworkStatus::NotReachable, situation.offline);
        // Fetched again in each case, since adding or removing an error can rebuild the rows.
        auto* row = qobject_cast<VQX3NexboardSectionRowView*>(section.prukRowView());
        ASSERT_TRUE(row);
        ASSERT_EQ(row->objectName(), VQX3AutomationNexboardPrukLoginRowIdentifier);
        QAccessible::queryAccessibleInterface(row)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        TestSupport::processEvents();
        const auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
        if (situation.alert) {
            // Exactly one alert: for "offline, a request parked" that is the network one, while
            // the browser and reply counts stay at 0 and the request is still posted.
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_EQ(alerts.first()->title(), QString::fromLatin1(situation.alert));
        } else {
            EXPECT_TRUE(alerts.isEmpty());
        }
        EXPECT_EQ(browsers, 0);
        EXPECT_EQ(answers, 0) << "the parked request waits for a later sign-in";
        // The error center and the cloud manager must agree: the request is still there if this
        // case parked one, and none has appeared if it did not.
        EXPECT_EQ(errors.hasNotification(VQX3CloudManager::CloudCredentialErrorType), situation.parked);
        EXPECT_EQ(bool(cloud->credentialErrorData()), situation.parked);
    }
    // The forced state is static and outlives the test, so the network is set back to online and
    // both errors are removed.
    NetworkStateSource::setForcedOffline(false);
    errors.removeNotification(VQX3CloudManager::CloudCredentialErrorType);
    errors.removeNotification(VQX3CloudManager::CloudConnectionErrorType);
}

} // namespace
