#pragma once

#include "Platform/VornuKexcore/Media/KXMediaEngine.h"

// The media engine's watches on the sound server: its devices and defaults, and the
// volume of its default output. Internal to the media engine's module.
namespace KXSoundServerWatches {

std::unique_ptr<KXMediaEngine::SoundServerWatch>
devices(std::function<void(const KXMediaEngine::SoundServerPicture&)> picture);
std::unique_ptr<KXMediaEngine::SoundServerWatch>
mixer(std::function<void(double level, bool muted, const QString& sink)> changed);

} // namespace KXSoundServerWatches
