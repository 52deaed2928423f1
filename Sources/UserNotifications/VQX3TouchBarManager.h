#pragma once

#include "VQX3TouchBar.h"

#include "Platform/Foundation/Notifications.h"

#include <QStringList>

#include <functional>
#include <vector>

// Chooses the application's bar of call controls between the key window's bar and
// the main window's bar, and drops it whenever a call event may change what it
// should show. No Linux desktop has such a bar: touchBarAvailable() answers false,
// so makeTouchBar() answers none and a drop does nothing; the choice itself is kept
// for the day a bar can be shown.
class VQX3TouchBarManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3TouchBarManager");

    struct Sources {
        std::function<bool()> mainWindowLoaded;
        std::function<VQX3TouchBarPtr()> keyWindowTouchBar;
        std::function<VQX3TouchBarPtr()> mainWindowTouchBar;
        std::function<void()> resetTouchBar;
    };

    explicit VQX3TouchBarManager(Sources sources);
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
    Sources m_sources;
    std::vector<ObserverToken> m_observers;
};
