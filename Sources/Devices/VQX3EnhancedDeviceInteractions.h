#pragma once

#include <QString>

#include <memory>

class VQX3EnhancedAudioDeviceInteractionController;

// Whether the application talks to the vendor's headsets: started once the application
// has launched, stopped as it quits, and never started while it quits.
class VQX3EnhancedDeviceInteractions {
public:
    // The log lines name the application delegate, whose launch and quit they follow.
    inline static const QString ClassName = QStringLiteral("VQX3AppDelegate");

    VQX3EnhancedDeviceInteractions();
    ~VQX3EnhancedDeviceInteractions();
    void start(bool terminating);
    void stop();
    // The last release: ends the interactions without a log line.
    void cleanUp();
    VQX3EnhancedAudioDeviceInteractionController* controller() const { return m_controller.get(); }

private:
    std::shared_ptr<VQX3EnhancedAudioDeviceInteractionController> m_controller;
};
