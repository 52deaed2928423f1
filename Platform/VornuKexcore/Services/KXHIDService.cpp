/*
 * Joins two sources of headset events, the simulated devices and the attached ones, into calls on
 * a single delegate. Simulated events are first moved to the main thread, while those of
 * KXHIDTelephonyDevices are posted there by that class. Both paths update m_active, which is
 * therefore touched on the main thread. Lamp settings go the other way, to both sources.
 */
#include "KXHIDService.h"

#include "KXHIDServiceDelegate.h"
#include "KXHIDTelephonyDevices.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"

// The callbacks hold the service weakly, because the service owns the device object that stores
// one of them, and a strong pointer would keep both alive for good. The background start holds the
// device object itself, so it can finish after the service is released; its events then find no
// service and are dropped.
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
                // Recorded before the delegate is looked up, so that isActive() is right even when
                // no delegate is set.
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
    // The attached headsets' events arrive on the main thread already.
    service->m_devices = std::make_shared<KXHIDTelephonyDevices>([weak](const KXHIDTelephonyDevices::Event& event) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        auto delegate = self->delegate();
        if (event.kind == KXHIDTelephonyDevices::Event::Button) {
            if (delegate) {
                delegate->hidServiceButtonPressUnhandled(self, event.value);
            }
            return;
        }
        // With two headsets opening one after the other, only the first changes m_active and
        // reports activation.
        if (event.value == 0) {
            // A headset opened: the service is active.
            if (!self->m_active) {
                self->m_active = true;
                if (delegate) {
                    delegate->hidServiceDidActivate(self);
                }
            }
        } else if (delegate) {
            delegate->hidServiceDeviceNameDidChangeConnectionStatus(self, event.deviceName, event.value);
        }
    });
    // Listing and opening the devices reads the system's device tables: off the main thread.
    dispatchGlobal([devices = service->m_devices] { devices->start(); });
    return service;
}

// The devices are opened in the background, so the count can still be 0 just after create()
// returns.
int KXHIDService::attachedHeadsetCount() const { return m_devices ? m_devices->openCount() : 0; }

void KXHIDService::setLamps(bool offHook, bool ringing, bool muted) {
    SimulatedMediaDevices::sharedInstance().setHIDLamps(offHook, ringing, muted);
    if (m_devices) {
        m_devices->setLamps(offHook, ringing, muted);
    }
}
