#pragma once

#include "Sources/Configuration/VQX3ConfigurationUtils.h"

#include "Platform/VQXLibrary/VQXLClient.h"

#include <memory>

// A client library that is not configured yet, as the configuration operations the main
// window starts see it.
struct UnconfiguredClient : VQX3ConfigurationUtils::Client {
    VQXLClientState clientState() override { return VQXLClientState::Initial; }
    static void install() { VQX3ConfigurationUtils::installClient(std::make_shared<UnconfiguredClient>()); }
};
