/*
 * Runs the launched client against simulated servers and follows a history entry through the main
 * window: from a logged call to its row, on to its details and their toolbar, and back to the
 * list. The fixture stores a contact, signs the demo user in and keeps the window controller and
 * the history manager for the tests. Calls are placed on the simulated call server, so
 * registration, logging and lookups arrive through the event loop and are awaited with runUntil.
 * The last test turns to the contacts side, with a line owner's details and a conversation.
 */
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedTelephonyDemo.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3ContentNavigationHooks.h"
#include "Sources/CallFeatures/VQX3BLAOwnerServices.h"
#include "Sources/CallHistory/VQX3CallLogDetailsToolbarViewController.h"
#include "Sources/CallHistory/VQX3CallLogDetailsViewController.h"
#include "Sources/CallHistory/VQX3CallLogRowView.h"
#include "Sources/CallHistory/VQX3CallLogsListView.h"
#include "Sources/CallHistory/VQX3CallLogsListViewController.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/CallHistory/VQX3NexboardCallLogsSectionDataProvider.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3ContactDetailsViewController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowTabBarViewController.h"
#include "Sources/MainWindow/VQX3NavigationController.h"
#include "Sources/MainWindow/VQX3NexboardViewController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Messaging/VQX3MessagingConversation.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

#include "Platform/VQXLibrary/VQXLConfigurationManager.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace history_main_window {

const QString DemoUser = QStringLiteral("carol");

// The launched full client signed in as a demo user with one personal contact (Bob,
// from the simulated directory) and a history filled by calls on the simulated call
// server.
class CallHistoryMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
        SimulatedPersonalContact bob;
        bob.person = directory.search(QStringLiteral("bob"), SimulatedDirectoryMatch::Handle).value(0);
        // The user's contact list is kept under the user's line (extension 1003).
        directory.storePersonalContact(QStringLiteral("1003@") + SimulatedProvisioning::DemoDomain, bob);
        // A fatal assertion inside the helper returns only from the helper. The wrapper ends SetUp
        // as well, so the next line does not work with an app that failed to launch.
        ASSERT_NO_FATAL_FAILURE(DemoClientLaunch::launchSignedIn(DemoUser, VQXLClient::ApplicationModeFull, app));
        controller =
            std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
        // The cast gives null for a main window of another kind. The tests use controller without
        // checking it, so SetUp has to stop here.
        ASSERT_TRUE(controller);
        controller->mainWindow()->resize(520, 720);
        history = VQX3Container::defaultContainer()->component<VQX3CallLogsManager>();
        ASSERT_TRUE(history);
    }
    // Also runs after a SetUp that failed, hence the checks on the domain and the app. The
    // simulated deployment is shared and outlives the fixture, so the demo run is ended and the
    // domain's application mode overwritten for the tests that follow. Events are processed last,
    // while the fixture's members still exist, to finish what the shutdown has queued.
    void TearDown() override {
        SimulatedDeployment::shared().endDemoRun();
        if (auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)) {
            domain->provisionedApplicationMode = -1;
        }
        if (app) {
            app->windowManager()->shutdown();
        }
        TestSupport::processEvents();
    }

    // A call to the demo's test line, answered and hung up: the history logs it.
    void callTheTestLine() {
        auto user = app->connectionManager()->user();
        ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));
        // Calls to the same party on the same day join one entry.
        const auto logged = [&] {
            // Gives the number of calls joined in the newest entry, row 0, or 0 for an empty
            // history. A count of rows would miss a second call to the same party, as it adds no
            // row: the first call takes this value from 0 to 1, the second from 1 to 2.
            const auto newest = history->callLogsCount() ? history->callLogItemForRow(0) : nullptr;
            return newest ? newest->mergedCount() : 0;
        };
        const auto before = logged();
        auto info = std::make_shared<KXCallCreationInfo>();
        info->setRemoteAddress(SimulatedTelephonyDemo::AnsweringNumber);
        auto call = user->callService()->createCallWithInfo(info);
        call->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return call->state() == KXCallState::Established; }, 10000));
        call->end();
        // Returns only once the call is logged, so that callers can read row 0 as this call's
        // entry.
        ASSERT_TRUE(TestSupport::runUntil([&] { return logged() > before; }, 10000));
    }

    // Null while the history has no list controller or one of another type; the first test asserts
    // on it after opening the tab.
    VQX3CallLogsListView* listView() const {
        auto* list = qobject_cast<VQX3CallLogsListViewController*>(controller->callLogs().callLogsListViewController());
        return list ? list->listView() : nullptr;
    }

    // Events are handled first so that pending layout and painting show in the picture. It is
    // saved to the temporary directory for looking at and is not compared with anything.
    void grab(const QString& name) const {
        TestSupport::processEvents();
        controller->mainWindow()->grab().save(QDir::temp().filePath(name));
    }

    std::shared_ptr<VQX3AppDelegate> app;
    std::shared_ptr<VQX3FullModeMainWindowController> controller;
    std::shared_ptr<VQX3CallLogsManager> history;
};

