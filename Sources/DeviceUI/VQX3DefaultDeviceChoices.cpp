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
        QString (VQX3Config::*get)() const;
        void (VQX3Config::*set)(const QString&);
        QStringList names;
    };
    const Choice choices[] = {
        {&VQX3Config::microphone, &VQX3Config::setMicrophone, devices->inputDeviceNames()},
        {&VQX3Config::ringingDevice, &VQX3Config::setRingingDevice, devices->ringingDeviceNames()},
        {&VQX3Config::speaker, &VQX3Config::setSpeaker, devices->outputDeviceNames()},
        {&VQX3Config::camera, &VQX3Config::setCamera, devices->cameraDeviceNames()},
    };
    bool filled = false;
    for (const Choice& choice : choices) {
        if ((config.get()->*choice.get)().isEmpty() && !choice.names.isEmpty()) {
            (config.get()->*choice.set)(choice.names.first());
            filled = true;
        }
    }
    if (filled && !config->save()) {
        VQX3Log::error("[%@] Cannot save the default device choices", ClassName);
    }
}
