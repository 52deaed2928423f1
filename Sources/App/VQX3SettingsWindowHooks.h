#pragma once

// The settings window's environment as the composition root fills it: the client
// delegate's sign-in and sign-out, the login item, the tutorial and the contact list.
namespace VQX3SettingsWindowHooks {

void install();

} // namespace VQX3SettingsWindowHooks