TEST_F(CallHistoryMainWindowTest, AnEntrysDetailsOpenOverTheHistoryListOfTheMainWindowAndComeBackWithTheTab) {
    callTheTestLine();
    auto* tabBar = controller->tabBarViewController();
    QTest::mouseClick(tabBar->historyButton(), Qt::LeftButton);
    ASSERT_TRUE(listView());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !listView()->rows().isEmpty(); }));
    auto* row = listView()->rows().first();
    // A double click on the row opens its details (its more button opens the contact menu).
    QTest::mouseDClick(row, Qt::LeftButton);

    // The main window's own details screen for the entry, pushed over the list.
    auto* details = qobject_cast<VQX3CallLogDetailsViewController*>(controller->currentContentViewController());
    ASSERT_TRUE(details) << "the main window shows the entry's details";
    // The screen on display must be the very object that callLogs() keeps, showing the item the
    // history holds in row 0.
    EXPECT_EQ(details, controller->callLogs().callLogDetailsViewController());
    EXPECT_EQ(details->logItem(), history->callLogItemForRow(0));
    auto* navigation = controller->contentNavigationController();
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->viewControllerStack().size(), 2) << "the list below the details";
    auto* toolbar = qobject_cast<VQX3CallLogDetailsToolbarViewController*>(
        controller->clientMainViewController()->contentToolbarView());
    ASSERT_TRUE(toolbar) << "the details toolbar stands above the details";
    EXPECT_TRUE(toolbar->isVisible());
    // It keeps the stack of two screens, but the way back is offered by the details toolbar, so it
    // must not show itself as well.
    EXPECT_FALSE(navigation->isVisible());
    EXPECT_EQ(toolbar->backButton()->accessibleName(), QStringLiteral("Back to history"));
    // The open entry is remembered by a key derived from its item. An empty key means that none is
    // open, as checked after the back button.
    EXPECT_EQ(controller->callLogs().currentlyOpenedCallLog(),
              VQX3ContentNavigationHooks::keyForCallLogItem(history->callLogItemForRow(0)));
    EXPECT_EQ(static_cast<VQX3CallLogsListViewController*>(controller->callLogs().callLogsListViewController())
                  ->currentDetails(),
              nullptr)
        << "the list opens no details of its own";
    // A fixed wait instead of a condition: it serves the picture below, and no check depends on
    // the answer.
    QTest::qWait(500); // the party's lookup answers
    grab(QStringLiteral("lorimel-main-history-details.png"));

    // Home and back to the history tab: the same entry's details again.
    QTest::mouseClick(tabBar->homeButton(), Qt::LeftButton);
    QTest::mouseClick(tabBar->historyButton(), Qt::LeftButton);
    // Looked up afresh, because the test asks for the same entry after the tab change, not for the
    // same view controller.
    auto* again = qobject_cast<VQX3CallLogDetailsViewController*>(controller->currentContentViewController());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->logItem(), history->callLogItemForRow(0));

    // The toolbar's back button leaves the details for the list.
    EXPECT_EQ(controller->clientMainViewController()->contentToolbarView(), toolbar);
    QTest::mouseClick(toolbar->backButton(), Qt::LeftButton);
    EXPECT_EQ(controller->currentContentViewController(), controller->callLogs().callLogsListViewController());
    EXPECT_TRUE(controller->callLogs().currentlyOpenedCallLog().isEmpty());
    EXPECT_EQ(controller->clientMainViewController()->contentToolbarView(), controller->dialBarViewController());
    EXPECT_FALSE(toolbar->isVisible());

    // Opened again, the entry leaving the history closes its details.
    QTest::mouseDClick(listView()->rows().first(), Qt::LeftButton);
    ASSERT_TRUE(qobject_cast<VQX3CallLogDetailsViewController*>(controller->currentContentViewController()));
    // Nothing navigates here: the removal alone must bring the list back, possibly only after some
    // events, so the check waits.
    history->removeCallLog(history->callLogItemForRow(0));
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return controller->currentContentViewController() == controller->callLogs().callLogsListViewController();
    }));
}

