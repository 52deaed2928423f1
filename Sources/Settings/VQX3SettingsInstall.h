#pragma once

#include <memory>

class VQX3SettingsSession;

// The settings window's answers of the layers below it (the configuration, the call
// engine, the devices, the contacts) over the signed-in user's session; the libraries
// above install theirs after it.
namespace VQX3SettingsInstall {

void install(const std::shared_ptr<VQX3SettingsSession>& session);

} // namespace VQX3SettingsInstall
