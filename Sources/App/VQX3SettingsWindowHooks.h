#pragma once

// The settings window's environment as the composition root fills it: the client
// delegate's sign-in and sign-out, the login item, the tutorial and the contact list.
#include <memory>

class VQX3UserSession;

namespace VQX3SettingsWindowHooks {

void install(const std::shared_ptr<VQX3UserSession>& session);

} // namespace VQX3SettingsWindowHooks
