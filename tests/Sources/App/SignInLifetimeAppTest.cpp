// Each sign-in has managers of its own: the user's contact-list, shared-control, presence,
// voicemail, call-history, messaging and meetings managers live from the sign-in to the
// logout's completion (the logout's last steps still reach them; the meetings until their
// stop has completed) and a second sign-in in the same process gets new ones, which the
// main window's kept tabs show.

#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Telephony/SimulatedTelephonyDemo.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/CallHistory/VQX3CallLogRowView.h"
#include "Sources/CallHistory/VQX3CallLogsListView.h"
#include "Sources/CallHistory/VQX3CallLogsListViewController.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/ContactsUI/VQX3ContactsListViewController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowCallLogs.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowTabBarViewController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/MainWindow/VQX3UserPopupViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Calendar/VQX3EWSOutlookAddOnProvider.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Meetings/VQX3Meeting.h"
#include "Sources/MeetingsUI/VQX3MeetingsListModel.h"
#include "Sources/MeetingsUI/VQX3MeetingsViewController.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/App/VQX3UserSession.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/SignIn/VQX3LoginViews.h"
#include "Sources/SignIn/VQX3LogoutWindowController.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <algorithm>

#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace sign_in_lifetime {

// The managers of one sign-in, held weakly.
struct SignInManagers {
    std::weak_ptr<KXUser> user;
    std::weak_ptr<VQX3ContactsManager> contacts;
    std::weak_ptr<VQX3SharedControlManager> sharedControl;
    std::weak_ptr<VQX3PresenceManager> presence;
    std::weak_ptr<VQX3VoiceMailManager> voiceMail;
    std::weak_ptr<VQX3CallLogsManager> callLogs;
    std::weak_ptr<VQX3QIBMessagingManager> messaging;
    std::weak_ptr<VQX3EWSProvider> meetings;

    static SignInManagers of(const VQX3ConnectionManager& connection) {
        return {connection.user(),
                connection.contactsManager(),
                connection.sharedControlManager(),
                connection.presenceManager(),
                connection.voiceMailManager(),
                connection.callLogsManager(),
                connection.messagingManager(),
                connection.meetingsManager()};
    }
    bool allLive() const {
        return !user.expired() && !contacts.expired() && !sharedControl.expired() && !presence.expired() &&
               !voiceMail.expired() && !callLogs.expired() && !messaging.expired() && !meetings.expired();
    }
    // The meetings are left out: they end once their stop completes.
    bool noneLive() const {
        return user.expired() && contacts.expired() && sharedControl.expired() && presence.expired() &&
               voiceMail.expired() && callLogs.expired() && messaging.expired();
    }
    // The connection manager answers exactly these.
    bool areTheCurrentOnes(const VQX3ConnectionManager& connection) const {
        return allLive() && connection.user() == user.lock() && connection.contactsManager() == contacts.lock() &&
               connection.sharedControlManager() == sharedControl.lock() &&
               connection.presenceManager() == presence.lock() && connection.voiceMailManager() == voiceMail.lock() &&
               connection.callLogsManager() == callLogs.lock() && connection.messagingManager() == messaging.lock() &&
               connection.meetingsManager() == meetings.lock();
    }
};

class SignInLifetimeAppTest : public ::testing::Test {
protected:
    void TearDown() override { DemoClientLaunch::endSignedInRun(app); }

