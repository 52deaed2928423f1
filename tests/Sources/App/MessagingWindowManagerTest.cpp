// The messaging manager opens conversations in the messaging window that the window
// manager owns, through the hooks the application installs.

#include "Sources/App/VQX3AppDelegate.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Sources/App/VQX3ApplicationHooks.h"
#include "Sources/App/VQX3UserSession.h"

#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3QIBWindowController.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

// One conversation window is opened three times and closed in a different way each time: by
// identifier through the window manager, by the messaging manager's own close, and by its
// clean-up. After each close the window manager must hold no controller, which is also what the
// next opening starts from.
TEST(MessagingWindowManagerTest, TheWindowManagerMakesFindsAndDropsTheMessagingWindow) {
    auto container = VQX3Container::containerWithAssemblies(VQX3AppDelegate::applicationAssemblies());
    container->makeDefault();
    // The session is built from the default container, so makeDefault() has to come before this
    // line.
    VQX3ApplicationHooks::install(std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()));
    auto windows = container->component<VQX3WindowManager>();
    ASSERT_TRUE(windows);
    EXPECT_FALSE(windows->isMediaCaptureActive());
    EXPECT_FALSE(windows->isRecordingWindowVisible());

    const QString alice = QStringLiteral("alice@demo.lorimel.test");
    auto& server = SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    QString id;
    // Bob creates the conversation with alice as a participant before her service starts. The call
    // returns 0 on success and writes the new id through its last argument.
    ASSERT_EQ(server.createConversation(QStringLiteral("bob@demo.lorimel.test"), {alice}, {}, 0, &id), 0);
    auto service = std::make_shared<KXMessagingService>(alice);
    service->start();
    auto manager =
        VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>(), windows);
    // The conversation reaches the manager asynchronously. Until it does the lookup gives null,
    // and there would be nothing to open by this id.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->conversationWithId(id) != nullptr; }));

    manager->openConversationWindowForConversationId(id);
    // This shared pointer keeps the first controller alive after the window manager drops it. A
    // second controller therefore cannot get the same address, which keeps the later inequality
    // check meaningful.
    auto controller = std::dynamic_pointer_cast<VQX3QIBWindowController>(windows->conversationsWindowController());
    ASSERT_TRUE(controller);
    QWidget* window = windows->windowWithIdentifier(VQX3ConversationWindowIdentifier);
    ASSERT_TRUE(window);
    EXPECT_EQ(window, controller->window());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(controller->messagingConversation(), manager->conversationWithId(id));

    // The focused window holds new-message notifications of its conversation back.
    QApplication::setActiveWindow(window);
    // Activation goes through the event loop, so the test waits for it before asking about
    // notifications.
    ASSERT_TRUE(TestSupport::runUntil([&] { return window->isActiveWindow(); }));
    EXPECT_TRUE(manager->isConversationWindowOpen());
    EXPECT_FALSE(manager->shouldShowNotification(manager->conversationWithId(id)));

    // Closing it by its identifier drops the controller; the next opening makes a new one.
    EXPECT_TRUE(windows->closeWindowWithIdentifier(VQX3ConversationWindowIdentifier));
    EXPECT_FALSE(windows->conversationsWindowController());
    EXPECT_FALSE(manager->isConversationWindowOpen());
    EXPECT_TRUE(manager->openedConversationArray().isEmpty());
    // Lets work that the close left in the event queue run before the window is opened again.
    TestSupport::processEvents();
    manager->openConversationWindowForConversationId(id);
    ASSERT_TRUE(windows->conversationsWindowController());
    EXPECT_NE(windows->conversationsWindowController(), controller);

    manager->closeConversationWindow();
    EXPECT_FALSE(windows->conversationsWindowController());
    EXPECT_FALSE(windows->windowWithIdentifier(VQX3ConversationWindowIdentifier));

    // Signing out closes the window of that user's conversations.
    manager->openConversationWindowForConversationId(id);
    ASSERT_TRUE(windows->conversationsWindowController());
    // The window is still open here, so cleanUp() alone has to make the window manager drop its
    // controller.
    manager->cleanUp();
    EXPECT_FALSE(windows->conversationsWindowController());
}
