#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"

#include <QtGlobal>

#include <memory>

class VQX3EngagementBarPresenting;
class VQX3MainWindowSession;
class VQX3WindowManager;

// When the window manager shows the screen-edge bar: while the main window is open and
// the preference wants it, in the full client only. The bar itself is the presenter's.
class VQX3EngagementBarControl {
public:
    // The preference and the application mode are read from the session's
    // configuration and client.
    VQX3EngagementBarControl(VQX3WindowManager& manager, std::shared_ptr<VQX3MainWindowSession> session);

    // The screen-edge bar, owned by the presenter (the application delegate).
    void setEngagementBarPresenter(std::weak_ptr<VQX3EngagementBarPresenting> presenter) {
        m_engagementBarPresenter = std::move(presenter);
    }
    void showEngagementBar();
    void closeEngagementBar();
    // The local preference "engagementBarVisibilityType": 0 shown, 1 shown and hidden
    // at its edge until the pointer comes, 2 hidden. The bar is a full client's: the
    // meeting-only forms never show it.
    static constexpr qint64 EngagementBarShown = 0;
    static constexpr qint64 EngagementBarAutohidden = 1;
    static constexpr qint64 EngagementBarHidden = 2;
    static bool engagementBarShownFor(qint64 visibilityType, VQXLApplicationMode mode);
    // Shows or closes the bar as the preference says, while the main window is open.
    void updateEngagementBarVisibility();

private:
    VQX3WindowManager& m_manager;
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    std::weak_ptr<VQX3EngagementBarPresenting> m_engagementBarPresenter;
};
