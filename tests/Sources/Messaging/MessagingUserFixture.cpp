/*
 * Builds what the messaging suites start from: a default container and a started service with its
 * manager. The start function waits on the manager's state, so a caller normally gets it back
 * loaded.
 */
#include "MessagingUserFixture.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"

#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "support/TestSupport.h"

namespace MessagingUserFixture {

namespace {} // namespace

void useLocalPreferences() {
    VQX3Container::containerWithAssemblies(
        {std::make_shared<TestSupport::ComponentAssembly<VQX3ConfigFactory>>(QStringLiteral("configFactory"))})
        ->makeDefault();
}

// The pair is returned even when the wait gives up, so a caller that needs a loaded manager passes
// isRunning and checks it; null skips the report.
Messaging start(const QString& address, bool* isRunning) {
    Messaging messaging;
    messaging.service = std::make_shared<KXMessagingService>(address);
    messaging.service->start();
    messaging.manager =
        VQX3QIBMessagingManager::create(messaging.service, std::make_shared<TestSupport::DefaultContainerSession>());
    const auto manager = messaging.manager;
    const bool running = TestSupport::runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; });
    if (isRunning) {
        *isRunning = running;
    }
    return messaging;
}

} // namespace MessagingUserFixture
