#include "VQX3ApplicationAssembly.h"
#include "VQX3ManagerAssembly.h"

#include "Sources/UserNotifications/VQX3UserNotificationManager.h"
#include "Sources/UserNotifications/VQX3WindowNotificationManager.h"

QList<VQX3Definition> VQX3ApplicationAssembly::definitions() const { return {notificationCenter()}; }

VQX3Definition VQX3ApplicationAssembly::notificationCenter() const {
    return VQX3Definition::withClass<VQX3WindowNotificationManager>(
        QStringLiteral("notificationCenter"), VQX3Scope::ObjectGraph, [](VQX3Resolution& resolution) {
            return std::make_shared<VQX3WindowNotificationManager>(resolution.component<VQX3UserNotificationManager>());
        });
}

std::shared_ptr<VQX3ManagerAssembly> VQX3ApplicationAssembly::managerAssembly() const {
    return assembly<VQX3ManagerAssembly>();
}
