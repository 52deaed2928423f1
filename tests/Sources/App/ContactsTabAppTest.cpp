// The launched full client signed in as the demo user: the Contacts tab lists the
// user's colleagues with their presence, a call from a row's hover button places the
// call, and the Favorites tab shows the favourite colleague.

#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/CallHistory/VQX3ContactContextMenuController.h"
#include "Sources/ContactsUI/VQX3ContactContextQIBMenuItemView.h"
#include "Sources/ContactsUI/VQX3ContactListTableView.h"
#include "Sources/ContactsUI/VQX3ContactsListRowView.h"
#include "Sources/ContactsUI/VQX3ContactsListViewController.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowTabBarViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Messaging/VQX3QIBConversationPopUpMenuViewController.h"
#include "Sources/Messaging/VQX3QIBWindowController.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include "Platform/VornuKexcore/User/KXUser.h"
#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace contacts_tab_app {

class ContactsTabAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
        controller =
            std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
        ASSERT_TRUE(controller);
        controller->mainWindow()->resize(520, 720);
    }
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
    VQX3ContactsListViewController* tab(bool favorites) const {
        return qobject_cast<VQX3ContactsListViewController*>(
            favorites ? controller->favoritesContactsListViewController() : controller->contactsListViewController());
    }
    static QStringList names(const VQX3ContactsTableViewBaseDataProvider& provider) {
        QStringList list;
        for (const auto& row : provider.rows()) {
            if (row.contact) {
                list << row.contact->displayName();
            }
        }
        return list;
    }
    void grab(const QString& name) const {
        TestSupport::processEvents();
        const QByteArray folder = qgetenv("LORIMEL_GRAB_DIR");
        controller->mainWindow()->grab().save((folder.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(folder)) +
                                              QLatin1Char('/') + name);
    }

    std::shared_ptr<VQX3AppDelegate> app;
    std::shared_ptr<VQX3FullModeMainWindowController> controller;
};

TEST_F(ContactsTabAppTest, TheContactsTabListsTheColleaguesWithPresenceAndItsRowButtonPlacesACall) {
    auto* tabBar = controller->tabBarViewController();
    QTest::mouseClick(tabBar->contactsButton(), Qt::LeftButton);
    auto* contacts = tab(false);
    ASSERT_TRUE(contacts) << "the hosted Contacts tab, not its placeholder";
    auto* provider = contacts->dataProvider();
    ASSERT_TRUE(TestSupport::runUntil([&] { return names(*provider).size() >= 3; }, 10000));
    const QStringList shown = names(*provider);
    for (const char* name : {"Bob Brennan", "Carol Castillo", "Dmitri Dvorak"}) {
        EXPECT_TRUE(shown.contains(QLatin1String(name))) << shown.join(", ").toStdString();
    }
    // Their presence arrives row by row.
    const auto withPresence = [&] {
        int count = 0;
        for (int row = 0; row < provider->rowCount(); ++row) {
            count += provider->index(row).data(VQX3ContactsTableViewBaseDataProvider::PresenceStateRole).toInt() > 1;
        }
        return count;
    };
    EXPECT_TRUE(TestSupport::runUntil([&] { return withPresence() >= 3; }, 10000));
    grab(QStringLiteral("contacts-tab-app.png"));

    // A call from the hover button of Carol's row.
    auto user = app->connectionManager()->user();
    ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));
    int carol = -1;
    for (int row = 0; row < provider->rowCount(); ++row) {
        const auto* entry = provider->rowAt(row);
        if (entry->contact && entry->contact->displayName() == QStringLiteral("Carol Castillo")) {
            carol = row;
        }
    }
    ASSERT_GE(carol, 0);
    auto* table = contacts->tableView();
    table->setHoveredIndex(provider->index(carol));
    auto* buttons = qobject_cast<VQX3ContactsListRowView*>(table->hoverView());
    ASSERT_TRUE(buttons);
    grab(QStringLiteral("contacts-tab-hover-app.png"));
    ASSERT_TRUE(buttons->callButton()->isVisible());
    ASSERT_TRUE(buttons->callButton()->isEnabled()) << buttons->callButton()->customToolTip().toStdString();
    QTest::mouseClick(buttons->callButton(), Qt::LeftButton);
    auto calls = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
    ASSERT_TRUE(calls);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !calls->sortedCallSessions().isEmpty(); }, 10000));
    EXPECT_TRUE(calls->sortedCallSessions().first()->identity().remoteAddress().contains(QStringLiteral("1003")))
        << calls->sortedCallSessions().first()->identity().remoteAddress().toStdString();
    for (const auto& session : calls->sortedCallSessions()) {
        session->endCall();
    }
    TestSupport::processEvents();

    QTest::mouseClick(tabBar->favoritesButton(), Qt::LeftButton);
    auto* favorites = tab(true);
    ASSERT_TRUE(favorites);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !names(*favorites->dataProvider()).isEmpty(); }, 10000));
    EXPECT_EQ(names(*favorites->dataProvider()), QStringList{QStringLiteral("Bob Brennan")});
    grab(QStringLiteral("favorites-tab-app.png"));
}

