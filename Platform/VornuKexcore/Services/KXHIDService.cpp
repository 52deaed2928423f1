#include "KXHIDService.h"

#include "KXHIDServiceDelegate.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"

std::shared_ptr<KXHIDService> KXHIDService::create() {
    std::shared_ptr<KXHIDService> service(new KXHIDService);
    std::weak_ptr<KXHIDService> weak = service;
    service->m_events = SimulatedMediaDevices::sharedInstance().addHIDHandler(
        [weak](const QString& event, const QString& deviceName, unsigned value) {
            dispatchMain([weak, event, deviceName, value] {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                if (event == QLatin1String("active")) {
                    self->m_active = value != 0;
                }
                auto delegate = self->delegate();
                if (!delegate) {
                    return;
                }
                if (event == QLatin1String("active")) {
                    value != 0 ? delegate->hidServiceDidActivate(self) : delegate->hidServiceDidDeactivate(self);
                } else if (event == QLatin1String("button")) {
                    delegate->hidServiceButtonPressUnhandled(self, value);
                } else if (event == QLatin1String("status")) {
                    delegate->hidServiceDeviceNameDidChangeConnectionStatus(self, deviceName, value);
                }
            });
        });
    return service;
}