TEST_F(CallHistoryMainWindowTest, TheDashboardShowsTheNewestCallsAndOpensAnEntrysDetails) {
    callTheTestLine();
    auto* tabBar = controller->tabBarViewController();
    QTest::mouseClick(tabBar->historyButton(), Qt::LeftButton);
    QTest::mouseClick(tabBar->homeButton(), Qt::LeftButton);
    auto* dashboard = controller->currentContentViewController();
    ASSERT_TRUE(dashboard);
    ASSERT_EQ(dashboard->objectName(), VQX3AutomationNexboardViewIdentifier);
    auto* section = dashboard->findChild<QWidget*>(VQX3AutomationNexboardHistorySectionIdentifier);
    ASSERT_TRUE(section) << "the dashboard hosts the History section";
    QList<VQX3LightCallLogRowView*> rows;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        // The section may have hidden row views among its children, and these must not count.
        // std::remove_if only moves the kept rows to the front, so erase has to cut off the rest.
        // One call means that exactly one row remains.
        rows = section->findChildren<VQX3LightCallLogRowView*>();
        rows.erase(std::remove_if(rows.begin(), rows.end(), [](auto* row) { return row->isHidden(); }), rows.end());
        return rows.size() == 1;
    }));
    EXPECT_EQ(rows.first()->callLogItem(), history->callLogItemForRow(0));
    EXPECT_EQ(rows.first()->nameLabelView()->text(), QStringLiteral("Lorimel Test Line"));
    QTest::qWait(300);
    grab(QStringLiteral("lorimel-main-dashboard-history.png"));

    // A new call with the party: the section's row takes the joined entry.
    const QPointer<VQX3LightCallLogRowView> first = rows.first();
    callTheTestLine();
    ASSERT_TRUE(TestSupport::runUntil([&] {
        // Searched again on each pass, as the section may change its rows in between. A row counts
        // when it is shown, holds the newest entry and that entry has joined both calls.
        for (auto* row : section->findChildren<VQX3LightCallLogRowView*>()) {
            if (!row->isHidden() && row->callLogItem() == history->callLogItemForRow(0) &&
                row->callLogItem()->mergedCount() == 2) {
                return true;
            }
        }
        return false;
    }));

    // A plain click on the row opens the entry's details over the history list.
    VQX3LightCallLogRowView* row = nullptr;
    // Ends with the last row that is not hidden; if all are hidden, row stays null and the
    // assertion below stops the test.
    for (auto* candidate : section->findChildren<VQX3LightCallLogRowView*>()) {
        row = candidate->isHidden() ? row : candidate;
    }
    ASSERT_TRUE(row);
    EXPECT_EQ(row, first.data()) << "the row view is kept";
    // The label carries the number of joined calls once there are several: plain after the first
    // call, "(2)" after the second.
    EXPECT_EQ(row->nameLabelView()->text(), QStringLiteral("Lorimel Test Line (2)"));
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 3, row->height() / 2));
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return qobject_cast<VQX3CallLogDetailsViewController*>(controller->currentContentViewController()); }));
    EXPECT_EQ(qobject_cast<VQX3CallLogDetailsViewController*>(controller->currentContentViewController())->logItem(),
              history->callLogItemForRow(0));
    EXPECT_TRUE(tabBar->historyButton()->state());
}