TEST_F(ContactsTabAppTest, ARowsMessagingMenuIsThePopUpsOwnWindowAndItsServiceButtonStartsTheConversation) {
    QTest::mouseClick(controller->tabBarViewController()->contactsButton(), Qt::LeftButton);
    auto* contacts = tab(false);
    ASSERT_TRUE(contacts);
    auto* provider = contacts->dataProvider();
    int bob = -1;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            for (int row = 0; row < provider->rowCount(); ++row) {
                const auto* entry = provider->rowAt(row);
                if (entry->contact && entry->contact->displayName() == QStringLiteral("Bob Brennan")) {
                    bob = row;
                }
            }
            return bob >= 0;
        },
        10000));
    auto* table = contacts->tableView();
    table->setHoveredIndex(provider->index(bob));
    auto* buttons = qobject_cast<VQX3ContactsListRowView*>(table->hoverView());
    ASSERT_TRUE(buttons && buttons->imButton());
    ASSERT_TRUE(TestSupport::runUntil([&] { return buttons->imButton()->isEnabled(); }, 10000));

    // The message button's list: the pop-up's own window, shown by the row.
    provider->openConversationsListForContactAtRow(bob, buttons->imButton());
    VQX3MenuWindow* window = nullptr;
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return (window = provider->conversationsMenuWindow()) != nullptr; }, 10000));
    EXPECT_EQ(window->objectName(), VQX3QIBConversationPopUpMenuViewController::WindowIdentifier);
    EXPECT_TRUE(window->isVisible());
    std::shared_ptr<VQX3MenuNode> address;
    QStringList titles;
    for (const auto& entry : window->rootMenuNode()->children()) {
        titles << entry->title();
        if (entry->type() == VQX3QIBConversationPopUpMenuViewController::NewConversationType && !address) {
            address = entry;
        }
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Start a new conversation:"))) << titles.join(", ").toStdString();
    ASSERT_TRUE(address);
    TestSupport::processEvents();
    auto* row = qobject_cast<VQX3ContactContextQIBMenuItemView*>(address->holderView());
    ASSERT_TRUE(row) << "the row of a messaging address is the row with the services' buttons";
    row->updateStateWithHighlightedState(true);
    ASSERT_TRUE(row->primaryConversationButton() && row->primaryConversationButton()->isVisible());

    // The service's button starts the conversation, the row's action recorded.
    QTest::mouseClick(row->primaryConversationButton(), Qt::LeftButton);
    EXPECT_TRUE(row->property(VQX3QIBConversationPopUpMenuViewController::SelectedActionTypeProperty).isValid());
    std::shared_ptr<VQX3QIBWindowController> conversation;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            conversation = std::dynamic_pointer_cast<VQX3QIBWindowController>(
                app->windowManager()->conversationsWindowController());
            return conversation && conversation->window() && conversation->window()->isVisible();
        },
        10000))
        << "the conversation with Bob opens";
    // Closed, as a click elsewhere closes it: the list hears it from the pop-up.
    provider->closeContextMenu();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !provider->isConversationsMenuOpen(); }, 5000));
    EXPECT_EQ(provider->conversationsMenuWindow(), nullptr);

    // The contact menu's messaging rows are the same rows: a service's button chooses
    // the provider of the conversation it starts.
    provider->openContextMenuForContactAtRow(bob, VQX3ContactContextMenuTypeMessaging, buttons->imButton());
    auto* menu = provider->contextMenu();
    ASSERT_TRUE(menu && menu->isMenuOpen());
    std::shared_ptr<VQX3MenuNode> entry;
    for (const auto& node : menu->window()->rootMenuNode()->children()) {
        if (node->type() == VQX3ContactContextMenuController::MessagingNodeType && !entry) {
            entry = node;
        }
    }
    ASSERT_TRUE(entry);
    ASSERT_TRUE(TestSupport::runUntil([&] { return entry->holderView() != nullptr; }, 5000)) << "the rows are made";
    auto* messagingRow = qobject_cast<VQX3ContactContextQIBMenuItemView*>(entry->holderView());
    ASSERT_TRUE(messagingRow);
    messagingRow->updateStateWithHighlightedState(true);
    ASSERT_TRUE(messagingRow->primaryConversationButton());
    TestSupport::LogCapture log;
    QTest::mouseClick(messagingRow->primaryConversationButton(), Qt::LeftButton);
    EXPECT_EQ(
        messagingRow->property(VQX3QIBConversationPopUpMenuViewController::SelectedActionTypeProperty).toUInt(),
        entry->arguments().value(VQX3ContactContextMenuController::MessagingActionsSetKey).toList().value(0).toUInt());
    EXPECT_FALSE(log.contains(QStringLiteral("is not supported")));
    EXPECT_TRUE(
        TestSupport::runUntil([&] { return conversation->window() && conversation->window()->isVisible(); }, 10000));
}

} // namespace contacts_tab_app
