// The launched program used by keyboard for messaging: a new search typed after a
// message was sent from a person's details, and a new conversation whose people are
// chosen in the Contacts list with Return.

#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/ContactsUI/VQX3ContactsListViewController.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowBottomBarViewController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowTabBarViewController.h"
#include "Sources/MainWindow/VQX3StagedContactModel.h"
#include "Sources/MainWindow/VQX3StagingAreaViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Messaging/VQX3ConversationViewController.h"
#include "Sources/Messaging/VQX3MessagingConversation.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3QIBWindowController.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/CallUI/VQX3DialBarViewController.h"
#include "Sources/MainWindow/VQX3ContactDetailsEndpointsViewController.h"
#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

int rowOf(const VQX3ContactsTableViewBaseDataProvider& provider, const QString& name) {
    for (std::size_t i = 0; i < provider.rows().size(); ++i) {
        if (provider.rows()[i].contact && provider.rows()[i].contact->displayName() == name) {
            return int(i);
        }
    }
    return -1;
}

bool listShows(QAbstractItemView* list, const QString& text) {
    auto* model = list ? list->model() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        for (int role : {int(Qt::DisplayRole), int(Qt::AccessibleTextRole)}) {
            if (index.data(role).toString().contains(text)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TEST(KeyboardMessagingAppTest, ANewSearchKeepsTheFocusInTheFieldKeyAfterKeyAfterAMessageWasSent) {
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    auto main = app->windowManager()->mainWindowController();
    auto connection = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>();
    auto messaging = connection ? connection->messagingManager() : nullptr;
    ASSERT_TRUE(main && messaging);

    // Bob found through the search, his details opened, and their Message button.
    auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(main);
    ASSERT_TRUE(full);
    auto* field = main->dialBarViewController()->findChild<QLineEdit*>(VQX3AutomationDialBarSearchFieldIdentifier);
    ASSERT_TRUE(field);
    main->tabBarViewController()->contactsButton()->click();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Bob"));
    VQX3ContactsListViewController* list = nullptr;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            list = qobject_cast<VQX3ContactsListViewController*>(full->contactsListViewController());
            return list && rowOf(*list->dataProvider(), QStringLiteral("Bob Brennan")) >= 0;
        },
        10000))
        << "the search shows Bob";
    list->dataProvider()->openDetailsForContactAtRow(rowOf(*list->dataProvider(), QStringLiteral("Bob Brennan")));
    QAbstractButton* message = nullptr;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            for (auto* button : main->mainWindow()->findChildren<QAbstractButton*>()) {
                if (button->objectName().startsWith(VQX3AutomationContactDetailsMessageRowIdentifier) &&
                    button->isVisible()) {
                    message = button;
                }
            }
            return message != nullptr;
        },
        10000))
        << "Bob's details offer a Message button";
    message->click();
    std::shared_ptr<VQX3QIBWindowController> conversation;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            conversation = std::dynamic_pointer_cast<VQX3QIBWindowController>(
                app->windowManager()->conversationsWindowController());
            return conversation && conversation->conversationViewController() && conversation->window()->isVisible();
        },
        10000))
        << "the conversation with Bob opens";
    QWidget* window = conversation->window();
    QApplication::setActiveWindow(window);
    auto* input = window->findChild<QTextEdit*>(VQX3ConversationViewController::InputIdentifier);
    auto* send = window->findChild<QAbstractButton*>(VQX3ConversationViewController::SendButtonIdentifier);
    auto* messages = window->findChild<QAbstractItemView*>(VQX3ConversationViewController::MessageListIdentifier);
    ASSERT_TRUE(input && send && messages);
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("Hello Bob"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return send->isEnabled(); }, 5000));
    send->click();
    ASSERT_TRUE(TestSupport::runUntil([&] { return listShows(messages, QStringLiteral("Hello Bob")); }, 10000))
        << "the sent message is in the conversation";

    // Back in the main window, a new search typed key by key, each key to the focused
    // control, as the keyboard delivers them.
    QWidget* mainWindow = main->mainWindow();
    QApplication::setActiveWindow(mainWindow);
    ASSERT_TRUE(TestSupport::runUntil([&] { return mainWindow->isActiveWindow(); }, 5000));
    main->tabBarViewController()->contactsButton()->click();
    TestSupport::processEvents();
    field->clear();
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(TestSupport::runUntil([&] { return field->hasFocus(); }, 5000));
    const QString typed = QStringLiteral("Carol");
    for (const QChar key : typed) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_EQ(focused, field) << "the focus left the field before '" << QString(key).toStdString() << "' ("
                                  << (focused ? focused->metaObject()->className() : "none") << ")";
        QTest::keyClick(focused, key.toLatin1());
        TestSupport::processEvents();
    }
    EXPECT_EQ(field->text(), typed);
    EXPECT_TRUE(field->hasFocus());
    DemoClientLaunch::endSignedInRun(app);
}

