#pragma once

#include "VQX3TouchBar.h"

#include "Platform/Foundation/Notifications.h"

#include <QStringList>

#include <memory>
#include <vector>

class VQX3MainWindowCallTouchBars;
class VQX3WindowManager;

// Chooses the application's bar of call controls between the key window's bar and
// the main window's bar, and drops it whenever a call event may change what it
// should show. No Linux desktop has such a bar: touchBarAvailable() answers false,
// so makeTouchBar() answers none and a drop does nothing; the choice itself is kept
// for the day a bar can be shown.
class VQX3TouchBarManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3TouchBarManager");

    // What the choice reads, and what a drop does.
    class Sources {
    public:
        virtual ~Sources() = default;
        virtual bool mainWindowLoaded() = 0;
        virtual VQX3TouchBarPtr keyWindowTouchBar() = 0;
        virtual VQX3TouchBarPtr mainWindowTouchBar() = 0;
        virtual void resetTouchBar() = 0;
    };

    explicit VQX3TouchBarManager(std::unique_ptr<Sources> sources);
    // The application's: loaded with the window manager's main window, choosing the
    // main window's call bars (no key window has a bar of its own).
    VQX3TouchBarManager(std::weak_ptr<VQX3WindowManager> windows, VQX3MainWindowCallTouchBars* bars);
    ~VQX3TouchBarManager();

    static bool touchBarAvailable() { return false; }
    // The key window's bar unless the main window's bar has a strictly greater
    // priority; the main window's bar without a key window's one.
    static VQX3TouchBarPtr chooseTouchBar(bool mainWindowLoaded, bool available, const VQX3TouchBarPtr& keyWindowBar,
                                          const VQX3TouchBarPtr& mainWindowBar);
    VQX3TouchBarPtr makeTouchBar() const;
    // A call event: the application's bar is dropped, to be made again when asked.
    void touchBarNeedsUpdate(const Notification& notification);
    // The call notifications that drop the bar.
    static QStringList observedNotificationNames();

private:
    std::unique_ptr<Sources> m_sources;
    std::vector<ObserverToken> m_observers;
};
