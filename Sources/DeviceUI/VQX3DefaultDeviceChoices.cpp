#include "VQX3DefaultDeviceChoices.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Devices/VQX3Devices.h"

#include <QStringList>

void VQX3DefaultDeviceChoices::fillEmpty(const std::shared_ptr<VQX3Devices>& devices,
                                         const std::shared_ptr<VQX3ConfigFactory>& factory) {
    auto config = factory ? factory->currentConfig() : nullptr;
    if (!devices || !config) {
        return;
    }
    struct Choice {
        QString (VQX3ConfigDevices::*get)() const;
        void (VQX3ConfigDevices::*set)(const QString&);
        QStringList names;
    };
    const Choice choices[] = {
        {&VQX3ConfigDevices::microphone, &VQX3ConfigDevices::setMicrophone, devices->inputDeviceNames()},
        {&VQX3ConfigDevices::ringingDevice, &VQX3ConfigDevices::setRingingDevice, devices->ringingDeviceNames()},
        {&VQX3ConfigDevices::speaker, &VQX3ConfigDevices::setSpeaker, devices->outputDeviceNames()},
        {&VQX3ConfigDevices::camera, &VQX3ConfigDevices::setCamera, devices->cameraDeviceNames()},
    };
    bool filled = false;
    for (const Choice& choice : choices) {
        if ((config->devices().*choice.get)().isEmpty() && !choice.names.isEmpty()) {
            (config->devices().*choice.set)(choice.names.first());
            filled = true;
        }
    }
    if (filled && !config->save()) {
        VQX3Log::error("[%@] Cannot save the default device choices", ClassName);
    }
}