    bool signedIn() const {
        return TestSupport::runUntil(
            [&] {
                auto main = app->windowManager()->mainWindowController();
                return main && main->didFinishShowing() && app->client()->state() == VQXLClientState::SignedIn;
            },
            10000);
    }
    VQX3LogoutWindowController* signedOutWindow() const {
        return app->windowManager()->signInWindows().logoutWindowController();
    }
    // A call to the demo's answering line, answered and hung up: the history logs it.
    void callTheTestLine(const std::shared_ptr<VQX3CallLogsManager>& history) {
        auto user = app->connectionManager()->user();
        ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));
        const auto before = history->callLogsCount();
        auto info = std::make_shared<KXCallCreationInfo>();
        info->setRemoteAddress(SimulatedTelephonyDemo::AnsweringNumber);
        auto call = user->callService()->createCallWithInfo(info);
        call->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return call->state() == KXCallState::Established; }, 10000));
        call->end();
        ASSERT_TRUE(TestSupport::runUntil(
            [&] { return history->callLogsCount() > before || history->callLogItemForRow(0)->mergedCount() > 1; },
            10000));
    }
    // The History tab's list of the main window (kept across sign-outs), shown.
    VQX3CallLogsListView* historyList() const {
        auto main =
            std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
        if (!main) {
            return nullptr;
        }
        QTest::mouseClick(main->tabBarViewController()->historyButton(), Qt::LeftButton);
        auto* list = qobject_cast<VQX3CallLogsListViewController*>(main->callLogs().callLogsListViewController());
        return list ? list->listView() : nullptr;
    }
    // Every row of the list shows an entry of `history` (none of another sign-in's).
    static bool rowsAreOf(VQX3CallLogsListView& list, const VQX3CallLogsManager& history) {
        const auto rows = list.rows();
        const auto& groups = history.vqx3LogsArray();
        return std::all_of(rows.begin(), rows.end(),
                           [&](const VQX3CallLogRowView* row) { return groups.contains(row->callLogItem()); });
    }

    // The Contacts or Favorites tab's rows of the main window (kept across sign-outs), shown.
    VQX3ContactsTableViewBaseDataProvider* contactRows(bool favorites) const {
        auto main =
            std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
        if (!main) {
            return nullptr;
        }
        auto* tabBar = main->tabBarViewController();
        QTest::mouseClick(favorites ? tabBar->favoritesButton() : tabBar->contactsButton(), Qt::LeftButton);
        auto* list = qobject_cast<VQX3ContactsListViewController*>(
            favorites ? main->favoritesContactsListViewController() : main->contactsListViewController());
        return list ? list->dataProvider() : nullptr;
    }
    // The contacts the rows show.
    static QList<VQX3ContactPtr> contactsShown(const VQX3ContactsTableViewBaseDataProvider& rows) {
        QList<VQX3ContactPtr> shown;
        for (const auto& row : rows.rows()) {
            if (row.contact) {
                shown << row.contact;
            }
        }
        return shown;
    }
    // The rows show contacts, each of `contacts`' list (none of another sign-in's).
    static bool showsContactsOf(const VQX3ContactsTableViewBaseDataProvider& rows,
                                const VQX3ContactsManager& contacts) {
        const auto shown = contactsShown(rows);
        return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [&](const VQX3ContactPtr& contact) {
            return contacts.isListContact(contact);
        });
    }

    // The Meetings tab's list of the main window, shown (each showing makes it anew).
    QPointer<VQX3MeetingsViewController> meetingsList() const {
        auto main = app->windowManager()->mainWindowController();
        if (!main) {
            return nullptr;
        }
        main->calendarTabClicked();
        TestSupport::processEvents(); // the list shown before goes
        return main->mainWindow()->findChild<VQX3MeetingsViewController*>();
    }
    // The list shows meetings, each of `meetings`' coming week (none of another sign-in's).
    static bool showsMeetingsOf(const VQX3MeetingsViewController& list, const VQX3EWSProvider& meetings) {
        const auto week = meetings.nextWeekMeetings();
        const auto* model = list.model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (!week.contains(model->meetingAt(row))) {
                return false;
            }
        }
        return model->rowCount() > 0;
    }

    std::shared_ptr<VQX3AppDelegate> app;
};

