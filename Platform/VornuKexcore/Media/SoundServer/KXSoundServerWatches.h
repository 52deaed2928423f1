#pragma once

#include "Platform/VornuKexcore/Media/KXSoundServer.h"

// The watches on the sound server: its devices and defaults, and the volume of its
// default output. Internal to the sound server's module.
namespace KXSoundServerWatches {

std::unique_ptr<KXSoundServer::Watch> devices(std::function<void(const KXSoundServer::Picture&)> picture,
                                              std::function<void()> failed);
std::unique_ptr<KXSoundServer::Watch> mixer(std::function<void(double level, bool muted, const QString& sink)> changed);

} // namespace KXSoundServerWatches
