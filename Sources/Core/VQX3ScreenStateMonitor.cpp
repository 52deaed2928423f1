/*
 * Keeps four flags about the screen and the session in step with desktop events. The constructor
 * subscribes once, and each event then reaches handle, which picks one flag and its new value,
 * logs the call and stores the value. Until an event arrives, the flags keep the starting values
 * given in the class.
 */
#include "VQX3ScreenStateMonitor.h"

#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/KXU/VQX3Log.h"

VQX3ScreenStateMonitor::VQX3ScreenStateMonitor() {
    // The callback holds a bare this, so the monitor must stay at one address while subscribed;
    // the class cannot be copied.
    m_subscription = ScreenStateSource::current()->subscribe([this](ScreenStateEvent event) { handle(event); });
}

// Members are destroyed in reverse order, so m_subscription, declared last, is let go before the
// flags.
VQX3ScreenStateMonitor::~VQX3ScreenStateMonitor() = default;

void VQX3ScreenStateMonitor::handle(ScreenStateEvent event) {
    struct Effect {
        const char* method;
        bool* flag;
        bool value;
    };
    Effect effect{"", nullptr, false};
    switch (event) {
    case ScreenStateEvent::ScreenLocked:
        effect = {"lockScreen:", &m_screenLocked, true};
        break;
    case ScreenStateEvent::ScreenUnlocked:
        effect = {"unlockScreen:", &m_screenLocked, false};
        break;
    case ScreenStateEvent::ScreenSaverStarted:
        effect = {"screenSaverStart:", &m_screenSaverStateActive, true};
        break;
    case ScreenStateEvent::ScreenSaverStopped:
        effect = {"screenSaverStop:", &m_screenSaverStateActive, false};
        break;
    case ScreenStateEvent::ScreensSlept:
        effect = {"sleepScreen:", &m_screenSleeps, true};
        break;
    case ScreenStateEvent::ScreensWoke:
        effect = {"wakeScreen:", &m_screenSleeps, false};
        break;
    case ScreenStateEvent::SessionBecameActive:
        effect = {"userSessionBecomeActive:", &m_userSessionStateActive, true};
        break;
    case ScreenStateEvent::SessionResignedActive:
        effect = {"userSessionResignActive:", &m_userSessionStateActive, false};
        break;
    }
    // An event value outside the cases above leaves the flag null and ends here, with nothing
    // logged or changed.
    if (!effect.flag) {
        return;
    }
    VQX3Log::debug("[%@] Called method: %@", ClassName, effect.method);
    *effect.flag = effect.value;
}
