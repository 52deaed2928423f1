#include "VQX3UserNotification.h"

#include "Platform/VornuKexcore/Media/KXAudioDevice.h"
#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"

QString VQX3UserNotification::deviceName() const {
    if (m_audioDevice) {
        return m_audioDevice->name();
    }
    if (m_cameraDevice) {
        return m_cameraDevice->localizedName();
    }
    return m_deviceName;
}