TEST_F(CallHistoryMainWindowTest, AnUnknownEntryKeyShowsNoDetailsScreen) {
    QTest::mouseClick(controller->tabBarViewController()->historyButton(), Qt::LeftButton);
    // No entry has this key, so the switch must end without a details screen instead of showing an
    // empty one.
    controller->callLogs().switchToCallLogDetails(QStringLiteral("callLog-gone"));
    EXPECT_FALSE(qobject_cast<VQX3CallLogDetailsViewController*>(controller->currentContentViewController()));
}

// The owner of a line is given by number alone, and the owner services find the contact behind it
// for the details, the messaging address and the conversation. The number is taken from Bob's
// first endpoint, so each result can be compared with bob himself.
TEST_F(CallHistoryMainWindowTest, ABridgedLineOwnersContactDetailsOpenInTheContactsTab) {
    auto contacts = VQX3Container::defaultContainer()->component<VQX3ContactsManager>();
    ASSERT_TRUE(contacts);
    VQX3ContactPtr bob;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            // Contacts may arrive after the sign-in, so the list is scanned on each pass. A match
            // needs an endpoint, because the first one's address is read below; among several
            // matches the last one wins.
            for (const auto& contact : contacts->sortedContacts()) {
                if (contact->displayName().contains(QStringLiteral("Bob")) && !contact->callEndpoints().isEmpty()) {
                    bob = contact;
                }
            }
            return bob != nullptr;
        },
        10000));
    const QString ownerNumber = bob->callEndpoints().first().address();
    auto& owner = VQX3BLAOwnerServices::owner();
    auto* details = VQX3BLAOwnerServices::contactDetails();
    ASSERT_TRUE(details) << "the row's \"View Contact Details\" is offered";
    ASSERT_TRUE(owner.hasContact(ownerNumber));

    details->showContactDetails(ownerNumber);
    ASSERT_TRUE(controller->contactDetailsViewController());
    EXPECT_EQ(controller->contactDetailsViewController()->contact(), bob);
    EXPECT_EQ(controller->contactDetailsSource()->currentlyOpenedContact(), bob);
    EXPECT_EQ(controller->contactDetailsSource()->contactTabMode(), VQX3ContactTabMode::ViewContact);
    grab(QStringLiteral("lorimel-main-line-owner-details.png"));

    // With the messaging server enabled, the owner is messaged at the contact's default
    // messaging address.
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    ASSERT_TRUE(client && client->configurationManager() && client->configurationManager()->configurationData());
    // Changed while the user is signed in, so messaging becomes available only some time
    // afterwards and has to be awaited.
    client->configurationManager()->configurationData()->setValueForKeyPath(
        QStringLiteral("qibConfiguration.esmEnabled"), true);
    auto messaging = app->connectionManager()->messagingManager();
    ASSERT_TRUE(messaging);
    ASSERT_TRUE(TestSupport::runUntil([&] { return messaging->isMessagingAvailable(); }, 10000));
    const QString messagingAddress = bob->defaultMessagingAddress();
    // Checked first, since two empty addresses would also compare equal in the next line.
    EXPECT_FALSE(messagingAddress.isEmpty());
    EXPECT_EQ(owner.defaultMessagingAddress(ownerNumber), messagingAddress);
    ASSERT_TRUE(owner.startConversation(ownerNumber));
    // A true result from startConversation does not yet mean that the conversation is open, so the
    // manager's list is polled for the owner's address, ignoring case.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        const auto opened = messaging->openedConversationArray();
        return std::any_of(opened.cbegin(), opened.cend(), [&](const auto& conversation) {
            return conversation->participantAddresses().contains(messagingAddress, Qt::CaseInsensitive);
        });
    }));

    // An owner who is no contact opens nothing.
    controller->contactsTabClicked();
    // Bob's details are closed first; left open, they would hide whether the unknown number had
    // opened anything.
    controller->closeContactDetails();
    details->showContactDetails(QStringLiteral("+15550000999"));
    EXPECT_FALSE(controller->contactDetailsViewController());
}

} // namespace history_main_window
