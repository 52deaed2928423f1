#include "VQX3EnhancedAudioDeviceInteractionController.h"

#include "Platform/KXU/VQX3Log.h"

VQX3EnhancedAudioDeviceInteractionController::VQX3EnhancedAudioDeviceInteractionController() {
    VQX3Log::debug("[%@] No headset vendor runtime on this machine; headset calls are not mirrored", ClassName);
}

VQX3EnhancedAudioDeviceInteractionController::~VQX3EnhancedAudioDeviceInteractionController() { cleanUp(); }

void VQX3EnhancedAudioDeviceInteractionController::cleanUp() { m_sessionOpen = false; }
