#pragma once

#include <QString>

#include <memory>

class VQX3ConfigFactory;
class VQX3Devices;

// Where the configuration names no microphone, ringing device, speaker or camera, the
// first of that kind the machine has becomes the choice, and the configuration is saved.
class VQX3DefaultDeviceChoices {
public:
    // The log lines name the application delegate, whose launch fills the choices.
    inline static const QString ClassName = QStringLiteral("VQX3AppDelegate");
    // Nothing without devices or a current configuration.
    static void fillEmpty(const std::shared_ptr<VQX3Devices>& devices,
                          const std::shared_ptr<VQX3ConfigFactory>& factory);
};
