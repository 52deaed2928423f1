#include "VQX3SharedControlManager.h"

#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"

bool VQX3SharedControlManager::isSharedControlEnabled() const {
    auto factory = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>();
    auto config = factory ? factory->currentConfig() : nullptr;
    return config && config->sharedControlMode() == DeskPhoneMode;
}
