#pragma once

#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Windows/VQX3BaseWindow.h"

#include <memory>

// A shown window carrying the main window's identifier, for alerts to be hosted by.
inline std::unique_ptr<VQX3BaseWindow> showMainWindowForAlerts() {
    auto window = std::make_unique<VQX3BaseWindow>();
    window->setObjectName(VQX3MainWindowIdentifier);
    window->resize(480, 320);
    window->show();
    return window;
}
