#pragma once

// Who owns the screen-edge engagement bar (the application delegate): the window
// manager asks it to show or close the bar.
class VQX3EngagementBarPresenting {
public:
    virtual ~VQX3EngagementBarPresenting() = default;
    virtual void showEngagementBar() = 0;
    virtual void closeEngagementBar() = 0;
};
