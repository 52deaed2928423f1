#pragma once

#include "Sources/CallFeatures/VQX3CallFeaturesSession.h"

#include <memory>

// The call features register themselves: the connection manager makes their manager at
// the first sign-in, the forwarding row joins the menus' item views, and the other phones
// and contact groups edit their labels in the call features' sheet.
namespace VQX3CallFeaturesInstall {

void install(const std::shared_ptr<VQX3CallFeaturesSession>& session);

} // namespace VQX3CallFeaturesInstall
