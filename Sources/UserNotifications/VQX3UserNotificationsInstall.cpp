/*
 * Sets the shared notification services' callbacks for group pickup and for showing the contacts.
 * Each callback asks the container for its component when it runs, not when it is installed, so it
 * does nothing if the component is null at that moment.
 */
#include "VQX3UserNotificationsInstall.h"

#include "VQX3UserNotificationServices.h"

#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

namespace {
// Called inside the callbacks instead of being captured by them, so that no callback keeps a
// feature manager alive or holds on to an outdated one.
std::shared_ptr<VQX3CallFeatureManager> callFeatureManager() {
    auto connection = defaultComponent<VQX3ConnectionManager>();
    return connection ? connection->callFeatureManager() : nullptr;
}
} // namespace

void VQX3UserNotificationsInstall::install() {
    auto& services = VQX3UserNotificationServices::current();
    services.pickupGroupCall = [] {
        if (auto features = callFeatureManager()) {
            features->pickupGroupCallWithCompletionHandler();
        }
    };
    services.dismissPickupAlert = [] {
        if (auto features = callFeatureManager()) {
            features->dismissPickupAlert();
        }
    };
    services.stopPickupAlerting = [] {
        if (auto features = callFeatureManager()) {
            features->stopPickupAlerting();
        }
    };
    services.showMainWindowWithContacts = [] {
        if (auto windows = defaultComponent<VQX3WindowManager>()) {
            windows->changeFocusToMainWindow();
            windows->switchMainWindowToContactsWithSearchFocus(false);
        }
    };
}
