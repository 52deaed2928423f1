// The launched program's messaging window: a message typed to Bob is answered, the
// answer shows in the conversation and the tray icon's count follows it.

#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Messaging/VQX3ConversationViewController.h"
#include "Sources/Messaging/VQX3MessagingConversation.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3QIBWindowController.h"
#include "Sources/Messaging/VQX3UnreadBadge.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

bool messagesListShows(QAbstractItemView* list, const QString& text) {
    auto* model = list ? list->model() : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::AccessibleTextRole).toString().contains(text)) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(MessagingWindowAppTest, AMessageToBobIsAnsweredInTheWindowAndTheTrayCountFollows) {
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    auto main = app->windowManager()->mainWindowController();
    auto connection = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>();
    auto messaging = connection ? connection->messagingManager() : nullptr;
    ASSERT_TRUE(main && messaging);
    QSystemTrayIcon* tray = app->trayIcon();
    ASSERT_TRUE(tray);
    const QString application = QCoreApplication::applicationName();
    ASSERT_TRUE(TestSupport::runUntil([&] { return messaging->state() == VQX3MessagingManagerState::Loaded; }, 10000))
        << "messaging is ready";
    // The demo history leaves one conversation unread (Carol's question).
    const int unreadAtStart = 1;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            return messaging->numberOfConversationsWithUnreadContent() == unreadAtStart &&
                   tray->toolTip() == VQX3UnreadBadge::toolTip(application, unreadAtStart);
        },
        10000))
        << "the tray counts what is unread at the start: " << tray->toolTip().toStdString();

    // The conversation with Bob in the messaging window; the message typed and sent with
    // Return.
    const QString bob = QStringLiteral("bob@demo.lorimel.test");
    messaging->startMessagingForProviderType(0, {bob}, {}, QString(), false, QString(), QUrl(), true);
    std::shared_ptr<VQX3QIBWindowController> window;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            window = std::dynamic_pointer_cast<VQX3QIBWindowController>(
                app->windowManager()->conversationsWindowController());
            return window && window->messagingConversation() && window->window()->isVisible();
        },
        10000))
        << "the conversation with Bob opens";
    QWidget* conversationWindow = window->window();
    QApplication::setActiveWindow(conversationWindow);
    auto* input = conversationWindow->findChild<QTextEdit*>(VQX3ConversationViewController::InputIdentifier);
    auto* messages =
        conversationWindow->findChild<QAbstractItemView*>(VQX3ConversationViewController::MessageListIdentifier);
    ASSERT_TRUE(input && messages);
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("Lunch at noon?"));
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            auto* send =
                conversationWindow->findChild<QAbstractButton*>(VQX3ConversationViewController::SendButtonIdentifier);
            return send && send->isEnabled();
        },
        5000));
    // The user turns to the main window while Bob answers.
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return messagesListShows(messages, QStringLiteral("Lunch at noon?")); }, 10000))
        << "the sent message is in the conversation";
    EXPECT_TRUE(input->toPlainText().isEmpty());
    QApplication::setActiveWindow(main->mainWindow());

    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            return messagesListShows(messages,
                                     SimulatedMessagingServer::cannedReply(bob, QStringLiteral("Lunch at noon?")));
        },
        10000))
        << "Bob's answer shows in the conversation";
    EXPECT_TRUE(TestSupport::runUntil(
        [&] { return tray->toolTip() == VQX3UnreadBadge::toolTip(application, unreadAtStart + 1); }, 10000))
        << "the tray counts the unread conversation: " << tray->toolTip().toStdString();
    if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        conversationWindow->grab().save(QDir(folder).filePath(QStringLiteral("messaging-window-answered.png")));
    }

    // Back in the messaging window the answer is read and the count goes.
    QApplication::setActiveWindow(conversationWindow);
    EXPECT_TRUE(TestSupport::runUntil(
        [&] { return tray->toolTip() == VQX3UnreadBadge::toolTip(application, unreadAtStart); }, 10000))
        << "the count follows the reading: " << tray->toolTip().toStdString();
    DemoClientLaunch::endSignedInRun(app);
}
