#pragma once

#include <QString>

// The bridge to the headset vendor's runtime while headset integration runs. This
// build has no vendor runtime: the controller only marks the session as open until
// cleanUp().
class VQX3EnhancedAudioDeviceInteractionController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EnhancedAudioDeviceInteractionController");

    VQX3EnhancedAudioDeviceInteractionController();
    ~VQX3EnhancedAudioDeviceInteractionController();
    VQX3EnhancedAudioDeviceInteractionController(const VQX3EnhancedAudioDeviceInteractionController&) = delete;
    VQX3EnhancedAudioDeviceInteractionController&
    operator=(const VQX3EnhancedAudioDeviceInteractionController&) = delete;

    // Ends the vendor session; a second call does nothing.
    void cleanUp();
    bool isSessionOpen() const { return m_sessionOpen; }

private:
    bool m_sessionOpen = true;
};
