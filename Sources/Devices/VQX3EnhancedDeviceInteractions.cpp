/*
 * Owns the one controller that links the application to the headsets and makes starting and
 * stopping repeatable: a second start or stop only logs a warning. A non-null controller is the
 * sole record that the interactions run, so both paths decide by it.
 */
#include "VQX3EnhancedDeviceInteractions.h"

#include "VQX3EnhancedAudioDeviceInteractionController.h"

#include "Platform/KXU/VQX3Log.h"

VQX3EnhancedDeviceInteractions::VQX3EnhancedDeviceInteractions() = default;

VQX3EnhancedDeviceInteractions::~VQX3EnhancedDeviceInteractions() = default;

void VQX3EnhancedDeviceInteractions::start(bool terminating) {
    // Tested before the controller, so a start during quit creates nothing.
    if (terminating) {
        VQX3Log::warn("[%@] Interaction with enhanced device skipped since the app is terminating. { Called from: %@ }",
                      ClassName, QStringLiteral("startEnhancedDeviceInteractions"));
    } else if (m_controller) {
        VQX3Log::warn("[%@] Interaction with enhanced device has been already started. { Called from: %@ }", ClassName,
                      QStringLiteral("startEnhancedDeviceInteractions"));
    } else {
        // A controller comes back even when no headset session could be opened, and then still
        // counts as started.
        m_controller = VQX3EnhancedAudioDeviceInteractionController::create();
        VQX3Log::info("[%@] Interaction with enhanced device started. { Called from: %@ }", ClassName,
                      QStringLiteral("startEnhancedDeviceInteractions"));
    }
}

void VQX3EnhancedDeviceInteractions::stop() {
    if (m_controller) {
        cleanUp();
        VQX3Log::info("[%@] Interaction with enhanced device stopped. { Called from: %@ }", ClassName,
                      QStringLiteral("stopEnhancedDeviceInteractions"));
    } else {
        VQX3Log::warn("[%@] Interaction with enhanced device has been already stopped. { Called from: %@ }", ClassName,
                      QStringLiteral("stopEnhancedDeviceInteractions"));
    }
}

void VQX3EnhancedDeviceInteractions::cleanUp() {
    if (m_controller) {
        // Closes the session explicitly, since dropping this reference would not end a controller
        // that is shared elsewhere.
        m_controller->cleanUp();
        m_controller.reset();
    }
}