TEST_F(SignInLifetimeAppTest, ASecondSignInGetsNewManagersAndTheFirstOnesEndAtTheLogoutsCompletion) {
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    const auto connection = app->connectionManager();
    ASSERT_TRUE(connection);
    const auto first = SignInManagers::of(*connection);
    ASSERT_TRUE(first.allLive())
        << "the signed-in user has contacts, shared control, presence, voicemail, history, messaging";
    ASSERT_NO_FATAL_FAILURE(callTheTestLine(first.callLogs.lock()));
    auto* history = historyList();
    ASSERT_TRUE(history);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !history->rows().isEmpty(); }));
    EXPECT_TRUE(rowsAreOf(*history, *first.callLogs.lock()));
    auto* contacts = contactRows(false);
    auto* favorites = contactRows(true);
    ASSERT_TRUE(contacts && favorites);
    EXPECT_TRUE(TestSupport::runUntil([&] { return showsContactsOf(*contacts, *first.contacts.lock()); }, 10000));
    EXPECT_TRUE(TestSupport::runUntil([&] { return showsContactsOf(*favorites, *first.contacts.lock()); }, 10000));
    auto meetings = meetingsList();
    ASSERT_TRUE(meetings);
    EXPECT_TRUE(TestSupport::runUntil([&] { return showsMeetingsOf(*meetings, *first.meetings.lock()); }, 30000));
    // The mail add-in's mailbox is the sign-in's calendar service.
    const auto addIn = app->userSession()->outlookAddOnProvider();
    ASSERT_TRUE(addIn);
    EXPECT_EQ(addIn->ewsService(), first.meetings.lock()->ewsService());

    // Midway through the logout (the server has let the user go, the client library has
    // not yet finished) the sign-in's managers are still the ones answered.
    std::optional<bool> liveWhileUnregistered;
    auto token = NotificationCenter::defaultCenter().addObserver(VQX3DisconnectedToServer, [&](const Notification&) {
        if (!liveWhileUnregistered) {
            liveWhileUnregistered = first.areTheCurrentOnes(*connection);
        }
    });

    auto main = app->windowManager()->mainWindowController();
    auto* strip = main ? main->userDashboardViewController() : nullptr;
    ASSERT_TRUE(strip);
    strip->showUserPopupWindow(false);
    auto* popup = strip->userPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    popup->signOutButton()->click();
    EXPECT_TRUE(first.areTheCurrentOnes(*connection)) << "nothing ends at the click";

    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return signedOutWindow() && signedOutWindow()->isVisible() && !connection->user(); }, 10000));
    token = ObserverToken();
    ASSERT_TRUE(liveWhileUnregistered.has_value());
    EXPECT_TRUE(*liveWhileUnregistered) << "the logout's last steps still reach the sign-in's managers";
    TestSupport::processEvents();
    EXPECT_TRUE(first.noneLive()) << "the first sign-in's managers end with the logout";
    EXPECT_FALSE(connection->contactsManager());
    EXPECT_FALSE(connection->sharedControlManager());
    EXPECT_FALSE(connection->presenceManager());
    EXPECT_FALSE(connection->voiceMailManager());
    EXPECT_FALSE(connection->callLogsManager());
    EXPECT_FALSE(connection->messagingManager());
    EXPECT_FALSE(connection->meetingsManager());
    EXPECT_FALSE(addIn->ewsService()) << "no mailbox while signed out";
    EXPECT_TRUE(TestSupport::runUntil([&] { return first.meetings.expired(); }, 10000))
        << "the first sign-in's meetings end once their stop has completed";
    EXPECT_TRUE(history->rows().isEmpty()) << "the kept History tab lists nothing of the signed-out user";
    EXPECT_TRUE(contactsShown(*contacts).isEmpty()) << "nor the Contacts tab";
    EXPECT_TRUE(contactsShown(*favorites).isEmpty()) << "nor the Favorites tab";
    ASSERT_TRUE(meetings) << "the list shown stays while signed out";
    EXPECT_EQ(meetings->model()->rowCount(), 0) << "nor the Meetings tab";

    // Signed in again from the signed-out window, in the same process.
    ASSERT_TRUE(TestSupport::runUntil([&] { return signedOutWindow()->loginButton()->isEnabled(); }, 10000));
    QTest::mouseClick(signedOutWindow()->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(signedIn());
    const auto second = SignInManagers::of(*connection);
    ASSERT_TRUE(second.allLive()) << "the second sign-in has managers of its own";
    EXPECT_TRUE(first.noneLive());
    // The kept History tab lists the second sign-in's history, once it has loaded.
    ASSERT_EQ(historyList(), history) << "the main window and its History tab are kept";
    ASSERT_TRUE(TestSupport::runUntil([&] { return !history->rows().isEmpty(); }, 10000));
    EXPECT_TRUE(rowsAreOf(*history, *second.callLogs.lock()));
    // So do the kept Contacts and Favorites tabs, with the second sign-in's contacts.
    ASSERT_EQ(contactRows(false), contacts);
    ASSERT_EQ(contactRows(true), favorites);
    EXPECT_TRUE(TestSupport::runUntil([&] { return showsContactsOf(*contacts, *second.contacts.lock()); }, 10000));
    EXPECT_TRUE(TestSupport::runUntil([&] { return showsContactsOf(*favorites, *second.contacts.lock()); }, 10000));
    // And the Meetings tab, with the second sign-in's meetings.
    meetings = meetingsList();
    ASSERT_TRUE(meetings);
    EXPECT_TRUE(TestSupport::runUntil([&] { return showsMeetingsOf(*meetings, *second.meetings.lock()); }, 30000));
    EXPECT_EQ(addIn->ewsService(), second.meetings.lock()->ewsService());
    EXPECT_EQ(app->connectionManager(), connection) << "the connection is the process's";
}

} // namespace sign_in_lifetime
