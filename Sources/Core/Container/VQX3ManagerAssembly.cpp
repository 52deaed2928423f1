/*
 * Declares the definitions of the long-lived managers, one method for each, and gathers them in
 * definitions(). The scope given in each method decides when the container makes that manager.
 */
#include "VQX3ManagerAssembly.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

QList<VQX3Definition> VQX3ManagerAssembly::definitions() const {
    // Entries are filed in this order, and the container's loading step goes through singletons in
    // the same order.
    return {callSessionManager(), connectionManager(), windowManager(), devices()};
}

// Lazy, so the container's loading step passes it over and its first fetch makes it.
VQX3Definition VQX3ManagerAssembly::callSessionManager() const {
    return VQX3Definition::withClass<VQX3CallSessionManager>(QStringLiteral("callSessionManager"),
                                                             VQX3Scope::LazySingleton);
}

VQX3Definition VQX3ManagerAssembly::connectionManager() const {
    return VQX3Definition::withClass<VQX3ConnectionManager>(QStringLiteral("connectionManager"),
                                                            VQX3Scope::LazySingleton);
}

// Not lazy: the first fetch of any component makes it, before that component is looked up.
VQX3Definition VQX3ManagerAssembly::windowManager() const {
    return VQX3Definition::withClass<VQX3WindowManager>(QStringLiteral("windowManager"), VQX3Scope::Singleton);
}

VQX3Definition VQX3ManagerAssembly::devices() const {
    return VQX3Definition::withClass<VQX3Devices>(QStringLiteral("devices"), VQX3Scope::Singleton, {},
                                                  [](VQX3Devices& devices) { devices.setupMediaInterfaces(); });
}
