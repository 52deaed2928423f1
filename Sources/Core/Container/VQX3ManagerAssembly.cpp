#include "VQX3ManagerAssembly.h"

#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

QList<VQX3Definition> VQX3ManagerAssembly::definitions() const { return {connectionManager(), windowManager()}; }

VQX3Definition VQX3ManagerAssembly::connectionManager() const {
    return VQX3Definition::withClass<VQX3ConnectionManager>(QStringLiteral("connectionManager"),
                                                            VQX3Scope::LazySingleton);
}

VQX3Definition VQX3ManagerAssembly::windowManager() const {
    return VQX3Definition::withClass<VQX3WindowManager>(QStringLiteral("windowManager"), VQX3Scope::Singleton);
}
