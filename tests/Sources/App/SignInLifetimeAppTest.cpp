// The connection keeps the managers the user's services are handed to (the contact list,
// shared control, other phone, headset, call history and meetings) from one sign-in to
// the next and re-targets them at the new user; what is one sign-in's (the SDK user, its
// presence and messaging managers) lives from the sign-in to the logout's completion (the
// logout's last steps still reach it), except the presence manager, which stays, emptied,
// until the next sign-in replaces it; the voicemail box is new at each sign-in.
// Signing out and in as another user leaves nothing of the first user's calls, history,
// contacts, meetings or presence in the second user's session.

#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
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
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Devices/VQX3HIDManager.h"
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
#include "Sources/Settings/VQX3ConfigurationMenuTableView.h"
#include "Sources/Settings/VQX3ConfigurationRightSettingDataSource.h"
#include "Sources/Settings/VQX3ConfigurationViewController.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/SignIn/VQX3LoginConfigurationWindowController.h"
#include "Sources/SignIn/VQX3LoginViews.h"
#include "Sources/SignIn/VQX3LoginViewsProvider.h"
#include "Sources/SignIn/VQX3LogoutWindowController.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "support/TestSupport.h"

#include "DemoClientLaunch.h"
#include "SignInWindowSteps.h"

#include <algorithm>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace sign_in_lifetime {

// The managers the connection keeps across sign-ins, held weakly.
struct KeptManagers {
    std::weak_ptr<VQX3ContactsManager> contacts;
    std::weak_ptr<VQX3SharedControlManager> sharedControl;
    std::weak_ptr<VQX3OtherPhoneManager> otherPhone;
    std::weak_ptr<VQX3HIDManager> hid;
    std::weak_ptr<VQX3CallLogsManager> callLogs;
    std::weak_ptr<VQX3EWSProvider> meetings;

    static KeptManagers of(const VQX3ConnectionManager& connection) {
        return {connection.contactsManager(), connection.sharedControlManager(), connection.otherPhoneManager(),
                connection.hidManager(),      connection.callLogsManager(),      connection.meetingsManager()};
    }
    // The connection answers exactly these, all live.
    bool areTheCurrentOnes(const VQX3ConnectionManager& connection) const {
        const auto now = of(connection);
        const auto same = [](const auto& a, const auto& b) { return !a.expired() && a.lock() == b.lock(); };
        return same(contacts, now.contacts) && same(sharedControl, now.sharedControl) &&
               same(otherPhone, now.otherPhone) && same(hid, now.hid) && same(callLogs, now.callLogs) &&
               same(meetings, now.meetings);
    }
    // Each is handed the user's services.
    bool areTargetedAt(const KXUser& user) const {
        const auto history = callLogs.lock();
        const auto list = contacts.lock();
        const auto desk = sharedControl.lock();
        const auto phone = otherPhone.lock();
        return history && list && desk && phone && history->callLogService() == user.callLogService() &&
               list->contactService() == user.contactService() &&
               desk->sharedControlService() == user.sharedControlService() &&
               phone->otherPhoneService() == user.otherPhoneService();
    }
};

// What is one sign-in's, held weakly.
struct SignInOwn {
    std::weak_ptr<KXUser> user;
    std::weak_ptr<VQX3PresenceManager> presence;
    std::weak_ptr<VQX3QIBMessagingManager> messaging;