TEST(KeyboardMessagingAppTest,
     ReturnInTheContactsListStagesThePersonWhileTheStagingAreaIsOpenAndOpensDetailsOtherwise) {
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    auto main =
        std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
    ASSERT_TRUE(main);
    QApplication::setActiveWindow(main->mainWindow());
    auto* field = main->dialBarViewController()->findChild<QLineEdit*>(VQX3AutomationDialBarSearchFieldIdentifier);
    ASSERT_TRUE(field);
    main->tabBarViewController()->contactsButton()->click();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Bob"));
    VQX3ContactsListViewController* list = nullptr;
    int bob = -1;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            list = qobject_cast<VQX3ContactsListViewController*>(main->contactsListViewController());
            bob = list ? rowOf(*list->dataProvider(), QStringLiteral("Bob Brennan")) : -1;
            return bob >= 0;
        },
        10000));
    auto* table = list->findChild<QAbstractItemView*>();
    ASSERT_TRUE(table);
    auto returnOnBob = [&] {
        // The list may have reloaded since (opening the staging area reloads it): Bob's row
        // is looked up again.
        ASSERT_TRUE(TestSupport::runUntil(
            [&] { return (bob = rowOf(*list->dataProvider(), QStringLiteral("Bob Brennan"))) >= 0; }, 5000));
        table->setFocus();
        table->setCurrentIndex(table->model()->index(bob, 0));
        QTest::keyClick(table, Qt::Key_Return);
        TestSupport::processEvents();
    };

    // "New Conversation" opens the staging area; Return on Bob stages him, once.
    main->bottomBarViewController()->startConversationButton()->click();
    ASSERT_TRUE(TestSupport::runUntil([&] { return main->stagingArea().isConferenceStagingAreaVisible(); }, 5000));
    auto* staging = main->stagingArea().stagingAreaViewController();
    returnOnBob();
    ASSERT_TRUE(TestSupport::runUntil([&] { return staging->stagedContacts().size() == 1; }, 5000)) << "Bob is staged";
    EXPECT_EQ(staging->stagedContacts().first()->contact()->displayName(), QStringLiteral("Bob Brennan"));
    EXPECT_FALSE(main->contactDetailsViewController()) << "no details while people are gathered";
    returnOnBob();
    TestSupport::processEvents();
    EXPECT_EQ(staging->stagedContacts().size(), 1) << "staged once";
    if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        main->mainWindow()->grab().save(QDir(folder).filePath(QStringLiteral("staging-area-by-keyboard.png")));
    }

    // Its Message button starts the conversation with him.
    ASSERT_TRUE(TestSupport::runUntil([&] { return staging->chatButton()->isEnabled(); }, 10000));
    staging->chatButton()->click();
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            auto conversation = std::dynamic_pointer_cast<VQX3QIBWindowController>(
                app->windowManager()->conversationsWindowController());
            return conversation && conversation->messagingConversation() &&
                   conversation->messagingConversation()->hasMoreThanOneActiveParticipant();
        },
        10000))
        << "the conversation with Bob opens";

    // With the staging area closed, Return opens the person's details again.
    if (main->stagingArea().isConferenceStagingAreaVisible()) {
        main->bottomBarViewController()->startConversationButton()->click();
    }
    ASSERT_TRUE(TestSupport::runUntil([&] { return !main->stagingArea().isConferenceStagingAreaVisible(); }, 5000));
    QApplication::setActiveWindow(main->mainWindow());
    returnOnBob();
    EXPECT_TRUE(TestSupport::runUntil([&] { return main->contactDetailsViewController() != nullptr; }, 5000));
    DemoClientLaunch::endSignedInRun(app);
}
