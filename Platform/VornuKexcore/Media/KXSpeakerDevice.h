/*
 * A separate type over KXAudioDevice that inherits its constructors and adds nothing.
 */
#pragma once

#include "KXAudioDevice.h"

class KXSpeakerDevice : public KXAudioDevice {
public:
    using KXAudioDevice::KXAudioDevice;
};