    static SignInOwn of(const VQX3ConnectionManager& connection) {
        return {connection.user(), connection.presenceManager(), connection.messagingManager()};
    }
    bool allLive() const { return !user.expired() && !presence.expired() && !messaging.expired(); }
    bool noneLive() const { return user.expired() && presence.expired() && messaging.expired(); }
    bool areTheCurrentOnes(const VQX3ConnectionManager& connection) const {
        return allLive() && connection.user() == user.lock() && connection.presenceManager() == presence.lock() &&
               connection.messagingManager() == messaging.lock();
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

    // Signs out from the main window's user popup and waits for the signed-out window.
    void signOutFromThePopup() {
        auto main = app->windowManager()->mainWindowController();
        auto* strip = main ? main->userDashboardViewController() : nullptr;
        ASSERT_TRUE(strip);
        strip->showUserPopupWindow(false);
        auto* popup = strip->userPopup();
        ASSERT_TRUE(popup && popup->isVisible());
        popup->signOutButton()->click();
        ASSERT_TRUE(TestSupport::runUntil(
            [&] {
                return signedOutWindow() && signedOutWindow()->isVisible() && !app->connectionManager()->user() &&
                       signedOutWindow()->loginButton()->isEnabled();
            },
            10000));
    }
    // From the signed-out window: the settings' Accounts, Sign In Service, Use a Web
    // Address, then the demo's web address and the credentials of `email`.
    void signInAsAnotherUser(const QString& email, const QString& password) {
        QTest::mouseClick(signedOutWindow()->settingsButton(), Qt::LeftButton);
        ASSERT_TRUE(TestSupport::runUntil([&] { return settings() != nullptr; }));
        app->windowManager()->showConfigurationWindowWithSelectedCategoryKey(
            QStringLiteral("accountsCategoryTitleKey"), QStringLiteral("signinServiceTitleKey"), std::nullopt, {});
        ASSERT_TRUE(TestSupport::runUntil(
            [&] { return settings() && !settings()->rightSettingsDataSource()->rows().isEmpty(); }));
        TestSupport::processEvents();
        const auto rows = settings()->rightSettingsDataSource()->rows();
        int row = -1;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].item && rows[i].item->titleKey() == QLatin1String("configureWithWebAddressTitleKey")) {
                row = i;
            }
        }
        ASSERT_GE(row, 0);
        settings()->rightSettingsDataSource()->tableViewDidClickedRow(*settings()->rightMenuTableView(), row);
        ASSERT_TRUE(signInWindowAsks(QStringLiteral("Enter your web address")));
        type(signInField(VQX3AutomationLoginTextFieldIdentifier),
             QStringLiteral("https://provisioning.demo.lorimel.test/lorimel/settings"));
        QTest::mouseClick(signInWindow()->loginButton(), Qt::LeftButton);
        ASSERT_TRUE(signInWindowAsks(QStringLiteral("Enter your credentials for auto-configuration")));
        type(signInField(VQX3AutomationLoginTextFieldIdentifier), email);
        type(signInField(VQX3AutomationLoginPasswordTextFieldIdentifier), password);
        QTest::mouseClick(signInWindow()->loginButton(), Qt::LeftButton);
        ASSERT_TRUE(signedIn());
    }
    VQX3ConfigurationViewController* settings() const {
        auto* window = app->windowManager()->configurationWindowController();
        return window && window->isVisible() ? window->configurationViewController().get() : nullptr;
    }
    VQX3LoginConfigurationWindowController* signInWindow() const { return SignInWindowSteps::window(*app); }
    bool signInWindowAsks(const QString& header) const { return SignInWindowSteps::asks(*app, header); }
    QLineEdit* signInField(const QString& name) const { return SignInWindowSteps::field(*app, name); }
    static void type(QLineEdit* field, const QString& text) { SignInWindowSteps::type(field, text); }

    std::shared_ptr<VQX3AppDelegate> app;
};

TEST_F(SignInLifetimeAppTest, TheKeptManagersFollowTheNextUserAndNothingOfTheFirstUserStays) {
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    const auto connection = app->connectionManager();
    ASSERT_TRUE(connection);
    const auto kept = KeptManagers::of(*connection);
    const auto first = SignInOwn::of(*connection);
    ASSERT_TRUE(kept.areTheCurrentOnes(*connection)) << "contacts, shared control, other phone, headset, history, "
                                                        "meetings";
    ASSERT_TRUE(first.allLive()) << "the signed-in user has presence and messaging";
    ASSERT_TRUE(kept.areTargetedAt(*first.user.lock()));
    const std::weak_ptr<VQX3VoiceMailManager> firstVoiceMail = connection->voiceMailManager();
    ASSERT_FALSE(firstVoiceMail.expired());
    // A voicemail waits for Alice: the dashboard's button shows it.
    const auto voiceMailShown = [&](bool waiting) {
        auto main = app->windowManager()->mainWindowController();
        auto* strip = main ? main->userDashboardViewController() : nullptr;
        return strip &&
               strip->voiceMailImageName() == (waiting ? QStringLiteral("message-waiting-indicator-active-normal")
                                                       : QStringLiteral("message-waiting-indicator-normal"));
    };
    const auto callServer = SimulatedCallServer::sharedInstance();
    callServer->setMessageWaiting(first.user.lock()->address(), true, 1);
    ASSERT_TRUE(TestSupport::runUntil([&] { return voiceMailShown(true); }));

    // Alice's history, contacts, favourites and meetings are shown.
    ASSERT_NO_FATAL_FAILURE(callTheTestLine(kept.callLogs.lock()));
    const auto alicesHistory = kept.callLogs.lock()->vqx3LogsArray();
    auto* history = historyList();
    ASSERT_TRUE(history);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !history->rows().isEmpty(); }));
    auto* contacts = contactRows(false);
    auto* favorites = contactRows(true);
    ASSERT_TRUE(contacts && favorites);
    EXPECT_TRUE(TestSupport::runUntil([&] { return showsContactsOf(*contacts, *kept.contacts.lock()); }, 10000));
    EXPECT_TRUE(TestSupport::runUntil([&] { return showsContactsOf(*favorites, *kept.contacts.lock()); }, 10000));
    const auto alicesContacts = kept.contacts.lock()->contacts();
    ASSERT_FALSE(alicesContacts.isEmpty());
    auto meetings = meetingsList();
    ASSERT_TRUE(meetings);
    EXPECT_TRUE(TestSupport::runUntil([&] { return showsMeetingsOf(*meetings, *kept.meetings.lock()); }, 30000));
    const auto alicesMeetings = kept.meetings.lock()->nextWeekMeetings();
    // The mail add-in's mailbox is the calendar provider's service.
    const auto addIn = app->userSession()->outlookAddOnProvider();
    ASSERT_TRUE(addIn);
    EXPECT_EQ(addIn->ewsService(), kept.meetings.lock()->ewsService());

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

    // Signed out: the sign-in's own managers and the SDK user are gone, the kept ones stay
    // with nothing of Alice's in them.
    EXPECT_TRUE(first.user.expired() && first.messaging.expired()) << "the SDK user and messaging end with the logout";
    {
        // The presence manager stays reachable, with nothing of Alice's presence in it.
        const auto keptPresence = connection->presenceManager();
        ASSERT_TRUE(keptPresence);
        EXPECT_EQ(keptPresence, first.presence.lock()) << "kept until the next sign-in replaces it";
        EXPECT_FALSE(keptPresence->presenceService());
        EXPECT_FALSE(keptPresence->currentPresence());
        EXPECT_FALSE(keptPresence->isPresenceAvailable());
        EXPECT_TRUE(keptPresence->pendingFollowers().isEmpty());
    }
    EXPECT_FALSE(connection->messagingManager());
    EXPECT_TRUE(kept.areTheCurrentOnes(*connection)) << "kept through the sign-out";
    EXPECT_EQ(connection->voiceMailManager(), firstVoiceMail.lock()) << "kept until the next sign-in replaces it";
    EXPECT_FALSE(app->userSession()->callSessionManager()->user()) << "the calls let the user go";
    EXPECT_FALSE(kept.contacts.lock()->contactService());
    EXPECT_TRUE(kept.contacts.lock()->contacts().isEmpty());
    EXPECT_FALSE(kept.callLogs.lock()->callLogService());
    EXPECT_EQ(kept.callLogs.lock()->missedCallLogs(), 0u);
    EXPECT_FALSE(addIn->ewsService()) << "no mailbox while signed out";
    EXPECT_TRUE(history->rows().isEmpty()) << "the kept History tab lists nothing of the signed-out user";
    EXPECT_TRUE(contactsShown(*contacts).isEmpty()) << "nor the Contacts tab";
    EXPECT_TRUE(contactsShown(*favorites).isEmpty()) << "nor the Favorites tab";
    ASSERT_TRUE(meetings) << "the list shown stays while signed out";
    EXPECT_TRUE(TestSupport::runUntil([&] { return meetings->model()->rowCount() == 0; }, 10000))
        << "nor the Meetings tab";

    // Bob signs in, in the same process: the kept managers are handed his services.
    ASSERT_TRUE(TestSupport::runUntil([&] { return signedOutWindow()->loginButton()->isEnabled(); }, 10000));
    ASSERT_NO_FATAL_FAILURE(signInAsAnotherUser(QStringLiteral("bob@demo.lorimel.test"), QStringLiteral("bob-demo")));
    const auto bob = connection->user();
    ASSERT_TRUE(bob);
    ASSERT_EQ(bob->displayName(), QStringLiteral("Bob Brennan"));
    EXPECT_EQ(app->connectionManager(), connection) << "the connection is the process's";
    EXPECT_TRUE(kept.areTheCurrentOnes(*connection)) << "the same managers";
    EXPECT_TRUE(kept.areTargetedAt(*bob)) << "re-targeted at Bob's services";
    const auto second = SignInOwn::of(*connection);
    ASSERT_TRUE(second.allLive()) << "Bob's sign-in has presence and messaging of its own";
    EXPECT_TRUE(first.noneLive()) << "Bob's presence manager replaced Alice's";
    EXPECT_EQ(second.presence.lock()->presenceService(), bob->presenceService());
    EXPECT_TRUE(firstVoiceMail.expired()) << "replaced by Bob's voicemail box";
    ASSERT_TRUE(connection->voiceMailManager());
    // The dashboard follows Bob's box at once, untouched: Alice's waiting message is not
    // shown, Bob's is.
    TestSupport::processEvents();
    EXPECT_TRUE(voiceMailShown(false)) << "nothing of Alice's voicemail";
    callServer->setMessageWaiting(bob->address(), true, 1);
    EXPECT_TRUE(TestSupport::runUntil([&] { return voiceMailShown(true); })) << "Bob's voicemail reaches the button";

    // Calls: Bob's, and none of Alice's.
    const auto calls = app->userSession()->callSessionManager();
    EXPECT_EQ(calls->user(), bob);
    EXPECT_FALSE(calls->logoutAffectingCallsExist());
    // History: none of Alice's entries is listed, in the manager or the kept tab.
    const auto bobsHistory = kept.callLogs.lock();
    const auto noneOfAlices = [&](const QList<VQX3CallLogItemPtr>& groups) {
        return std::none_of(groups.begin(), groups.end(),
                            [&](const VQX3CallLogItemPtr& group) { return alicesHistory.contains(group); });
    };
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return bobsHistory->state() != VQX3CallLogsManager::State::Loading; }, 10000));
    EXPECT_TRUE(noneOfAlices(bobsHistory->vqx3LogsArray()));
    history = historyList();
    ASSERT_TRUE(history);
    TestSupport::processEvents();
    EXPECT_TRUE(rowsAreOf(*history, *bobsHistory));
    // Contacts and favourites: Bob's list (the demo gives him none of his own), none of
    // Alice's contacts.
    contacts = contactRows(false);
    favorites = contactRows(true);
    ASSERT_TRUE(contacts && favorites);
    const auto bobsContacts = kept.contacts.lock();
    ASSERT_TRUE(TestSupport::runUntil([&] { return bobsContacts->doneLoadingAllSources(); }, 10000));
    TestSupport::processEvents();
    for (const auto& contact : alicesContacts) {
        EXPECT_FALSE(bobsContacts->isListContact(contact));
        EXPECT_FALSE(contactsShown(*contacts).contains(contact));
        EXPECT_FALSE(contactsShown(*favorites).contains(contact));
    }
    for (auto* rows : {contacts, favorites}) {
        const auto shown = contactsShown(*rows);
        EXPECT_TRUE(std::all_of(shown.begin(), shown.end(),
                                [&](const VQX3ContactPtr& contact) { return bobsContacts->isListContact(contact); }));
    }
    // Meetings: the kept provider's, started again for Bob, with none of Alice's.
    meetings = meetingsList();
    ASSERT_TRUE(meetings);
    EXPECT_TRUE(TestSupport::runUntil([&] { return showsMeetingsOf(*meetings, *kept.meetings.lock()); }, 30000));
    for (const auto& meeting : alicesMeetings) {
        EXPECT_FALSE(kept.meetings.lock()->nextWeekMeetings().contains(meeting));
    }
    EXPECT_EQ(addIn->ewsService(), kept.meetings.lock()->ewsService());

    // Alice again after Bob: the same kept managers list her contacts and history anew.
    ASSERT_NO_FATAL_FAILURE(signOutFromThePopup());
    ASSERT_NO_FATAL_FAILURE(
        signInAsAnotherUser(QStringLiteral("alice@demo.lorimel.test"), QStringLiteral("alice-demo")));
    ASSERT_TRUE(connection->user());
    EXPECT_TRUE(kept.areTheCurrentOnes(*connection));
    EXPECT_TRUE(kept.areTargetedAt(*connection->user()));
    contacts = contactRows(false);
    ASSERT_TRUE(contacts);
    EXPECT_TRUE(TestSupport::runUntil([&] { return showsContactsOf(*contacts, *kept.contacts.lock()); }, 10000));
    history = historyList();
    ASSERT_TRUE(history);
    EXPECT_TRUE(TestSupport::runUntil(
        [&] { return !history->rows().isEmpty() && rowsAreOf(*history, *kept.callLogs.lock()); }, 10000));
}

} // namespace sign_in_lifetime
